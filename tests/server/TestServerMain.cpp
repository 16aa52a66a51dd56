// lumerix-test-server: the loopback test server as a program, so that the console can be tried
// against it. Listens on 127.0.0.1 only and answers until it gets SIGINT or SIGTERM.
//
//     lumerix-test-server [--port N] [--machine-id TEXT]
//
// Port 0 takes a free port; the first line of the output names the address. The machine
// identifier defaults to this machine's, so that the console's direct local login works.

#include "console/soap/MachineIdentity.h"
#include "tests/server/SampleData.h"
#include "tests/server/TestServer.h"

#include <QString>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: lumerix-test-server [--port N] [--machine-id TEXT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    quint16 Port = 8404;
    QString MachineIdentifier = ::MachineIdentifier();
    for (int Index = 1; Index < argc; ++Index) {
        if (std::strcmp(argv[Index], "--port") == 0 && Index + 1 < argc) {
            bool Ok = false;
            const uint Value = QString::fromLocal8Bit(argv[++Index]).toUInt(&Ok);
            if (!Ok || Value > 65535)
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
