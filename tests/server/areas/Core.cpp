/*
 * Answers the server's identity calls straight from fields of the state and handles the login of
 * consoles. RemoteConnect and DirectConnect both end in OpenSession, which hands out the next
 * client identifier and challenge. OpenSession stores a session whose Auth is the MD5 of
 * challenge, Salt and the connection's secret, which the console has to compute and send back.
 * FindSession matches on that value. Disconnect drops the entry. The counters only grow, so an
 * identifier or challenge is never handed out twice.
 */
#include "tests/server/areas/Core.h"

#include "foundation/Hashes.h"
#include "tests/server/TestServerState.h"

void TTestCoreState::AddRemoteUser(const QString& UserName, const QString& Password)
{
    TRemoteUser User;
    User.UserName = UserName;
    User.Caption = UserName;
    User.Password = Password;
    User.Permited = true;
    // The key is the lower-case name, so PermittedUser finds "Admin" and "admin" alike. Inserting
    // under an existing key replaces that user.
    RemoteUsers.insert(UserName.toLower(), User);
}

const TTestSession* TTestCoreState::FindSession(TCID ClientId, const QString& Auth) const
{
    const auto Found = Sessions.constFind(ClientId);
    // The identifier must be known and its Auth must match exactly; otherwise there is no session.
    if (Found == Sessions.constEnd() || Found->Auth != Auth)
        return nullptr;
    return &*Found;
}

quint16 TTestCoreArea::Version()
{
    return State().Version;
}

QString TTestCoreArea::VersionList()
{
    return State().VersionList;
}

QString TTestCoreArea::ServerName()
{
    return State().ServerName;
}

TServerId TTestCoreArea::ServerId()
{
    return State().ServerId;
}

QString TTestCoreArea::ServerIp()
{
    return State().ServerIp;
}

QString TTestCoreArea::ServerComputerName()
{
    return State().ServerComputerName;
}

QString TTestCoreArea::ServerVersionInfo()
{
    return State().ServerVersionInfo;
}

QString TTestCoreArea::ServerBuildTime()
{
    return State().ServerBuildTime;
}

bool TTestCoreArea::ServerIsSingle()
{
    return State().ServerIsSingle;
}

bool TTestCoreArea::ServerIsService()
{
    return State().ServerIsService;
}

QString TTestCoreArea::ServerTime()
{
    return State().ServerTime;
}

quint16 TTestCoreArea::ServerPort()
{
    return State().ServerPort;
}

QString TTestCoreArea::ServerPlatform()
{
    return State().ServerPlatform;
}

// A module value comes from the wire by name, so it always lies inside the enumeration.
quint16 TTestCoreArea::ServerModulePort(TServerModule Module)
{
    // Unlike ServerModuleState and ServerModuleStateMsg, this does not check Supported, so a
    // module the server does not have still reports its port.
    return State().Modules.at(Module).Port;
}

TServerState TTestCoreArea::ServerModuleState(TServerModule Module)
{
    return SupportedModule(Module).State;
}

QString TTestCoreArea::ServerModuleStateMsg(TServerModule Module)
{
    return SupportedModule(Module).Message;
}

const TTestModuleState& TTestCoreArea::SupportedModule(TServerModule Module)
{
    const TTestModuleState& Held = State().Modules.at(Module);
    if (!Held.Supported)
        Refuse(QStringLiteral("Modul %1 server nepodporuje.").arg(int(Module)));
    return Held;
}

TRemoteUser& TTestCoreArea::PermittedUser(const QString& UserName)
{
    // Looked up by the lower-case name, matching the keys AddRemoteUser writes. A user who exists
    // but is not permitted is refused like an unknown one.
    const auto Found = State().RemoteUsers.find(UserName.toLower());
    if (Found == State().RemoteUsers.end() || !Found->Permited)
        Refuse(QStringLiteral("Uživatel %1 nemá povolen vzdálený přístup.").arg(UserName));
    // Returns a reference into the map, so the connect time and computer that RemoteConnect writes
    // stay in the state.
    return *Found;
}

void TTestCoreArea::OpenSession(
    const QString& Secret, TTestSession Session, TCID& ClientId, QString& AuthToken)
{
    TTestServerState& Served = State();
    // For example, on the first login of a fresh state the client gets 1001 and the token
    // "challenge-1", and the session's Auth becomes Md5Hex("challenge-1" + Salt + Secret).
    ClientId = Served.NextClientId++;
    AuthToken = QStringLiteral("challenge-%1").arg(Served.NextChallenge++);
    Session.Auth = Md5Hex(AuthToken + Served.Salt + Secret);
    Served.Sessions.insert(ClientId, Session);
}

void TTestCoreArea::RemoteConnect(
    const QString& UserName, const QString& ComputerName, TCID& ClientId, QString& AuthToken)
{
    TRemoteUser& User = PermittedUser(UserName);
    User.ConnectTime = Now();
    User.ConnectComputer = ComputerName;
    // The session records the stored user name, not the name as typed, and is marked as not
    // direct. The secret is the user's password.
    OpenSession(User.Password, TTestSession {QString(), User.UserName, ComputerName, false},
        ClientId, AuthToken);
}

void TTestCoreArea::DirectConnect(TCID& ClientId, QString& AuthToken)
{
    // The direct connection's secret is Md5Hex(Salt + MachineIdentifier), as the state describes.
    // The session has only its Direct flag set.
    OpenSession(Md5Hex(State().Salt + State().MachineIdentifier), TTestSession {{}, {}, {}, true},
        ClientId, AuthToken);
}

void TTestCoreArea::Disconnect(TCID ClientID, const QString&)
{
    // Removes by identifier without looking at Auth here; an identifier with no session leaves the
    // map as it is.
    State().Sessions.remove(ClientID);
}

void TTestCoreArea::RequestConnect(const QString& UserName, const QString&, QString& Password)
{
    // Hands the password of a permitted user back to the caller; an unknown or not permitted user
    // is refused.
    Password = PermittedUser(UserName).Password;
}

bool TTestCoreArea::IsRunning(TCID, const QString&)
{
    return true;  // reached only with a valid session
}

void SeedCoreSample(TTestServerState& State)
{
    State.ServerName = QStringLiteral("Ukázkový server Lumerix");
    State.ServerComputerName = QStringLiteral("GIS-SERVER");
    State.ServerVersionInfo = QStringLiteral("Lumerix aplikační server 4.10.3 (ukázková data)");
    State.ServerBuildTime = QStringLiteral("2024-03-18T14:22:05");
    State.ServerIsService = true;
    State.ServerIsSingle = false;
    // Six entries, in the order of TServerModule, each a port, a state and a message. The fourth
    // module is stopped, the last has an empty message, and all of them keep Supported at true.
    State.Modules = {{
        {8404, ssRun, QStringLiteral("Běží (port 8404)")},
        {8405, ssRun, QStringLiteral("Běží (port 8405)")},
        {8406, ssRun, QStringLiteral("Běží (port 8406)")},
        {8407, ssStopped, QStringLiteral("Modul WMS je zastaven správcem.")},
        {8408, ssRun, QStringLiteral("Běží (port 8408)")},
        {8080, ssRun, QString()},
    }};
    State.VersionList = QStringLiteral(
        "<html><body style=\"font-family: Tahoma; font-size: 9pt\">"
        "<h3>Lumerix aplikační server</h3>"
        "<table cellspacing=\"0\" cellpadding=\"3\" border=\"1\">"
        "<tr><th align=\"left\">Modul</th><th align=\"left\">Verze</th>"
        "<th align=\"left\">Sestaveno</th></tr>"
        "<tr><td>Aplikační server</td><td>4.10.3.118</td><td>18.03.2024 14:22</td></tr>"
        "<tr><td>Datový server</td><td>4.10.3.118</td><td>18.03.2024 14:20</td></tr>"
        "<tr><td>Mapový server</td><td>4.10.2.97</td><td>02.02.2024 09:41</td></tr>"
        "<tr><td>Server WMS</td><td>4.10.2.97</td><td>02.02.2024 09:43</td></tr>"
        "<tr><td>Server přenosných aplikací</td><td>4.10.3.118</td><td>18.03.2024 14:25</td></tr>"
        "<tr><td>Webový server</td><td>4.10.1.64</td><td>11.12.2023 16:05</td></tr>"
        "</table></body></html>");
    // The only remote user of the sample is added through AddRemoteUser, so the entry is stored
    // under its lower-case name and marked permitted.
    State.AddRemoteUser(QStringLiteral("admin"), QStringLiteral("admin"));
}
