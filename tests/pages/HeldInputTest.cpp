// The main window's input while a call waits, through the window as a user gives it: held input
// reaches only what it was aimed at (the same control, the same item, where it still stands) and
// the first input that changes the window ends the keeping of the rest; the stop of a progress run
// acts at once; a modal window that opens after a wait drops the input that waited for it, and the
// ticks go on checking the session inside it; the folder picker's close given while it fills itself
// closes it once it is filled.
#include "app/PageTable.h"
#include "pages/databases/TlxSetupDatabases.h"
#include "pages/server/TlxSetupServer.h"
#include "pages/users/TlxSetupUsers.h"
#include "pages/users/TlxSetupUsersModel.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/reports/Progress.h"
#include "ui/reports/TMultiProgressDlg.h"
#include "ui/style/SystemBeep.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The window's tick interval in the tests that count the session's checks, so that they need not
// wait seconds for them.
constexpr int kQuickTickMs = 50;

class HeldInput : public TPageFixture
{
protected:
    HeldInput()
    {
        SetBeepFunction([this] { ++Beeps; });
    }
    ~HeldInput() override { SetBeepFunction({}); }

    // The server page and the databases page.
    void Open(TLoginKind Kind = lkDirect)
    {
        Open(Kind,
            {[](QWidget* Owner) { return new TlxSetupServer(Owner); },
                [](QWidget* Owner) { return new TlxSetupDatabases(Owner); }});
    }
    void Open(TLoginKind Kind, std::vector<TPageFactory> Pages)
    {
        OpenConsole(Kind, std::move(Pages));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Window->Connection().SlowServerMs = kNeverSlowMs;
    }
    // The users page alone.
    TlxSetupUsers* OpenUsers()
    {
        TlxSetupUsers* Page = nullptr;
        Open(lkRemote, {[&](QWidget* Owner) { return Page = new TlxSetupUsers(Owner); }});
        return Page;
    }
    QSet<QString> Operations() const
    {
        QSet<QString> Found;
        for (const TJournalEntry& Entry : Server.Journal())
            Found.insert(Entry.Operation);
        return Found;
    }
    template <class T> T& Find(QObject& Parent, const char* Name) const
    {
        T* Found = Parent.findChild<T*>(QString::fromLatin1(Name));
        EXPECT_NE(Found, nullptr) << Name;
        return *Found;
    }
    QPoint RefreshPoint() const
    {
        return WindowPoint(*Window->findChild<QToolButton*>(QStringLiteral("RefreshBtn")));
    }
    // The window's ticks come every kQuickTickMs.
    void QuickTicks() const
    {
        Window->findChild<QTimer*>(QStringLiteral("Timer"), Qt::FindDirectChildrenOnly)
            ->setInterval(kQuickTickMs);
    }
    std::size_t Checks() const { return Server.Calls(QStringLiteral("IsRunning")).size(); }

    // The users page's row of Login in its list of users.
    static TVtNode UserRow(TlxSetupUsers& Page, const QString& Login)
    {
        auto& Users = *Page.findChild<TcrTreeView*>(QStringLiteral("Users"));
        TVtNode Node = Users.GetFirst();
        for (qsizetype Each = 0; Each < Page.Model()->Users().indexOf(Login) && Node; ++Each)
            Node = Users.GetNext(Node);
        return Node;
    }
    static void FocusUser(TlxSetupUsers& Page, const QString& Login)
    {
        Page.findChild<TcrTreeView*>(QStringLiteral("Users"))->SetFocusedNode(UserRow(Page, Login));
        ASSERT_EQ(Page.Model()->FocusedUser(), Login);
    }
    static QPoint UserPoint(TlxSetupUsers& Page, const QString& Login)
    {
        auto& Users = *Page.findChild<TcrTreeView*>(QStringLiteral("Users"));
        return WindowPoint(
            *Users.viewport(), DrawnRect(Users, UserRow(Page, Login), 0, hiOnItemLabel));
    }

    int Beeps = 0;
};

// The progress window of the run shown now; null without one.
TMultiProgressDlg* ShownRun()
{
    for (QWidget* Each : QApplication::topLevelWidgets())
        if (auto* Run = qobject_cast<TMultiProgressDlg*>(Each); Run && Run->isVisible())
            return Run;
    return nullptr;
}

}  // namespace

// "Obnovit připojení", then, while the login waits for the server, a click on "Databáze": the
// databases page shows once the login has ended, and the server page is not filled again first.
TEST_F(HeldInput, ANavigationClickDuringALoginShowsItsPageWithoutTheReshow)
{
    Open();
    // What only the server page's showing asks.
    Server.ClearJournal();
    Window->ShowConnections();
    SettleWindow(*Window);
    QSet<QString> ServerPageOnly = Operations();
    Server.ClearJournal();
    ShowPage(1);
    ServerPageOnly -= Operations();
    ShowPage(0);
    ServerPageOnly.remove(QStringLiteral("IsRunning"));
    ASSERT_FALSE(ServerPageOnly.isEmpty());

    TcrNavBar& Bar = *Window->NavBar();
    const QPoint Databases = WindowPoint(Bar, Bar.ItemBox(1));
    Server.ClearJournal();
    EXPECT_TRUE(GiveWhileServerHolds(
        Server, QStringLiteral("DirectConnect"), [&] { ClickWindowAt(*Window, Databases); },
        [&] { ClickWindowAt(*Window, RefreshPoint()); }));
    SettleWindow(*Window);

    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Bar.ActiveItem(), 1);
    EXPECT_EQ(Server.Calls(QStringLiteral("DirectConnect")).size(), 1U);
    for (const QString& Operation : Operations())
        EXPECT_FALSE(ServerPageOnly.contains(Operation)) << Operation.toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Beeps, 0);
}

// The click on "Databáze" during the login is seen to be taken at once: the bar shows its item as
// the chosen one while the login still waits.
TEST_F(HeldInput, ANavigationClickDuringALoginShowsItsItemChosenAtOnce)
{
    Open();
    TcrNavBar& Bar = *Window->NavBar();
    const auto Fill = [&Bar](int Item) {
        const QRect Box = Bar.ItemBox(Item);
        return Bar.grab().toImage().pixelColor(Box.left() + 2, Box.center().y());
    };
    const QColor Active = Fill(0);
    const QColor Other = Fill(1);
    ASSERT_NE(Active, Other);
    QColor During[2];
    EXPECT_TRUE(GiveWhileServerHolds(
        Server, QStringLiteral("DirectConnect"),
        [&] {
            ClickWindowAt(*Window, WindowPoint(Bar, Bar.ItemBox(1)));
            During[0] = Fill(0);
            During[1] = Fill(1);
        },
        [&] { ClickWindowAt(*Window, RefreshPoint()); }));
    SettleWindow(*Window);

    EXPECT_EQ(During[1], Active);
    EXPECT_EQ(During[0], Other);
    EXPECT_EQ(Bar.ActiveItem(), 1);
    EXPECT_EQ(Fill(1), Active);
}

// With every page, in a window so low that the navigation's scroll strips show: during a login a
// click on the bottom strip, then one on "Skupiny uživatelů" as drawn. The strip's press scrolls
// the bar after the login; the click after it was aimed at the bar before that scroll and lands on
// nothing ("Připojení klienti" lies there now): it is dropped with a beep.
TEST_F(HeldInput, AfterAHeldScrollOfTheNavigationTheClickAimedAtTheBarBeforeIsDropped)
{
    Open(lkDirect, ConsolePages());
    Window->resize(Window->minimumSize());
    TcrNavBar& Bar = *Window->NavBar();
    ASSERT_TRUE(RunEventsUntil([&] { return Bar.height() <= Window->minimumHeight(); }));
    ASSERT_TRUE(Bar.StripsShown());
    ASSERT_EQ(Bar.FirstItem(), 0);
    ASSERT_EQ(Bar.Item(5).Caption, QStringLiteral("Skupiny uživatelů"));
    const QPoint Strip = Bar.mapTo(Window.get(), QPoint(Bar.width() / 2, Bar.height() - 4));
    const QPoint Groups = WindowPoint(Bar, Bar.ItemBox(5));
    Server.ClearJournal();
    EXPECT_TRUE(GiveWhileServerHolds(
        Server, QStringLiteral("DirectConnect"),
        [&] {
            ClickWindowAt(*Window, Strip);
            ClickWindowAt(*Window, Groups);
        },
        [&] { ClickWindowAt(*Window, RefreshPoint()); }));
    SettleWindow(*Window);

    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Bar.FirstItem(), 1);
    EXPECT_EQ(Bar.ActiveItem(), 0);
    EXPECT_TRUE(Server.Calls(QStringLiteral("ClientDataTable")).empty());
    EXPECT_TRUE(Server.Calls(QStringLiteral("GroupList")).empty());
    EXPECT_EQ(Beeps, 1);
}

// Users page, "cerny" shown: a click on "dvorak", and while his applications load a press on
// "Zavřít" and the window made larger. "Zavřít" no longer stands where it was pressed (the page's
// "Uložit" lies there now): the press is dropped with a beep, nothing is saved and the window
// stays.
TEST_F(HeldInput, APressOnTheCloseButtonIsDroppedWhenTheWindowGrewUnderItMeanwhile)
{
    TlxSetupUsers* Page = OpenUsers();
    ASSERT_NE(Page, nullptr);
    FocusUser(*Page, QStringLiteral("cerny"));
    SettleWindow(*Window);
    auto& Close = Find<QPushButton>(*Window, "btnClose");
    auto& Save = Find<QPushButton>(*Page, "SaveBtn");
    const QPoint Pressed = WindowPoint(Close);
    // The growth that brings "Uložit" where "Zavřít" is now.
    const QSize Grown = Window->size()
        + QSize(Pressed.x() - WindowPoint(Save).x(), Pressed.y() - WindowPoint(Save).y());
    const QPoint Dvorak = UserPoint(*Page, QStringLiteral("dvorak"));
    QWidget* UnderAfter = nullptr;
    Server.ClearJournal();
    EXPECT_TRUE(GiveWhileServerHolds(
        Server, QStringLiteral("UserLicList"),
        [&] {
            ClickWindowAt(*Window, Pressed);
            Window->resize(Grown);
            RunEventsUntil([&] { return Window->size() == Grown; });
            Window->layout()->activate();
            UnderAfter = Window->childAt(Pressed);
        },
        [&] { ClickWindowAt(*Window, Dvorak); }));
    SettleWindow(*Window);

    EXPECT_TRUE(UnderAfter == &Save || Save.isAncestorOf(UnderAfter));
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(ChangingCalls(Server), QStringList());
    EXPECT_EQ(Page->Model()->FocusedUser(), QStringLiteral("dvorak"));
    EXPECT_EQ(Beeps, 1);
}

// A user in three applications is removed from them; while the server holds the first removal the
// user stops the run (its "Přerušit", Esc, or its window's close): the stop acts at once (its
// question is answered while the call waits) and the run ends after that call.
class HeldInputStop : public HeldInput, public testing::WithParamInterface<int>
{
};

TEST_P(HeldInputStop, TheStopOfARunActsWhileItsCallWaitsAndTheRunEndsAfterThatCall)
{
    const struct
    {
        const char* Name;
        std::function<void(TMultiProgressDlg&)> Stop;
    } Stops[] = {
        {"Přerušit",
            [](TMultiProgressDlg& Run) { ClickWindowAt(Run, WindowPoint(*Run.InterruptBtn())); }},
        {"Esc",
            [](TMultiProgressDlg& Run) { QTest::keyClick(Run.windowHandle(), Qt::Key_Escape); }},
        {"the window's close", [](TMultiProgressDlg& Run) { CloseAsTheUser(Run); }},
    };
    const auto& Case = Stops[GetParam()];
    SCOPED_TRACE(Case.Name);
    TlxSetupUsers* Page = OpenUsers();
    ASSERT_NE(Page, nullptr);
    FocusUser(*Page, QStringLiteral("novak"));
    SettleWindow(*Window);
    ASSERT_EQ(Page->Model()->Apps().size(), 3);
    bool StoppedWhileWaiting = false;
    Server.InjectFault(QStringLiteral("UserDelete"), TTestFault::Delay(60000).Times(1));
    WhenServerHolds(Server, [&] {
        TMultiProgressDlg* Run = ShownRun();
        ASSERT_NE(Run, nullptr);
        Run->OnReview = [Run] { Run->CloseBtn()->click(); };
        Case.Stop(*Run);
        StoppedWhileWaiting = ProgressCanceled() && CallWaiting();
        Server.AnswerHeld();
    });
    Server.ClearJournal();
    ClickWindowAt(*Window, WindowPoint(Find<QWidget>(*Page, "DeleteBtn")));
    SettleWindow(*Window);

    EXPECT_TRUE(StoppedWhileWaiting);
    EXPECT_EQ(Server.Calls(QStringLiteral("UserDelete")).size(), 1U);
    EXPECT_TRUE(Messages.contains(SProgressTerminateMsg.Text()))
        << Messages.join('\n').toStdString();
    EXPECT_EQ(Beeps, 0);
}

INSTANTIATE_TEST_SUITE_P(, HeldInputStop, testing::Values(0, 1, 2));

// The server page's "Databázový server" asks the server for its clients and then asks the user
// whether to go on; a click on "Databáze" given while the clients were read cannot come before
// that question: it is dropped with a beep when the question opens, and the ticks inside the
// question check the session, with the click or without it.
TEST_F(HeldInput, TheSessionIsCheckedWhileAQuestionAfterAWaitIsOpenWhateverInputWasGiven)
{
    Open();
    QuickTicks();
    TcrNavBar& Bar = *Window->NavBar();
    const QPoint Databases = WindowPoint(Bar, Bar.ItemBox(1));
    const QPoint DataSetup = WindowPoint(Find<QWidget>(*Window, "DataSetupBtn"));
    for (const bool Navigate : {false, true}) {
        SCOPED_TRACE(Navigate ? "with a held click" : "without input");
        Beeps = 0;
        std::size_t ChecksWhileOpen = 0;
        bool Asked = false;
        bool Stuck = false;
        SetMessagePresenter(
            [&](TAniDialogType Kind, TMsgAlign, const QString&, const QString& Text, int) {
                Messages.append(Text);
                if (Kind != dtQST)
                    return mrOk;
                // The question is a modal window; it stays open until the ticks in it checked the
                // session twice (a minute at most).
                Asked = true;
                const std::size_t Before = Checks();
                QDialog Question(Window.get());
                Question.setModal(true);
                QTimer Watch;
                Watch.setInterval(5);
                QObject::connect(&Watch, &QTimer::timeout, &Question, [&] {
                    if (Checks() >= Before + 2)
                        Question.accept();
                });
                Watch.start();
                QTimer::singleShot(60000, &Question, [&] {
                    Stuck = true;
                    Question.reject();
                });
                Question.exec();
                ChecksWhileOpen = Checks() - Before;
                return mrCancel;  // "Ne"
            });
        EXPECT_TRUE(GiveWhileServerHolds(
            Server, QStringLiteral("ClientDataTable"),
            [&] {
                if (Navigate)
                    ClickWindowAt(*Window, Databases);
            },
            [&] { ClickWindowAt(*Window, DataSetup); }));
        SettleWindow(*Window);

        EXPECT_TRUE(Asked);
        EXPECT_FALSE(Stuck);
        EXPECT_GE(ChecksWhileOpen, 2U);
        EXPECT_EQ(Bar.ActiveItem(), 0);
        EXPECT_EQ(Beeps, Navigate ? 1 : 0);
    }
}

// The databases page's "Změnit" opens the folder picker, which fills itself from the server as it
// shows; the user closes it while the server holds that fill. The close comes once the fill ended
// and closes the picker; a picker left open meanwhile goes on having the session checked.
TEST_F(HeldInput, TheFolderPickersCloseGivenWhileItFillsItselfClosesItOnceFilled)
{
    Open();
    QuickTicks();
    ShowPage(1);
    auto* Page = qobject_cast<TlxSetupDatabases*>(Window->Frames()[1]);
    ASSERT_NE(Page, nullptr);
    ASSERT_FALSE(Page->Rows().isEmpty());
    Page->FocusRow(0);
    const QPoint Modify = WindowPoint(Find<QWidget>(*Page, "ModifyBtn"));
    for (const bool CloseIt : {true, false}) {
        SCOPED_TRACE(CloseIt ? "closed while it fills" : "left open");
        bool Filled = false;
        bool Stuck = false;
        std::size_t ChecksWhileOpen = 0;
        Server.InjectFault(QStringLiteral("DirList"), TTestFault::Delay(60000).Times(1));
        WhenServerHolds(Server, [&] {
            auto* Picker = qobject_cast<QDialog*>(
                Window->findChild<QDialog*>(QStringLiteral("SelectDirDlg")));
            ASSERT_NE(Picker, nullptr);
            QObject::connect(Picker, &QDialog::finished, [&, Picker] {
                Filled = Picker->findChild<TcrTreeView*>(QStringLiteral("Tree"))->GetFirst()
                    != TVtNode();
            });
            if (CloseIt)
                CloseAsTheUser(*Picker);
            // A picker left open is closed once the ticks in it checked the session twice after
            // its fill; one that stays open for a minute fails the test.
            const std::size_t Before = Checks();
            auto* Watch = new QTimer(Picker);
            Watch->setInterval(5);
            QObject::connect(Watch, &QTimer::timeout, Picker, [&, Picker, Before] {
                if (!CloseIt && Server.HeldCalls() == 0 && Checks() >= Before + 2) {
                    ChecksWhileOpen = Checks() - Before;
                    Picker->reject();
                }
            });
            Watch->start();
            QTimer::singleShot(60000, Picker, [&, Picker] {
                Stuck = true;
                Picker->reject();
            });
            Server.AnswerHeld();
        });
        Server.ClearJournal();
        ClickWindowAt(*Window, Modify);
        SettleWindow(*Window);

        EXPECT_FALSE(Stuck);
        EXPECT_TRUE(Filled);
        EXPECT_TRUE(Server.Calls(QStringLiteral("DatabaseModify")).empty());
        if (!CloseIt) {
            EXPECT_GE(ChecksWhileOpen, 2U);
        }
    }
    EXPECT_EQ(Beeps, 0);
}

// The connection list is open when a login starts; a pick in it during the login (the list is its
// own window) comes after the login and logs in to the picked connection.
TEST_F(HeldInput, APickInTheOpenConnectionListDuringALoginIsDeliveredAfterIt)
{
    Open(lkRemote);
    TcrComboBox& List = *Window->ConnectEdi();
    ASSERT_EQ(List.count(), 2);
    ASSERT_EQ(List.currentIndex(), 1);
    List.showPopup();
    QAbstractItemView& Rows = *List.view();
    QWidget& Popup = *Rows.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Popup));
    const QPoint Direct
        = Rows.viewport()->mapTo(&Popup, Rows.visualRect(Rows.model()->index(0, 0)).center());
    Server.ClearJournal();
    EXPECT_TRUE(GiveWhileServerHolds(
        Server, QStringLiteral("RemoteConnect"), [&] { ClickWindowAt(Popup, Direct); },
        [&] { UserAction([&] { Window->RefreshBtnClick(); }); }));
    SettleWindow(*Window);

    EXPECT_TRUE(Window->Connection().List.IsDirect());
    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Server.Calls(QStringLiteral("DirectConnect")).size(), 1U);
    EXPECT_EQ(Beeps, 0);
}

// A tick starts the page's poll and a dialog opens before its answer is applied: the ticks inside
// the dialog still check the session.
TEST_F(HeldInput, TicksInsideADialogCheckTheSessionWhileThePollsAnswerWaits)
{
    Open();
    Window->TimerTimer();
    ASSERT_TRUE(Window->Polling());
    const std::size_t ChecksBefore = Checks();
    bool Checked = false;
    bool PollingInside = false;
    UserAction([&] {
        QDialog Dialog(Window.get());
        Dialog.setModal(true);
        QTimer Watch;
        Watch.setInterval(10);
        QObject::connect(&Watch, &QTimer::timeout, &Dialog, [&] {
            if (Checks() > ChecksBefore) {
                PollingInside = Window->Polling();
                Checked = true;
                Dialog.accept();
            }
        });
        Watch.start();
        // A minute of ticks without a check fails the test.
        QTimer::singleShot(60000, &Dialog, [&Dialog] { Dialog.reject(); });
        Dialog.exec();
    });
    EXPECT_TRUE(Checked);
    EXPECT_TRUE(PollingInside);
    SettleWindow(*Window);
    EXPECT_TRUE(Window->Connected());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}
