#pragma once
#include "foundation/DateTime.h"
#include "foundation/EnumSet.h"
#include "foundation/Log.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The server's message log as the console receives and keeps it: the modules that write
// messages, one message, the packed record in which the server delivers it and the batch of such
// records that a download returns.

// The server module that wrote a message.
enum TLumerixLogModule : std::uint8_t {
    mmData,
    mmApp,
    mmMap,
    mmWms,
    mmSync,
    mmTran,
    mmUpdate,
    mmPortable,
    mmPlugin,
    mmWeb,
};
inline constexpr int kLogModuleCount = 10;

// A set of modules, bit n for ordinal n; All() is the ten modules (hexadecimal 03FF).
using TLumerixLogModules = TEnumSet<TLumerixLogModule, kLogModuleCount>;

// The names under which the console shows and stores the modules, in ordinal order.
inline const std::array<QString, kLogModuleCount> LogModuleNames
    = {QStringLiteral("Data"), QStringLiteral("App"), QStringLiteral("Map"), QStringLiteral("Wms"),
        QStringLiteral("Sync"), QStringLiteral("Tran"), QStringLiteral("Update"),
        QStringLiteral("Portable"), QStringLiteral("Plugin"), QStringLiteral("Web")};

// The name of a module; a module that this console does not know (a newer server's) is shown by
// its ordinal in decimal.
QString LogModuleName(TLumerixLogModule Module);
// The sign of a message type ("SEC" .. "DBG"); an unknown type is shown by its ordinal in decimal.
QString LogMsgTypeSign(TMsgType MsgType);

// One log message as the console holds it and as its local table stores it. Module and MsgType
// keep the server's ordinals as they came, including ones this console does not know.
struct TLumerixLogRec
{
    std::int32_t Number = 0;  // the server's sequence number, from 1
    TLumerixLogModule Module = mmData;
    TMsgType MsgType = mtSec;
    QString Project;  // the project that the message concerns; at most 32 characters
    std::uint32_t ThreadId = 0;  // the server thread that wrote it
    TDateTime Time;
    QString Msg;  // at most 120 characters
};
using TLumerixLogRecs1 = std::vector<TLumerixLogRec>;

// One message as the server delivers it: 172 packed little-endian bytes,
//   0  int32    Number
//   4  uint8    Module ordinal
//   5  uint8    MsgType ordinal
//   6  33       Project: a length byte (0 to 32), then 32 bytes of text in the ANSI code page
//   39 uint32   ThreadId
//   43 double   Time, days since 30 December 1899
//   51 121      Msg: a length byte (0 to 120), then 120 bytes of text in the ANSI code page
// The bytes of a short string beyond its length are ignored.
class TLumerixLogLXL
{
public:
    static constexpr qsizetype kSize = 172;
    static constexpr int kProjectLength = 32;
    static constexpr int kMsgLength = 120;

    // A view of the record's bytes, which must stay alive while it is used.
    // REQUIRES: Bytes.size() == kSize.
    explicit TLumerixLogLXL(QByteArrayView Bytes);

    // The message: numbers, ordinals and the time unchanged, the two texts decoded from the ANSI
    // code page. Throws EDownloadBatchError for a length byte beyond its field and for a time that
    // is no date-time.
    TLumerixLogRec ToRec() const;

private:
    QByteArrayView FBytes;
};

// The messages of one batch that LogDownload returns, in the order of the batch: a leading byte
// that is stepped over, a signed 32-bit count, then that many TLumerixLogLXL. A damaged batch
// (shorter than its count says, a negative count, a damaged record) throws EDownloadBatchError
// whose text begins with "ReadLogBatch: " and names the record; nothing of it is returned.
TLumerixLogRecs1 ReadLogBatch(QByteArrayView Batch);
