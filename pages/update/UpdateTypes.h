#pragma once
#include "foundation/DateTime.h"
#include "foundation/Log.h"
#include "pages/shared/ReplicationCommonCfg.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

// The vocabulary of update distribution: the enumerations and records of an update project, of
// the file table of a server project and of the server's update module. The enumerations are
// scoped because the synchronisation and transfer vocabularies use the same value names. Values
// read from the server may lie outside an enumeration; the lookups below check the range first.

enum class TUpdateProjectMode : std::uint8_t { pmClient, pmServer };
// How long a client waits for the update server's answer.
enum class TUpdateTimeout : std::uint8_t { ttQuick, ttDefault, ttSlow };
// When a client installs a version that has arrived: by hand (or when the server shuts down), at
// AutoInstallTime, or at once.
enum class TUpdateAutoInstallMode : std::uint8_t { aimManually, aimTime, aimImmediately };

inline const std::array<QString, 2> UpdateProjectModeCaptions
    = {QStringLiteral("klient"), QStringLiteral("server")};
inline const std::array<QString, 3> UpdateTimeoutCaptions
    = {QStringLiteral("rychlá"), QStringLiteral("normální"), QStringLiteral("pomalá")};
// A project's state as the server reports it: stopped, ok, updating, installing, error, warning.
inline const std::array<QString, 6> UpdateStateCaptions
    = {QStringLiteral("stojí"), QStringLiteral("Ok"), QStringLiteral("aktualizuje"),
        QStringLiteral("instaluje"), QStringLiteral("chyba"), QStringLiteral("varování")};

// The update page's pictures: a project's mode (client 504, server 503) and its state (0 to 5).
inline constexpr std::array<int, 2> UpdateProjectModeImages = {504, 503};
inline constexpr std::array<int, 6> UpdateStateImages = {200, 199, 29, 36, 202, 491};

// Captions and pictures by ordinal; outside the table a caption is the number in brackets and a
// picture -1.
QString UpdateProjectModeCaption(std::int64_t Mode);
QString UpdateTimeoutCaption(std::int64_t Timeout);
QString UpdateStateCaption(std::int64_t State);
int UpdateProjectModeImage(std::int64_t Mode);
int UpdateStateImage(std::int64_t State);

// A proxy directory of a client project: the symbolic name that stands for a directory of the
// application, and the directory on the server.
struct TProxyPath
{
    QString Proxy;
    QString Path;
    bool operator==(const TProxyPath&) const = default;
};
using TProxyPaths = std::vector<TProxyPath>;

struct TUpdateProjectCfg
{
    bool Active = false;
    TUpdateProjectMode Mode = TUpdateProjectMode::pmClient;
    QString ProjectName;
    std::uint32_t HPassword = 0;  // StrElfHash of the project password's ANSI bytes; 0 = none
    QString WorkDatabaseName;  // the work database of a server project
    QString ServerUpdating;  // not empty: the project holds changes not yet released
    std::int32_t ActualVersion = 0;
    TDateTime ActualVersionDateTime;
    QString ActualVersionComment;
    std::int32_t UploadVersion = 0;  // being uploaded, or prepared for installation
    TDateTime UploadVersionDateTime;
    QString UploadVersionComment;
    QStringList UploadFiles;
    QStringList UploadDeleteFiles;
    std::int32_t ConnectPingInterval = 900;  // seconds between a client's connections
    QString ConnectAddress;  // the update server of a client
    std::uint16_t ConnectPort = 8407;
    TUpdateTimeout ConnectTimeout = TUpdateTimeout::ttDefault;
    TUpdateAutoInstallMode AutoInstallMode = TUpdateAutoInstallMode::aimTime;
    TDateTime AutoInstallTime {2.0 / 24.0};  // time of day, 02:00
    TProxyPaths ProxyPaths;
    QString Comment;
    bool operator==(const TUpdateProjectCfg&) const = default;
};

// A new project, and the defaults of the configuration reader.
inline const TUpdateProjectCfg UpdateProjectCfgDefault {};

// One file of a server project's file table.
struct TUpdateRec
{
    std::int32_t Id = 0;  // the server's file identifier
    QString Proxy;
    QString FileName;  // without directory
    bool Delete = false;  // to be removed at the clients
    std::int64_t Size = 0;  // bytes
    std::uint32_t Crc = 0;  // Adler-32 of the file's bytes, started from 0
    TDateTime DateTime;  // the file's modification time
    bool operator==(const TUpdateRec&) const = default;
};
using TUpdateRecs = std::vector<TUpdateRec>;

// The settings of the server's update module, and their defaults (a record made otherwise
// starts from no module's defaults).
using TUpdateCommonCfg = TReplicationCommonCfg;
inline constexpr TUpdateCommonCfg kUpdateCommonCfgDefault {8407, 4, mtInf};
