#pragma once
#include "foundation/EnumSet.h"
#include "foundation/FormatText.h"
#include "foundation/Markup.h"

#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>

// The kinds of messages, in their stored order.
enum TMsgType : std::uint8_t { mtSec, mtErr, mtWrn, mtInf, mtDbg };
using TMsgTypes = TEnumSet<TMsgType, 5>;

struct TRgbColor
{
    std::uint8_t Red;
    std::uint8_t Green;
    std::uint8_t Blue;
    bool operator==(const TRgbColor&) const = default;
};

inline const std::array<QString, 5> MsgTypeSigns = {QStringLiteral("SEC"), QStringLiteral("ERR"),
    QStringLiteral("WRN"), QStringLiteral("INF"), QStringLiteral("DBG")};
inline const std::array<QString, 5> MsgTypeCaptions
    = {QStringLiteral("Bezpečnost"), QStringLiteral("Chyba"), QStringLiteral("Varování"),
        QStringLiteral("Upozornění"), QStringLiteral("Ladění")};
inline constexpr std::array<TRgbColor, 5> MsgTypeColors = {TRgbColor {255, 0, 0},
    TRgbColor {128, 0, 0}, TRgbColor {0, 0, 128}, TRgbColor {0, 0, 0}, TRgbColor {128, 128, 128}};

// Full path of the log file; empty (the start) means nothing is logged. Set once at start-up.
extern QString LogFileName;

// Per thread; when set, the user-message routines only log and answer questions negatively.
extern thread_local bool SilentMode;

// Message texts with the message dialog's HTML subset (module name, message) and (database,
// table, error text).
inline const TMarkup SUnexpectedModuleError = "<B>Neočekávaná chyba v modulu %s!</B><BR>Zpráva : %s";
inline const TMarkup STableOpenError
    = "<B>Nepodařilo se otevřít soubor</B><BR>Databáze: <I>%s</I><BR>Tabulka: <I>%s</I><BR>Popis "
      "chyby: <I>%s</I>";

// Appends one line to the log: local date and time, a blank, the kind's sign, ": " and Text
// unchanged, ending in CR LF, in the locale's character set (Qt's local 8-bit encoding, UTF-8 on
// Linux; not the ANSI code page); an empty Text writes a bare line break.
// Debug messages and an empty LogFileName write nothing. The file is opened for appending
// (created 0600 when missing, never emptied) and closed for every line, and each line goes out in
// one write. Never throws: a line that cannot be written is lost.
void WriteLog(TMsgType Kind, const QString& Text);
// FormatText(Fmt, Args), then WriteLog. A format that does not match its arguments logs the
// format text itself. Fmt comes from the program, never from outside.
void WriteLogFmt(TMsgType Kind, const QString& Fmt, std::initializer_list<TFormatArg> Args);

// Named entry and exit points of traced routines; they do nothing.
inline void TraceEnter(const QString&) { }
inline void TraceLeave(const QString&) { }
