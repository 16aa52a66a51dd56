#pragma once
#include "foundation/LogCount.h"
#include "pages/transfer/TransferTypes.h"
#include "tests/server/TestServant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <utility>

// Data transfer: the module and its projects.
//
// Operations: TransferInfo, TransferCommonGetCfg, TransferCommonSetCfg, TransferLogClearCounter,
// TransferRestart, TransferProjectAdd, TransferProjectRemove, TransferProjectGetCfg,
// TransferProjectSetCfg, TransferProjectStat, TransferProjectAccomplish.
//
// Project names are compared ignoring letter case. A running project's byte rates and message
// count follow the server's clock (see TTestTransferState::Advance); tests that check exact
// figures stop the clock with FixedSecond. Actions on projects write a line into the module's log.

inline constexpr int kTestTransferRunning = 2;

struct TTestTransferProject
{
    TTransferProjectCfg Cfg;
    // The state as the state document sends it: any number, so that a test can send one
    // outside the known states.
    int State = 0;
    QString StateMsg;
    TDateTime ClientLastConnect;
    // Bytes per second as last reported; 64 bits, so that a test can send more than the
    // console's field holds.
    std::int64_t Income = 0;
    std::int64_t Outcome = 0;
    // While running: the base of the byte rates and the messages handled per second.
    std::int64_t RateBase = 0;
    std::int32_t Growth = 0;
    TTransferProjectStat Stat;
    // Fields of the state document's "Project" sent as these texts in place of their values (a
    // hostile server).
    QList<std::pair<QString, QString>> RawFields;
    // Sent by TransferProjectGetCfg in place of the configuration when not null (a hostile
    // server).
    QString CfgAnswer;
    // How often the project was started by hand.
    int Accomplished = 0;
};

struct TTestTransferState
{
    QList<TTestTransferProject> Projects;
    TTransferCommonCfg Common = kTransferCommonCfgDefault;
    // The module's log, line n at index n - 1; "logline" is the number of lines.
    QStringList Log;
    // The module's message counters by TMsgType.
    std::array<TLogCount, 5> Counters;
    int Restarts = 0;
    // The second of the counters' clock; -1: the wall clock.
    std::int64_t FixedSecond = -1;
    std::int64_t LastSecond = -1;  // of the last Advance

    // The project of that name (ignoring case); null otherwise.
    TTestTransferProject* Find(const QString& Name);
    // Brings the running projects up to Second: each second since the last advance adds Growth
    // messages and their bytes to the statistics; the byte rates follow the second itself. The
    // first call only notes the second.
    void Advance(std::int64_t Second);
};

class TTestTransferArea : public virtual TTestServant
{
public:
    // One "Project" per project, the log lines from LogFromLine on, "logline" and "logcount".
    QString TransferInfo(TCID ClientID, const QString& Auth, qint32 LogFromLine) override;
    QString TransferCommonGetCfg(TCID ClientID, const QString& Auth) override;
    // Refuses a port outside 1..65535 and an unknown message level.
    void TransferCommonSetCfg(TCID ClientID, const QString& Auth, const QString& Cfg) override;
    void TransferLogClearCounter(TCID ClientID, const QString& Auth) override;
    void TransferRestart(TCID ClientID, const QString& Auth) override;
    // Refuses an empty or taken name, a document that does not load, and a database the server
    // does not list. An active project starts running.
    void TransferProjectAdd(TCID ClientID, const QString& Auth, const QString& ProjectCfg) override;
    void TransferProjectRemove(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    QString TransferProjectGetCfg(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    // The project addressed by ProjectName takes the whole document, a new name included;
    // refused when that name belongs to another project.
    void TransferProjectSetCfg(TCID ClientID, const QString& Auth, const QString& ProjectName,
        const QString& ProjectCfg) override;
    QString TransferProjectStat(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
    // Refused for a server project and for an inactive one.
    void TransferProjectAccomplish(TCID ClientID, const QString& Auth, const QString& ProjectName) override;
};

// Three projects over the sample databases: a running client project, a server project that
// waits for its partners and an inactive client project; a short log and a few messages counted.
void SeedTransferSample(TTestServerState& State);
