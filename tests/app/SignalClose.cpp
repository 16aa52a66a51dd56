// lumerix-signal-close: the console with work under way, for the test of its close by a signal
// (tests/scripts/CloseSignalsTest.sh), which signals it from outside. Starts the sample server
// inside the process and the program's own start-up (RunConsole) with every page, logs in over
// the direct connection, then does as a user would: sorts the clients' list by its users (a page's
// setting), has a temporary file made as a report's preview has, and types an application's
// version, whose send the server holds, and a second value behind it. Then prints
//
//     ready
//
// and, when the window's close begins, "closing". The program's own end then runs as the
// console's does (the settings saved, the temporary folder removed). scripts/start-console starts
// it in the console's place.
//
//     lumerix-signal-close
//     LUMERIX_TEST_CLOSE_WAIT_MS=N: the close waits N ms for the held send (default: the
//     console's own wait)

#include "app/CloseSignals.h"
#include "app/StartUp.h"
#include "console/TlxSetup.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Task.h"
#include "pages/applications/TlxSetupApplications.h"
#include "pages/clients/TlxClientsModel.h"
#include "pages/clients/TlxSetupAppClients.h"
#include "tests/app/MeasureSteps.h"
#include "tests/server/TestServer.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/controls/TcrPageControl.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Prints "closing" at the first close event of the window it watches.
class TCloseWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Close && !std::exchange(FSeen, true)) {
            std::puts("closing");
            std::fflush(stdout);
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    bool FSeen = false;
};

template <class Page> Page& PageOf(TlxSetup& Window)
{
    return *dynamic_cast<Page*>(Window.Frames()[std::size_t(PageIndex<Page>(Window))]);
}

constexpr char kUsage[] = R"(usage: lumerix-signal-close
What it does: the console with work under way, for the test of its close by a signal
(tests/scripts/CloseSignalsTest.sh), which signals it from outside; scripts/start-console starts
it in the console's place. It starts a sample server inside the process and the console's own
start-up with every page, logs in over the direct connection, sorts the clients' list by its users,
has a temporary file made as a report's preview has, and types an application's version, whose
send the server holds, and a second value behind it. Takes no words.
  -h, --help    prints this usage
Environment: LUMERIX_TEST_CLOSE_WAIT_MS=N, the close waits N ms for the held send (default: the
console's own wait).
What it prints: "ready" once the work is under way, "closing" when the window's close begins.
Reading: SIGTERM, SIGINT or SIGHUP closes it as "Zavřít" does: it ends with status 0, its settings
saved, its temporary folder gone and the held send named on stderr; a second signal ends it at
once.
)";

}  // namespace

int main(int argc, char** argv)
{
    // Taken before any thread starts, as the console's main takes them.
    TakeCloseSignals();
    if (const int Refused = CheckWords(argc, argv, kUsage, argc == 1); Refused >= 0)
        return Refused;
    const QByteArray Wait = qgetenv("LUMERIX_TEST_CLOSE_WAIT_MS");
    if (!Wait.isEmpty() && !WholeNumber(Wait.constData())) {
        std::fputs("lumerix-signal-close: LUMERIX_TEST_CLOSE_WAIT_MS is no whole number\n", stderr);
        return 2;
    }
    const int CloseWaitMs = Wait.isEmpty() ? -1 : Wait.toInt();
    if (const int NoDisplay = CheckDisplay("lumerix-signal-close"); NoDisplay >= 0)
        return NoDisplay;
    // The server holds its call past the program's end: it is never destroyed.
    auto* Server = new TTestServer;
    ServeSampleData(*Server);
    return RunConsole(argc, argv, [&](TlxSetup& Window) {
        if (CloseWaitMs >= 0)
            Window.CloseWaitMs = CloseWaitMs;
        Window.installEventFilter(new TCloseWatch(&Window));
        QTimer::singleShot(0, &Window, [&Window] { Window.RefreshBtnClick(); });
        Every10Ms(&Window, [&Window, Server, Phase = 0]() mutable {
            if (Phase < 3 && (!Window.Connected() || LiveTasks(&Window) > 0))
                return false;
            if (Phase == 0) {
                Window.NavBar()->SetActiveItem(PageIndex<TlxSetupAppClients>(Window));
                ++Phase;
                return false;
            }
            if (Phase == 1) {
                PageOf<TlxSetupAppClients>(Window).Clients()->Header().OnHeaderClick(
                    ccUserName, Qt::LeftButton, Qt::NoModifier);
                Window.NavBar()->SetActiveItem(PageIndex<TlxSetupApplications>(Window));
                ++Phase;
                return false;
            }
            auto& Page = PageOf<TlxSetupApplications>(Window);
            auto* Edit = Page.findChild<QLineEdit*>(QStringLiteral("VersionAppEdi"));
            if (Phase == 2) {
                Page.findChild<TcrPageControl*>(QStringLiteral("PageControl"))->SetActivePageIndex(2);
                Edit->setFocus();
                Edit->selectAll();
                Server->InjectFault(QStringLiteral("SetAppVersion"), TTestFault::Delay(600000));
                QTest::keyClicks(Edit, QStringLiteral("7"));
                ++Phase;
                return false;
            }
            if (Server->HeldCalls() == 0)
                return false;
            QTest::keyClicks(Edit, QStringLiteral(".5"));
            UniqueTempFileName(ProgramTempDirectory(), QStringLiteral("Report-"), QStringLiteral(".html"));
            std::puts("ready");
            std::fflush(stdout);
            return true;
        });
    });
}
