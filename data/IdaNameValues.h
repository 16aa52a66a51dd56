#pragma once
#include <QString>
#include <QStringList>

// Name=value access to a string list that keeps its order, as table headers, comments and record
// information use it. The name of an entry is its text before the first "="; an entry without
// "=" has no name. Names are compared ignoring letter case (Czech rules).

// Position of the first entry of that name, or -1.
int ListIndexOfName(const QStringList& List, const QString& Name);
// The value of that entry, or the empty text.
QString ListValue(const QStringList& List, const QString& Name);
// Replaces the value of that entry, or appends "Name=Value"; an empty Value removes the entry.
void SetListValue(QStringList& List, const QString& Name, const QString& Value);
