#pragma once
#include "pages/sync/SyncTypes.h"
#include "tests/server/TestServant.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// Data synchronisation: the module, its projects, their shared tables and partner servers, and
// the servers each application knows.
//
// Operations: SyncInfo, SyncCommonGetCfg, SyncCommonSetCfg, SyncLogClearCounter, SyncRestart,
// SyncProjectAdd, SyncProjectRemove, SyncProjectGetCfg, SyncProjectSetCfg, SyncProjectRestart,
// SyncProjectStat, SyncProjectEstablish, SyncProjectGetServers, SyncProjectGetTables,
// SyncProjectSetTables, SyncProjectMsg, SyncProjectServerDisconnect, SyncProjectServerDelete,
// SyncProjectServerEstablish, SyncUsers, DownloadServerList.
//
// Project names are compared ignoring letter case. The counters of a running project grow with
// the server's clock (one step per second, see TTestSyncState::Advance); tests that check exact
// figures stop the clock with FixedSecond. Actions on projects write a line into the module's log.

struct TTestSyncProject
{
    TSyncProjectCfg Cfg;
    // The state as the state document sends it: any number, so that a test can send one
    // outside the known states.
    int State = kSyncStateStopped;
    QString StateMsg;
    QString TimeMsg;
    std::int32_t StatActionCount = 0;
    std::int32_t StatRequestSendCount = 0;
    std::int32_t StatRequestWaitingCount = 0;
    TLogCount Errors;
    TLogCount Warnings;
    std::int64_t Income = 0;  // bytes per second, as last reported
    std::int64_t Outcome = 0;
    // While running: actions per second, and the base of the byte rates.
    std::int32_t Growth = 0;
    std::int64_t RateBase = 0;

    TSyncProjectTableRecs Tables;
    TSyncServersInfo Servers;
    TSyncProjectStat Stat;
    TLogCount WeekMsgCount;
    TLogCount WeekIncome;  // bytes
    TLogCount WeekOutcome;

    // What the console asked of the project.
    int Restarts = 0;
    int Establishes = 0;
    int UsersCalls = 0;
    QStringList Messages;
};

struct TTestSyncState
{
    QList<TTestSyncProject> Projects;
    TSyncCommonCfg Common = kSyncCommonCfgDefault;
    // The module's log, line n at index n - 1; "logline" is the number of lines.
    QStringList Log;
    // The module's message counters by TMsgType.
    std::array<TLogCount, 5> Counters;
    int Restarts = 0;
    // How many users of a running project receive a message.
    int ConnectedUsers = 0;
    // The servers that DownloadServerList names per application identifier.
    QMap<QString, TSyncServerLicences> AppServers;
    // The server's clock in the servers answer; 0: now.
    TDateTime ServerTime;
    // The second of the counters' clock; -1: the wall clock.
    std::int64_t FixedSecond = -1;
    std::int64_t LastSecond = -1;  // of the last Advance

    // The project of that name (ignoring case); null otherwise.
    TTestSyncProject* Find(const QString& Name);
    // Brings the running projects' counters up to Second: each second since the last advance
    // adds Growth actions and Growth / 2 sent requests; the waiting requests and the byte rates
    // follow the second itself. The first call only notes the second.
    void Advance(std::int64_t Second);
};

class TTestSyncArea : public virtual TTestServant
{
public:
    // "SyncInfo": one "Project" per project, the log lines from LogFromLine on, "logline" and
    // "logcount".
    QString SyncInfo(TCID ClientID, const QString& Auth, qint32 LogFromLine) override;
    QString SyncCommonGetCfg(TCID ClientID, const QString& Auth) override;
    // Refuses a port outside 1..65535 or a download count outside 1..12.
    void SyncCommonSetCfg(TCID ClientID, const QString& Auth, const QString& Cfg) override;
    void SyncLogClearCounter(TCID ClientID, const QString& Auth) override;
    void SyncRestart(TCID ClientID, const QString& Auth) override;
    // Refuses an empty or taken name, a client project without an address, and a document
    // that does not load. An active project starts running.
    void SyncProjectAdd(TCID ClientID, const QString& Auth, const QString& ProjectCfg) override;
    void SyncProjectRemove(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    QString SyncProjectGetCfg(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    // Keeps the project's name and mode; the rest comes from the document.
    void SyncProjectSetCfg(TCID ClientID, const QString& Auth, const QString& ProjectName,
        const QString& ProjectCfg) override;
    void SyncProjectRestart(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    QString SyncProjectStat(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    // Refused for a project without a work database.
    void SyncProjectEstablish(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    QString SyncProjectGetServers(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    QString SyncProjectGetTables(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    void SyncProjectSetTables(TCID ClientID, const QString& Auth, const QString& ProjectName,
        const QString& TablesXml) override;
    // SendCount: ConnectedUsers for a running project, else 0.
    void SyncProjectMsg(TCID ClientID, const QString& Auth, const QString& ProjectName,
        const QString& Msg, qint32& SendCount) override;
    void SyncProjectServerDisconnect(TCID ClientID, const QString& Auth,
        const QString& ProjectName, TServerId ServerId) override;
    void SyncProjectServerDelete(TCID ClientID, const QString& Auth, const QString& ProjectName,
        TServerId ServerId) override;
    // Refused for a partner that is itself a synchronisation server.
    void SyncProjectServerEstablish(TCID ClientID, const QString& Auth,
        const QString& ProjectName, TServerId ServerId) override;
    void SyncUsers(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    // "Servers": one "Server" per known server with "Server_Id" ("SRV", the identifier in ten
    // digits, a blank and the name), "customer_name" and "comment".
    QString DownloadServerList(TCID ClientID, const QString& Auth, const QString& LicName) override;
};

// Four projects over the sample applications: a running server project with partners and
// shared tables, a running client project, a stopped one and one with errors; the servers of
// the town's application, a short log and a few messages counted.
void SeedSyncSample(TTestServerState& State);
