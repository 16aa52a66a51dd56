#include "app/CloseSignals.h"

#include "pages/applications/TlxSetupApplications.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "ui/controls/TcrPageControl.h"

#include <QLineEdit>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

// The signals go to their own thread before any thread of the test program starts, as the
// program's main takes them: a signal sent to the process then reaches no other thread.
[[maybe_unused]] const bool SignalsTaken = TakeCloseSignals();

class CloseSignals : public TPageFixture
{
};

// SIGTERM and SIGINT close the console as "Zavřít" does, from the event loop: the close waits
// for the send under way with the window live, and the last value typed reaches the server.
TEST_F(CloseSignals, ASignalClosesAsZavritDoesAndTheWaitingSendIsSent)
{
    for (const int Signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(Signal);
        TlxSetupApplications* Page = nullptr;
        OpenConsole(lkDirect, {[&](QWidget* Owner) { return Page = new TlxSetupApplications(Owner); }});
        ASSERT_NE(Page, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        // The close waits for the send as long as the test takes to answer it.
        Window->CloseWaitMs = 60000;
        int Closes = 0;
        const TCloseSignals Signals([&] {
            ++Closes;
            Window->CloseBySignal();
        });
        Page->findChild<TcrPageControl*>(QStringLiteral("PageControl"))->SetActivePageIndex(2);
        auto* Edit = Page->findChild<QLineEdit*>(QStringLiteral("VersionAppEdi"));
        ASSERT_NE(Edit, nullptr);
        ClickThroughWindow(*Edit, Edit->rect().center());
        QTest::keyClick(Window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        Server.InjectFault("SetAppVersion", TTestFault::Delay(60000).Times(1));
        TypeThroughWindow(*Window, "7");
        ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
        TypeThroughWindow(*Window, ".5");
        ::kill(::getpid(), Signal);
        ASSERT_TRUE(RunEventsUntil([&] { return Closes == 1; }));
        EXPECT_TRUE(Window->isVisible()) << "the close did not wait for the send";
        Server.AnswerHeld();
        ASSERT_TRUE(RunEventsUntil([this] { return !Window->isVisible(); }));
        EXPECT_EQ(Closes, 1);
        const TTestApplication Held
            = Server.Edit([](TTestServerState& State) { return State.Applications.Settings.value("MESTO"); });
        EXPECT_EQ(Held.Versions[avkApp].Version, 7 * 256 + 5);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        Window.reset();
    }
}

}  // namespace
