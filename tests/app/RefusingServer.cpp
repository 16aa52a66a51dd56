// lumerix-refusing-server: plays a server that refuses new connections while it keeps a held call
// open, beside the program's own start-up (a driver for a search of faults, not a test; run it
// in the sanitizer build, many times, with several seeds). Starts the sample server inside the
// process and the console (RunConsole) with every page, logs in over the direct connection, shows
// the server page and has the server hold its statistics (GetStatistics), then closes the
// server's listener with the held connection kept, while the window's ticks go on, and then, in
// the order VARIANT names, with waits that SEED picks:
//
//     answer        the held call is answered, then the window is closed
//     reset         the held call's connection breaks, then the window is closed
//     close-first   "Zavřít" is clicked; the held call is answered or broken (SEED) meanwhile
//     login         "Obnovit připojení" while refused; the held call ends (SEED); the server
//                   listens again; "Obnovit připojení" again; then the window is closed
//     leave         another page is shown; the held call ends (SEED); then the window is closed
//     expire        the held call reaches its own limit (the console gives it up); then the
//                   window is closed
//     back          the server listens again, the held call still held; "Obnovit připojení";
//                   the held call ends (SEED); then the window is closed
//
//     lumerix-refusing-server VARIANT SEED [BETWEEN-MS]   (BETWEEN-MS: the wait before the held
//                                                         call ends, in place of SEED's)
//     prints each step as it is played and "end RESULT" once RunConsole returned.

#include "app/StartUp.h"
#include "console/TlxSetup.h"
#include "foundation/Task.h"
#include "pages/clients/TlxSetupAppClients.h"
#include "pages/server/TlxSetupServer.h"
#include "tests/app/MeasureSteps.h"
#include "tests/server/TestServer.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/forms/Messages.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

namespace {

void Say(const char* Step, double Since)
{
    std::printf("%8.0f ms %s\n", (Monotonic() - Since) * 1000, Step);
    std::fflush(stdout);
}

constexpr char kUsage[] = R"(usage: lumerix-refusing-server VARIANT [SEED [BETWEEN-MS]]
What it does: plays a server that refuses new connections while it keeps a held call open, beside
the console's own start-up, to search for faults of the console's ends (run it many times, with
several seeds, in the sanitizer build). It starts the sample server inside the process and the
console with every page, logs in over the direct connection, shows the server page, has the
server hold the next statistics call and then refuse new connections; then, as VARIANT says, with
waits that SEED (default 1) picks:
  answer        the held call is answered, then the window is closed
  reset         the held call's connection breaks, then the window is closed
  close-first   "Zavřít" is clicked; the held call is answered or broken meanwhile
  login         "Obnovit připojení" while refused; the held call ends; the server listens again;
                "Obnovit připojení" again; then the window is closed
  leave         another page is shown; the held call ends; then the window is closed
  expire        the console gives the held call up at its own limit; then the window is closed
  back          the server listens again, the call still held; "Obnovit připojení"; the held
                call ends; then the window is closed
  BETWEEN-MS    the wait before the held call ends, in place of the one SEED picks
  -h, --help    prints this usage
What it prints: the waits picked, then each step as it is played, the messages shown and the
window's changes (its tasks, connected or not), each after the ms since the start of the run, and
"end STATUS" once the console's start-up returned.
Reading: a run ends with "end 0" within some seconds (expire: once the call's own 20 s limit
passed); a run that hangs, crashes, ends otherwise or makes the sanitizers report is a fault to
keep with its VARIANT and SEED.
)";

}  // namespace

int main(int argc, char** argv)
{
    const QString Variant = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool Known = (Variant == u"answer" || Variant == u"reset" || Variant == u"close-first"
                           || Variant == u"login" || Variant == u"leave" || Variant == u"expire"
                           || Variant == u"back")
        && argc <= 4 && (argc < 3 || WholeNumber(argv[2])) && (argc < 4 || WholeNumber(argv[3]));
    if (const int Refused = CheckWords(argc, argv, kUsage, Known); Refused >= 0)
        return Refused;
    if (const int NoDisplay = CheckDisplay("lumerix-refusing-server"); NoDisplay >= 0)
        return NoDisplay;
    const unsigned Seed = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 1;
    std::mt19937 Random(Seed);
    const auto Pick = [&Random](int From, int To) {
        return std::uniform_int_distribution<int>(From, To)(Random);
    };
    // How long the server refuses before the held call ends, and the waits between the steps.
    const int Refused = Pick(0, 2500);
    const int Between = argc > 3 ? std::atoi(argv[3]) : Pick(0, 3000);
    const bool Answer = Variant == u"answer" || (Variant != u"reset" && Pick(0, 1) == 0);
    std::printf("variant %s seed %u: refused %d ms, then %d ms, held call %s\n",
        qPrintable(Variant), Seed, Refused, Between, Answer ? "answered" : "broken");

    const QTemporaryDir Data;
    if (!Data.isValid())
        return 2;
    UseHome(Data.path());
    // The server outlives the window: it is destroyed after RunConsole returned.
    auto Server = std::make_unique<TTestServer>();
    ServeSampleData(*Server);
    SetMessagePresenter([](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        std::printf("message: %s\n", qPrintable(Text));
        return mrOk;
    });
    std::thread Ender;
    const double Begun = Monotonic();
    // Ends the held call (from a thread of its own, as the server's own threads end it).
    const auto EndHeld = [&, Server = Server.get()](int AfterMs) {
        Ender = std::thread([=] {
            std::this_thread::sleep_for(std::chrono::milliseconds(AfterMs));
            if (Answer) {
                Server->AnswerHeld();
                // The faults go once the held call has its answer: the calls that follow are
                // answered at once.
                while (Server->HeldCalls() > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            Server->ClearFaults();
            Say(Answer ? "held call answered" : "held call broken", Begun);
        });
    };
    const int Result = RunConsole(argc, argv, [&](TlxSetup& Window) {
        QTimer::singleShot(0, &Window, [&Window] { Window.RefreshBtnClick(); });
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &Window,
            [&] { Say("the window's loop ended", Begun); });
        const auto Settled = [&Window] { return Window.Connected() && LiveTasks(&Window) == 0; };
        const auto Close
            = [&Window] { Window.findChild<QPushButton*>(QStringLiteral("btnClose"))->click(); };
        const int ServerPage = PageIndex<TlxSetupServer>(Window);
        Every10Ms(&Window,
            [&, Settled, Close, ServerPage, Server = Server.get(), Phase = 0, At = 0.0,
                WasConnected = true, WasTasks = 0]() mutable {
                const double Now = (Monotonic() - Begun) * 1000;
                if (Phase > 0 && LiveTasks(&Window) != WasTasks) {
                    WasTasks = LiveTasks(&Window);
                    std::printf("%8.0f ms %d tasks of the window\n", Now, WasTasks);
                }
                if (Phase > 0 && Window.Connected() != WasConnected) {
                    WasConnected = Window.Connected();
                    Say(WasConnected ? "connected" : "not connected", Begun);
                }
                const auto Next = [&](const char* Step) {
                    Say(Step, Begun);
                    At = Now;
                    ++Phase;
                };
                switch (Phase) {
                case 0:
                    if (Settled()) {
                        Window.NavBar()->SetActiveItem(ServerPage);
                        Next("logged in, server page shown");
                    }
                    break;
                case 1:
                    if (Settled()) {
                        // The next statistics call only: those of a later session are answered.
                        Server->InjectFault(
                            QStringLiteral("GetStatistics"), TTestFault::Delay(600000).Times(1));
                        Next("the next statistics call held");
                    }
                    break;
                case 2:
                    if (Server->HeldCalls() == 1) {
                        Server->SetRefusing(true);
                        Next("the server refuses, the held call kept");
                    }
                    break;
                case 3:
                    if (Now - At < Refused)
                        break;
                    if (Variant == u"close-first") {
                        EndHeld(Between);
                        Next("Zavřít");
                        Close();
                        return true;
                    }
                    if (Variant == u"expire") {
                        if (Server->HeldCalls() > 0)
                            break;
                        Next("the held call given up by the console");
                        Phase = 5;
                        break;
                    }
                    if (Variant == u"login") {
                        Next("Obnovit připojení while refused");
                        Window.RefreshBtnClick();
                    } else if (Variant == u"back") {
                        Server->SetRefusing(false);
                        Next("the server listens again, the call still held; Obnovit připojení");
                        Window.RefreshBtnClick();
                    } else if (Variant == u"leave") {
                        Next("another page shown");
                        Window.NavBar()->SetActiveItem(PageIndex<TlxSetupAppClients>(Window));
                    } else {
                        Next("waited");
                    }
                    EndHeld(Between);
                    break;
                case 4:
                    if (Ender.joinable() && Server->HeldCalls() == 0 && Now - At >= Between + 300) {
                        if (Variant == u"login") {
                            Ender.join();
                            Server->SetRefusing(false);
                            Window.RefreshBtnClick();
                            Next("the server listens again, Obnovit připojení");
                        } else {
                            Next("Zavřít");
                            Close();
                            return true;
                        }
                    }
                    break;
                case 5:
                    if (((Variant == u"expire" ? LiveTasks(&Window) == 0 : Settled())
                            && Now - At >= Between)
                        || Now - At > 30000) {
                        Next(Window.Connected() ? "connected, Zavřít" : "not connected, Zavřít");
                        Close();
                        return true;
                    }
                    break;
                }
                return false;
            });
    });
    Say("RunConsole returned", Begun);
    if (Ender.joinable())
        Ender.join();
    Server.reset();
    std::printf("end %d\n", Result);
    return Result;
}
