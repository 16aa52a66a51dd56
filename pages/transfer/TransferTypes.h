#pragma once
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "foundation/Version.h"
#include "pages/shared/ReplicationCommonCfg.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// The vocabulary of data transfer: the enumerations and records of a transfer project and of the
// server's transfer module. The enumerations are scoped because the synchronisation vocabulary
// uses the same value names. Values read from the server may lie outside an enumeration; the
// lookups below check the range first.

enum class TTransferProjectMode : std::uint8_t { pmClient, pmServer };
enum class TTransferTimeout : std::uint8_t { ttQuick, ttDefault, ttSlow };
enum class TTransferConnectMode : std::uint8_t { cmManually, cmInterval, cmAtTime };

inline const std::array<QString, 2> TransferProjectModeCaptions
    = {QStringLiteral("Klient"), QStringLiteral("Server")};
inline const std::array<QString, 3> TransferTimeoutCaptions
    = {QStringLiteral("rychlá"), QStringLiteral("normální"), QStringLiteral("pomalá")};
inline const std::array<QString, 3> TransferConnectModeCaptions = {
    QStringLiteral("Připojit pouze ručně"), QStringLiteral("Připojit každých"),
    QStringLiteral("Připojit v ")};

// The transfer page's pictures: a project's mode (client 504, server 503) and its state (0 to 3;
// running is 202 here, unlike the synchronisation page).
inline constexpr std::array<int, 2> TransferProjectModeImages = {504, 503};
inline constexpr std::array<int, 4> TransferStateImages = {200, 202, 199, 491};

// Captions and pictures by ordinal; outside the table a caption is the number in brackets and a
// picture -1.
QString TransferProjectModeCaption(std::int64_t Mode);
QString TransferTimeoutCaption(std::int64_t Timeout);
QString TransferConnectModeCaption(std::int64_t Mode);
int TransferProjectModeImage(std::int64_t Mode);
int TransferStateImage(std::int64_t State);

struct TTransferProjectCfg
{
    QString ProjectName;
    bool Active = false;
    TTransferProjectMode Mode = TTransferProjectMode::pmClient;
    std::uint32_t HPassword = 0;  // StrElfHash of the project password's ANSI bytes; 0 = none
    QString DatabaseName;
    QStringList Tables;  // the tables to send
    QString ConnectAddress;  // the partner server
    std::uint16_t ConnectPort = 8406;
    TTransferTimeout ConnectTimeout = TTransferTimeout::ttDefault;
    TTransferConnectMode ConnectMode = TTransferConnectMode::cmManually;
    std::int32_t ConnectInterval = 3600;  // seconds
    TDateTime ConnectTime {2.0 / 24.0};  // time of day, 02:00
    TCzDays ConnectDays = TCzDays::All();
    QString Comment;
    bool operator==(const TTransferProjectCfg&) const = default;
};

// A new project, and the defaults of the configuration reader.
inline const TTransferProjectCfg TransferProjectCfgDefault {};

struct TTransferProjectStat
{
    std::int32_t MsgCount = 0;
    std::int64_t Income = 0;  // bytes
    std::int64_t Outcome = 0;  // bytes
    TDateTime LastTime;  // a date only
    bool operator==(const TTransferProjectStat&) const = default;
};

// The settings of the server's transfer module, and their defaults (a record made otherwise
// starts from no module's defaults). The module has no download limit.
using TTransferCommonCfg = TReplicationCommonCfg;
inline constexpr TTransferCommonCfg kTransferCommonCfgDefault {8406, std::nullopt, mtInf};

// A project row of the transfer page, read from a "Project" element of the state document. Mode
// and State are the numbers as sent (a number beyond a byte reads as 0).
struct TTransferProjectRow
{
    QString ProjectName;
    std::uint8_t Mode = 0;
    bool Active = false;
    std::uint8_t State = 0;
    QString StateMsg;
    TDateTime ClientLastConnect;
    std::int32_t Income = 0;  // bytes per second
    std::int32_t Outcome = 0;  // bytes per second
    bool operator==(const TTransferProjectRow&) const = default;
};
