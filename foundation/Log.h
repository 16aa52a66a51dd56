#pragma once
#include "foundation/EnumSet.h"
#include "foundation/FormatText.h"
#include "foundation/Markup.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <cstddef>
#include <initializer_list>
#include <utility>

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

// The bounds of the log. A line that could carry a server's whole text (a fault of megabytes, at
// every tick) is cut: an entry of the log says what happened, and a few kilobytes say it. The file
// is rotated past kMaxLogFileBytes, so that the log and its one older file together never take
// more than about twice that, whatever keeps failing (writers at the same moment may each add the
// line they were writing): 8 MB hold some 80 000 lines of usual length, weeks of a console's
// messages.
inline constexpr qsizetype kMaxLogLineBytes = 4096;
inline constexpr qint64 kMaxLogFileBytes = 8 * 1024 * 1024;
// How far past kMaxLogFileBytes the log grows while another process holds the lock of its
// rotation: the lines go on to the full log rather than wait for that process (a rotation takes
// microseconds; a holder that keeps the lock is stopped).
inline constexpr qint64 kLogRotationSlackBytes = kMaxLogFileBytes / 8;

// The older log, which the full log becomes: FileName + ".1".
QString OlderLogFileName(const QString& FileName);

// Appends one line to the log: local date and time, a blank, the kind's sign, ": " and Text
// unchanged, ending in CR LF, in the locale's character set (Qt's local 8-bit encoding, UTF-8 on
// Linux; not the ANSI code page); an empty Text writes a bare line break. A line whose bytes would
// pass kMaxLogLineBytes keeps the beginning of Text and ends in a note with Text's whole length.
// Debug messages and an empty LogFileName write nothing. The file is opened for appending
// (created 0600 when missing, never emptied) and closed for every line, and each line goes out in
// one write. When the line would take the file past kMaxLogFileBytes, the file is first renamed to
// OlderLogFileName (replacing the one before; one writer at a time, also among processes) and the
// line begins a new file. No writer waits for another process's rotation: while one holds its
// lock, lines go on to the full file up to kLogRotationSlackBytes more, and past that they are
// lost. Never throws: a line that cannot be written is lost, whole (a write cut short by a full
// disk is taken back, so that a line is in the file whole or not at all). Every line lost (to a
// held rotation, a full disk, a log that cannot be opened) is counted, and the next line written
// is preceded by a warning per cause that says how many were lost and why ("Do protokolu se
// nezapsaly 2 řádky: na disku není místo."). Any thread.
void WriteLog(TMsgType Kind, const QString& Text);
// FormatText(Fmt, Args), then WriteLog. A format that does not match its arguments logs the
// format text itself. Fmt comes from the program, never from outside.
void WriteLogFmt(TMsgType Kind, const QString& Fmt, std::initializer_list<TFormatArg> Args);

// The log of one lasting failure, which its user is told once: each distinct message of it is
// written once (the first kMaxDistinct of them), every other one is counted, not written, and when
// the failure ends one line says how many were counted. Whoever knows when the failure ends owns
// the object, across the attempts that fail (the ticks of a server that stays down), and says so
// with Ended; it ends with the object too. One thread.
class TLastingFailureLog
{
public:
    TLastingFailureLog() = default;
    ~TLastingFailureLog();
    TLastingFailureLog(const TLastingFailureLog&) = delete;
    TLastingFailureLog& operator=(const TLastingFailureLog&) = delete;

    // WriteLog(Kind, Text) when this failure has not written Text yet, else counts it. True when
    // it was written.
    bool Write(TMsgType Kind, const QString& Text);
    // The messages counted, not written, since the failure began.
    int Count() const { return FCount; }
    // The failure has ended: one line says how many messages were counted, when any were; the
    // next message begins a new failure.
    void Ended();

    static constexpr int kMaxDistinct = 8;

private:
    // The texts written in this failure, by their hash and length (a text may be megabytes).
    QList<std::pair<std::size_t, qsizetype>> FWritten;
    QString FFirst;  // the beginning of the first text written
    int FCount = 0;
};

// Named entry and exit points of traced routines; they do nothing.
inline void TraceEnter(const QString&) { }
inline void TraceLeave(const QString&) { }
