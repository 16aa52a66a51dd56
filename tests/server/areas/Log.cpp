/*
 * Serves the log area from State().Log and builds the server's packed log records.
 * TTestLogState::Message derives a message from its number alone, so a download needs no stored
 * messages. PackLogMessage writes one 172-byte little-endian record, and PackLogBatch puts a
 * one-byte lead and a 32-bit count before the records. LogDownload limits the asked range to the
 * file held, or returns the set bytes when DownloadAnswer is set.
 */
#include "tests/server/areas/Log.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/XmlDocument.h"
#include "tests/server/TestServerState.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// 4 number + 1 module + 1 type + 33 project (length byte and 32) + 4 thread + 8 time + 121 text
// (length byte and 120) = 172.
constexpr int kRecordSize = 172;

const std::array<const char*, 6> kProjects
    = {"", "Katastr", "Doprava", "Zeleň", "Čistírny", "Územní plán"};
const std::array<const char*, 8> kTexts = {"Přihlášení uživatele %1", "Synchronizace dokončena",
    "Uživatel %1 zadal chybné heslo", "Aktualizace modulu dokončena", "Přenos dat zahájen",
    "Dotaz uživatele %1 na vrstvu trval příliš dlouho", "Odhlášení uživatele %1",
    "Záloha databáze uložena"};
const std::array<const char*, 5> kUsers = {"novak", "svobodova", "dvorak", "admin", "kral"};

// Writes the value's bytes in little-endian order, whatever the host's byte order.
template <typename T> void Put(QByteArray& Out, T Value)
{
    char Bytes[sizeof(T)];
    qToLittleEndian(Value, Bytes);
    Out.append(Bytes, sizeof(T));
}

// Writes one length byte, then exactly Capacity bytes: the text is encoded, cut to Capacity bytes
// and padded with zeros, and the length byte counts the bytes kept.
void PutShortString(QByteArray& Out, const QString& Text, int Capacity)
{
    QByteArray Bytes = AnsiEncode(Text).left(Capacity);
    Out.append(char(Bytes.size()));
    Bytes.append(Capacity - Bytes.size(), '\0');
    Out.append(Bytes);
}

}  // namespace

// Counting and numbering restart at 1, so an empty file has First equal to Count.
void TTestLogState::NewFile()
{
    ++FileMark;
    First = 1;
    Count = 1;
}

TTestLogMessage TTestLogState::Message(std::int32_t Number) const
{
    TTestLogMessage Message;
    Message.Number = Number;
    // Unsigned, so that every remainder below is non-negative.
    const auto N = static_cast<std::uint32_t>(Number);
    Message.Module = std::uint8_t(N % 10);
    // Mostly information, now and then a security message, an error, a warning or a debug one.
    Message.MsgType = N % 29 == 0 ? 0 : N % 13 == 0 ? 1 : N % 7 == 0 ? 2 : N % 17 == 0 ? 4 : 3;
    Message.Project = QString::fromUtf8(kProjects[N % kProjects.size()]);
    Message.ThreadId = 4000 + N % 7;
    // Message 1 is at Start; with the sample's two-minute interval, message 721 falls one day
    // later.
    Message.Time = TDateTime(Start.Value + (Number - 1) * Interval);
    // Each run of 500 numbers opens with Start (1, 501, …) and ends with Stop (500, 1000, …);
    // other numbers take a text and a user chosen by remainder.
    if (N % 500 == 1)
        Message.Msg = QStringLiteral("Start");
    else if (N % 500 == 0)
        Message.Msg = QStringLiteral("Stop");
    else
        Message.Msg = QString::fromUtf8(kTexts[N % kTexts.size()])
                          .replace(QStringLiteral("%1"), QString::fromUtf8(kUsers[N % kUsers.size()]));
    return Message;
}

QByteArray PackLogMessage(const TTestLogMessage& Message)
{
    QByteArray Out;
    Out.reserve(kRecordSize);
    Put<std::int32_t>(Out, Message.Number);
    Out.append(char(Message.Module));
    Out.append(char(Message.MsgType));
    PutShortString(Out, Message.Project, 32);
    Put<std::uint32_t>(Out, Message.ThreadId);
    Put<double>(Out, Message.Time.Value);
    PutShortString(Out, Message.Msg, 120);
    return Out;
}

// The batch is 5 + 172 × Count bytes: the zero lead byte, the count, then the records.
QByteArray PackLogBatch(const TTestLogState& Log, std::int32_t From, int Count)
{
    QByteArray Out;
    Out.reserve(5 + qsizetype(Count) * kRecordSize);
    Out.append(char(0));
    Put<std::int32_t>(Out, Count);
    for (int I = 0; I < Count; ++I)
        Out.append(PackLogMessage(Log.Message(From + I)));
    return Out;
}

QString TTestLogArea::LogGetCfg(TCID, const QString&)
{
    const TTestLogState& Log = State().Log;
    const auto Xml = TXmlDocument::Create(QStringLiteral("LumerixLog"));
    const auto Root = Xml->GetDocumentElement();
    Root->WriteInteger(QStringLiteral("LogLevel"), Log.LogLevel);
    Root->WriteInteger(QStringLiteral("TextLogLevel"), Log.TextLogLevel);
    return Xml->SaveToXml();
}

void TTestLogArea::LogSetCfg(TCID, const QString&, const QString& Cfg)
{
    const auto Xml = TXmlDocument::Create(QString());
    if (!Xml->LoadFromXml(Cfg, false))
        Refuse(QStringLiteral("Nastavení logu není dokument XML."));
    const auto Root = Xml->GetDocumentElement();
    const std::int64_t Levels[2] = {Root->ReadInteger(QStringLiteral("LogLevel"), 0, -1),
        Root->ReadInteger(QStringLiteral("TextLogLevel"), 0, -1)};
    // A level beyond the five types is taken only as the one held: left as it was.
    const std::int64_t Held[2] = {State().Log.LogLevel, State().Log.TextLogLevel};
    // Both levels are checked before either is stored, so a refusal changes neither.
    for (int Index = 0; Index < 2; ++Index)
        if ((Levels[Index] < 0 || Levels[Index] > 4) && Levels[Index] != Held[Index])
            Refuse(QStringLiteral("Neplatná úroveň zpráv v nastavení logu."));
    State().Log.LogLevel = Levels[0];
    State().Log.TextLogLevel = Levels[1];
}

void TTestLogArea::LogFileInfo(TCID, const QString&, qint32& FileMark, qint32& Count)
{
    FileMark = State().Log.FileMark;
    Count = State().Log.Count;
}

QByteArray TTestLogArea::LogDownload(TCID, const QString&, qint32 FromNumber)
{
    TTestLogState& Log = State().Log;
    // Counted before the set answer is returned, so Downloads includes calls answered with
    // DownloadAnswer.
    ++Log.Downloads;
    if (Log.DownloadAnswer)
        return *Log.DownloadAnswer;
    // An older number starts at First, and the count is computed in 64 bits. For example, with
    // Count 2161 and BatchSize 300, From 2000 gives 161 messages and From 2161 gives 0.
    const std::int32_t From = std::max(FromNumber, Log.First);
    const int Count = From >= Log.Count ? 0 : int(std::min<std::int64_t>(Log.BatchSize, std::int64_t(Log.Count) - From));
    return PackLogBatch(Log, From, Count);
}

void TTestLogArea::LogDelete(TCID, const QString&)
{
    ++State().Log.Deletes;
    State().Log.NewFile();
}

void SeedLogSample(TTestServerState& State)
{
    TTestLogState& Log = State.Log;
    Log.FileMark = 20240304;
    Log.Start = EncodeDate(2024, 3, 4);
    Log.Interval = 2.0 / 1440;
    Log.First = 1;
    // Two-minute intervals give 720 messages a day; three days plus one means messages 1 .. 2160
    // are held and 2161 is the next number.
    Log.Count = 3 * 720 + 1;
}
