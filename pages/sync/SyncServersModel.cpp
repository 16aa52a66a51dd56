/*
 * Supplies the partner list of a synchronisation project's servers dialog: the text, picture and
 * colour of each cell, the rule that enables the partner actions, and the server calls.
 * TSyncServersModel binds a borrowed session to one project name. Load reads the partners and the
 * server's clock from one answer. The other calls act on a single partner by its identifier
 * through the live proxy, which throws while the session is not connected.
 */
#include "pages/sync/SyncServersModel.h"

#include "console/TlxSession.h"
#include "foundation/Exception.h"
#include "foundation/TextForms.h"
#include "pages/shared/XmlFields.h"
#include "pages/sync/SyncCodecs.h"
#include "pages/sync/SyncPageModel.h"

namespace {

QString TimeText(TDateTime Time)
{
    // A zero time stands for one that was never set and shows as an empty cell.
    return Time.Value == 0 ? QString() : DateTimeToStr(Time);
}

}  // namespace

QString SyncServerCellText(TSyncServerInfo& Server, int Column, TDateTime ServerTime)
{
    switch (Column) {
    case sscMode:
        return SyncServerModeCaption(Server.Mode);
    case sscId:
        return SyncGroupedNumber(Server.ServerId);
    case sscName:
        return Server.ServerName;
    case sscVersion:
        return Server.ServerVersion;
    case sscLastAction:
        return SyncGroupedNumber(Server.LastAction);
    case sscErrors:
        return Server.Errors.AsString();
    case sscWarnings:
        return Server.Warnings.AsString();
    case sscLastContact:
        // Both times are days on the server's clock, so a skewed console clock does not change the
        // shown duration.
        return DurationToText(ServerTime.Value - Server.LastPink.Value);
    case sscConnectTime:
        return TimeText(Server.ConnectTime);
    case sscEstablishTime:
        return TimeText(Server.EstablishTime);
    case sscPingInterval:
        // The interval is kept in seconds; dividing by the seconds of a day gives the day fraction
        // that DurationToText takes. Zero or less shows nothing.
        return Server.ConnectPingInterval > 0
            ? DurationToText(double(Server.ConnectPingInterval) / double(kSecondsPerDay))
            : QString();
    case sscEstablish:
        return Server.Establish > 0 ? SyncGroupedNumber(Server.Establish) : QString();
    case sscComment:
        return Server.Comment;
    default:
        return QString();
    }
}

int SyncServerCellImage(const TSyncServerInfo& Server, int Column)
{
    return Column == sscMode ? SyncServerModeImage(Server.Mode) : -1;
}

std::optional<QColor> SyncServerCellColor(const TSyncServerInfo& Server, int Column, TDateTime Now)
{
    // A version text that TVersion reads as lower than the oldest good one turns the version cell
    // red. The counters are red or blue only while their last message is under a day old.
    if (Column == sscVersion && TVersion::FromText(Server.ServerVersion) < kSyncOldestGoodVersion)
        return kSyncErrorColor;
    if (Column == sscErrors && SyncCountOfLastDay(Server.Errors, Now))
        return kSyncErrorColor;
    if (Column == sscWarnings && SyncCountOfLastDay(Server.Warnings, Now))
        return kSyncWarningColor;
    return std::nullopt;
}

bool SyncServerActionsEnabled(const TSyncProjectCfg& Cfg, const TSyncServerInfo* Focused)
{
    // The actions apply only from a server project to a partner that is not itself a server; with
    // nothing focused they are off.
    return Focused != nullptr && Cfg.Mode == pmServer && Focused->Mode != smServer;
}

TSyncServersModel::TSyncServersModel(const TlxSession& Session, QString ProjectName)
    : FSession(Session)
    , FProjectName(std::move(ProjectName))
{
}

TSyncServersAnswer TSyncServersModel::Load() const
{
    const QString Text
        = SyncLiveProxy(FSession).SyncProjectGetServers(FSession.ClientId(), FSession.Auth(), FProjectName);
    TSyncServersAnswer Answer = ReadAnswer(Text, QStringLiteral("SyncProjectGetServers"), [](const IXmlNode* Root) {
        TSyncServersAnswer Read;
        Read.Servers = SyncProjectServersFromXml(Root);
        Read.ServerTime = SyncServerTimeFromXml(Root);
        return Read;
    });
    // An answer without a server time falls back to the console's clock, so the last-contact
    // column still has a time to measure from.
    if (Answer.ServerTime.Value == 0)
        Answer.ServerTime = Now();
    return Answer;
}

void TSyncServersModel::Disconnect(std::uint32_t ServerId) const
{
    SyncLiveProxy(FSession).SyncProjectServerDisconnect(FSession.ClientId(), FSession.Auth(), FProjectName, ServerId);
}

void TSyncServersModel::Delete(std::uint32_t ServerId) const
{
    SyncLiveProxy(FSession).SyncProjectServerDelete(FSession.ClientId(), FSession.Auth(), FProjectName, ServerId);
}

void TSyncServersModel::Establish(std::uint32_t ServerId) const
{
    SyncLiveProxy(FSession).SyncProjectServerEstablish(FSession.ClientId(), FSession.Auth(), FProjectName, ServerId);
}
