/*
 * Logs a console in to a test server: adds the remote user, connects through a proxy over the
 * in-process transport, and keeps the client id and the auth digest of the challenge, salt and
 * password for later calls.
 */
#include "tests/server/TestLogin.h"

#include "console/soap/ControllerFactory.h"
#include "console/soap/LoginSalt.h"
#include "foundation/Hashes.h"
#include "platform/soap/HTTPRIO.h"

TTestLogin::TTestLogin(TTestServer& Server, const QString& UserName, const QString& Password)
    : Lumerix(CreateControllerProxy(
        false, Server.Url(), std::make_shared<THTTPRIO>(Server.InProcessTransport())))
{
    Server.Edit([&](TTestServerState& State) { State.AddRemoteUser(UserName, Password); });
    QString Challenge;
    Lumerix->RemoteConnect(UserName, QStringLiteral("TEST-PC"), ClientId, Challenge);
    Auth = Md5Hex(Challenge + LoginSalt() + Password);
}
