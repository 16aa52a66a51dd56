#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QString>

// The text of the registry file: an INI file as QSettings writes it in its INI format, so that
// files of either stay readable by both. The registry keeps string values only.
//
// A value's key is a path of segments joined by "/": the first segment names the section
// ("[Software]"), the rest the key within it, joined by "\" ("Orvinel\Pelkor\Cfg\Count=...");
// keys without "/" go in the section "[General]", and a first segment "General" is written
// "%General". In section and key names every character but the ASCII letters, digits, "-", "."
// and "_" is written "%XX" (below U+0100) or "%UXXXX" (upper-case hexadecimal). Values are
// written in double quotes, with "\"" and "\\" escaped, the control characters as "\a", "\b",
// "\t", "\n", "\v", "\f", "\r", "\0" or "\x" and hexadecimal digits (a hexadecimal digit right
// after such an escape is escaped too), a lone surrogate as "\x" and its code, other characters
// in UTF-8; a value that begins with "@" gets a second "@".

// Key path to value text.
using TRegistryValues = QMap<QString, QString>;

QByteArray RegistryText(const TRegistryValues& Values);

// Reads every value of Text. Reading follows QSettings: ";" begins a comment outside quotes,
// blanks around unquoted text go, a backslash before a line break joins lines, octal escapes are
// read, and unquoted commas separate a list (kept as its parts joined by ","). "@String(...)"
// gives the text inside; other "@" forms stay as they stand. A line that is neither a section nor
// a key with "=" is skipped; of keys that stand twice the later one counts.
TRegistryValues ParseRegistryText(QByteArrayView Text);
