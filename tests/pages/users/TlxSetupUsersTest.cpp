#include "pages/users/TlxSetupUsers.h"

#include "console/soap/ServerLists.h"
#include "foundation/TextRules.h"
#include "foundation/XmlDocument.h"
#include "pages/about/TlxAbout.h"
#include "pages/shared/TValueState.h"
#include "pages/users/DirectoryCheck.h"
#include "pages/users/TlxSetupUsersModel.h"
#include "tests/pages/BulkFailures.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/ListAtBound.h"
#include "tests/pages/PageTestHelpers.h"
#include "tests/pages/shared/BatchedInput.h"
#include "tests/pages/users/UsersTestSupport.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrSpinEdit.h"
#include "ui/reports/Progress.h"
#include "ui/reports/TMultiProgressDlg.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <string>

namespace {

class UsersPage : public TPageFixture
{
protected:
    TlxSetupUsers* Open(TLoginKind Kind)
    {
        auto Directory = std::make_unique<TFakeDirectory>();
        Directory->ReachableDomain = CurrentAccountDomain();
        Directory->Gate = Gate;
        OpenConsole(Kind, {[&](QWidget* Owner) {
            return Page = new TlxSetupUsers(Owner, std::move(Directory));
        }});
        return Page;
    }
    template <class T> T& Find(const QString& Name) const
    {
        T* Found = Page->findChild<T*>(Name);
        EXPECT_NE(Found, nullptr) << Name.toStdString();
        return *Found;
    }
    TcrTreeView& List(const char* Name) const { return Find<TcrTreeView>(QString::fromLatin1(Name)); }
    QPushButton& Button(const char* Name) const { return Find<QPushButton>(QString::fromLatin1(Name)); }
    TValueState& Lamp(const char* Key) const
    {
        return Find<TValueState>(QString::fromLatin1(Key) + QStringLiteral("Chk"));
    }
    // The node of the list's row Index.
    static TVtNode Row(TcrTreeView& Tree, qsizetype Index)
    {
        TVtNode Node = Tree.GetFirst();
        for (qsizetype Each = 0; Each < Index && Node; ++Each)
            Node = Tree.GetNext(Node);
        return Node;
    }
    void FocusUser(const QString& Login)
    {
        TcrTreeView& Users = List("Users");
        Act([&] { Users.SetFocusedNode(Row(Users, Page->Model()->Users().indexOf(Login))); });
        ASSERT_EQ(Page->Model()->FocusedUser(), Login);
    }
    // The point of the window at the name of Login in the list of users, as drawn now.
    QPoint UserPoint(const QString& Login) const
    {
        TcrTreeView& Users = List("Users");
        return WindowPoint(*Users.viewport(),
            DrawnRect(Users, Row(Users, Page->Model()->Users().indexOf(Login)), 0, hiOnItemLabel));
    }
    TTestUser HeldUser(const QString& Login, const QString& LicName)
    {
        return ::HeldUser(Server, Login, LicName);
    }
    // Clicks the name of Login and then the name of his application LicName, as drawn, so that
    // the application's row is focused and the list of applications has the keyboard focus; the
    // row's node.
    TVtNode ChooseApplication(const QString& Login, const QString& LicName)
    {
        TcrTreeView& Users = List("Users");
        TcrTreeView& Apps = List("Apps");
        ClickDrawn(Users, Row(Users, Page->Model()->Users().indexOf(Login)), 0, hiOnItemLabel);
        SettleWindow(*Window);
        EXPECT_EQ(Page->Model()->FocusedUser(), Login);
        qsizetype App = 0;
        while (App < Page->Model()->Apps().size() && Page->Model()->Apps()[App].LicName != LicName)
            ++App;
        if (App == Page->Model()->Apps().size()) {
            ADD_FAILURE() << "no application " << LicName.toStdString();
            return TVtNode();
        }
        ClickDrawn(Apps, Row(Apps, App), 0, hiOnItemLabel);
        SettleWindow(*Window);
        EXPECT_EQ(Apps.FocusedNode(), Row(Apps, App));
        return Row(Apps, App);
    }
    // The boxes of the applications the page lists for the user it shows ("MESTO x": ticked,
    // "MESTO -": not), and the same applications as the server holds that user.
    QStringList ShownBoxes() const
    {
        TcrTreeView& Apps = List("Apps");
        QStringList Boxes;
        for (TVtNode Node = Apps.GetFirst(); Node; Node = Apps.GetNext(Node))
            Boxes << Apps.DoGetText(Node, 0, ttNormal)
                    + (IsChecked(Apps.Store().CheckState(Node)) ? QStringLiteral(" x")
                                                                : QStringLiteral(" -"));
        return Boxes;
    }
    QStringList HeldBoxes()
    {
        TcrTreeView& Apps = List("Apps");
        QStringList Boxes;
        for (TVtNode Node = Apps.GetFirst(); Node; Node = Apps.GetNext(Node)) {
            const QString LicName = Apps.DoGetText(Node, 0, ttNormal);
            const bool Exists
                = !HeldUser(Page->Model()->FocusedUser(), LicName).LoginName.isEmpty();
            Boxes << LicName + (Exists ? QStringLiteral(" x") : QStringLiteral(" -"));
        }
        return Boxes;
    }

    TlxSetupUsers* Page = nullptr;
    // The directory's gate, for the test that holds the directory's look-up.
    std::shared_ptr<TDirectoryGate> Gate;
};

}  // namespace

// A list of tens of thousands of users takes long to read and sort: the page's showing does both
// off the window's thread, whose loop never stops for as long as half of what reading and sorting
// that list alone takes here (measured on the same text, so that the machine's pace cancels out).
TEST_F(UsersPage, ShowingALargeListKeepsTheWindowLive)
{
    constexpr int kUsers = 40000;
    Server.Edit([](TTestServerState& State) {
        QStringList Logins;
        for (int Index = 0; Index < kUsers; ++Index)
            Logins << QStringLiteral("uživatel%1").arg((Index * 7919) % kUsers);
        SetPlainUsers(State.Users, {{State.Applications.Licences.first().LicName, Logins}});
    });
    OpenConsole(lkDirect,
        {[](QWidget* Owner) { return new TlxAbout(Owner); },
            [&](QWidget* Owner) { return Page = new TlxSetupUsers(Owner, std::make_unique<TFakeDirectory>()); }});
    const QString Text = Window->Session().LiveProxy().UserList(Window->ClientId(), Window->Auth());
    QElapsedTimer Clock;
    Clock.start();
    ASSERT_EQ(TAccountsModel::ReadNames(Text, QStringLiteral("UserList"), QStringLiteral("user"), kUserListBound)
                  .Names.size(),
        kUsers);
    const qint64 ReadMs = Clock.elapsed();

    // From the other page (the window may open on the one it showed last), with the window's own
    // ticks stopped: the showing alone fills the list.
    ShowPage(0);
    StopWindowTimer();
    // The switch comes from the window's loop, as a click on the navigation bar does.
    const qint64 LongestMs = ShowPageStall(1);
    ASSERT_EQ(Page->Model()->Users().size(), kUsers);
    EXPECT_EQ(Page->Model()->Users().first(), QStringLiteral("uživatel0"));
    EXPECT_LT(LongestMs, ReadMs / 2) << "reading alone took " << ReadMs << " ms";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

// A user added to a list at its bound takes his place in it and his row alone: the window's loop
// never stops for as long as half of what ordering that list alone takes here (measured on the
// same names, so that the machine's pace cancels out).
TEST_F(UsersPage, AddingToAListAtItsBoundKeepsTheWindowLive)
{
    const int kUsers = kUserListBound.Limit - 1;
    const TWideCallLimits Limits;
    Server.Edit([](TTestServerState& State) {
        QStringList Logins;
        for (int Index = 0; Index < kUsers; ++Index)
            Logins << QStringLiteral("uživatel%1").arg((Index * 7919) % kUsers);
        SetPlainUsers(State.Users, {{State.Applications.Licences.first().LicName, Logins}});
    });
    ASSERT_NE(Open(lkDirect), nullptr);
    StopWindowTimer();
    QStringList Names = Page->Model()->Users();
    ASSERT_EQ(Names.size(), kUsers);
    Names.append(QStringLiteral("uživatel5000a"));
    QElapsedTimer Clock;
    Clock.start();
    std::stable_sort(Names.begin(), Names.end(), [](const QString& Left, const QString& Right) {
        return AnsiCompareText(Left, Right) < 0;
    });
    const qint64 SortMs = Clock.elapsed();

    OnNextDialog([](QDialog& Dialog) {
        Dialog.findChild<QLineEdit*>(QStringLiteral("Edi0"))->setText(QStringLiteral("uživatel5000a"));
        Dialog.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
    });
    TWindowGaps Gaps;
    Click(Button("AddBtn"));
    Gaps.Stop();
    RecordProperty("AddingStallMs", int(Gaps.LongestMs()));
    RecordProperty("SortMs", int(SortMs));
    EXPECT_EQ(Page->Model()->FocusedUser(), QStringLiteral("uživatel5000a"));
    EXPECT_EQ(Page->Model()->Users(), Names);
    TcrTreeView& Users = List("Users");
    ASSERT_EQ(Users.RootNodeCount(), std::uint32_t(kUsers + 1));
    const TVtNode Focused = Users.FocusedNode();
    ASSERT_TRUE(Focused);
    EXPECT_EQ(Users.Store().Index(Focused), std::uint32_t(Names.indexOf(QStringLiteral("uživatel5000a"))));
    EXPECT_EQ(Users.DoGetText(Focused, 0, ttNormal), QStringLiteral("uživatel5000a"));
    EXPECT_EQ(Users.Store().SelectedCount(), 1u);
    EXPECT_LT(Gaps.LongestMs(), SortMs / 2) << "ordering alone took " << SortMs << " ms";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

namespace {

// A user in every application of a server with as many applications as the list may hold, on a
// page shown after the about page (a showing reads the page anew), the window's own timer
// stopped: the test gives the ticks.
class UsersAtTheApplicationsBound : public UsersPage
{
protected:
    static constexpr int kApps = kApplicationListBound.Limit;

    void SetUp() override
    {
        UsersPage::SetUp();
        FillServer();
        OpenConsole(lkDirect,
            {[](QWidget* Owner) { return new TlxAbout(Owner); },
                [this](QWidget* Owner) {
                    return Page = new TlxSetupUsers(Owner, std::make_unique<TFakeDirectory>());
                }});
        StopWindowTimer();
        // How often the list of applications tells its views of a new selection.
        QObject::connect(List("Apps").selectionModel(), &QItemSelectionModel::selectionChanged,
            [this] { ++SelectionNotices; });
    }
    void FillServer()
    {
        Server.Edit([](TTestServerState& State) {
            State.Applications.Licences.clear();
            QMap<QString, QStringList> Logins;
            for (int Index = 0; Index < kApps; ++Index) {
                const QString LicName = AppName(Index);
                State.Applications.Licences.append({LicName, {apMap}});
                Logins[LicName] = {QStringLiteral("hromadny")};
            }
            SetPlainUsers(State.Users, Logins);
        });
    }
    static QString AppName(int Index)
    {
        return QStringLiteral("APP%1").arg(Index, 4, 10, QLatin1Char('0'));
    }
    // The server as filled, the page shown anew with the user chosen: every application ticked
    // and selected.
    void ChooseTheUser()
    {
        FillServer();
        ShowPage(0);
        ShowPage(1, kListAtBoundSettleMs);
        TcrTreeView& Users = List("Users");
        Act([&] { Users.SetFocusedNode(Users.GetFirst()); });
        ASSERT_EQ(Page->Model()->FocusedUser(), QStringLiteral("hromadny"));
        ASSERT_EQ(List("Apps").RootNodeCount(), std::uint32_t(kApps));
        Server.ClearJournal();
        Messages.clear();
        SelectionNotices = 0;
    }
    // Whether the server holds the user in each application, by index.
    std::vector<bool> Held()
    {
        return Server.Edit([](TTestServerState& State) {
            std::vector<bool> Holds(kApps);
            for (const TTestUser& User : State.Users.Users)
                if (User.LoginName == QStringLiteral("hromadny"))
                    Holds[std::size_t(User.LicName.mid(3).toInt())] = true;
            return Holds;
        });
    }
    // The box of each application as the page shows it, by index.
    std::vector<bool> Ticked()
    {
        TcrTreeView& Apps = List("Apps");
        std::vector<bool> Boxes;
        for (TVtNode Node = Apps.GetFirst(); Node; Node = Apps.GetNext(Node))
            Boxes.push_back(IsChecked(Apps.Store().CheckState(Node)));
        return Boxes;
    }

    int SelectionNotices = 0;
};

}  // namespace

// Ticks given on many boxes of a list of applications at its bound, with the server refusing at the
// first, a middle and the last of them, or going away part way: each box the server did not take
// goes back (one of unknown fate keeps what the user set), with one notice to the list's views for
// the whole list, and the window's loop never stops for as long as a quarter of what the ticks
// take when the server takes every one of them.
TEST_F(UsersAtTheApplicationsBound, TicksTheServerDidNotTakeGoBackWithTheWindowLive)
{
    constexpr int kTicks = 32;
    const QString Refusal = QStringLiteral("Aplikace je zamčena");
    const auto Run = [&](const TItemFailure* Failure) -> TBulkRun {
        ChooseTheUser();
        if (Failure)
            InjectItemFailure(Server, QStringLiteral("UserDelete"), *Failure, Refusal);
        TcrTreeView& Apps = List("Apps");
        const TBulkRun Ran = RunBulkAction(
            Server, Failure,
            [&] {
                GiveFromLoop([&] {
                    for (int Index = 0; Index < kTicks; ++Index)
                        Apps.Store().SetCheckState(Row(Apps, Index), csUncheckedNormal);
                });
            },
            [&](TLoopStall&) { SettleWindow(*Window, kListAtBoundSettleMs); });
        // Refused, or never sent once the server went away: the box goes back, the server keeps
        // the user. The held removal broke: of unknown fate, its box stays as the user left it.
        const std::vector<bool> Boxes = Ticked();
        const std::vector<bool> Holds = Held();
        EXPECT_EQ(Boxes.size(), std::size_t(kApps));
        for (int Index = 0; Index < kApps && std::size_t(Index) < Boxes.size(); ++Index) {
            const bool Refused = Failure
                && (std::count(Failure->Refused.cbegin(), Failure->Refused.cend(), Index) > 0
                    || (Failure->GoneAt >= 0 && Index > Failure->GoneAt));
            const bool Removed = Index < kTicks && !Refused;
            EXPECT_EQ(Boxes[std::size_t(Index)], !Removed) << Index;
            if (!Failure || Index != Failure->GoneAt) {
                EXPECT_EQ(Holds[std::size_t(Index)], !Removed) << Index;
            }
        }
        EXPECT_LT(SelectionNotices, kApps / 10) << "notices of the selection to the list's views";
        const std::size_t Sent
            = Failure && Failure->GoneAt >= 0 ? std::size_t(Failure->GoneAt + 1) : kTicks;
        EXPECT_EQ(Server.Calls(QStringLiteral("UserDelete")).size(), Sent);
        if (Failure && Failure->GoneAt < 0) {
            EXPECT_EQ(Messages,
                QStringList(
                    qsizetype(Failure->Refused.size()), ServerFault("UserDelete", Refusal)));
        }
        Mend();
        if (Failure && Failure->GoneAt >= 0)
            Settle();
        return Ran;
    };
    const TBulkRun Taken = Run(nullptr);
    RecordProperty("TakenMs", int(Taken.TookMs));
    RecordProperty("TakenStallMs", int(Taken.LongestStallMs));
    EXPECT_LT(Taken.LongestStallMs, Taken.TookMs / 4);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    for (const TItemFailure& Failure : ItemFailures(kTicks, true)) {
        SCOPED_TRACE(Failure.Name);
        const TBulkRun Ran = Run(&Failure);
        RecordProperty(
            Failure.GoneAt >= 0 ? "GoneStallMs" : "RefusedStallMs", int(Ran.LongestStallMs));
        EXPECT_LT(Ran.LongestStallMs, Taken.TookMs / 4)
            << "the ticks took " << Taken.TookMs << " ms";
    }
}

// The user removed from every application of a list at its bound, with the server refusing at the
// first, a middle and the last of them, or going away part way: the run goes on past a refusal and
// stops where the server went away, writing the rest as not done a few lines at a time between
// turns of the window's loop; the user stays where the server still holds him, and the window's
// loop never stops for as long as an eighth of what the run with its refusals takes.
TEST_F(UsersAtTheApplicationsBound,
    ARemovalFromEveryApplicationStopsWhereTheServerWentAwayWithTheWindowLive)
{
    // The lines the run writes between two turns of the window's loop, at most.
    int LinesSinceTurn = 0;
    int MostLinesAtOnce = 0;
    QTimer Turns;
    Turns.setInterval(0);
    QObject::connect(&Turns, &QTimer::timeout, [&] { LinesSinceTurn = 0; });
    Turns.start();
    class TCountedRun : public TProgressWindow
    {
    public:
        TCountedRun(int& Since, int& Most)
            : FSince(Since)
            , FMost(Most)
        {
            FDialog.OnReview = [this] { FDialog.CloseBtn()->click(); };
        }
        void ProgressInit(TProgressMode Mode, std::int64_t Count, const QString& Caption,
            const TMarkup& TerminateMsg) override
        {
            FDialog.ProgressInit(Mode, Count, Caption, TerminateMsg);
        }
        void ProgressDone() override { FDialog.ProgressDone(); }
        void ProgressMessage(const QString& LogText) override
        {
            FMost = std::max(FMost, ++FSince);
            FDialog.ProgressMessage(LogText);
        }
        void ProgressIncrement(std::int64_t Step, bool Force) override
        {
            FDialog.ProgressIncrement(Step, Force);
        }

    private:
        TMultiProgressDlg FDialog;
        int& FSince;
        int& FMost;
    };
    SetProgressWindowFactory(
        [&] { return std::make_unique<TCountedRun>(LinesSinceTurn, MostLinesAtOnce); });
    const auto Restore = qScopeGuard([] { SetProgressWindowFactory({}); });

    const QString Refusal = QStringLiteral("Aplikace je zamčena");
    qint64 RefusedTookMs = 0;
    for (const TItemFailure& Failure : ItemFailures(kApps, true)) {
        SCOPED_TRACE(Failure.Name);
        ChooseTheUser();
        InjectItemFailure(Server, QStringLiteral("UserDelete"), Failure, Refusal);
        MostLinesAtOnce = 0;
        const TBulkRun Ran = RunBulkAction(
            Server, &Failure, [&] { GiveFromLoop([&] { Button("DeleteBtn").click(); }); },
            [&](TLoopStall&) { SettleWindow(*Window, kListAtBoundSettleMs); });
        const bool Gone = Failure.GoneAt >= 0;
        RecordProperty(Gone ? "GoneStallMs" : "RefusedStallMs", int(Ran.LongestStallMs));
        RecordProperty(Gone ? "GoneTookMs" : "RefusedTookMs", int(Ran.TookMs));
        if (!Gone)
            RefusedTookMs = Ran.TookMs;
        EXPECT_LT(Ran.LongestStallMs, RefusedTookMs / 8)
            << "the run with its refusals took " << RefusedTookMs << " ms";
        EXPECT_LT(MostLinesAtOnce, kApps / 8)
            << "lines written between two turns of the window's loop";
        EXPECT_LT(SelectionNotices, kApps / 10) << "notices of the selection to the list's views";

        // Every application was asked until the server went away; the user stays in the list.
        const std::size_t Sent = Gone ? std::size_t(Failure.GoneAt + 1) : std::size_t(kApps);
        EXPECT_EQ(Server.Calls(QStringLiteral("UserDelete")).size(), Sent);
        EXPECT_TRUE(Page->Model()->Users().contains(QStringLiteral("hromadny")));
        EXPECT_EQ(Messages.value(0), QStringLiteral("Odebrat uživatele hromadny?"));
        EXPECT_EQ(ProgressDepth(), 0);
        const std::vector<bool> Holds = Held();
        for (int Index = 0; Index < kApps; ++Index) {
            const bool Refused
                = std::count(Failure.Refused.cbegin(), Failure.Refused.cend(), Index) > 0;
            if (Index != Failure.GoneAt) {
                EXPECT_EQ(Holds[std::size_t(Index)], Gone ? Index > Failure.GoneAt : Refused)
                    << Index;
            }
        }
        if (!Gone) {
            // The applications the server refused are those the page shows the user in.
            const std::vector<bool> Boxes = Ticked();
            ASSERT_EQ(Boxes.size(), std::size_t(kApps));
            EXPECT_EQ(Boxes, Holds);
        }
        Mend();
        if (Gone)
            Settle();
    }
}

TEST_F(UsersPage, EditorFollowsTheServerAndMarksWhatIsNotYetStored)
{
    ASSERT_NE(Open(lkRemote), nullptr);
    EXPECT_EQ(List("Users").RootNodeCount(), 30u);
    EXPECT_TRUE(Button("AddBtn").isEnabled());
    EXPECT_FALSE(Button("DeleteBtn").isEnabled());
    EXPECT_FALSE(Button("SaveBtn").isEnabled());
    EXPECT_FALSE(Find<TcrEdit>(QStringLiteral("NameEdi")).isEnabled());

    // Pokorný is in the water works only, without password rules.
    FocusUser(QStringLiteral("pokorny"));
    TcrTreeView& Apps = List("Apps");
    ASSERT_EQ(Apps.RootNodeCount(), 3u);
    EXPECT_EQ(Apps.Store().CheckState(Row(Apps, 2)), csCheckedNormal);
    EXPECT_TRUE(Apps.Store().Disabled(Row(Apps, 1)));  // the land-use plan's licence is full
    EXPECT_EQ(Find<QGroupBox>(QStringLiteral("UserEdi")).title(), QStringLiteral("uživatel pokorny"));
    EXPECT_EQ(Find<TcrEdit>(QStringLiteral("NameEdi")).text(), QStringLiteral("Pavel Pokorný"));
    EXPECT_EQ(Lamp("Name").ButtonState(), bsEquivalent);
    EXPECT_EQ(Lamp("Web").ButtonState(), bsDisabled);  // the water works have no web map
    EXPECT_FALSE(Find<TcrCheckBox>(QStringLiteral("WebEdi")).isEnabled());
    EXPECT_TRUE(Button("SaveBtn").isEnabled());

    // Ticking the password days ticks the rest of the rules.
    Click(Find<TcrCheckBox>(QStringLiteral("DaysChk2")));
    EXPECT_EQ(Find<TcrSpinEdit>(QStringLiteral("DaysEdi")).text(), QStringLiteral("30"));
    EXPECT_EQ(Find<TcrSpinEdit>(QStringLiteral("PasswordsEdi")).text(), QStringLiteral("10"));
    EXPECT_EQ(Find<TcrSpinEdit>(QStringLiteral("ForcedPasswordEdi")).text(), QStringLiteral("8"));
    EXPECT_TRUE(Find<TcrCheckBox>(QStringLiteral("ChangePasswordEdi")).Checked());
    for (const char* Key : {"Days", "Passwords", "ForcedPassword", "ChangePassword"})
        EXPECT_EQ(Lamp(Key).ButtonState(), bsChanged) << Key;
    auto& Phone = Find<TcrEdit>(QStringLiteral("PhoneEdi"));
    Phone.clear();
    QTest::keyClicks(&Phone, QStringLiteral("777 123"));
    EXPECT_EQ(Lamp("Phone").ButtonState(), bsChanged);
    // A click on a lamp takes the change back out of the save.
    QTest::mouseClick(&Lamp("ForcedPassword"), Qt::LeftButton);
    EXPECT_EQ(Lamp("ForcedPassword").ButtonState(), bsEquivalent);

    // A refused save leaves every mark as it was, and the page usable.
    Server.InjectFault(QStringLiteral("UserSetSettings"), TTestFault::SoapFault(QStringLiteral("nelze")));
    Click(Button("SaveBtn"));
    Mend();
    EXPECT_EQ(Messages, QStringList({ServerFault("UserSetSettings", QStringLiteral("nelze"))}));
    EXPECT_EQ(Lamp("Days").ButtonState(), bsChanged);
    EXPECT_EQ(Lamp("Phone").ButtonState(), bsChanged);
    EXPECT_EQ(HeldUser(QStringLiteral("pokorny"), QStringLiteral("VODA")).Settings[usDays].Number, 0);
    EXPECT_TRUE(Button("SaveBtn").isEnabled());

    Click(Button("SaveBtn"));
    const TTestUser Held = HeldUser(QStringLiteral("pokorny"), QStringLiteral("VODA"));
    EXPECT_EQ(Held.Settings[usDays].Number, 30);
    EXPECT_EQ(Held.Settings[usPasswords].Number, 10);
    EXPECT_EQ(Held.Settings[usPhone].Text, QStringLiteral("777 123"));
    EXPECT_EQ(Held.Settings[usForcedPassword].Number, 0);  // unmarked by hand
    EXPECT_EQ(Lamp("Days").ButtonState(), bsEquivalent);
    EXPECT_EQ(Lamp("Phone").ButtonState(), bsEquivalent);

    // An empty name is not saved.
    Messages.clear();
    Find<TcrEdit>(QStringLiteral("NameEdi")).clear();
    Click(Button("SaveBtn"));
    EXPECT_EQ(Messages, QStringList({QStringLiteral("Není zadáno jméno uživatele")}));
    EXPECT_EQ(Server.Calls(QStringLiteral("UserSetSettings")).size(), 2u);
}

// A number field that the user empties stays empty under the cursor (it stands for 0), so that
// the next digits typed are the whole number.
TEST_F(UsersPage, ANumberFieldEmptiedByTheUserStaysEmpty)
{
    ASSERT_NE(Open(lkRemote), nullptr);
    FocusUser(QStringLiteral("pokorny"));
    Click(Find<TcrCheckBox>(QStringLiteral("DaysChk2")));
    auto& Days = Find<TcrSpinEdit>(QStringLiteral("DaysEdi"));
    ASSERT_EQ(Days.text(), QStringLiteral("30"));
    Days.end(false);
    QTest::keyClick(&Days, Qt::Key_Backspace);
    QTest::keyClick(&Days, Qt::Key_Backspace);
    EXPECT_EQ(Days.text(), QString());
    QTest::keyClicks(&Days, QStringLiteral("45"));
    EXPECT_EQ(Days.text(), QStringLiteral("45"));
    Click(Button("SaveBtn"));
    EXPECT_EQ(HeldUser(QStringLiteral("pokorny"), QStringLiteral("VODA")).Settings[usDays].Number, 45);
}

TEST_F(UsersPage, UntickingTheLastApplicationRemovesTheUserAndClearsTheEditor)
{
    ASSERT_NE(Open(lkDirect), nullptr);
    FocusUser(QStringLiteral("kucera"));
    TcrTreeView& Apps = List("Apps");
    bool Taken = false;
    Act([&] { Taken = Apps.Store().SetCheckState(Row(Apps, 2), csUncheckedNormal); });
    ASSERT_TRUE(Taken);
    ASSERT_EQ(Server.Calls(QStringLiteral("UserDelete")).size(), 1u);
    EXPECT_EQ(Server.Calls(QStringLiteral("UserDelete"))[0].Arg(u"LicName").AsString(), QStringLiteral("VODA"));
    EXPECT_TRUE(HeldUser(QStringLiteral("kucera"), QStringLiteral("VODA")).LoginName.isEmpty());
    EXPECT_EQ(Apps.Store().CheckState(Row(Apps, 2)), csUncheckedNormal);
    EXPECT_FALSE(Apps.Store().Selected(Row(Apps, 2)));
    EXPECT_EQ(Find<QGroupBox>(QStringLiteral("UserEdi")).title(), QStringLiteral("uživatel"));
    EXPECT_FALSE(Find<TcrEdit>(QStringLiteral("NameEdi")).isEnabled());
    EXPECT_EQ(Lamp("Name").ButtonState(), bsDisabled);
    EXPECT_FALSE(Button("SaveBtn").isEnabled());
    EXPECT_FALSE(Button("ClearPasswordBtn").isEnabled());
    EXPECT_TRUE(Button("DeleteBtn").isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(UsersPage, TheListButtonsAskWithTheirTitlesAndLimits)
{
    ASSERT_NE(Open(lkRemote), nullptr);
    QStringList Seen;
    OnNextDialog([&Seen](QDialog& Dialog) {
        auto* Edit = Dialog.findChild<QLineEdit*>(QStringLiteral("Edi0"));
        ASSERT_NE(Edit, nullptr);
        QTest::keyClicks(Edit, QString(40, QLatin1Char('h')));
        Seen << Dialog.windowTitle() << Dialog.findChild<QLabel*>(QStringLiteral("Lab0"))->text()
             << QString::number(Edit->text().size());
        Edit->setText(QStringLiteral("hruby"));
        Dialog.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
    });
    Click(Button("AddBtn"));
    EXPECT_EQ(Seen, (QStringList {"Založit nového uživatele?", "Přihlašovací jméno", "32"}));
    EXPECT_EQ(Page->Model()->FocusedUser(), QStringLiteral("hruby"));
    EXPECT_TRUE(Server.Calls(QStringLiteral("UserAdd")).empty());

    // "Odebrat" asks about the focused user; "Ne" keeps him everywhere.
    FocusUser(QStringLiteral("pokorny"));
    Answer = mrCancel;
    Click(Button("DeleteBtn"));
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Odebrat uživatele pokorny?")});
    EXPECT_TRUE(Server.Calls(QStringLiteral("UserDelete")).empty());
}

TEST_F(UsersPage, TickingAnApplicationCreatesTheUserThereWithTheEditorsValues)
{
    ASSERT_NE(Open(lkRemote), nullptr);
    FocusUser(QStringLiteral("pokorny"));
    auto& Phone = Find<TcrEdit>(QStringLiteral("PhoneEdi"));
    Phone.clear();
    QTest::keyClicks(&Phone, QStringLiteral("777 123"));
    TcrTreeView& Apps = List("Apps");
    ASSERT_EQ(Apps.DoGetText(Row(Apps, 0), 0, ttNormal), QStringLiteral("MESTO"));
    bool Taken = false;
    Act([&] { Taken = Apps.Store().SetCheckState(Row(Apps, 0), csCheckedNormal); });
    ASSERT_TRUE(Taken);

    const auto Calls = Server.Calls(QStringLiteral("UserAdd"));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Arg(u"UserName").AsString(), QStringLiteral("pokorny"));
    EXPECT_EQ(Calls[0].Arg(u"LicName").AsString(), QStringLiteral("MESTO"));
    const auto Document = TXmlDocument::Create(QString());
    ASSERT_TRUE(Document->LoadFromXml(Calls[0].Arg(u"Settings").AsString(), false));
    const auto Root = Document->GetDocumentElement();
    EXPECT_EQ(Root->GetName(), QStringLiteral("UserSettings"));
    // Every setting in the editor's order, each marked as its lamp stands.
    QStringList Elements;
    for (int Index = 0; Index < Root->GetChildCount(); ++Index) {
        const auto Child = Root->GetChildNodes(Index);
        Elements << Child->GetName() + QLatin1Char('=') + Child->ReadAttribute(QStringLiteral("Changed"), Variant()).ToString();
    }
    EXPECT_EQ(Elements,
        (QStringList {"Properties_Administrator=False", "Name=False", "PersonalNumber=False", "Description=False",
            "Department_Number=False", "Department_Name=False", "Contact_Phone=True", "Contact_Email=False",
            "Properties_AccountLock=False", "Properties_SystemLogin=False", "Properties_ForcedPasswordLength=False",
            "Properties_PasswordsCount=False", "Properties_DaysCount=False", "Properties_ChangePassword=False",
            "Properties_MapPlatforms_Map=False", "Properties_MapPlatforms_Share=False",
            "Properties_MapPlatforms_IMap=False", "Properties_MapPlatforms_Portable=False",
            "Properties_MapPlatforms_Tool=False"}));
    const TTestUser Created = HeldUser(QStringLiteral("pokorny"), QStringLiteral("MESTO"));
    EXPECT_EQ(Created.Settings[usName].Text, QStringLiteral("Pavel Pokorný"));
    EXPECT_EQ(Created.Settings[usPhone].Text, QStringLiteral("777 123"));
    EXPECT_EQ(Apps.Store().CheckState(Row(Apps, 0)), csCheckedNormal);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Clicks through the window at an application's row as it is drawn: the dot of an application in
// which the user is active only chooses it, and the box beside it removes the user from that
// application or adds him there.
TEST_F(UsersPage, AClickOnAnApplicationsDotChoosesItAndOneOnItsBoxTicksIt)
{
    const TConsolePictures Pictures;
    ASSERT_NE(Open(lkRemote), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    const QString Login = QStringLiteral("cermakova");
    const QString Town = QStringLiteral("MESTO");
    FocusUser(Login);
    TcrTreeView& Apps = List("Apps");
    ASSERT_EQ(Apps.DoGetText(Row(Apps, 0), 0, ttNormal), Town);
    const auto& Name = Find<TcrEdit>(QStringLiteral("NameEdi"));

    ClickDrawn(Apps, Row(Apps, 0), 0, hiOnStateIcon);
    SettleWindow(*Window);
    EXPECT_EQ(Apps.Store().CheckState(Row(Apps, 0)), csCheckedNormal);
    EXPECT_TRUE(Apps.Store().Selected(Row(Apps, 0)));
    EXPECT_EQ(Server.Calls(QStringLiteral("UserGetSettings")).back().Arg(u"LicNames").AsString(), Town);
    EXPECT_TRUE(Server.Calls(QStringLiteral("UserDelete")).empty());
    EXPECT_FALSE(HeldUser(Login, Town).LoginName.isEmpty());
    EXPECT_EQ(Name.text(), QStringLiteral("Jitka Čermáková"));
    EXPECT_TRUE(Name.isEnabled());

    ClickDrawn(Apps, Row(Apps, 0), 0, hiOnItemCheckbox);
    SettleWindow(*Window);
    ASSERT_EQ(Server.Calls(QStringLiteral("UserDelete")).size(), 1u);
    EXPECT_EQ(Server.Calls(QStringLiteral("UserDelete"))[0].Arg(u"LicName").AsString(), Town);
    EXPECT_TRUE(HeldUser(Login, Town).LoginName.isEmpty());
    EXPECT_EQ(Apps.Store().CheckState(Row(Apps, 0)), csUncheckedNormal);

    ClickDrawn(Apps, Row(Apps, 0), 0, hiOnItemCheckbox);
    SettleWindow(*Window);
    ASSERT_EQ(Server.Calls(QStringLiteral("UserAdd")).size(), 1u);
    EXPECT_FALSE(HeldUser(Login, Town).LoginName.isEmpty());
    EXPECT_EQ(Apps.Store().CheckState(Row(Apps, 0)), csCheckedNormal);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Input given to the page while its action waits is refused, each press and key with a beep:
// everything below is given while the next user's applications load (the list still shows the
// first user's boxes and editor), and none of it lands on either user.
TEST_F(UsersPage, InputWhileAnotherUserLoadsChangesNeitherUser)
{
    const TConsolePictures Pictures;
    ASSERT_NE(Open(lkRemote), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    TcrTreeView& Apps = List("Apps");
    auto& Name = Find<TcrEdit>(QStringLiteral("NameEdi"));
    FocusUser(QStringLiteral("novak"));
    ASSERT_EQ(Apps.DoGetText(Row(Apps, 0), 0, ttNormal), QStringLiteral("MESTO"));
    const QPoint Box = WindowPoint(*Apps.viewport(), DrawnRect(Apps, Row(Apps, 0), 0, hiOnItemCheckbox));
    const QPoint Kucera = UserPoint(QStringLiteral("kucera"));
    Server.ClearJournal();
    const TBeepCounter Beeps;
    // A press on novak's box of MESTO, a click into his name and typing.
    const auto Input = [&] {
        ClickWindowAt(*Window, Box);
        ClickWindowAt(*Window, WindowPoint(Name));
        TypeThroughWindow(*Window, QStringLiteral("XYZ"));
    };
    EXPECT_TRUE(GiveWhileServerHolds(Server, QStringLiteral("UserLicList"), Input, [&] { ClickWindowAt(*Window, Kucera); }));
    SettleWindow(*Window);

    EXPECT_EQ(Page->Model()->FocusedUser(), QStringLiteral("kucera"));
    EXPECT_EQ(ChangingCalls(Server), QStringList());
    EXPECT_TRUE(HeldUser(QStringLiteral("kucera"), QStringLiteral("MESTO")).LoginName.isEmpty());
    EXPECT_EQ(Apps.Store().CheckState(Row(Apps, 0)), csUncheckedNormal);
    EXPECT_EQ(Name.text(), QStringLiteral("Martin Kučera"));
    EXPECT_FALSE(Lamp("Name").Changed());
    EXPECT_EQ(Beeps.Count(), 5);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A user added while the list showed the others: clicks given while his applications load, on a
// row and on "Vymazat heslo", are refused with a beep each and clear nobody's password (the row
// under the pointer moves when the new user is inserted at the top).
TEST_F(UsersPage, ClicksWhileAnAddedUserLoadsClearNobodysPassword)
{
    const TConsolePictures Pictures;
    ASSERT_NE(Open(lkRemote), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    FocusUser(QStringLiteral("novak"));
    const QPoint Cerny = UserPoint(QStringLiteral("cerny"));
    const QPoint Clear = WindowPoint(Button("ClearPasswordBtn"));
    OnNextDialog([](QDialog& Dialog) {
        Dialog.findChild<QLineEdit*>(QStringLiteral("Edi0"))->setText(QStringLiteral("aaa"));
        Dialog.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
    });
    Server.ClearJournal();
    const TBeepCounter Beeps;
    const auto Input = [&] {
        ClickWindowAt(*Window, Cerny);
        ClickWindowAt(*Window, Clear);
    };
    EXPECT_TRUE(GiveWhileServerHolds(Server, QStringLiteral("UserLicList"), Input,
        [&] { ClickWindowAt(*Window, WindowPoint(Button("AddBtn"))); }));
    SettleWindow(*Window);

    EXPECT_TRUE(NextDialogAnswered());
    EXPECT_EQ(Page->Model()->FocusedUser(), QStringLiteral("aaa"));
    EXPECT_TRUE(Server.Calls(QStringLiteral("UserClearPassword")).empty());
    EXPECT_EQ(ChangingCalls(Server), QStringList());
    EXPECT_EQ(Beeps.Count(), 2);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// While "Uložit" waits, the user unticks an application and clicks another user, each refused with
// a beep; the server refuses removals. Nothing but the save reaches the server, no message waits
// for an answer that cannot come, and the editor still shows the saved user.
TEST_F(UsersPage, InputWhileTheEditorSavesLeavesTheServerAndTheWindowAsTheSaveLeftThem)
{
    const TConsolePictures Pictures;
    ASSERT_NE(Open(lkRemote), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    TcrTreeView& Apps = List("Apps");
    FocusUser(QStringLiteral("dvorak"));  // in MESTO and VODA
    TVtNode Water = Row(Apps, 0);
    while (Water && Apps.DoGetText(Water, 0, ttNormal) != QStringLiteral("VODA"))
        Water = Apps.GetNext(Water);
    ASSERT_TRUE(Water);
    ASSERT_EQ(Apps.Store().CheckState(Water), csCheckedNormal);
    auto& Phone = Find<TcrEdit>(QStringLiteral("PhoneEdi"));
    Phone.clear();
    QTest::keyClicks(&Phone, QStringLiteral("777 123"));
    const QPoint Box = WindowPoint(*Apps.viewport(), DrawnRect(Apps, Water, 0, hiOnItemCheckbox));
    const QPoint Cerny = UserPoint(QStringLiteral("cerny"));
    Server.InjectFault(QStringLiteral("UserDelete"), TTestFault::SoapFault(QStringLiteral("Uživatele nelze odebrat.")));
    Server.ClearJournal();
    const TBeepCounter Beeps;
    const auto Input = [&] {
        ClickWindowAt(*Window, Box);
        ClickWindowAt(*Window, Cerny);
    };
    EXPECT_TRUE(GiveWhileServerHolds(Server, QStringLiteral("UserSetSettings"), Input,
        [&] { ClickWindowAt(*Window, WindowPoint(Button("SaveBtn"))); }));
    SettleWindow(*Window);

    EXPECT_TRUE(Server.Calls(QStringLiteral("UserDelete")).empty());
    for (const QString& Operation : ChangingCalls(Server))
        EXPECT_EQ(Operation, QStringLiteral("UserSetSettings"));
    EXPECT_EQ(HeldUser(QStringLiteral("dvorak"), QStringLiteral("VODA")).Settings[usPhone].Text, QStringLiteral("777 123"));
    EXPECT_EQ(Page->Model()->FocusedUser(), QStringLiteral("dvorak"));
    EXPECT_EQ(Beeps.Count(), 2);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    for (QWidget* Each : QApplication::topLevelWidgets())
        EXPECT_TRUE(Each == Window.get() || !Each->isVisible()) << Each->metaObject()->className();
}
// Space ticks or unticks the application whose row the user chose, although the list is filled
// anew when a user is chosen and when an application is: once, for the user the page shows.
TEST_F(UsersPage, SpaceTicksTheChosenApplicationOfTheUserShown)
{
    ASSERT_NE(Open(lkRemote), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    struct TCase
    {
        const char* Login;
        const char* LicName;
        const char* Operation;
        bool Ticked;  // after the key
    };
    const TCase Cases[] = {
        {"novak", "VODA", "UserDelete", false},
        {"kucera", "MESTO", "UserAdd", true},
    };
    TcrTreeView& Users = List("Users");
    TcrTreeView& Apps = List("Apps");
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Login);
        const QString Login = QString::fromLatin1(Case.Login);
        const QString LicName = QString::fromLatin1(Case.LicName);
        const QString Operation = QString::fromLatin1(Case.Operation);
        ClickDrawn(Users, Row(Users, Page->Model()->Users().indexOf(Login)), 0, hiOnItemLabel);
        SettleWindow(*Window);
        ASSERT_EQ(Page->Model()->FocusedUser(), Login);
        qsizetype App = 0;
        while (App < Page->Model()->Apps().size() && Page->Model()->Apps()[App].LicName != LicName)
            ++App;
        ASSERT_LT(App, Page->Model()->Apps().size());
        ClickDrawn(Apps, Row(Apps, App), 0, hiOnItemLabel);
        SettleWindow(*Window);
        EXPECT_EQ(Apps.FocusedNode(), Row(Apps, App)) << "the chosen row stays focused";
        ASSERT_NE(IsChecked(Apps.Store().CheckState(Row(Apps, App))), Case.Ticked);

        Server.ClearJournal();
        QTest::keyClick(Window->windowHandle(), Qt::Key_Space);
        ASSERT_TRUE(RunEventsUntil([&] { return !ChangingCalls(Server).isEmpty(); }));
        SettleWindow(*Window);
        EXPECT_EQ(ChangingCalls(Server), QStringList {Operation});
        const auto Calls = Server.Calls(Operation);
        ASSERT_EQ(Calls.size(), 1u);
        EXPECT_EQ(Calls[0].Arg(u"UserName").AsString(), Login);
        EXPECT_EQ(Calls[0].Arg(u"LicName").AsString(), LicName);
        EXPECT_EQ(HeldUser(Login, LicName).LoginName.isEmpty(), !Case.Ticked);
        EXPECT_EQ(IsChecked(Apps.Store().CheckState(Row(Apps, App))), Case.Ticked);
        EXPECT_EQ(Apps.FocusedNode(), Row(Apps, App))
            << "the list filled anew keeps the chosen row";
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Input that reaches the window in one batch (a busy window thread, a remote display), given on a
// user's focused row of an application where he exists: the box's tick removes him there (the
// input after it may be dropped, or act afterwards on what it was aimed at), every change the
// server takes is the user's ticks on that box, and the page shows what the server holds for the
// user it shows.
TEST_F(UsersPage, TicksGivenInOneBatchActOnTheUserAndApplicationTheyWereGivenFor)
{
    const TConsolePictures Pictures;
    ASSERT_NE(Open(lkRemote), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    struct TCase
    {
        const char* Name;
        const char* Login;
        const char* LicName;
        std::function<void()> Batch;
    };
    const TCase Cases[] = {
        {"Space, then a click on another user", "novak", "VODA",
            [&] {
                const QPoint Kucera = UserPoint(QStringLiteral("kucera"));
                PostKey(*Window, Qt::Key_Space, QStringLiteral(" "));
                PostClick(*Window, Kucera);
            }},
        {"Space twice", "dvorak", "VODA",
            [&] {
                PostKey(*Window, Qt::Key_Space, QStringLiteral(" "));
                PostKey(*Window, Qt::Key_Space, QStringLiteral(" "));
            }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Login = QString::fromLatin1(Case.Login);
        const QString LicName = QString::fromLatin1(Case.LicName);
        const TVtNode Node = ChooseApplication(Login, LicName);
        ASSERT_TRUE(Node);
        ASSERT_TRUE(IsChecked(List("Apps").Store().CheckState(Node)));
        Server.ClearJournal();
        Case.Batch();
        ASSERT_TRUE(RunEventsUntil([&] { return !ChangingCalls(Server).isEmpty(); }))
            << "the tick reached no one";
        SettleWindow(*Window);

        // Untick, tick, untick...: each on the box the keys were given on.
        const QStringList Changes = ChangingCalls(Server);
        for (qsizetype Index = 0; Index < Changes.size(); ++Index)
            EXPECT_EQ(Changes[Index],
                Index % 2 == 0 ? QStringLiteral("UserDelete") : QStringLiteral("UserAdd"));
        for (const char* Operation : {"UserDelete", "UserAdd"}) {
            for (const QString& Target : CallArgs(Server, Operation, "UserName"))
                EXPECT_EQ(Target, Login) << Operation;
            for (const QString& Target : CallArgs(Server, Operation, "LicName"))
                EXPECT_EQ(Target, LicName) << Operation;
        }
        EXPECT_EQ(HeldUser(Login, LicName).LoginName.isEmpty(), Changes.size() % 2 == 1);
        ASSERT_FALSE(Page->Model()->FocusedUser().isEmpty());
        EXPECT_EQ(ShownBoxes(), HeldBoxes()) << Page->Model()->FocusedUser().toStdString();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    }
}

// The session's check, held by the server, holds nothing of the page: "Přidat" opens its question
// at once, the question takes a click into its field and the keys typed there and closes on Esc or
// on "Návrat" while the check still waits, without a beep; nothing but the check reaches the
// server.
TEST_F(UsersPage, TheAddQuestionTakesInputWhileTheSessionCheckWaits)
{
    ASSERT_NE(Open(lkRemote), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    struct TCase
    {
        const char* Name;
        std::function<void(QDialog&)> Close;
    };
    const TCase Cases[] = {
        {"Esc", [](QDialog& Dialog) { QTest::keyClick(Dialog.windowHandle(), Qt::Key_Escape); }},
        {"Návrat",
            [](QDialog& Dialog) {
                ClickWindowAt(Dialog,
                    WindowPoint(*Dialog.findChild<QToolButton*>(QStringLiteral("CancelBtn"))));
            }},
    };
    const QPoint Add = WindowPoint(Button("AddBtn"));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TBeepCounter Beeps;
        Server.ClearJournal();
        // The window's own timer asks next.
        Server.InjectFault(QStringLiteral("IsRunning"), TTestFault::Delay(60000).Times(1));
        ASSERT_TRUE(RunEventsUntil([&] { return Server.HeldCalls() > 0; }));
        QString Title;
        QString Typed;
        bool ClosedWhileHeld = false;
        OnNextDialog([&](QDialog& Dialog) {
            Title = Dialog.windowTitle();
            auto* Edit = Dialog.findChild<QLineEdit*>(QStringLiteral("Edi0"));
            ClickWindowAt(Dialog, WindowPoint(*Edit));
            TypeThroughWindow(Dialog, QStringLiteral("hruby"));
            Typed = Edit->text();
            // The closed dialog's task goes on as soon as the events run: the dialog may be gone.
            const QPointer<QDialog> Shown(&Dialog);
            Case.Close(Dialog);
            ClosedWhileHeld = (!Shown || !Shown->isVisible()) && Server.HeldCalls() > 0;
        });
        ClickWindowAt(*Window, Add);
        EXPECT_TRUE(RunEventsUntil([&] { return NextDialogAnswered(); }));
        EXPECT_EQ(Title, QStringLiteral("Založit nového uživatele?"));
        EXPECT_EQ(Typed, QStringLiteral("hruby"));
        EXPECT_TRUE(ClosedWhileHeld);
        Server.AnswerHeld();
        SettleWindow(*Window);

        EXPECT_EQ(Beeps.Count(), 0);
        for (const TJournalEntry& Call : Server.Journal())
            EXPECT_EQ(Call.Operation, QStringLiteral("IsRunning"));
        EXPECT_FALSE(Page->Model()->Users().contains(QStringLiteral("hruby")));
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    }
}

// The directory is asked beside the window: while the name service takes its time, the window
// goes on (the test's own events run), and the save goes on with the question once it answered.
TEST_F(UsersPage, TheDirectoryIsAskedBesideTheWindow)
{
    Gate = std::make_shared<TDirectoryGate>();
    ASSERT_NE(Open(lkRemote), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    // Novák logs in with the system account, and the directory does not know him.
    FocusUser(QStringLiteral("novak"));
    ASSERT_TRUE(Find<TcrCheckBox>(QStringLiteral("SystemLoginEdi")).Checked());
    Server.ClearJournal();
    ClickWindowAt(*Window, WindowPoint(Button("SaveBtn")));
    EXPECT_TRUE(RunEventsUntil([&] { return Gate->Entered(); }));
    EXPECT_TRUE(Server.Calls(QStringLiteral("UserSetSettings")).empty());
    Gate->Open();
    SettleWindow(*Window);

    EXPECT_TRUE(Gate->OpenedInTime()) << "the window waited for the directory";
    const TMarkup Question = DirectoryQuestionText(QStringLiteral("novak"), CurrentAccountDomain());
    EXPECT_EQ(Messages, QStringList {Question.Text()});
    EXPECT_EQ(ChangingCalls(Server), QStringList {QStringLiteral("UserSetSettings")});
}

// "Přerušit" pressed while the removal of a user waits for its first application: the run sends
// nothing more until the question is answered, however soon that first answer comes. "Ano" stops
// the run after the application in hand (the user stays in the others), "Ne" lets it go on.
TEST_F(UsersPage, TheStopQuestionHoldsTheRunUntilItIsAnswered)
{
    ASSERT_NE(Open(lkDirect), nullptr);
    struct TCase
    {
        const char* Login;  // a user of all three applications
        TModalResult Answer;
        std::size_t Removals;  // the removals sent in all
        bool Stays;  // the user stays in the list
    };
    const TCase Cases[] = {
        {"novak", mrOk, 1, true},
        {"konecny", mrCancel, 3, false},
    };
    SetProgressWindowFactory([] {
        auto Dialog = std::make_unique<TMultiProgressDlg>();
        Dialog->OnReview = [Shown = Dialog.get()] { Shown->CloseBtn()->click(); };
        return Dialog;
    });
    const auto Restore = qScopeGuard([this] {
        SetProgressWindowFactory({});
        SetMessagePresenter([this](TAniDialogType Kind, TMsgAlign, const QString&, const QString& Text, int) {
            Messages.append(Text);
            return Kind == dtQST ? Answer : mrOk;
        });
    });
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Login);
        const QString Login = QString::fromLatin1(Case.Login);
        FocusUser(Login);
        Server.ClearJournal();
        Messages.clear();
        std::size_t SentBeforeAnswer = 0;
        bool Asked = false;
        bool HeldWhileAsked = false;
        SetMessagePresenter([&](TAniDialogType Kind, TMsgAlign, const QString&, const QString& Text, int) {
            Messages.append(Text);
            if (Kind != dtQST)
                return mrOk;
            if (Text != SProgressTerminateMsg.Text())
                return mrYes;
            // The question is open: the first removal is answered meanwhile.
            Asked = true;
            Server.AnswerHeld();
            HeldWhileAsked = RunEventsUntil([&] {
                return ProgressHeld() || Server.Calls(QStringLiteral("UserDelete")).size() > 1;
            });
            SentBeforeAnswer = Server.Calls(QStringLiteral("UserDelete")).size();
            return Case.Answer;
        });
        Server.InjectFault(QStringLiteral("UserDelete"), TTestFault::Delay(60000).Times(1));
        WhenServerHolds(Server, [] {
            for (QWidget* Each : QApplication::topLevelWidgets())
                if (auto* Run = qobject_cast<TMultiProgressDlg*>(Each); Run && Run->isVisible())
                    SendClick(*Run, WindowPoint(*Run->InterruptBtn()));
        });
        ClickWindowAt(*Window, WindowPoint(Button("DeleteBtn")));
        ASSERT_TRUE(RunEventsUntil([&] { return Asked; }));
        SettleWindow(*Window);

        EXPECT_TRUE(HeldWhileAsked);
        EXPECT_EQ(SentBeforeAnswer, 1u) << "removals sent while the question was open";
        EXPECT_EQ(Server.Calls(QStringLiteral("UserDelete")).size(), Case.Removals) << Messages.join(u'\n').toStdString();
        EXPECT_EQ(Page->Model()->Users().contains(Login), Case.Stays);
        EXPECT_EQ(Messages.first(), QStringLiteral("Odebrat uživatele %1?").arg(Login));
        EXPECT_EQ(ProgressDepth(), 0);
    }
}

// A tick whose answer was lost or could not be read may have been carried out: it keeps what the
// user set and says that its fate is unknown. Only a refusal turns it back.
TEST_F(UsersPage, ATickOfUnknownFateKeepsWhatTheUserSet)
{
    ASSERT_NE(Open(lkRemote), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    const QString Town = QStringLiteral("MESTO");
    struct TCase
    {
        const char* Login;  // a user not in the town's application
        TTestFault Fault;
        bool Held;  // the server holds the user there afterwards
        const char* Told;  // a part of the message shown
    };
    const TCase Cases[] = {
        {"kucera", TTestFault::NoReply(), true, "není známo, zda jej server provedl"},
        {"pokorny", TTestFault::Garbled(), true, "Není známo, zda server požadavek UserAdd provedl."},
        {"marek", TTestFault::SoapFault(QStringLiteral("Licence je plná.")), false,
            "Server při volání UserAdd ohlásil chybu: Licence je plná."},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Told);
        const QString Login = QString::fromLatin1(Case.Login);
        ASSERT_TRUE(ChooseApplication(Login, Town));
        ASSERT_EQ(ShownBoxes().filter(Town), QStringList {Town + QStringLiteral(" -")});
        Messages.clear();
        Server.ClearJournal();
        Server.InjectFault(QStringLiteral("UserAdd"), Case.Fault.Times(1));
        QTest::keyClick(Window->windowHandle(), Qt::Key_Space);
        ASSERT_TRUE(RunEventsUntil([&] { return !ChangingCalls(Server).isEmpty(); }));
        SettleWindow(*Window);
        Mend();

        EXPECT_EQ(ChangingCalls(Server), QStringList {QStringLiteral("UserAdd")});
        EXPECT_EQ(!HeldUser(Login, Town).LoginName.isEmpty(), Case.Held);
        EXPECT_EQ(ShownBoxes().filter(Town),
            QStringList {Town + (Case.Held ? QStringLiteral(" x") : QStringLiteral(" -"))});
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_TRUE(Messages[0].contains(QString::fromUtf8(Case.Told))) << Messages[0].toStdString();
        Settle();
    }
}

// A user's box ticked while the server holds that tick's call, then the same box again or another
// application's, then "Zavřít": the close that cannot wait longer names each tick it could not
// send by its user and application, and the second one never reaches the server.
TEST_F(UsersPage, TheCloseNamesEachTickItCouldNotSendByUserAndApplication)
{
    struct TCase
    {
        const char* Second;  // the application whose box the user ticks second
        const char* Told;  // the close's message after "Před zavřením nebylo dokončeno: "
        // The user clicks the second application's name: a choice, which only reads.
        bool Chosen = false;
    };
    const TCase Cases[] = {
        {"MESTO",
            "zaškrtnutí aplikace MESTO u uživatele „kucera“, "
            "zrušení zaškrtnutí aplikace MESTO u uživatele „kucera“"},
        {"UZEMNI_PLAN",
            "zaškrtnutí aplikace MESTO u uživatele „kucera“, "
            "zaškrtnutí aplikace UZEMNI_PLAN u uživatele „kucera“"},
        {"UZEMNI_PLAN", "zaškrtnutí aplikace MESTO u uživatele „kucera“", true},
    };
    const QString Town = QStringLiteral("MESTO");
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Second) + (Case.Chosen ? ", chosen" : ", ticked"));
        // The first case's tick reached the server at its end; the land-use plan takes more users.
        Server.Edit([](TTestServerState& State) {
            SeedUsersSample(State);
            State.Users.MaxUsers.clear();
        });
        ASSERT_NE(Open(lkRemote), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        ASSERT_TRUE(ChooseApplication(QStringLiteral("kucera"), Town));
        ASSERT_EQ(ShownBoxes().filter(Town), QStringList {Town + QStringLiteral(" -")});
        Window->CloseWaitMs = kHeldCallMs;
        Messages.clear();
        Server.ClearJournal();
        Server.InjectFault(QStringLiteral("UserAdd"), TTestFault::Delay(60000).Times(1));
        QTest::keyClick(Window->windowHandle(), Qt::Key_Space);
        ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
        // The same box again by its key, another application's box by a click on it.
        const QString Second = QString::fromLatin1(Case.Second);
        if (Second == Town) {
            QTest::keyClick(Window->windowHandle(), Qt::Key_Space);
        } else {
            TcrTreeView& Apps = List("Apps");
            const auto& Listed = Page->Model()->Apps();
            const qsizetype App = std::find_if(Listed.begin(), Listed.end(),
                                      [&](const auto& Each) { return Each.LicName == Second; })
                - Listed.begin();
            ASSERT_LT(App, Listed.size());
            ClickDrawn(Apps, Row(Apps, App), 0, Case.Chosen ? hiOnItemLabel : hiOnItemCheckbox);
        }
        CloseAsTheUser(*Window);
        ASSERT_TRUE(RunEventsUntil([this] { return !Window->isVisible(); })) << Messages.join('\n').toStdString();
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_EQ(Messages[0], QStringLiteral("Před zavřením nebylo dokončeno: ") + QString::fromUtf8(Case.Told));
        EXPECT_EQ(ChangingCalls(Server), QStringList {QStringLiteral("UserAdd")});
        // The tick under way is answered now, to nobody, and the logout follows it without a word.
        Server.AnswerHeld();
        ASSERT_TRUE(RunEventsUntil([this] { return !Server.Calls(QStringLiteral("Disconnect")).empty(); }));
        // The logout never overtakes it: the server carried the tick out in the session it was
        // sent in.
        EXPECT_FALSE(HeldUser(QStringLiteral("kucera"), Town).LoginName.isEmpty());
        Window.reset();
        EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    }
}
