// lumerix-test-server: the loopback test server as a program, so that the console can be tried
// against it. Listens on 127.0.0.1 only, holds the same port on [::1] so that no other program
// answers "localhost" there, and answers until it gets SIGINT or SIGTERM.
//
//     lumerix-test-server [--port N] [--machine-id TEXT]
//     lumerix-test-server --help
//
// Port 0 takes a free port; the first line of the output names the address. A port that another
// program holds on either loopback address is refused (exit status 1). The machine identifier
// defaults to this machine's, so that the console's direct local login works. A word it does not
// know gets the usage on stderr and exit status 2; --help (-h) prints it on stdout.

#include "console/soap/MachineIdentity.h"
#include "tests/server/SampleData.h"
#include "tests/server/TestServer.h"

#include <QString>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

constexpr char kUsage[]
    = "usage: lumerix-test-server [--port N] [--machine-id TEXT]\n"
      "  --port N           the port on 127.0.0.1 (default 8404; 0: any free port); refused when\n"
      "                     another program holds it on 127.0.0.1 or [::1]\n"
      "  --machine-id TEXT  the machine identifier of the direct login (default: this machine's)\n"
      "  -h, --help         prints this usage\n";

int Usage(const QString& Problem)
{
    std::fprintf(stderr, "lumerix-test-server: %s\n%s", qPrintable(Problem), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    quint16 Port = 8404;
    QString MachineIdentifier = ::MachineIdentifier();
    for (int Index = 1; Index < argc; ++Index) {
        const char* Word = argv[Index];
        if (std::strcmp(Word, "--help") == 0 || std::strcmp(Word, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const bool Valued
            = std::strcmp(Word, "--port") == 0 || std::strcmp(Word, "--machine-id") == 0;
        if (!Valued)
            return Usage(QStringLiteral("unknown word \"%1\"").arg(QString::fromLocal8Bit(Word)));
        if (Index + 1 >= argc)
            return Usage(QStringLiteral("%1 needs a value").arg(QString::fromLocal8Bit(Word)));
        const QString Value = QString::fromLocal8Bit(argv[++Index]);
        if (std::strcmp(Word, "--port") == 0) {
            bool Ok = false;
            const uint Number = Value.toUInt(&Ok);
            if (!Ok || Number > 65535)
                return Usage(QStringLiteral("\"%1\" is no port (0 to 65535)").arg(Value));
            Port = quint16(Number);
        } else {
            MachineIdentifier = Value;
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
        Server.Edit([&](TTestServerState& State) { SeedSampleData(State, MachineIdentifier); });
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
