#pragma once
#include "foundation/DateTime.h"
#include "tests/server/TestServant.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The server log file and its settings.
//
// Operations: LogGetCfg, LogSetCfg, LogFileInfo, LogDownload, LogDelete.
//
// The file holds the messages First .. Count - 1. A message is made from its number when a
// download asks for it (its module, type, project, thread, time and text follow from the number),
// so a file of millions of messages costs no memory; the tests set the numbers, the batch size and
// the mark. Batches are written in the server's packed form (1 leading byte, a signed 32-bit
// count, 172-byte records, little-endian).

// One message as the server writes it.
struct TTestLogMessage
{
    std::int32_t Number = 0;
    std::uint8_t Module = 0;  // module ordinal, 0 "Data" .. 9 "Web"
    std::uint8_t MsgType = 0;  // message-type ordinal, 0 "SEC" .. 4 "DBG"
    QString Project;  // at most 32 characters of Windows-1250
    std::uint32_t ThreadId = 0;
    TDateTime Time;
    QString Msg;  // at most 120 characters of Windows-1250
};

struct TTestLogState
{
    std::int32_t FileMark = 1;
    std::int32_t First = 1;  // the oldest message the file holds
    std::int32_t Count = 1;  // the number the next message gets (LogFileInfo's Count)
    int BatchSize = 200;  // the most messages one LogDownload returns
    TDateTime Start;  // the time of message 1
    double Interval = 1.0 / 1440;  // days between two messages
    std::int64_t LogLevel = 2;  // integers, as the settings document carries them
    std::int64_t TextLogLevel = 1;
    // When set, LogDownload answers these bytes whatever it is asked (a damaged or hostile
    // server).
    std::optional<QByteArray> DownloadAnswer;
    int Downloads = 0;  // LogDownload calls served
    int Deletes = 0;  // LogDelete calls served

    // A new file: another mark, no messages, numbering from 1 again.
    void NewFile();
    // Message Number (First <= Number < Count), as the server writes it.
    TTestLogMessage Message(std::int32_t Number) const;
};

// The packed form of one message (172 bytes) and a batch of Count messages from Number on.
QByteArray PackLogMessage(const TTestLogMessage& Message);
QByteArray PackLogBatch(const TTestLogState& Log, std::int32_t From, int Count);

class TTestLogArea : public virtual TTestServant
{
public:
    // "LumerixLog" with "LogLevel" and "TextLogLevel".
    QString LogGetCfg(TCID ClientID, const QString& Auth) override;
    // Takes both levels; refused for a document without them or a level beyond 0 .. 4 other
    // than the one held.
    void LogSetCfg(TCID ClientID, const QString& Auth, const QString& Cfg) override;
    void LogFileInfo(TCID ClientID, const QString& Auth, qint32& FileMark, qint32& Count) override;
    // The messages from FromNumber on (from First when it asks for older ones), at most BatchSize;
    // an empty batch from Count on.
    QByteArray LogDownload(TCID ClientID, const QString& Auth, qint32 FromNumber) override;
    // Starts a new file (NewFile).
    void LogDelete(TCID ClientID, const QString& Auth) override;
};

// Three days of a busy server: a message every two minutes from 4 March 2024 00:00 on.
void SeedLogSample(TTestServerState& State);
