#pragma once
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "foundation/LogCount.h"
#include "pages/shared/ImageTables.h"
#include "pages/shared/ReplicationCommonCfg.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// The vocabulary of data synchronisation: the enumerations, captions and pictures, and the
// records that carry a synchronisation project, its shared tables and its partner servers
// between the server and the console. Values read from the server may lie outside an
// enumeration; every caption and image lookup below checks the range first.

enum TSyncProjectMode : std::uint8_t { pmClient, pmServer };
enum TSyncTimeout : std::uint8_t { ttQuick, ttDefault, ttSlow };
enum TSyncServerMode : std::uint8_t { smServer, smClient, smSingle };
enum TSyncTablePermitionKind : std::uint8_t { stpkCommon, stpkGranted, stpkDenied };

inline const std::array<QString, 2> SyncProjectModeCaptions
    = {QStringLiteral("Klient"), QStringLiteral("Server")};
inline const std::array<QString, 3> SyncTimeoutCaptions
    = {QStringLiteral("rychlá"), QStringLiteral("normální"), QStringLiteral("pomalá")};
inline const std::array<QString, 3> SyncServerModeCaptions
    = {QStringLiteral("Server"), QStringLiteral("Klient"), QStringLiteral("Single")};
inline constexpr std::array<int, 3> SyncServerModeImages = {503, 504, 505};
inline const std::array<QString, 3> SyncTablePermitionKindCaptions
    = {QStringLiteral("všichni společně"), QStringLiteral("jenom tyto servery"),
        QStringLiteral("s výjimkou těchto serverů")};

// A project's state as the state document reports it.
inline constexpr int kSyncStateStopped = 0;
inline constexpr int kSyncStateRunning = 1;
inline const std::array<QString, 6> SyncStateCaptions
    = {QStringLiteral("stojí"), QStringLiteral("běží"), QStringLiteral("chyba"),
        QStringLiteral("varování"), QStringLiteral("zahajuje"), QStringLiteral("ukončuje")};
inline constexpr std::array<int, 6> SyncStateImages = {200, 199, 202, 491, 29, 28};
// The project tree's picture of a project mode (client 504, server 503).
inline constexpr std::array<int, 2> SyncProjectModeImages = {504, 503};

// Captions and pictures by ordinal; outside the table a caption is the number in brackets
// ("(7)") and a picture -1.
QString SyncStateCaption(std::int64_t State);
int SyncStateImage(std::int64_t State);
QString SyncServerModeCaption(std::int64_t Mode);
int SyncServerModeImage(std::int64_t Mode);
QString SyncProjectModeCaption(std::int64_t Mode);
int SyncProjectModeImage(std::int64_t Mode);
QString SyncTimeoutCaption(std::int64_t Timeout);
QString SyncTablePermitionKindCaption(std::int64_t Kind);

// Which partner servers one right of a shared table applies to.
struct TSyncTablePermition
{
    TSyncTablePermitionKind Kind = stpkCommon;
    QString Servers;  // decimal server identifiers joined by ";" ("12;40")

    // Common: every server. Granted: the servers listed. Denied: the servers not listed. Any
    // other kind: none.
    bool Permited(std::uint32_t ServerId) const;
    // Whether the right belongs to that one server alone (granted to exactly it).
    bool ExclusivePermited(std::uint32_t ServerId) const;
    // Kind and Servers as exact texts.
    bool operator==(const TSyncTablePermition&) const = default;
};

struct TSyncProjectTableRec
{
    QString Name;
    QString Password;  // plain text, empty for none; never logged
    TSyncTablePermition Allow;  // distributed to the servers and visible there
    TSyncTablePermition Access;  // active access
    TSyncTablePermition Controll;  // access to the rights of the file's users
    TSyncTablePermition CompleteDoc;  // complete download of the documentation
    TSyncTablePermition CompleteArchive;  // foreign actions written into the archive
    bool operator==(const TSyncProjectTableRec&) const = default;
};
using TSyncProjectTableRecs = std::vector<TSyncProjectTableRec>;

struct TSyncProjectCfg
{
    bool Active = false;
    TSyncProjectMode Mode = pmClient;
    QString ProjectName;
    std::uint32_t HPassword = 0;  // StrElfHash of the project password's ANSI bytes; 0 = none
    QString LicName;  // the client application's identifier
    QString WorkDatabaseName;
    QString Comment;
    std::int32_t ConnectPingInterval = 60;  // seconds
    std::int32_t ConnectErrorInterval = 300;  // seconds
    QString ConnectAddress;  // the partner of a client-mode project
    std::uint16_t ConnectPort = 8405;
    TSyncTimeout ConnectTimeout = ttDefault;
    bool operator==(const TSyncProjectCfg&) const = default;
};

// A new project, and the defaults of the configuration reader.
inline const TSyncProjectCfg SyncProjectCfgDefault {};

// One partner server of a project as the server reports it.
struct TSyncServerInfo
{
    TSyncServerMode Mode = smClient;
    std::uint32_t ServerId = 0;
    QString ServerName;
    QString ServerVersion;  // "major.minor"
    std::int32_t Establish = 0;  // the sharing's identifier; shown only above 0
    TDateTime EstablishTime;
    std::int32_t LastAction = 0;
    TLogCount Errors;
    TLogCount Warnings;
    TDateTime LastPink;  // the last contact
    std::int32_t ConnectPingInterval = 0;  // seconds
    QString Comment;
    TDateTime ConnectTime;  // of the login; 0 = not logged in
    std::int32_t ConnectCount = 0;
};
using TSyncServersInfo = std::vector<TSyncServerInfo>;

// A server that table permissions may name.
struct TSyncServerLicence
{
    std::uint32_t Id = 0;
    QString Name;
    QString Desc;  // the name the project knows the server by; empty for a server not yet partner
    QString Owner;
    QString Comment;
    bool operator==(const TSyncServerLicence&) const = default;
};
using TSyncServerLicences = std::vector<TSyncServerLicence>;

struct TSyncProjectStat
{
    TDateTime StartTime;
    TDateTime LastSyncTime;
    std::int32_t ActionCount = 0;
    std::int32_t ActionPartCount = 0;
    std::int32_t RequestWaitingCount = 0;
    std::int32_t RequestWaitingPartCount = 0;
    std::int32_t RequestSendCount = 0;
    std::int32_t RequestSendPartCount = 0;
    std::int32_t MsgCount = 0;
    std::int64_t Income = 0;  // bytes
    std::int64_t Outcome = 0;  // bytes
    TDateTime LastTime;
    bool operator==(const TSyncProjectStat&) const = default;
};

// The settings of the server's synchronisation module, and their defaults (a record made
// otherwise starts from no module's defaults).
using TSyncCommonCfg = TReplicationCommonCfg;
inline constexpr TSyncCommonCfg kSyncCommonCfgDefault {8405, 4, mtInf};

// A project row of the synchronisation page, read from a "Project" element of the state
// document. Mode and State are the numbers as sent (a number beyond a byte reads as 0).
struct TSyncProjectRow
{
    QString ProjectName;
    std::uint8_t Mode = 0;
    std::uint8_t State = 0;
    QString StateMsg;
    QString TimeMsg;
    std::int32_t StatActionCount = 0;
    std::int32_t StatRequestSendCount = 0;
    std::int32_t StatRequestWaitingCount = 0;
    TLogCount Errors;
    TLogCount Warnings;
    std::int64_t Income = 0;  // bytes per second
    std::int64_t Outcome = 0;  // bytes per second
    QString Comment;
    bool operator==(const TSyncProjectRow&) const = default;
};
