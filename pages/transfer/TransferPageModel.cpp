/*
 * Serves the transfer page without its widgets. Static helpers turn a project row into cell text
 * and pictures, and free functions decide which buttons are enabled and build the statistics
 * report as HTML lines. Each server action gets the live proxy through Server() and passes the
 * session's client id and authorisation. Outgoing configurations are written by
 * TransferProjectCfgText or ReplicationCommonCfgText. Answers are parsed by ReadAnswer or
 * ReadEditedAnswer with a codec reader. The model's only state is the borrowed session.
 */
#include "pages/transfer/TransferPageModel.h"

#include "console/TlxSession.h"
#include "foundation/Exception.h"
#include "foundation/TextForms.h"
#include "foundation/Tokens.h"
#include "pages/shared/DatabaseDocuments.h"
#include "pages/shared/ReplicationPoll.h"
#include "pages/shared/XmlFields.h"
#include "pages/transfer/TransferCodecs.h"

namespace {

QString TimeText(TDateTime Time)
{
    // A time of 0 or below gives empty text rather than a date, so a project that has never
    // connected shows a blank cell.
    return Time.Value > 0 ? DateTimeToStr(Time) : QString();
}

}  // namespace

QString TTransferPageModel::CellText(const TTransferProjectRow& Row, int Column)
{
    // Columns follow TTransferColumn; tcColumnCount or any other number gives empty text.
    switch (Column) {
    case tcProject:
        return Row.ProjectName;
    case tcState:
        return Row.StateMsg;
    case tcLastConnect:
        return TimeText(Row.ClientLastConnect);
    case tcIncome:
        // Income and Outcome are bytes per second, formatted by the shared replication rate text.
        return ReplicationRateText(Row.Income);
    case tcOutcome:
        return ReplicationRateText(Row.Outcome);
    default:
        return QString();
    }
}

int TTransferPageModel::CellImage(const TTransferProjectRow& Row, int Column)
{
    // tcLastConnect has no picture and falls to -1 like any unknown column.
    switch (Column) {
    case tcProject:
        return TransferProjectModeImage(Row.Mode);
    case tcState:
        return TransferStateImage(Row.State);
    case tcIncome:
        // The third argument is true for the incoming direction here and false for the outgoing
        // one below; everything else passed is the same.
        return ReplicationRateImage(Row.Income, Row.Mode, true);
    case tcOutcome:
        return ReplicationRateImage(Row.Outcome, Row.Mode, false);
    default:
        return -1;
    }
}

TTransferButtonStates TransferButtonStates(bool Connected, const TTransferProjectRow* Focused)
{
    TTransferButtonStates States;
    States.Connected = Connected;
    // A null Focused makes Project false, whatever the connection.
    States.Project = Connected && Focused != nullptr;
    // Short-circuit evaluation means Focused is dereferenced only when Project is true, so it is
    // non-null. Mode is compared as the raw byte against pmClient (0), so a server project (1) or
    // a mode out of range never enables Accomplish.
    States.Accomplish = States.Project
        && Focused->Mode == std::uint8_t(TTransferProjectMode::pmClient) && Focused->Active;
    return States;
}

QStringList TransferStatisticsLines(const QString& ProjectName, const TTransferProjectStat& Stat)
{
    // Builds one table row. The caption comes from a UTF-8 literal, and Value is inserted as
    // given, so callers must encode it themselves. The numbers need no encoding; the time is
    // passed through HtmlEncode.
    const auto Row = [](const char* Caption, const QString& Value) {
        return QStringLiteral("<tr><td>") + QString::fromUtf8(Caption) + QStringLiteral("</td><td>")
            + Value + QStringLiteral("</td></tr>");
    };
    // Gives seven lines: the heading with the encoded project name, the table's opening tag, four
    // rows and the closing tag.
    return {QStringLiteral("<h1>Statistika projektu ") + HtmlEncode(ProjectName) + QStringLiteral("</h1>"),
        QStringLiteral("<table>"), Row("Vyřízeno zpráv", FormatNumber(double(Stat.MsgCount), 3, false)),
        Row("Přijato [B]", FormatNumber(double(Stat.Income), 3, false)),
        Row("Odesláno [B]", FormatNumber(double(Stat.Outcome), 3, false)),
        Row("Poslední připojení", HtmlEncode(TimeText(Stat.LastTime))), QStringLiteral("</table>")};
}

TTransferPageModel::TTransferPageModel(const TlxSession& Session)
    : FSession(Session)
{
}

LumerixController& TTransferPageModel::Server() const
{
    return FSession.LiveProxy();
}

TTransferProjectRow TTransferPageModel::RowFromXml(const IXmlNode* Project)
{
    return TransferProjectRowFromXml(Project);
}

QString TTransferPageModel::Info(int LogFromLine) const
{
    // LogFromLine is passed through unchanged, so the caller controls which log lines come back.
    return Server().TransferInfo(FSession.ClientId(), FSession.Auth(), LogFromLine);
}

TTransferProjectCfg TTransferPageModel::GetCfg(const QString& ProjectName) const
{
    const QString Text = Server().TransferProjectGetCfg(FSession.ClientId(), FSession.Auth(), ProjectName);
    // The reader starts from a default-constructed record, which equals TransferProjectCfgDefault.
    // A null root therefore yields the defaults, and a missing child keeps its default value.
    return ReadEditedAnswer(Text, QStringLiteral("TransferProjectGetCfg"), [](const IXmlNode* Root) {
        TTransferProjectCfg Cfg;
        TransferProjectCfgFromXml(Root, Cfg);
        return Cfg;
    });
}

void TTransferPageModel::Add(const TTransferProjectCfg& Cfg) const
{
    // Only the configuration document is sent; the new project's name travels inside it.
    Server().TransferProjectAdd(FSession.ClientId(), FSession.Auth(), TransferProjectCfgText(Cfg));
}

void TTransferPageModel::SetCfg(const QString& ProjectName, const TTransferProjectCfg& Cfg) const
{
    // The old name goes separately from the document, which may carry a new name.
    Server().TransferProjectSetCfg(
        FSession.ClientId(), FSession.Auth(), ProjectName, TransferProjectCfgText(Cfg));
}

void TTransferPageModel::Remove(const QString& ProjectName) const
{
    Server().TransferProjectRemove(FSession.ClientId(), FSession.Auth(), ProjectName);
}

void TTransferPageModel::Accomplish(const QString& ProjectName) const
{
    Server().TransferProjectAccomplish(FSession.ClientId(), FSession.Auth(), ProjectName);
}

TTransferProjectStat TTransferPageModel::Stat(const QString& ProjectName) const
{
    const QString Text = Server().TransferProjectStat(FSession.ClientId(), FSession.Auth(), ProjectName);
    // The codec reader is passed directly, so the answer's "LastTime" arrives as a date only.
    return ReadAnswer(Text, QStringLiteral("TransferProjectStat"), TransferProjectStatFromXml);
}

void TTransferPageModel::RestartModule() const
{
    Server().TransferRestart(FSession.ClientId(), FSession.Auth());
}

void TTransferPageModel::ClearCounters() const
{
    Server().TransferLogClearCounter(FSession.ClientId(), FSession.Auth());
}

TTransferCommonCfg TTransferPageModel::GetCommonCfg() const
{
    // The common settings are read with the transfer module's own defaults for missing values.
    return ReadEditedAnswer(Server().TransferCommonGetCfg(FSession.ClientId(), FSession.Auth()),
        QStringLiteral("TransferCommonGetCfg"), TransferCommonCfgFromXml);
}

void TTransferPageModel::SetCommonCfg(const TTransferCommonCfg& Cfg) const
{
    // TTransferCommonCfg is an alias of the replication record, so the replication writer builds
    // the document.
    Server().TransferCommonSetCfg(FSession.ClientId(), FSession.Auth(), ReplicationCommonCfgText(Cfg));
}

QStringList TTransferPageModel::Databases() const
{
    // The answer text is parsed by the shared database-list reader.
    return ReadDatabaseNames(Server().GetDatabaseList(FSession.ClientId(), FSession.Auth()));
}

QStringList TTransferPageModel::Tables(const QString& Database) const
{
    return ReadTableNames(Server().DatabaseListTables(FSession.ClientId(), FSession.Auth(), Database));
}
