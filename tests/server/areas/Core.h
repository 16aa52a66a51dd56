#pragma once
#include "console/soap/LumerixTypes.h"
#include "tests/server/TestServant.h"

#include <QMap>
#include <QString>
#include <array>

// The server's identity, its modules and the login of consoles.
//
// Operations: Version, ServerName, ServerId, ServerIp, ServerComputerName, ServerVersionInfo,
// ServerBuildTime, ServerIsSingle, ServerIsService, ServerTime, ServerPort, ServerPlatform,
// ServerModulePort, ServerModuleState, ServerModuleStateMsg, VersionList, RemoteConnect,
// DirectConnect, Disconnect, RequestConnect, IsRunning.

// One module of the server as the identity operations report it.
struct TTestModuleState
{
    quint16 Port = 0;
    TServerState State = ssRun;
    QString Message;
    // False for a module the server does not have: it refuses to tell the module's state.
    bool Supported = true;
};

// How a call reached the server: in a session of the direct local connection, in one of a
// remote (saved) connection, or outside any session.
enum TSessionKind : quint8 {
    skNone,
    skDirect,
    skRemote,
};

// A console session opened by RemoteConnect or DirectConnect.
struct TTestSession
{
    QString Auth;  // the authentication string that the console must send
    QString UserName;
    QString ComputerName;
    bool Direct = false;

    TSessionKind Kind() const { return Direct ? skDirect : skRemote; }
};

// The identity and login part of the server's state. Its fields are the state's own
// (TTestServerState derives from it), so a test writes State.VersionList or State.Sessions.
struct TTestCoreState
{
    // Login. A saved connection's secret is its remote user's password; the direct local
    // connection's secret is Md5Hex(Salt + MachineIdentifier).
    QString Salt;  // LoginSalt() when the server starts
    QString MachineIdentifier;
    QMap<QString, TRemoteUser> RemoteUsers;  // by user name in lower case
    QMap<TCID, TTestSession> Sessions;
    TCID NextClientId = 1001;
    int NextChallenge = 1;  // challenges are "challenge-<n>"

    // Identity and modules.
    quint16 Version = kInterfaceVersion.ToWord();
    QString ServerName = QStringLiteral("Testovací server");
    TServerId ServerId = 1;
    QString ServerIp = QStringLiteral("127.0.0.1");
    QString ServerComputerName = QStringLiteral("LOOPBACK");
    QString ServerVersionInfo = QStringLiteral("Lumerix 4.10 (testovací server)");
    QString ServerBuildTime = QStringLiteral("2024-01-01T00:00:00");
    bool ServerIsSingle = true;
    bool ServerIsService = false;
    QString ServerTime = QStringLiteral("2024-01-01 12:00:00");
    quint16 ServerPort = 8404;
    QString ServerPlatform = QStringLiteral("Linux x86_64");
    QString VersionList = QStringLiteral("<html><body><p>Lumerix 4.10</p></body></html>");
    std::array<TTestModuleState, 6> Modules;  // by TServerModule

    // Adds or replaces a permitted remote-access user.
    void AddRemoteUser(const QString& UserName, const QString& Password);
    // The session of a client identifier when Auth is its authentication string; null otherwise.
    const TTestSession* FindSession(TCID ClientId, const QString& Auth) const;
};

class TTestCoreArea : public virtual TTestServant
{
public:
    quint16 Version() override;
    QString ServerName() override;
    TServerId ServerId() override;
    QString ServerIp() override;
    QString ServerComputerName() override;
    QString ServerVersionInfo() override;
    QString ServerBuildTime() override;
    bool ServerIsSingle() override;
    bool ServerIsService() override;
    QString ServerTime() override;
    quint16 ServerPort() override;
    QString ServerPlatform() override;
    quint16 ServerModulePort(TServerModule Module) override;
    TServerState ServerModuleState(TServerModule Module) override;
    QString VersionList() override;
    QString ServerModuleStateMsg(TServerModule Module) override;

    void RemoteConnect(const QString& UserName, const QString& ComputerName, TCID& ClientId,
        QString& AuthToken) override;
    void DirectConnect(TCID& ClientId, QString& AuthToken) override;
    void Disconnect(TCID ClientID, const QString& Auth) override;
    void RequestConnect(
        const QString& UserName, const QString& ComputerName, QString& Password) override;
    bool IsRunning(TCID ClientID, const QString& Auth) override;

protected:
    // Opens a session with a new client identifier and challenge for the given secret.
    void OpenSession(
        const QString& Secret, TTestSession Session, TCID& ClientId, QString& AuthToken);
    // The permitted remote user of that name; refuses the call otherwise.
    TRemoteUser& PermittedUser(const QString& UserName);
    // The module's state; refuses the call for a module the server does not have.
    const TTestModuleState& SupportedModule(TServerModule Module);
};

// The sample server's identity and modules, its version list and the remote user "admin"
// (password "admin"); the machine identifier of the direct login is left as it is.
void SeedCoreSample(TTestServerState& State);
