#pragma once
#include "tests/server/TestServer.h"

#include <QString>
#include <memory>

// A console logged in to a test server through the real SOAP layer in process: a saved
// connection of the remote user UserName, whom the constructor adds to the server with Password.
// For tests of the server's areas; throws what the login throws.
struct TTestLogin
{
    explicit TTestLogin(TTestServer& Server, const QString& UserName = QStringLiteral("admin"),
        const QString& Password = QStringLiteral("admin"));

    std::shared_ptr<LumerixController> Lumerix;
    TCID ClientId = 0;
    QString Auth;
};
