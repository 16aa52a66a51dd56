#include "pages/sync/SyncServersModel.h"

#include "console/TlxSession.h"
#include "foundation/Exception.h"
#include "foundation/TextForms.h"
#include "pages/shared/XmlFields.h"
#include "pages/sync/SyncCodecs.h"

namespace {

QString Grouped(std::int64_t Value)
{
    return FormatNumber(double(Value), 0, false);
}

QString TimeText(TDateTime Time)
{
    return Time.Value == 0 ? QString() : DateTimeToStr(Time);
}

bool WithinDay(const TLogCount& Count, TDateTime Now)
{
    return Count.FLastTime.Value != 0 && Now.Value - Count.FLastTime.Value < 1.0;
}

LumerixController& Live(const TlxSession& Session)
{
    if (!Session.Connected() || !Session.Lumerix())
        throw Exception(QString::fromUtf8(kNotConnectedText));
    return *Session.Lumerix();
}

}  // namespace

QString SyncServerCellText(TSyncServerInfo& Server, int Column, TDateTime ServerTime)
{
    switch (Column) {
    case sscMode:
        return SyncServerModeCaption(Server.Mode);
    case sscId:
        return Grouped(Server.ServerId);
    case sscName:
        return Server.ServerName;
    case sscVersion:
        return Server.ServerVersion;
    case sscLastAction:
        return Grouped(Server.LastAction);
    case sscErrors:
        return Server.Errors.AsString();
    case sscWarnings:
        return Server.Warnings.AsString();
    case sscLastContact:
        return DurationToText(ServerTime.Value - Server.LastPink.Value);
    case sscConnectTime:
        return TimeText(Server.ConnectTime);
    case sscEstablishTime:
        return TimeText(Server.EstablishTime);
    case sscPingInterval:
        return Server.ConnectPingInterval > 0
            ? DurationToText(double(Server.ConnectPingInterval) / double(kSecondsPerDay))
            : QString();
    case sscEstablish:
        return Server.Establish > 0 ? Grouped(Server.Establish) : QString();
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
    const QColor Red(0xFF, 0, 0);
    if (Column == sscVersion && TVersion::FromText(Server.ServerVersion) < kSyncOldestGoodVersion)
        return Red;
    if (Column == sscErrors && WithinDay(Server.Errors, Now))
        return Red;
    if (Column == sscWarnings && WithinDay(Server.Warnings, Now))
        return QColor(0, 0, 0xFF);
    return std::nullopt;
}

bool SyncServerActionsEnabled(const TSyncProjectCfg& Cfg, const TSyncServerInfo* Focused)
{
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
        = Live(FSession).SyncProjectGetServers(FSession.ClientId(), FSession.Auth(), FProjectName);
    const auto Root = AnswerRoot(Text, QStringLiteral("servery projektu"));
    TSyncServersAnswer Answer;
    Answer.Servers = SyncProjectServersFromXml(Root.get());
    Answer.ServerTime = SyncServerTimeFromXml(Root.get());
    if (Answer.ServerTime.Value == 0)
        Answer.ServerTime = Now();
    return Answer;
}

void TSyncServersModel::Disconnect(std::uint32_t ServerId) const
{
    Live(FSession).SyncProjectServerDisconnect(FSession.ClientId(), FSession.Auth(), FProjectName, ServerId);
}

void TSyncServersModel::Delete(std::uint32_t ServerId) const
{
    Live(FSession).SyncProjectServerDelete(FSession.ClientId(), FSession.Auth(), FProjectName, ServerId);
}

void TSyncServersModel::Establish(std::uint32_t ServerId) const
{
    Live(FSession).SyncProjectServerEstablish(FSession.ClientId(), FSession.Auth(), FProjectName, ServerId);
}
