#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// Text forms of string lists as the program's run-time keeps them: lines, comma text and text
// files.

// The lines of Text, each ended by CR, LF or CR LF; a break at the very end adds no empty line,
// and empty Text gives no lines.
QStringList SplitTextLines(const QString& Text);
// Every line followed by CR LF.
QString JoinTextLines(const QStringList& Lines);

// The items joined by ",". An item that is empty or holds a character up to U+0020, a double
// quote or a comma is written in double quotes with inner double quotes doubled, except that a
// single empty item alone is written "" and empty items among others are written as nothing.
QString GetCommaText(const QStringList& List);
// Replaces the items of List by those of a comma text: items are separated by "," or by blanks
// (characters U+0001..U+0020) outside double quotes; a double-quoted item may hold both, with
// inner double quotes doubled. A "," at the very end adds an empty item; a NUL character ends the
// text.
void SetCommaText(QStringList& List, const QString& Text);

// The text of a file's bytes: UTF-8, UTF-16 LE or UTF-16 BE when the bytes begin with that
// byte-order mark (which is not part of the text; an odd last byte of UTF-16 is dropped),
// otherwise the process's ANSI code page.
QString DecodeTextFileBytes(const QByteArray& Bytes);
