#pragma once
#include <QByteArray>
#include <QString>

// The process's single-byte "ANSI" code page: the form of the log file, the XML declaration and
// string form, Base64 of strings and the INI files. Windows-1250 unless the process sets another.
//
// Each supported code page is a 256-entry table used both ways. Bytes that the code page leaves
// undefined map to U+0080+n and back, so every byte survives a round trip; a character that the
// code page lacks becomes "?" (never a look-alike, which could turn an escaped "＜" into "<").

inline constexpr int kCodePageDefault = 0;  // "the process's default ANSI code page"
inline constexpr int kCodePage1250 = 1250;
inline constexpr int kCodePage1252 = 1252;
inline constexpr int kCodePageUtf8 = 65001;

// The process's default ANSI code page (1250 at start).
int AnsiCodePage();
// Sets the default code page; false (and nothing changes) for a code page without a table.
bool SetAnsiCodePage(int CodePage);
// True for 0, 1250, 1252 and 65001.
bool IsSupportedCodePage(int CodePage);

// One byte per UTF-16 unit in a single-byte code page (0 = default); 65001 gives UTF-8 instead.
// An unsupported code page is treated as the default one.
QByteArray EncodeCodePage(const QString& Text, int CodePage = kCodePageDefault);
// One character per byte (0 = default); 65001 decodes UTF-8.
QString DecodeCodePage(const QByteArray& Bytes, int CodePage = kCodePageDefault);

inline QByteArray AnsiEncode(const QString& Text)
{
    return EncodeCodePage(Text);
}
inline QString AnsiDecode(const QByteArray& Bytes)
{
    return DecodeCodePage(Bytes);
}
