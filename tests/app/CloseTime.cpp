// lumerix-close-time: how soon the program ends after "Zavřít" (a measurement, not a test). Starts
// the sample server inside the process and the program's own start-up (RunConsole) with every
// page, logs in over the direct connection, optionally has the server hold an action of the
// window (held), then clicks "Zavřít" from the window's loop and prints, on the monotonic clock,
// when the click came, how long the window's thread stood still at most from the click until the
// loop ended, and when RunConsole returned. The process's end follows main's return; a caller
// that reads the monotonic clock after the process ended has the whole time:
//
//     lumerix-close-time [held]
//     prints: click <s>  / longest-stall-ms <ms> / returned <s> (seconds of CLOCK_MONOTONIC)

#include "app/StartUp.h"
#include "console/TlxSession.h"
#include "console/TlxSetup.h"
#include "console/soap/MachineIdentity.h"
#include "foundation/Task.h"
#include "tests/console/LoopStall.h"
#include "tests/server/SampleData.h"
#include "tests/server/TestServer.h"
#include "ui/forms/Messages.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

double Monotonic()
{
    timespec Now {};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

// Runs Step every 10 ms from the window's loop until it answers true.
void Every10Ms(QObject* Context, std::function<bool()> Step)
{
    auto* Timer = new QTimer(Context);
    Timer->setInterval(10);
    QObject::connect(Timer, &QTimer::timeout, Timer, [Timer, Step = std::move(Step)] {
        if (Step())
            Timer->deleteLater();
    });
    Timer->start();
}

}  // namespace

int main(int argc, char** argv)
{
    const bool Held = argc > 1 && std::strcmp(argv[1], "held") == 0;
    const QTemporaryDir Data;
    if (!Data.isValid())
        return 2;
    for (const char* Variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"})
        qputenv(Variable, QFile::encodeName(Data.path()));
    // The server outlives the measured end: it is never destroyed.
    auto* Server = new TTestServer;
    Server->Edit([](TTestServerState& State) { SeedSampleData(State, MachineIdentifier()); });
    qputenv("LUMERIX_DIRECT_PORT", QByteArray::number(Server->Port()));
    qputenv("LUMERIX_DIRECT_HOST", "127.0.0.1");
    SetMessagePresenter([](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(Text));
        return mrOk;
    });
    double Clicked = 0;
    auto Stall = std::make_shared<std::unique_ptr<TLoopStall>>();
    const int Result = RunConsole(argc, argv, [&](TlxSetup& Window) {
        QTimer::singleShot(0, &Window, [&Window] { Window.RefreshBtnClick(); });
        Every10Ms(&Window, [&, Phase = 0]() mutable {
            if (Phase == 0) {
                if (!Window.Connected() || LiveTasks(&Window) > 0)
                    return false;
                Phase = 1;
                if (Held) {
                    Server->InjectFault(QStringLiteral("LogClear"), TTestFault::Delay(120000));
                    TlxSession::Act(&Window, [] {
                        lxSetup->Session().Call([](LumerixController& Lumerix, TCID Id, const QString& Auth) {
                            Lumerix.LogClear(Id, Auth);
                        });
                    });
                }
                return false;
            }
            if (Held && Server->HeldCalls() == 0)
                return false;
            *Stall = std::make_unique<TLoopStall>();
            (*Stall)->Start();
            Clicked = Monotonic();
            Window.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
            return true;
        });
    });
    const double Returned = Monotonic();
    if (*Stall)
        (*Stall)->Stop();
    std::printf("click %.3f\nlongest-stall-ms %lld\nreturned %.3f\nresult %d\n", Clicked,
        static_cast<long long>(*Stall ? (*Stall)->LongestMs() : -1), Returned, Result);
    std::fflush(stdout);
    Stall->reset();
    return Result;
}
