#include "tests/pages/PageFixture.h"

#include <QDialog>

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
