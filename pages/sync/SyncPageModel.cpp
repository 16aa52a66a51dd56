/*
 * Backs the sync page: it turns project rows into cell texts, images and colours, decides which
 * buttons apply, and forwards each sync action to the session's live server proxy with the
 * session's client id and authorisation. Answers are decoded by the SyncCodecs readers through
 * ReadAnswer or ReadEditedAnswer, and documents for the server are built by the SyncCodecs text
 * functions. LoadTables gathers in one sequence what the tables editor needs; Statistics writes an
 * HTML table with one row per project under a progress level.
 */
#include "pages/sync/SyncPageModel.h"

#include "console/TlxSession.h"
#include "foundation/Exception.h"
#include "foundation/TextForms.h"
#include "foundation/Tokens.h"
#include "pages/shared/DatabaseDocuments.h"
#include "pages/shared/ReplicationPoll.h"
#include "pages/shared/XmlFields.h"
#include "pages/sync/SyncCodecs.h"
#include "platform/soap/SoapError.h"
#include "ui/forms/Messages.h"
#include "ui/reports/HtmlReport.h"
#include "ui/reports/Progress.h"

namespace {

// The layer whose database holds the tables that may be shared.
const QString kGrfLayerSign = QStringLiteral("GRF");

// Every space becomes &nbsp;, so a formatted number or time does not wrap inside its cell.
QString Nbsp(QString Text)
{
    return Text.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
}

QString NumberCell(std::int64_t Value)
{
    return QStringLiteral("<td align=\"right\">") + Nbsp(FormatNumber(double(Value), 3, false))
        + QStringLiteral("</td>");
}

QString TimeCell(TDateTime Time)
{
    // A zero time gives an empty cell, not a date.
    return QStringLiteral("<td>") + (Time.Value == 0 ? QString() : Nbsp(DateTimeToStr(Time)))
        + QStringLiteral("</td>");
}

}  // namespace

bool SyncCountOfLastDay(const TLogCount& Count, TDateTime Now)
{
    // This is never true for a counter that was never written (last time 0). Otherwise the two
    // values must be less than 1.0 apart: Now 100.5 with a last time of 100.0 gives true, and with
    // 99.4 gives false.
    return Count.FLastTime.Value != 0 && Now.Value - Count.FLastTime.Value < 1.0;
}

QString SyncGroupedNumber(std::int64_t Value)
{
    return FormatNumber(double(Value), 0, false);
}

LumerixController& SyncLiveProxy(const TlxSession& Session)
{
    return Session.LiveProxy();
}

QString TSyncPageModel::CellText(TSyncProjectRow& Row, int Column)
{
    switch (Column) {
    case scProject:
        return Row.ProjectName;
    case scState:
        // The state's message wins. Only when it is empty and the state has no image (index below
        // 0) is the state's caption shown, so an empty message beside an image stays empty.
        return Row.StateMsg.isEmpty() && SyncStateImage(Row.State) < 0 ? SyncStateCaption(Row.State)
                                                                      : Row.StateMsg;
    case scConnect:
        return Row.TimeMsg;
    case scIncome:
        return ReplicationRateText(Row.Income);
    case scOutcome:
        return ReplicationRateText(Row.Outcome);
    case scActions:
        return SyncGroupedNumber(Row.StatActionCount);
    case scSent:
        return SyncGroupedNumber(Row.StatRequestSendCount);
    case scWaiting:
        return SyncGroupedNumber(Row.StatRequestWaitingCount);
    case scErrors:
        return Row.Errors.AsString();
    case scWarnings:
        return Row.Warnings.AsString();
    case scComment:
        return Row.Comment;
    default:
        return QString();
    }
}

// -1 means no image, and only four columns have one. Income and Outcome pass true and false
// respectively as the third argument.
int TSyncPageModel::CellImage(const TSyncProjectRow& Row, int Column)
{
    switch (Column) {
    case scProject:
        return SyncProjectModeImage(Row.Mode);
    case scState:
        return SyncStateImage(Row.State);
    case scIncome:
        return ReplicationRateImage(Row.Income, Row.Mode, true);
    case scOutcome:
        return ReplicationRateImage(Row.Outcome, Row.Mode, false);
    default:
        return -1;
    }
}

std::optional<QColor> SyncCellColor(const TSyncProjectRow& Row, int Column, TDateTime Now)
{
    // Errors or warnings colour their cell only when the counter was written within the last day,
    // as SyncCountOfLastDay defines it.
    if (Column == scErrors && SyncCountOfLastDay(Row.Errors, Now))
        return kSyncErrorColor;
    if (Column == scWarnings && SyncCountOfLastDay(Row.Warnings, Now))
        return kSyncWarningColor;
    return std::nullopt;
}

TSyncButtonStates SyncButtonStates(bool Connected, const TSyncProjectRow* Focused)
{
    // Each flag needs the one before it: Project needs a connection and a focused row, Running
    // needs the state kSyncStateRunning, and Servers needs a server-mode project. Focused is
    // dereferenced only once Project is true, so null is allowed. A connected, focused, running
    // client project gives Connected, Project and Running but not Servers.
    TSyncButtonStates States;
    States.Connected = Connected;
    States.Project = Connected && Focused != nullptr;
    States.Running = States.Project && Focused->State == kSyncStateRunning;
    States.Servers = States.Running && Focused->Mode == pmServer;
    return States;
}

TSyncServerLicences SyncServersWithPartnerNames(
    TSyncServerLicences Servers, const TSyncServersInfo& Partners)
{
    // Desc is cleared and then set from the first partner with the same server id, so a licence
    // with no partner keeps an empty Desc.
    for (TSyncServerLicence& Server : Servers) {
        Server.Desc.clear();
        for (const TSyncServerInfo& Partner : Partners)
            if (Partner.ServerId == Server.Id) {
                Server.Desc = Partner.ServerName;
                break;
            }
    }
    return Servers;
}

QStringList SyncStatisticsHead(const QString& ServerName)
{
    QStringList Lines;
    Lines << QStringLiteral("<h1>Statistika synchronizace serveru ") + HtmlEncode(ServerName)
            + QStringLiteral("</h1>")
          << QStringLiteral("<table>");
    // Both header rows are 16 columns wide: 1 + 4 + 3 + 3 + 5 in the first, and 1 + 2 + three
    // groups of 3 + 2 + 2 in the second.
    Lines << QStringLiteral("<tr>") << QStringLiteral("<th>Projekt</th>")
          << QStringLiteral("<th colspan=\"4\">Tento týden</th>")
          << QStringLiteral("<th colspan=\"3\">Minulý týden</th>")
          << QStringLiteral("<th colspan=\"3\">Předminulý týden</th>")
          << QStringLiteral("<th colspan=\"5\">Celkem</th>") << QStringLiteral("</tr>");
    const QStringList Group = {QStringLiteral("<th align=\"right\">Přijato [KB]</th>"),
        QStringLiteral("<th align=\"right\">Odesláno [KB]</th>"),
        QStringLiteral("<th align=\"right\">Vyřízeno zpráv</th>")};
    Lines << QStringLiteral("<tr>") << QStringLiteral("<th></th>")
          << QStringLiteral("<th>Poslední dotaz</th>")
          << QStringLiteral("<th align=\"right\">Vyřízeno zpráv</th>");
    for (int Week = 0; Week < 3; ++Week)
        Lines << Group;
    Lines << Group[0] << Group[1] << QStringLiteral("<th>Zahájeno</th>")
          << QStringLiteral("<th align=\"right\">Akce č.</th>") << QStringLiteral("</tr>");
    return Lines;
}

QString SyncStatisticsRow(const QString& ProjectName, const IXmlNode* Stat)
{
    // A null Stat is allowed: the totals fall back to defaults and the week counters are set by
    // Null.
    const TSyncProjectStat Total = SyncProjectStatFromXml(Stat);
    TLogCount Messages, Income, Outcome;
    if (Stat != nullptr) {
        Messages = ReadLogCountField(*Stat, QStringLiteral("WeekMsgCount"));
        Income = ReadLogCountField(*Stat, QStringLiteral("WeekIncome"));
        Outcome = ReadLogCountField(*Stat, QStringLiteral("WeekOutcome"));
    } else {
        Messages.Null();
        Income.Null();
        Outcome.Null();
    }
    // The weeks as of now: a counter last written weeks ago has moved on.
    Messages.Update();
    Income.Update();
    Outcome.Update();
    // The row's 16 cells match the head: the name, the last message time, three weeks of messages
    // with received and sent kilobytes, then the totals, the start time and the action number.
    // Byte counts are divided by 1024 with truncation, so 1536 bytes show as 1.
    QString Row = QStringLiteral("<tr><td>") + HtmlEncode(ProjectName) + QStringLiteral(" </td>")
        + TimeCell(Messages.FLastTime);
    for (std::size_t Week = 0; Week < 3; ++Week)
        Row += NumberCell(Messages.FWeek[Week]) + NumberCell(Income.FWeek[Week] / 1024)
            + NumberCell(Outcome.FWeek[Week] / 1024);
    Row += NumberCell(Total.MsgCount) + NumberCell(Total.Income / 1024)
        + NumberCell(Total.Outcome / 1024) + TimeCell(Total.StartTime)
        + NumberCell(Total.ActionCount) + QStringLiteral("</tr>");
    return Row;
}

TSyncPageModel::TSyncPageModel(const TlxSession& Session)
    : FSession(Session)
{
}

// The proxy is fetched from the session on each call and is not kept.
LumerixController& TSyncPageModel::Server() const
{
    return SyncLiveProxy(FSession);
}

TSyncProjectRow TSyncPageModel::RowFromXml(const IXmlNode* Project)
{
    return SyncProjectRowFromXml(Project);
}

QString TSyncPageModel::Info(int LogFromLine) const
{
    return Server().SyncInfo(FSession.ClientId(), FSession.Auth(), LogFromLine);
}

TSyncProjectCfg TSyncPageModel::GetCfg(const QString& ProjectName) const
{
    const QString Text = Server().SyncProjectGetCfg(FSession.ClientId(), FSession.Auth(), ProjectName);
    return ReadEditedAnswer(Text, QStringLiteral("SyncProjectGetCfg"), SyncProjectCfgFromXml);
}

void TSyncPageModel::Add(const TSyncProjectCfg& Cfg) const
{
    Server().SyncProjectAdd(FSession.ClientId(), FSession.Auth(), SyncProjectCfgText(Cfg));
}

void TSyncPageModel::SetCfg(const QString& ProjectName, const TSyncProjectCfg& Cfg) const
{
    Server().SyncProjectSetCfg(
        FSession.ClientId(), FSession.Auth(), ProjectName, SyncProjectCfgText(Cfg));
}

void TSyncPageModel::Remove(const QString& ProjectName) const
{
    Server().SyncProjectRemove(FSession.ClientId(), FSession.Auth(), ProjectName);
}

// Reads the stored configuration first. With no work database or no licence name it warns and
// returns false without any server call, and a declined question also returns false. It returns
// true only once the establish request has been sent.
bool TSyncPageModel::Establish(const QString& ProjectName) const
{
    const TSyncProjectCfg Cfg = GetCfg(ProjectName);
    if (Cfg.WorkDatabaseName.isEmpty()) {
        MessageWarning("Není zadána pracovní databáze!", {}, 0);
        return false;
    }
    if (Cfg.LicName.isEmpty()) {
        MessageWarning("Není zadáno jméno licence aplikace!", {}, 0);
        return false;
    }
    if (!MessageQuestion("Vymazat všechna data sdílení a začít znovu?"))
        return false;
    Server().SyncProjectEstablish(FSession.ClientId(), FSession.Auth(), ProjectName);
    return true;
}

void TSyncPageModel::Restart(const QString& ProjectName) const
{
    Server().SyncProjectRestart(FSession.ClientId(), FSession.Auth(), ProjectName);
}

void TSyncPageModel::RestartModule() const
{
    Server().SyncRestart(FSession.ClientId(), FSession.Auth());
}

void TSyncPageModel::ClearCounters() const
{
    Server().SyncLogClearCounter(FSession.ClientId(), FSession.Auth());
}

void TSyncPageModel::Users(const QString& ProjectName) const
{
    Server().SyncUsers(FSession.ClientId(), FSession.Auth(), ProjectName);
}

int TSyncPageModel::SendMessage(const QString& ProjectName, const QString& Text) const
{
    // The server call fills SendCount, and that value is returned as is.
    qint32 SendCount = 0;
    Server().SyncProjectMsg(FSession.ClientId(), FSession.Auth(), ProjectName, Text, SendCount);
    return SendCount;
}

// Calls run in a fixed order, starting with the configuration and the server id; with no licence
// name it returns nullopt before any further call. After that come the project's partner servers,
// the licence's server list named after those partners, the GRF layer's database and its table
// names, and last the tables already shared.
std::optional<TSyncTablesInput> TSyncPageModel::LoadTables(const QString& ProjectName) const
{
    LumerixController& Lumerix = Server();
    const TCID Id = FSession.ClientId();
    const QString& Auth = FSession.Auth();
    TSyncTablesInput Input;
    Input.Cfg = GetCfg(ProjectName);
    Input.ServerId = Lumerix.ServerId();
    if (Input.Cfg.LicName.isEmpty())
        return std::nullopt;
    const TSyncServersInfo Partners = ReadAnswer(Lumerix.SyncProjectGetServers(Id, Auth, ProjectName),
        QStringLiteral("SyncProjectGetServers"), SyncProjectServersFromXml);
    Input.Servers = SyncServersWithPartnerNames(
        ReadAnswer(Lumerix.DownloadServerList(Id, Auth, Input.Cfg.LicName), QStringLiteral("DownloadServerList"),
            SyncServerLicencesFromXml),
        Partners);
    // The text from this call is the database whose tables are then listed.
    const QString Database = Lumerix.GetDbProxy(Id, Auth, Input.Cfg.LicName, kGrfLayerSign);
    Input.TableNames = ReadTableNames(Lumerix.DatabaseListTables(Id, Auth, Database));
    Input.Tables = ReadAnswer(Lumerix.SyncProjectGetTables(Id, Auth, ProjectName),
        QStringLiteral("SyncProjectGetTables"), SyncProjectTablesFromXml);
    return Input;
}

void TSyncPageModel::SetTables(const QString& ProjectName, const TSyncProjectTableRecs& Tables) const
{
    Server().SyncProjectSetTables(
        FSession.ClientId(), FSession.Auth(), ProjectName, SyncProjectTablesText(Tables));
}

TSyncCommonCfg TSyncPageModel::GetCommonCfg() const
{
    return ReadEditedAnswer(Server().SyncCommonGetCfg(FSession.ClientId(), FSession.Auth()),
        QStringLiteral("SyncCommonGetCfg"), SyncCommonCfgFromXml);
}

void TSyncPageModel::SetCommonCfg(const TSyncCommonCfg& Cfg) const
{
    Server().SyncCommonSetCfg(FSession.ClientId(), FSession.Auth(), ReplicationCommonCfgText(Cfg));
}

// The head lines come first, then one row per project under a progress level. The closing tag is
// added after the loop whether it finished, broke on an error or was cancelled.
void TSyncPageModel::Statistics(IHtmlReport& Report, const QStringList& Projects) const
{
    LumerixController& Lumerix = Server();
    for (const QString& Line : SyncStatisticsHead(Lumerix.ServerName()))
        Report.Add(Line);  // rich text: built from escaped parts
    {
        // The level lives only in this block, so it ends before the closing tag is added.
        const TProgressLevel Progress(pmProgress, int(Projects.size()), QStringLiteral("Statistika"));
        for (const QString& Name : Projects) {
            try {
                const QString Text = Lumerix.SyncProjectStat(FSession.ClientId(), FSession.Auth(), Name);
                // rich text: built from escaped parts
                Report.Add(ReadAnswer(Text, QStringLiteral("SyncProjectStat"),
                    [&Name](const IXmlNode* Stat) { return SyncStatisticsRow(Name, Stat); }));
            } catch (const ECallDropped&) {
                throw;  // the page was left: nobody waits for the report
            } catch (const Exception& Error) {
                // An error is shown through the progress and ends the loop; rows already added
                // stay, and the table is still closed.
                ProgressError(MessageText(Error));
                break;
            } catch (const std::exception& Error) {
                ProgressError(MessageText(Error));
                break;
            }
            // One step is counted per project answered, and a cancel takes effect after the
            // current row.
            ProgressStep(1, false);
            if (ProgressCanceled())
                break;
        }
    }
    Report.Add(QStringLiteral("</table>"));
}
