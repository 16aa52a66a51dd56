#pragma once
#include "console/soap/LumerixController.h"
#include "pages/sync/SyncTypes.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class IHtmlReport;
class IXmlNode;
class TlxSession;

// The columns of the synchronisation page's project list.
enum TSyncColumn {
    scProject,
    scState,
    scConnect,
    scIncome,
    scOutcome,
    scActions,
    scSent,
    scWaiting,
    scErrors,
    scWarnings,
    scComment,
    scColumnCount
};
// The header texts, in column order (the trailing blank of "Přijímání " is the layout's).
inline const std::array<QString, scColumnCount> SyncColumnHeaders = {QStringLiteral("Projekt"),
    QStringLiteral("Stav"), QStringLiteral("Připojení"), QStringLiteral("Přijímání "),
    QStringLiteral("Odesílání"), QStringLiteral("Akce"), QStringLiteral("Zaslané dotazy"),
    QStringLiteral("Čekající dotazy"), QStringLiteral("Chyby"), QStringLiteral("Varování"),
    QStringLiteral("Poznámka")};

// Colours of the counters of the last day: errors red, warnings blue.
inline const QColor kSyncErrorColor = QColor(0xFF, 0, 0);
inline const QColor kSyncWarningColor = QColor(0, 0, 0xFF);

// The text colour of a cell, none for the list's own: the counters are coloured while less than
// a day has passed since their last message (at Now).
std::optional<QColor> SyncCellColor(const TSyncProjectRow& Row, int Column, TDateTime Now);

// Whether a counter's last message is less than a day old at Now (the red and blue counters of
// the page and the servers dialog).
bool SyncCountOfLastDay(const TLogCount& Count, TDateTime Now);
// A number with grouped thousands, as the lists show counts.
QString SyncGroupedNumber(std::int64_t Value);
// The live proxy of Session; throws the "not connected" error while there is none.
LumerixController& SyncLiveProxy(const TlxSession& Session);

// Which controls of the page are enabled.
struct TSyncButtonStates
{
    bool Connected = false;  // add, statistics, counter reset, module restart and settings, tree
    bool Project = false;  // remove, edit, establish, project restart
    bool Running = false;  // tables, users, message
    bool Servers = false;  // partner servers
    bool operator==(const TSyncButtonStates&) const = default;
};
// The rules: a focused project enables its actions, a running one (state 1) those that need it
// running, a running server project also its partner servers.
TSyncButtonStates SyncButtonStates(bool Connected, const TSyncProjectRow* Focused);

// The servers of the application's server list with each Desc set to the name under which the
// project knows the partner of the same identifier (the first such partner; empty for none).
TSyncServerLicences SyncServersWithPartnerNames(
    TSyncServerLicences Servers, const TSyncServersInfo& Partners);

// What the tables dialog is opened with.
struct TSyncTablesInput
{
    TSyncProjectCfg Cfg;
    std::uint32_t ServerId = 0;
    TSyncServerLicences Servers;
    QStringList TableNames;
    TSyncProjectTableRecs Tables;
};

// One row of the statistics report: the project and what SyncProjectStat answered.
QString SyncStatisticsRow(const QString& ProjectName, const IXmlNode* Stat);
// The report's opening lines (title, table start, both header rows) for the server's name.
QStringList SyncStatisticsHead(const QString& ServerName);

// The server side of the synchronisation page without the page: every action's calls and the
// documents they carry. Every call throws, with the server's or the reader's message, when it
// fails or the session is not connected; nothing is shown here except the warnings that stop
// an action and the statistics' progress run. Main thread.
class TSyncPageModel
{
public:
    using TRow = TSyncProjectRow;
    using TCfg = TSyncProjectCfg;

    // Session is borrowed and must outlive the model.
    explicit TSyncPageModel(const TlxSession& Session);

    // A row of the project list from a "Project" element of the state document.
    static TSyncProjectRow RowFromXml(const IXmlNode* Project);
    // What a cell of the project list shows. Mode and State are checked against their tables
    // first: a state outside them has no picture, and when the server sent no state text the
    // cell shows the number in brackets. TLogCount brings its weeks up to date, so the row is
    // not const.
    static QString CellText(TSyncProjectRow& Row, int Column);
    // The picture of a cell; -1 for none.
    static int CellImage(const TSyncProjectRow& Row, int Column);
    static const TSyncProjectCfg& DefaultCfg() { return SyncProjectCfgDefault; }

    // The module's state with the log lines from LogFromLine on.
    QString Info(int LogFromLine) const;
    // The operation that asks it (the page's poll calls it on the call thread).
    static constexpr auto kInfoCall = &LumerixController::SyncInfo;
    TSyncProjectCfg GetCfg(const QString& ProjectName) const;
    void Add(const TSyncProjectCfg& Cfg) const;
    void SetCfg(const QString& ProjectName, const TSyncProjectCfg& Cfg) const;
    void Remove(const QString& ProjectName) const;
    // Reads the configuration; warns and sends nothing for a project without a work database
    // (checked first) or without an application; asks before the sharing starts anew. True when
    // the server was asked to.
    bool Establish(const QString& ProjectName) const;
    void Restart(const QString& ProjectName) const;
    void RestartModule() const;
    // Clears the module's message counters.
    void ClearCounters() const;
    void Users(const QString& ProjectName) const;
    // How many users received the message.
    int SendMessage(const QString& ProjectName, const QString& Text) const;

    // Everything the tables dialog needs; nothing for a project without an application, which
    // is the caller's to tell.
    std::optional<TSyncTablesInput> LoadTables(const QString& ProjectName) const;
    void SetTables(const QString& ProjectName, const TSyncProjectTableRecs& Tables) const;

    TSyncCommonCfg GetCommonCfg() const;
    void SetCommonCfg(const TSyncCommonCfg& Cfg) const;

    // The statistics of the projects, in order, under a progress run: a failed project is
    // written into the run and ends the rows; an interrupted run ends them too. The table is
    // always closed.
    void Statistics(IHtmlReport& Report, const QStringList& Projects) const;

private:
    // The live proxy; throws while not connected.
    LumerixController& Server() const;

    const TlxSession& FSession;
};
