// lumerix-close-time: how soon the program ends after "Zavřít" (a measurement, not a test). Starts
// the sample server inside the process and the program's own start-up (RunConsole) with every
// page, logs in over the direct connection, optionally (held) shows the plug-ins page and clicks
// "Spustit" of a stopped plug-in, which the server holds, then clicks "Zavřít" from the window's
// loop and prints, on the monotonic clock, when the click came, how long the window's thread stood
// still at most from the click until the loop ended, when the loop ended and when RunConsole
// returned:
//
//     lumerix-close-time [held] [--runs N]
//     prints: click <s> / longest-stall-ms <ms> / loop-ended <s> / returned <s> (seconds of
//     CLOCK_MONOTONIC)
//
// With --runs N it runs itself N times as a child process (with the same held) and, from outside
// each child, notes when the child process ended (waitpid), printing one line a run: the longest
// stall while the window's loop ran, the time from the click to the loop's end, to RunConsole's
// return and to the process's end, in ms.

#include "app/StartUp.h"
#include "console/TlxSetup.h"
#include "foundation/Task.h"
#include "pages/plugins/TlxSetupPlugins.h"
#include "tests/console/LoopStall.h"
#include "tests/app/MeasureSteps.h"
#include "tests/server/TestServer.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/forms/Messages.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A stopped plug-in of the sample server.
const QString kDxf = QStringLiteral("{0B8E91D2-55A7-4F3C-B6E0-1D2C3B4A5968}");

// Runs this program Runs times as a child (with Held), each time reading its lines and noting,
// after waitpid, when the child process ended.
int RunOutside(const char* Program, bool Held, int Runs)
{
    for (int Run = 1; Run <= Runs; ++Run) {
        int Pipe[2];
        if (pipe(Pipe) != 0)
            return 2;
        const pid_t Child = fork();
        if (Child < 0)
            return 2;
        if (Child == 0) {
            dup2(Pipe[1], STDOUT_FILENO);
            close(Pipe[0]);
            close(Pipe[1]);
            if (Held)
                execl(Program, Program, "held", static_cast<char*>(nullptr));
            else
                execl(Program, Program, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(Pipe[1]);
        std::string Output;
        char Buffer[4096];
        for (ssize_t Read; (Read = read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
            Output.append(Buffer, std::size_t(Read));
        close(Pipe[0]);
        int Status = 0;
        waitpid(Child, &Status, 0);
        const double Ended = Monotonic();
        double Click = 0, LoopEnded = 0, Returned = 0;
        long long Stall = -1;
        const char* Text = Output.c_str();
        if (const char* At = std::strstr(Text, "click "))
            Click = std::atof(At + 6);
        if (const char* At = std::strstr(Text, "loop-ended "))
            LoopEnded = std::atof(At + 11);
        if (const char* At = std::strstr(Text, "returned "))
            Returned = std::atof(At + 9);
        if (const char* At = std::strstr(Text, "longest-stall-ms "))
            Stall = std::atoll(At + 17);
        std::printf(
            "run %d %s: longest-stall-ms %lld click-to-loop-end-ms %.0f click-to-return-ms %.0f "
            "click-to-end-ms %.0f exit %d\n",
            Run, Held ? "held" : "answered", Stall, (LoopEnded - Click) * 1000,
            (Returned - Click) * 1000, (Ended - Click) * 1000,
            WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status));
        std::fflush(stdout);
        if (Click == 0)
            std::fprintf(stderr, "%s", Output.c_str());
    }
    return 0;
}

constexpr char kUsage[] = R"(usage: lumerix-close-time [held] [--runs N]
What it does: measures how soon the console ends after "Zavřít". It starts the sample server
inside the process and the console's own start-up with every page, logs in over the direct
connection, then clicks "Zavřít" from the window's loop.
  held        first clicks "Spustit" of a stopped plug-in, a call the server holds for two
              minutes, so that the close has an action under way
  --runs N    runs itself N times as a child process and times each child's end from outside
  -h, --help  prints this usage
What it prints: alone, the click, the end of the window's loop and the return of the start-up
as seconds of CLOCK_MONOTONIC (click, loop-ended, returned), the longest time the window's thread
stood still from the click to the loop's end in ms (longest-stall-ms, measured from the loop by a
5 ms timer) and the exit status (result); with --runs, one line a run, in ms: longest-stall-ms and
the time from the click to the loop's end, to the start-up's return and to the process's end
(click-to-end-ms), with the exit status.
Reading: the close ends within about two seconds whatever the server does. With held, the loop
ends 1.5 s after the click (the close waits that long for the held action, then names it) and the
process some 0.6 s later, about 2.1 s after the click; without, some tens of ms after it. A
longest stall beyond some tens of ms is a window that froze while it closed; an exit status other
than 0 is a failed close.
)";

}  // namespace

int main(int argc, char** argv)
{
    bool Held = false;
    int Runs = 0;
    bool Known = true;
    for (int Index = 1; Index < argc; ++Index) {
        if (std::strcmp(argv[Index], "held") == 0 && !Held)
            Held = true;
        else if (std::strcmp(argv[Index], "--runs") == 0 && Index + 1 < argc && WholeNumber(argv[Index + 1]))
            Runs = std::atoi(argv[++Index]);
        else
            Known = false;
    }
    if (const int Refused = CheckWords(argc, argv, kUsage, Known); Refused >= 0)
        return Refused;
    if (const int NoDisplay = CheckDisplay("lumerix-close-time"); NoDisplay >= 0)
        return NoDisplay;
    if (Runs > 0)
        return RunOutside(argv[0], Held, Runs);
    const QTemporaryDir Data;
    if (!Data.isValid())
        return 2;
    UseHome(Data.path());
    // The server outlives the measured end: it is never destroyed.
    auto* Server = new TTestServer;
    ServeSampleData(*Server);
    SetMessagePresenter([](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        std::fprintf(stderr, "message: %s\n", qPrintable(Text));
        return mrOk;
    });
    double Clicked = 0;
    double LoopEnded = 0;
    auto Stall = std::make_shared<std::unique_ptr<TLoopStall>>();
    const int Result = RunConsole(argc, argv, [&](TlxSetup& Window) {
        QTimer::singleShot(0, &Window, [&Window] { Window.RefreshBtnClick(); });
        Every10Ms(&Window, [&, Phase = 0]() mutable {
            if (Phase == 0) {
                if (!Window.Connected() || LiveTasks(&Window) > 0)
                    return false;
                Phase = 1;
                if (Held)
                    Window.NavBar()->SetActiveItem(PageIndex<TlxSetupPlugins>(Window));
                return false;
            }
            if (Held && Phase == 1) {
                auto* Page = dynamic_cast<TlxSetupPlugins*>(
                    Window.Frames()[std::size_t(PageIndex<TlxSetupPlugins>(Window))]);
                if (LiveTasks(&Window) > 0 || !FocusRow(*Page->PluginTree(), kDxf))
                    return false;
                Phase = 2;
                // "Spustit", which the server holds.
                Server->InjectFault(QStringLiteral("PluginStart"), TTestFault::Delay(120000));
                Page->findChild<QToolButton*>(QStringLiteral("PluginRunBtn"))->click();
                return false;
            }
            if (Held && Server->HeldCalls() == 0)
                return false;
            *Stall = std::make_unique<TLoopStall>();
            // Measured while the window's loop runs: what follows its end (the calls' end) is the
            // process's end, measured on its own.
            QObject::connect(
                qApp, &QCoreApplication::aboutToQuit, Stall->get(), [Stall, &LoopEnded] {
                    (*Stall)->Stop();
                    LoopEnded = Monotonic();
                });
            (*Stall)->Start();
            Clicked = Monotonic();
            Window.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
            return true;
        });
    });
    const double Returned = Monotonic();
    std::printf("click %.3f\nlongest-stall-ms %lld\nloop-ended %.3f\nreturned %.3f\nresult %d\n",
        Clicked, static_cast<long long>(*Stall ? (*Stall)->LongestMs() : -1), LoopEnded, Returned,
        Result);
    std::fflush(stdout);
    Stall->reset();
    return Result;
}
