#pragma once
#include <QString>
#include <QStringList>

// The comma-separated form of a string list and name=value access to a list, as table headers,
// field mappings and the temporary-table list store them.
//
// Writing joins the entries with ","; an entry holding a blank, a control character, a "," or a
// double quote is enclosed in double quotes with every inner double quote doubled, and a list of
// one empty entry is written as "". Reading skips blanks and control characters, takes a quoted
// entry up to its closing quote (a doubled quote stands for one; a missing closing quote takes the
// rest), and otherwise splits at commas, blanks and control characters; a comma at the very end
// adds an empty last entry.

QString ListToCommaText(const QStringList& List);
QStringList CommaTextToList(const QString& Text);

// Position of the first entry "Name=..." whose name equals Name ignoring letter case (Czech
// rules), or -1. An entry without "=" has no name.
int ListIndexOfName(const QStringList& List, const QString& Name);
// The value of that entry, or the empty text.
QString ListValue(const QStringList& List, const QString& Name);
// Replaces the value of that entry, or appends "Name=Value"; an empty Value removes the entry.
void SetListValue(QStringList& List, const QString& Name, const QString& Value);
