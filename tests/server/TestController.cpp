#include "tests/server/TestController.h"

#include "foundation/Hashes.h"
#include "platform/soap/SoapError.h"

namespace {

[[noreturn]] void Refuse(const QString& Text)
{
    throw ESoapFault(QStringLiteral("SOAP-ENV:Server"), Text);
}

}  // namespace

void TTestServerState::AddRemoteUser(const QString& UserName, const QString& Password)
{
    TRemoteUser User;
    User.UserName = UserName;
    User.Caption = UserName;
    User.Password = Password;
    User.Permited = true;
    RemoteUsers.insert(UserName.toLower(), User);
}

const TTestSession* TTestServerState::FindSession(TCID ClientId, const QString& Auth) const
{
    const auto Found = Sessions.constFind(ClientId);
    if (Found == Sessions.constEnd() || Found->Auth != Auth)
        return nullptr;
    return &*Found;
}

TTestController::TTestController(TTestServerState& State)
    : FState(State)
{
}

quint16 TTestController::Version()
{
    return FState.Version;
}

QString TTestController::VersionList()
{
    return FState.VersionList;
}

QString TTestController::ServerName()
{
    return FState.ServerName;
}

TServerId TTestController::ServerId()
{
    return FState.ServerId;
}

QString TTestController::ServerIp()
{
    return FState.ServerIp;
}

QString TTestController::ServerComputerName()
{
    return FState.ServerComputerName;
}

QString TTestController::ServerVersionInfo()
{
    return FState.ServerVersionInfo;
}

QString TTestController::ServerBuildTime()
{
    return FState.ServerBuildTime;
}

bool TTestController::ServerIsSingle()
{
    return FState.ServerIsSingle;
}

bool TTestController::ServerIsService()
{
    return FState.ServerIsService;
}

QString TTestController::ServerTime()
{
    return FState.ServerTime;
}

quint16 TTestController::ServerPort()
{
    return FState.ServerPort;
}

QString TTestController::ServerPlatform()
{
    return FState.ServerPlatform;
}

// A module value comes from the wire by name, so it always lies inside the enumeration.
quint16 TTestController::ServerModulePort(TServerModule Module)
{
    return FState.Modules.at(Module).Port;
}

TServerState TTestController::ServerModuleState(TServerModule Module)
{
    return FState.Modules.at(Module).State;
}

QString TTestController::ServerModuleStateMsg(TServerModule Module)
{
    return FState.Modules.at(Module).Message;
}

TRemoteUser& TTestController::PermittedUser(const QString& UserName)
{
    const auto Found = FState.RemoteUsers.find(UserName.toLower());
    if (Found == FState.RemoteUsers.end() || !Found->Permited)
        Refuse(QStringLiteral("Uživatel %1 nemá povolen vzdálený přístup.").arg(UserName));
    return *Found;
}

void TTestController::OpenSession(
    const QString& Secret, TTestSession Session, TCID& ClientId, QString& AuthToken)
{
    ClientId = FState.NextClientId++;
    AuthToken = QStringLiteral("challenge-%1").arg(FState.NextChallenge++);
    Session.Auth = Md5Hex(AuthToken + FState.Salt + Secret);
    FState.Sessions.insert(ClientId, Session);
}

void TTestController::RemoteConnect(
    const QString& UserName, const QString& ComputerName, TCID& ClientId, QString& AuthToken)
{
    TRemoteUser& User = PermittedUser(UserName);
    User.ConnectTime = Now();
    User.ConnectComputer = ComputerName;
    OpenSession(User.Password, TTestSession {QString(), User.UserName, ComputerName, false},
        ClientId, AuthToken);
}

void TTestController::DirectConnect(TCID& ClientId, QString& AuthToken)
{
    OpenSession(Md5Hex(FState.Salt + FState.MachineIdentifier), TTestSession {{}, {}, {}, true},
        ClientId, AuthToken);
}

void TTestController::Disconnect(TCID ClientID, const QString&)
{
    FState.Sessions.remove(ClientID);
}

void TTestController::RequestConnect(const QString& UserName, const QString&, QString& Password)
{
    Password = PermittedUser(UserName).Password;
}

bool TTestController::IsRunning(TCID, const QString&)
{
    return true;  // reached only with a valid session
}

QString TTestController::GetLicenceList(TCID, const QString&)
{
    return FState.LicenceList;
}

QString TTestController::ClientDataTable(TCID, const QString&)
{
    return FState.ClientDataTable;
}

QString TTestController::DeviceList(TCID, const QString&, const QString& LicName)
{
    const auto Found = FState.DeviceLists.constFind(LicName);
    if (Found == FState.DeviceLists.constEnd())
        Refuse(QStringLiteral("Aplikace %1 na serveru není.").arg(LicName));
    return *Found;
}

QString TTestController::GetSmtpSettings()
{
    return FState.SmtpSettings;
}

void TTestController::SetSmtpSettings(TCID, const QString&, const QString& Settings)
{
    FState.SmtpSettings = Settings;
}
