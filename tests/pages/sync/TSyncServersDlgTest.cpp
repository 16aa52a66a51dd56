#include "pages/sync/TSyncServersDlg.h"

#include "foundation/Task.h"
#include "pages/sync/TlxSetupSynchronization.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/server/SavedSettingsText.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class SyncServersDlg : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        OpenConsole(lkRemote, {[](QWidget* Owner) { return new TlxSetupSynchronization(Owner); }});
        FCfg.ProjectName = QStringLiteral("Mesto_Pobocky");
        FCfg.Mode = pmServer;
    }

    // Opens the dialog over the sample project; Act drives it, then it is closed.
    void Run(const std::function<void(TSyncServersDlg&)>& Act)
    {
        OnNextDialog([&](QDialog& Dialog) {
            auto* Servers = qobject_cast<TSyncServersDlg*>(&Dialog);
            ASSERT_NE(Servers, nullptr);
            Act(*Servers);
            Dialog.reject();
        });
        TSyncServersDlg::Execute(FCfg);
        ASSERT_TRUE(NextDialogAnswered());
    }

    TSyncProjectCfg FCfg;
};

TEST_F(SyncServersDlg, TheColumnLayoutIsKeptBetweenOpenings)
{
    Run([](TSyncServersDlg& Dialog) {
        ASSERT_NE(Dialog.Tree()->Header().Column(sscLastContact).Width(), 233);
        Dialog.Tree()->Header().Column(sscLastContact).SetWidth(233);
    });
    EXPECT_TRUE(SavedSettingsText().contains(QStringLiteral("TSyncServersDlg")));
    Run([](TSyncServersDlg& Dialog) {
        EXPECT_EQ(Dialog.Tree()->Header().Column(sscLastContact).Width(), 233);
        EXPECT_EQ(Dialog.Servers().size(), 3u);
    });
}

}  // namespace

// Clicks through the dialog's window at a server's picture as it is drawn: it only chooses the
// server; nothing changes on the server.
TEST_F(SyncServersDlg, AClickOnAServersPictureOnlyChoosesIt)
{
    const TConsolePictures Pictures;
    Run([&](TSyncServersDlg& Dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
        TcrTreeView& Tree = *Dialog.Tree();
        const TVtNode First = Tree.GetFirst();
        ASSERT_TRUE(First);
        const std::vector<int> Columns = ColumnsWithImages(Tree, First);
        ASSERT_FALSE(Columns.empty());
        Tree.SetFocusedNode(Tree.Store().GetLastChild(TVtNode()));
        Server.ClearJournal();
        ClickDrawn(Tree, First, Columns.front(), hiOnNormalIcon);
        EXPECT_EQ(Tree.FocusedNode(), First);
        EXPECT_EQ(ChangingCalls(Server), QStringList());
    });
}

// "Servery" through the window: the dialog shows at once, modal, and waits for its list as its own
// action, so the user's input to the main window (a key on the connection list, the frame's close)
// never acts behind it and nothing goes to another server; the list fills once the server answers.
TEST_F(SyncServersDlg, InputToTheWindowWhileTheListFillsNeverActsBehindIt)
{
    auto* Page = Window->findChild<TlxSetupSynchronization*>();
    ASSERT_NE(Page, nullptr);
    Page->FocusProject(FCfg.ProjectName);
    auto* ServersBtn = Page->findChild<QPushButton*>(QStringLiteral("ProjectServersBtn"));
    ASSERT_TRUE(ServersBtn && ServersBtn->isEnabled());
    auto* Connections = Window->findChild<QComboBox*>(QStringLiteral("ConnectEdi"));
    ASSERT_NE(Connections, nullptr);
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Connections->setFocus();
    const int Chosen = Connections->currentIndex();
    Server.ClearJournal();

    Server.InjectFault(QStringLiteral("SyncProjectGetServers"), TTestFault::Delay(60000).Times(1));
    bool Given = false;
    bool Waiting = false;
    WhenServerHolds(Server, [&] {
        auto* Dialog = qobject_cast<TSyncServersDlg*>(QApplication::activeModalWidget());
        Waiting = Dialog && Dialog->isVisible() && HostWaiting(Dialog);
        QTest::keyClick(Window->windowHandle(), Qt::Key_Up);
        CloseAsTheUser(*Window);
        Given = true;
        Server.AnswerHeld();
    });
    std::size_t Listed = 0;
    OnNextDialog([&](QDialog& Dialog) {
        auto* Servers = qobject_cast<TSyncServersDlg*>(&Dialog);
        ASSERT_NE(Servers, nullptr);
        Listed = Servers->Servers().size();
    });
    ClickWindowAt(*Window, WindowPoint(*ServersBtn));
    SettleWindow(*Window);

    EXPECT_TRUE(Given);
    EXPECT_TRUE(Waiting);
    EXPECT_TRUE(NextDialogAnswered());
    EXPECT_EQ(Listed, 3u);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Connections->currentIndex(), Chosen);
    for (const char* Login : {"DirectConnect", "RemoteConnect"})
        EXPECT_TRUE(Server.Calls(QString::fromLatin1(Login)).empty()) << Login;
    EXPECT_EQ(Server.Calls(QStringLiteral("SyncProjectGetServers")).size(), 1u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

// "Zavřít" and Esc close the dialog at once while its list is still read: the read is dropped,
// nothing more comes from the dialog, no input is refused, and the window goes on.
TEST_F(SyncServersDlg, TheDialogClosesAtOnceWhileItsListIsRead)
{
    auto* Page = Window->findChild<TlxSetupSynchronization*>();
    ASSERT_NE(Page, nullptr);
    Page->FocusProject(FCfg.ProjectName);
    auto* ServersBtn = Page->findChild<QPushButton*>(QStringLiteral("ProjectServersBtn"));
    ASSERT_TRUE(ServersBtn && ServersBtn->isEnabled());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    struct TCase
    {
        const char* Name;
        std::function<void(TSyncServersDlg&)> Close;
    };
    const TCase Cases[] = {
        {"Zavřít",
            [](TSyncServersDlg& Dialog) {
                SendClick(Dialog,
                    WindowPoint(*Dialog.findChild<QToolButton*>(QStringLiteral("CloseBtn"))));
            }},
        {"Esc", [](TSyncServersDlg& Dialog) { QTest::keyClick(Dialog.windowHandle(), Qt::Key_Escape); }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TBeepCounter Beeps;
        Server.ClearJournal();
        Server.InjectFault(QStringLiteral("SyncProjectGetServers"), TTestFault::Delay(60000).Times(1));
        bool Given = false;
        bool ClosedWhileHeld = false;
        QPointer<TSyncServersDlg> Shown;
        WhenServerHolds(Server, [&] {
            Shown = qobject_cast<TSyncServersDlg*>(QApplication::activeModalWidget());
            Given = true;
            if (!Shown)
                return;
            // The close drops the read, whose connection the server then sees closed: the call
            // is held when the close is given.
            const bool Held = Server.HeldCalls() > 0;
            Case.Close(*Shown);
            ClosedWhileHeld = Held && (!Shown || !Shown->isVisible());
            // A dialog the input did not close is closed here, so that a failure ends the test.
            if (Shown && Shown->isVisible())
                Shown->reject();
        });
        ClickWindowAt(*Window, WindowPoint(*ServersBtn));
        ASSERT_TRUE(RunEventsUntil([&] { return Given; }));
        EXPECT_TRUE(ClosedWhileHeld);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The held read ends now; its end reaches nobody.
        Server.ClearFaults();
        SettleWindow(*Window);
        Tick();

        EXPECT_EQ(Beeps.Count(), 0);
        EXPECT_TRUE(Window->isVisible());
        EXPECT_TRUE(Window->Connected());
        EXPECT_EQ(ChangingCalls(Server), QStringList());
        EXPECT_EQ(Server.Calls(QStringLiteral("SyncProjectGetServers")).size(), 1u);
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
    }
}
