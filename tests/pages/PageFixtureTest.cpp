#include "tests/pages/PageFixture.h"

#include <QDialog>
#include <QObject>

#include <gtest/gtest-spi.h>

// The answer for the next modal dialog runs inside that dialog's own loop, and a dialog that the
// answer leaves open is cancelled.
TEST_F(TPageFixture, AnswersTheNextModalDialog)
{
    struct TCase
    {
        const char* Name;
        std::function<void(QDialog&)> Respond;
        int Result;
    };
    const TCase Cases[] = {
        {"accepted", [](QDialog& Dialog) { Dialog.accept(); }, QDialog::Accepted},
        {"left open", [](QDialog&) {}, QDialog::Rejected},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QDialog Dialog;
        OnNextDialog(Case.Respond);
        EXPECT_EQ(Dialog.exec(), Case.Result);
        EXPECT_TRUE(NextDialogAnswered());
    }
}

TEST(ControllerCallTimeOut, IsAMinuteUnlessSet)
{
    EXPECT_EQ(ControllerCallTimeoutMs(), 60000);
}

TEST_F(TPageFixture, ConsoleLogsInOverEitherConnectionWithTheTestsTimeOut)
{
    for (TLoginKind Kind : {lkDirect, lkRemote}) {
        SCOPED_TRACE(Kind);
        OpenConsole(Kind, {[](QWidget* Owner) { return new TlxBaseSetupFrame(Owner); }});
        EXPECT_EQ(Window->FullAccess(), Kind == lkDirect);
        // The login's proxy calls with the tests' time-out (users keep 60 s).
        EXPECT_EQ(ControllerCallLimitMs(Window->Lumerix(), u"UserDelete"), kTestCallTimeoutMs);
        Tick();
        EXPECT_TRUE(Window->Connected());
        Window.reset();
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A handler's work run at once from the test's own body fails the test, naming the host; the same
// work given from the event loop runs as a task and passes.
TEST_F(TPageFixture, WorkRunAtOnceFromTheTestsBodyFailsTheTest)
{
    OpenConsole(lkDirect, {[](QWidget* Owner) { return new TlxBaseSetupFrame(Owner); }});
    QObject Host;
    Host.setObjectName(QStringLiteral("Handler"));
    int Ran = 0;
    EXPECT_NONFATAL_FAILURE(RunTask(&Host, tkAction, [&Ran] { ++Ran; }),
        "the test's own body ran the work (kind 1) of QObject \"Handler\" at once");
    GiveFromLoop([&] { RunTask(&Host, tkAction, [&Ran] { ++Ran; }); });
    EXPECT_EQ(Ran, 2);
}
