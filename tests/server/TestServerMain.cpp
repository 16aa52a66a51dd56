// lumerix-test-server: the loopback test server as a program, so that the console can be tried
// against it. Listens on 127.0.0.1 only and answers until it gets SIGINT or SIGTERM.
//
//     lumerix-test-server [--port N] [--machine-id TEXT]

#include "tests/server/TestServer.h"

#include <QString>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

void Seed(TTestServerState& State, const QString& MachineIdentifier)
{
    State.MachineIdentifier = MachineIdentifier;
    State.AddRemoteUser(QStringLiteral("admin"), QStringLiteral("admin"));
    State.LicenceList = QStringLiteral(
        "<?xml version=\"1.0\"?>\r\n<Licences>"
        "<Licence><lic-name>MESTO</lic-name><app-platforms>Map,IMap,Portable</app-platforms></"
        "Licence>"
        "<Licence><lic-name>VODA</lic-name><app-platforms>Map</app-platforms></Licence>"
        "</Licences>\r\n");
    State.ClientDataTable = QStringLiteral(
        "<?xml version=\"1.0\"?>\r\n<Clients><client><cid>7</cid><lic-name>MESTO</lic-name>"
        "<app-name>Mapa "
        "města</app-name><app-platform>0</app-platform><app-version>4.10</app-version>"
        "<binding-ip>127.0.0.1</binding-ip><device-name>PC-01</device-name>"
        "<connect-time>2024-01-01T08:00:00</connect-time><login-time>2024-01-01T08:00:05</"
        "login-time>"
        "<last-receive>2024-01-01T08:10:00</last-receive><user-id>1</user-id><user-name>novak</"
        "user-name>"
        "<last-receive-interval>12</last-receive-interval></client></Clients>\r\n");
    State.DeviceLists.insert(QStringLiteral("MESTO"),
        QStringLiteral("<?xml version=\"1.0\"?>\r\n<DeviceList><devices><device><State>0</State>"
                       "<DeviceId>A1</DeviceId><DeviceName>Tablet</DeviceName><UserId>1</UserId>"
                       "<UserName>novak</UserName><UserLock>false</UserLock></device></devices>"
                       "<max-portable-devices>5</max-portable-devices></DeviceList>\r\n"));
    State.SmtpSettings = QStringLiteral(
        "<?xml version=\"1.0\"?>\r\n<smtp-settings><host>smtp.example.org</host><port>25</port>"
        "<use-tls>0</use-tls></smtp-settings>\r\n");
}

int Usage()
{
    std::fprintf(stderr, "usage: lumerix-test-server [--port N] [--machine-id TEXT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    quint16 Port = 8404;
    QString MachineIdentifier;
    for (int Index = 1; Index < argc; ++Index) {
        if (std::strcmp(argv[Index], "--port") == 0 && Index + 1 < argc) {
            bool Ok = false;
            const uint Value = QString::fromLocal8Bit(argv[++Index]).toUInt(&Ok);
            if (!Ok || Value == 0 || Value > 65535)
                return Usage();
            Port = quint16(Value);
        } else if (std::strcmp(argv[Index], "--machine-id") == 0 && Index + 1 < argc) {
            MachineIdentifier = QString::fromLocal8Bit(argv[++Index]);
        } else {
            return Usage();
        }
    }

    // The server's threads inherit the blocked signals, so only sigwait below receives them.
    sigset_t Signals;
    sigemptyset(&Signals);
    sigaddset(&Signals, SIGINT);
    sigaddset(&Signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &Signals, nullptr);

    try {
        TTestServerOptions Options;
        Options.Port = Port;
        TTestServer Server(Options);
        Server.Edit([&](TTestServerState& State) { Seed(State, MachineIdentifier); });
        std::printf("lumerix-test-server: %s (remote user admin, password admin)\n",
            qPrintable(Server.Url()));
        std::fflush(stdout);
        int Received = 0;
        sigwait(&Signals, &Received);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "lumerix-test-server: %s\n", Error.what());
        return 1;
    }
    return 0;
}
