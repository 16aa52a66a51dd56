#include "pages/groups/TlxSetupGroups.h"

#include "foundation/TextRules.h"
#include "pages/groups/TlxSetupGroupsModel.h"
#include "tests/pages/BulkFailures.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/ListAtBound.h"
#include "tests/pages/PageTestHelpers.h"
#include "tests/pages/shared/BatchedInput.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/controls/TcrComboEdit.h"
#include "ui/controls/TcrInlineEditButton.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

class GroupsPage : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        Server.Edit(SetFewUsers);
    }
    TlxSetupGroups* Open(TLoginKind Kind)
    {
        TlxSetupGroups* Page = nullptr;
        OpenConsole(Kind, {[&](QWidget* Owner) { return Page = new TlxSetupGroups(Owner); }});
        return Page;
    }
    // The page of a remote login in a window shown on screen, with "Správci" chosen; null (after a
    // test failure) when it cannot be shown so.
    TlxSetupGroups* OpenOnSpravci()
    {
        TlxSetupGroups* Page = Open(lkRemote);
        if (!Page || !QTest::qWaitForWindowExposed(Window.get())) {
            ADD_FAILURE() << "the page is not shown";
            return nullptr;
        }
        TcrTreeView& Groups = List(*Page, "Groups");
        Act([&] { Groups.SetFocusedNode(Row(Groups, 1)); });
        EXPECT_EQ(Page->Model()->FocusedGroup(), QStringLiteral("Správci"));
        return Page;
    }
    static TcrTreeView& List(TlxSetupGroups& Page, const char* Name)
    {
        return *Page.findChild<TcrTreeView*>(QString::fromLatin1(Name));
    }
    static TVtNode Row(TcrTreeView& Tree, int Index)
    {
        TVtNode Node = Tree.GetFirst();
        for (int Each = 0; Each < Index && Node; ++Each)
            Node = Tree.GetNext(Node);
        return Node;
    }
    // What the page shows of the focused group: each application's box ("VODA x": ticked) with
    // "sel" when it is chosen, then each member's box ("novak x": ticked, "novak ~": mixed,
    // "novak -": not).
    static QStringList Shown(TlxSetupGroups& Page)
    {
        TcrTreeView& Apps = List(Page, "Apps");
        TcrTreeView& Users = List(Page, "Users");
        QStringList Lines;
        for (TVtNode Node = Apps.GetFirst(); Node; Node = Apps.GetNext(Node))
            Lines << Apps.DoGetText(Node, 0, ttNormal) + BoxSign(Apps.Store().CheckState(Node))
                    + (Apps.Store().Selected(Node) ? QStringLiteral(" sel") : QString());
        for (TVtNode Node = Users.GetFirst(); Node; Node = Users.GetNext(Node))
            Lines << Users.DoGetText(Node, 0, ttNormal) + BoxSign(Users.Store().CheckState(Node));
        return Lines;
    }
    // The same as the server holds it: the group in each application the page lists, and each
    // listed member's membership over the applications the page shows ticked and chosen.
    QStringList Held(TlxSetupGroups& Page)
    {
        TcrTreeView& Apps = List(Page, "Apps");
        TcrTreeView& Users = List(Page, "Users");
        const QString Group = Page.Model()->FocusedGroup();
        QStringList Lines;
        QStringList Chosen;
        Server.Edit([&](const TTestServerState& State) {
            for (TVtNode Node = Apps.GetFirst(); Node; Node = Apps.GetNext(Node)) {
                const QString LicName = Apps.DoGetText(Node, 0, ttNormal);
                const bool Exists = State.Groups.Find(Group, LicName) != nullptr;
                const bool Selected = Apps.Store().Selected(Node);
                Lines << LicName + BoxSign(Exists ? csCheckedNormal : csUncheckedNormal)
                        + (Selected ? QStringLiteral(" sel") : QString());
                if (Exists && Selected)
                    Chosen << LicName;
            }
            for (TVtNode Node = Users.GetFirst(); Node; Node = Users.GetNext(Node)) {
                const QString Login = Users.DoGetText(Node, 0, ttNormal);
                int InApps = 0;
                int Member = 0;
                for (const QString& LicName : std::as_const(Chosen)) {
                    if (!State.Users.Find(Login, LicName))
                        continue;
                    ++InApps;
                    Member += State.Groups.Find(Group, LicName)->Members.contains(Login);
                }
                Lines << Login
                        + BoxSign(Member == 0 ? csUncheckedNormal
                                : Member == InApps ? csCheckedNormal
                                                   : csMixedNormal);
            }
        });
        return Lines;
    }
    static QString BoxSign(TVtCheckState State)
    {
        return State == csMixedNormal ? QStringLiteral(" ~")
            : IsChecked(State)        ? QStringLiteral(" x")
                                      : QStringLiteral(" -");
    }
};

}  // namespace

TEST_F(GroupsPage, ListsFollowTheServerAndARefusedTickStays)
{
    TlxSetupGroups* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    TcrTreeView& Groups = List(*Page, "Groups");
    TcrTreeView& Users = List(*Page, "Users");
    EXPECT_EQ(Groups.RootNodeCount(), 3u);
    EXPECT_TRUE(Page->findChild<QPushButton*>(QStringLiteral("AddBtn"))->isEnabled());
    EXPECT_FALSE(Page->findChild<QPushButton*>(QStringLiteral("DeleteBtn"))->isEnabled());

    // "Správci" is the second group: focusing it shows its applications and members.
    Act([&] { Groups.SetFocusedNode(Row(Groups, 1)); });
    EXPECT_EQ(Page->Model()->FocusedGroup(), QStringLiteral("Správci"));
    EXPECT_EQ(List(*Page, "Apps").RootNodeCount(), 3u);
    // The members are listed by name.
    ASSERT_EQ(Users.RootNodeCount(), 7u);
    EXPECT_EQ(Users.DoGetText(Row(Users, 0), 0, ttNormal), QStringLiteral("cerny"));
    EXPECT_EQ(Users.DoGetText(Row(Users, 6), 0, ttNormal), QStringLiteral("vesela"));
    EXPECT_EQ(Users.Store().CheckState(Row(Users, 3)), csMixedNormal);  // novak: two of three
    EXPECT_EQ(Users.Store().CheckState(Row(Users, 5)), csUncheckedNormal);  // svobodova: none
    EXPECT_EQ(Users.Store().CheckState(Row(Users, 6)), csCheckedNormal);  // vesela: her only one
    EXPECT_TRUE(Page->findChild<QPushButton*>(QStringLiteral("DeleteBtn"))->isEnabled());

    // Ticking cerny makes him a member everywhere he is a user.
    bool Taken = false;
    Act([&] { Taken = Users.Store().SetCheckState(Row(Users, 0), csCheckedNormal); });
    EXPECT_TRUE(Taken);
    ASSERT_EQ(Server.Calls(QStringLiteral("MembershipAdd")).size(), 1u);
    EXPECT_EQ(Server.Calls(QStringLiteral("MembershipAdd"))[0].Arg(u"UserName").AsString(),
        QStringLiteral("cerny"));

    // A refusal puts the box back as it was and leaves the page usable.
    Server.InjectFault(QStringLiteral("MembershipDelete"), TTestFault::SoapFault(QStringLiteral("ne")));
    Act([&] { Users.Store().SetCheckState(Row(Users, 0), csUncheckedNormal); });
    EXPECT_EQ(Users.Store().CheckState(Row(Users, 0)), csCheckedNormal);
    EXPECT_EQ(Messages, QStringList({ServerFault("MembershipDelete", QStringLiteral("ne"))}));
    Mend();

    // Unticking VODA removes the group there; the list then shows the server's state.
    TcrTreeView& Apps = List(*Page, "Apps");
    Act([&] { Taken = Apps.Store().SetCheckState(Row(Apps, 2), csUncheckedNormal); });
    ASSERT_TRUE(Taken);
    ASSERT_EQ(Server.Calls(QStringLiteral("GroupDelete")).size(), 1u);
    EXPECT_EQ(Server.Calls(QStringLiteral("GroupDelete"))[0].Arg(u"LicName").AsString(),
        QStringLiteral("VODA"));
    EXPECT_EQ(Apps.Store().CheckState(Row(Apps, 2)), csUncheckedNormal);
    EXPECT_FALSE(Apps.Store().Selected(Row(Apps, 2)));
    Tick();
    Act([&] { Groups.SetFocusedNode(Row(Groups, 0)); });
    EXPECT_EQ(Page->Model()->FocusedGroup(), QStringLiteral("Odečty"));
    EXPECT_EQ(Users.RootNodeCount(), 3u);
}

// A group of a hundred thousand members takes seconds to read and sort: choosing it reads and
// sorts them, and makes their rows, off the window's thread, whose loop never stops for as long
// as a twentieth of what reading them alone takes here; a tick on one member touches its row
// alone, and the loop never stops for as long as half of what ordering the members alone takes
// (each measured on the same list, so that the machine's pace cancels out). Ticks given on many
// members at once, with the server refusing at the first, a middle and the last of them, or going
// away part way: each box the server did not take goes back alone (one of unknown fate keeps what
// the user set), and the loop never stops for as long as a quarter of what the ticks take when the
// server takes every one of them.
TEST_F(GroupsPage, AGroupAtTheMembersBoundIsChosenAndTickedWithTheWindowLive)
{
    const int kMembers = kUserListBound.Limit;
    const TWideCallLimits Limits;
    Server.Edit([&](TTestServerState& State) {
        QStringList Logins;
        for (int Index = 0; Index < kMembers; ++Index)
            Logins << QStringLiteral("uživatel%1").arg((Index * 7919) % kMembers);
        SetPlainUsers(State.Users, {{QStringLiteral("MESTO"), Logins}});
        // The town's administrators: every user of an even number.
        QStringList& Members = State.Groups.Find(QStringLiteral("Správci"), QStringLiteral("MESTO"))->Members;
        Members.clear();
        for (int Index = 0; Index < kMembers; Index += 2)
            Members << QStringLiteral("uživatel%1").arg(Index);
    });
    TlxSetupGroups* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    StopWindowTimer();
    TcrTreeView& Groups = List(*Page, "Groups");
    TcrTreeView& Users = List(*Page, "Users");
    const QString Text = Window->Session().LiveProxy().MembershipList(
        Window->ClientId(), Window->Auth(), QStringLiteral("Správci"), QStringLiteral("MESTO"));
    TlxSetupGroupsModel Reader(Window->Session());
    QElapsedTimer Clock;
    Clock.start();
    ASSERT_TRUE(Reader.ShowMembership(Text));
    const qint64 ReadMs = Clock.elapsed();
    ASSERT_EQ(Reader.Users().size(), kMembers);

    TWindowGaps Choosing;
    GiveFromLoop([&] { Groups.SetFocusedNode(Row(Groups, 1)); });
    EXPECT_TRUE(RunEventsLongUntil([&] { return Users.RootNodeCount() > 0; }));
    SettleWindow(*Window);
    Choosing.Stop();
    RecordProperty("ChoosingStallMs", int(Choosing.LongestMs()));
    RecordProperty("ReadMs", int(ReadMs));
    ASSERT_EQ(Page->Model()->FocusedGroup(), QStringLiteral("Správci"));
    ASSERT_EQ(Users.RootNodeCount(), std::uint32_t(kMembers));
    const TVtNode First = Row(Users, 0);
    const TVtNode Second = Row(Users, 1);
    EXPECT_EQ(Users.DoGetText(First, 0, ttNormal), QStringLiteral("uživatel0"));
    EXPECT_EQ(Users.DoGetText(Second, 0, ttNormal), QStringLiteral("uživatel1"));
    EXPECT_EQ(Users.Store().CheckState(First), csCheckedNormal);
    EXPECT_EQ(Users.Store().CheckState(Second), csUncheckedNormal);
    EXPECT_LT(Choosing.LongestMs(), ReadMs / 20) << "reading alone took " << ReadMs << " ms";

    QStringList Names;
    for (const auto& Member : Reader.Users())
        Names << Member.UserName;
    Clock.start();
    std::stable_sort(Names.begin(), Names.end(), [](const QString& Left, const QString& Right) {
        return AnsiCompareText(Left, Right) < 0;
    });
    const qint64 SortMs = Clock.elapsed();

    TWindowGaps Ticking;
    Act([&] { Users.Store().SetCheckState(First, csUncheckedNormal); });
    Ticking.Stop();
    RecordProperty("TickingStallMs", int(Ticking.LongestMs()));
    RecordProperty("SortMs", int(SortMs));
    ASSERT_EQ(Server.Calls(QStringLiteral("MembershipDelete")).size(), 1u);
    EXPECT_EQ(Server.Calls(QStringLiteral("MembershipDelete"))[0].Arg(u"UserName").AsString(), QStringLiteral("uživatel0"));
    EXPECT_EQ(Users.Store().CheckState(First), csUncheckedNormal);
    EXPECT_EQ(Users.Store().CheckState(Second), csUncheckedNormal);
    EXPECT_LT(Ticking.LongestMs(), SortMs / 2) << "ordering alone took " << SortMs << " ms";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // Ticks on many members, given at once, with the server refusing at the first, a middle and
    // the last of them, or going away part way; each run unticks members of its own.
    constexpr int kTicks = 64;
    const std::vector<TItemFailure> Failures = ItemFailures(kTicks, true);
    std::vector<TVtNode> Rows;
    for (TVtNode Node = Users.GetNext(Second); Node && Rows.size() < (Failures.size() + 1) * kTicks;
         Node = Users.GetNext(Node))
        if (Users.Store().CheckState(Node) == csCheckedNormal)
            Rows.push_back(Node);
    ASSERT_EQ(Rows.size(), (Failures.size() + 1) * kTicks);
    const QString Refusal = QStringLiteral("Skupina je zamčena");
    const auto Run = [&](const TItemFailure* Failure, std::size_t From) -> TBulkRun {
        Server.ClearJournal();
        Messages.clear();
        if (Failure)
            InjectItemFailure(Server, QStringLiteral("MembershipDelete"), *Failure, Refusal);
        const TBulkRun Ran = RunBulkAction(
            Server, Failure,
            [&] {
                GiveFromLoop([&] {
                    for (std::size_t Index = From; Index < From + kTicks; ++Index)
                        Users.Store().SetCheckState(Rows[Index], csUncheckedNormal);
                });
            },
            [&](TLoopStall&) { SettleWindow(*Window, kListAtBoundSettleMs); });
        const QStringList Held = Server.Edit([](TTestServerState& State) {
            return State.Groups.Find(QStringLiteral("Správci"), QStringLiteral("MESTO"))->Members;
        });
        const QSet<QString> Members(Held.cbegin(), Held.cend());
        for (int Tick = 0; Tick < kTicks; ++Tick) {
            const TVtNode Node = Rows[From + std::size_t(Tick)];
            const bool Refused = Failure
                && (std::count(Failure->Refused.cbegin(), Failure->Refused.cend(), Tick) > 0
                    || (Failure->GoneAt >= 0 && Tick > Failure->GoneAt));
            EXPECT_EQ(Users.Store().CheckState(Node), Refused ? csCheckedNormal : csUncheckedNormal)
                << Tick;
            if (!Failure || Tick != Failure->GoneAt) {
                EXPECT_EQ(Members.contains(Users.DoGetText(Node, 0, ttNormal)), Refused) << Tick;
            }
        }
        const std::size_t Sent
            = Failure && Failure->GoneAt >= 0 ? std::size_t(Failure->GoneAt + 1) : kTicks;
        EXPECT_EQ(Server.Calls(QStringLiteral("MembershipDelete")).size(), Sent);
        if (Failure && Failure->GoneAt < 0) {
            EXPECT_EQ(Messages,
                QStringList(
                    qsizetype(Failure->Refused.size()), ServerFault("MembershipDelete", Refusal)));
        }
        Mend();
        return Ran;
    };
    const TBulkRun Taken = Run(nullptr, 0);
    RecordProperty("TakenMs", int(Taken.TookMs));
    RecordProperty("TakenStallMs", int(Taken.LongestStallMs));
    EXPECT_LT(Taken.LongestStallMs, Taken.TookMs / 4);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    for (std::size_t Each = 0; Each < Failures.size(); ++Each) {
        const TItemFailure& Failure = Failures[Each];
        SCOPED_TRACE(Failure.Name);
        const TBulkRun Ran = Run(&Failure, (Each + 1) * kTicks);
        RecordProperty(
            Failure.GoneAt >= 0 ? "GoneStallMs" : "RefusedStallMs", int(Ran.LongestStallMs));
        EXPECT_LT(Ran.LongestStallMs, Taken.TookMs / 4)
            << "the ticks took " << Taken.TookMs << " ms";
    }
}

TEST_F(GroupsPage, TheListButtonsAskWithTheirTitlesLimitsAndPresets)
{
    TlxSetupGroups* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    TcrTreeView& Groups = List(*Page, "Groups");
    // Types Typed into the prompt's field, then Text, and confirms; Seen gets the title, the row's
    // caption, the field's preset and what typing left in it.
    QStringList Seen;
    const auto Prompt = [this, &Seen](const QString& Typed, const QString& Text) {
        OnNextDialog([&Seen, Typed, Text](QDialog& Dialog) {
            auto* Edit = Dialog.findChild<QLineEdit*>(QStringLiteral("Edi0"));
            ASSERT_NE(Edit, nullptr);
            Seen << Dialog.windowTitle() << Dialog.findChild<QLabel*>(QStringLiteral("Lab0"))->text() << Edit->text();
            Edit->clear();
            QTest::keyClicks(Edit, Typed);
            Seen << QString::number(Edit->text().size());
            Edit->setText(Text);
            Dialog.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        });
    };

    Prompt(QString(40, QLatin1Char('g')), QStringLiteral("Geodeti"));
    Click(*Page->findChild<QPushButton*>(QStringLiteral("AddBtn")));
    EXPECT_EQ(Seen, (QStringList {"Založit novou skupinu?", "Jméno", "", "32"}));
    EXPECT_EQ(Page->Model()->FocusedGroup(), QStringLiteral("Geodeti"));
    EXPECT_TRUE(Server.Calls(QStringLiteral("GroupAdd")).empty());

    // The description's button: preset with the description, no limit on its length.
    Seen.clear();
    Act([&] { Groups.SetFocusedNode(Row(Groups, 2)); });
    ASSERT_EQ(Page->Model()->FocusedGroup(), QStringLiteral("Správci"));
    Prompt(QString(300, QLatin1Char('p')), QStringLiteral("Správa aplikací"));
    Click(*Page->findChild<TcrComboEdit*>(QStringLiteral("DescriptionEdi"))->Button());
    EXPECT_EQ(Seen, (QStringList {"Změna popisu skupin", "Popis", "Správci aplikace", "300"}));
    const auto Calls = Server.Calls(QStringLiteral("GroupSetDesctiption"));
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].Arg(u"Description").AsString(), QStringLiteral("Správa aplikací"));
    EXPECT_EQ(Calls[0].Arg(u"LicNames").AsString(), QStringLiteral("MESTO;UZEMNI_PLAN;VODA"));
    EXPECT_EQ(Page->findChild<TcrComboEdit*>(QStringLiteral("DescriptionEdi"))->text(), QStringLiteral("Správa aplikací"));

    // "Odebrat" asks about the focused group; "Ne" keeps it everywhere.
    Answer = mrCancel;
    Click(*Page->findChild<QPushButton*>(QStringLiteral("DeleteBtn")));
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Odebrat skupinu Správci?")});
    EXPECT_TRUE(Server.Calls(QStringLiteral("GroupDelete")).empty());
}

// Clicks through the window at the rows as they are drawn: a member's name only chooses him, his
// box makes him a member; an application's box removes the group from that application.
TEST_F(GroupsPage, AClickOnADrawnBoxTicksItAndOneOnTheNameOnlyChooses)
{
    TlxSetupGroups* Page = OpenOnSpravci();
    ASSERT_NE(Page, nullptr);
    TcrTreeView& Users = List(*Page, "Users");
    TcrTreeView& Apps = List(*Page, "Apps");
    ASSERT_EQ(Users.DoGetText(Row(Users, 0), 0, ttNormal), QStringLiteral("cerny"));
    ASSERT_EQ(Users.Store().CheckState(Row(Users, 0)), csUncheckedNormal);

    ClickDrawn(Users, Row(Users, 0), 0, hiOnItemLabel);
    SettleWindow(*Window);
    EXPECT_TRUE(Users.Store().Selected(Row(Users, 0)));
    EXPECT_EQ(Users.Store().CheckState(Row(Users, 0)), csUncheckedNormal);
    EXPECT_TRUE(Server.Calls(QStringLiteral("MembershipAdd")).empty());

    ClickDrawn(Users, Row(Users, 0), 0, hiOnItemCheckbox);
    SettleWindow(*Window);
    ASSERT_EQ(Server.Calls(QStringLiteral("MembershipAdd")).size(), 1u);
    EXPECT_EQ(Server.Calls(QStringLiteral("MembershipAdd"))[0].Arg(u"UserName").AsString(), QStringLiteral("cerny"));
    EXPECT_EQ(Users.Store().CheckState(Row(Users, 0)), csCheckedNormal);

    ASSERT_EQ(Apps.DoGetText(Row(Apps, 2), 0, ttNormal), QStringLiteral("VODA"));
    ClickDrawn(Apps, Row(Apps, 2), 0, hiOnItemCheckbox);
    SettleWindow(*Window);
    ASSERT_EQ(Server.Calls(QStringLiteral("GroupDelete")).size(), 1u);
    EXPECT_EQ(Server.Calls(QStringLiteral("GroupDelete"))[0].Arg(u"LicName").AsString(), QStringLiteral("VODA"));
    EXPECT_EQ(Apps.Store().CheckState(Row(Apps, 2)), csUncheckedNormal);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The member list is filled anew when the chosen applications change; the member the user
// focused stays focused, and Space makes him a member of the group shown in the applications
// chosen, once.
TEST_F(GroupsPage, TheFocusedMemberStaysFocusedWhenTheApplicationsChange)
{
    TlxSetupGroups* Page = OpenOnSpravci();
    ASSERT_NE(Page, nullptr);
    TcrTreeView& Users = List(*Page, "Users");
    TcrTreeView& Apps = List(*Page, "Apps");
    const QString Member = QStringLiteral("prochazkova");
    const auto RowOfMember = [&] {
        const auto& Members = Page->Model()->Users();
        int Index = 0;
        while (Index < Members.size() && Members[Index].UserName != Member)
            ++Index;
        return Row(Users, Index);
    };
    ClickDrawn(Users, RowOfMember(), 0, hiOnItemLabel);
    SettleWindow(*Window);
    ASSERT_EQ(Users.FocusedNode(), RowOfMember());
    const int Before = int(Users.Store().Index(RowOfMember()));

    ASSERT_EQ(Apps.DoGetText(Row(Apps, 0), 0, ttNormal), QStringLiteral("MESTO"));
    ClickDrawn(Apps, Row(Apps, 0), 0, hiOnItemLabel);
    SettleWindow(*Window);
    ASSERT_EQ(Server.Calls(QStringLiteral("MembershipList")).back().Arg(u"LicNames").AsString(),
        QStringLiteral("MESTO"));
    ASSERT_NE(int(Users.Store().Index(RowOfMember())), Before) << "the member's row moved";
    EXPECT_EQ(Users.FocusedNode(), RowOfMember());

    Users.setFocus(Qt::TabFocusReason);
    Server.ClearJournal();
    QTest::keyClick(Window->windowHandle(), Qt::Key_Space);
    ASSERT_TRUE(RunEventsUntil([&] { return !ChangingCalls(Server).isEmpty(); }));
    SettleWindow(*Window);
    EXPECT_EQ(ChangingCalls(Server), QStringList {QStringLiteral("MembershipAdd")});
    const TJournalEntry Sent = Server.Calls(QStringLiteral("MembershipAdd")).at(0);
    EXPECT_EQ(Sent.Arg(u"GroupName").AsString(), QStringLiteral("Správci"));
    EXPECT_EQ(Sent.Arg(u"LicNames").AsString(), QStringLiteral("MESTO"));
    EXPECT_EQ(Sent.Arg(u"UserName").AsString(), Member);
    EXPECT_EQ(Users.Store().CheckState(RowOfMember()), csCheckedNormal);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// An application's tick and a click on a member's box that reach the window in one batch (a busy
// window thread, a remote display): the tick removes the group from that application, the click
// lands on no other member (it may be dropped, or act afterwards on what it was aimed at), and the
// page shows the boxes as the server holds them.
TEST_F(GroupsPage, AnApplicationsTickAndAMembersClickInOneBatchLeaveEachBoxAsTheServerHoldsIt)
{
    TlxSetupGroups* Page = OpenOnSpravci();
    ASSERT_NE(Page, nullptr);
    TcrTreeView& Apps = List(*Page, "Apps");
    TcrTreeView& Users = List(*Page, "Users");
    ASSERT_EQ(Apps.DoGetText(Row(Apps, 2), 0, ttNormal), QStringLiteral("VODA"));
    Act([&] {
        Apps.SetFocusedNode(Row(Apps, 2));
        Apps.setFocus(Qt::TabFocusReason);
    });
    // Every application chosen: kucera, a user of VODA alone, is listed.
    ASSERT_EQ(Shown(*Page).mid(0, 3),
        (QStringList {"MESTO x sel", "UZEMNI_PLAN x sel", "VODA x sel"}));
    ASSERT_EQ(Users.DoGetText(Row(Users, 2), 0, ttNormal), QStringLiteral("kucera"));
    const QPoint Kucera
        = WindowPoint(*Users.viewport(), DrawnRect(Users, Row(Users, 2), 0, hiOnItemCheckbox));
    Server.ClearJournal();

    PostKey(*Window, Qt::Key_Space, QStringLiteral(" "));
    PostClick(*Window, Kucera);
    ASSERT_TRUE(RunEventsUntil([&] { return !ChangingCalls(Server).isEmpty(); }));
    SettleWindow(*Window);

    EXPECT_EQ(ChangingCalls(Server), QStringList {QStringLiteral("GroupDelete")});
    EXPECT_EQ(CallsOf(Server, "GroupDelete"), QStringList {QStringLiteral("Správci|VODA")});
    EXPECT_EQ(Shown(*Page), Held(*Page));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A member's box clicked again while the first click's call waits: the box takes the second click
// at once, without a beep; both reach the server in their order, and the box ends as the user left
// it, as the server holds it.
TEST_F(GroupsPage, ABoxClickedAgainWhileItsFirstTickIsSentSendsBothInOrder)
{
    TlxSetupGroups* Page = OpenOnSpravci();
    ASSERT_NE(Page, nullptr);
    TcrTreeView& Users = List(*Page, "Users");
    ASSERT_EQ(Users.DoGetText(Row(Users, 0), 0, ttNormal), QStringLiteral("cerny"));
    ASSERT_EQ(Users.Store().CheckState(Row(Users, 0)), csUncheckedNormal);
    const QPoint Box
        = WindowPoint(*Users.viewport(), DrawnRect(Users, Row(Users, 0), 0, hiOnItemCheckbox));
    const TBeepCounter Beeps;
    Server.ClearJournal();
    TVtCheckState Taken = csCheckedNormal;
    const auto Again = [&] {
        ClickWindowAt(*Window, Box);
        Taken = Users.Store().CheckState(Row(Users, 0));
    };
    EXPECT_TRUE(GiveWhileServerHolds(
        Server, QStringLiteral("MembershipAdd"), Again, [&] { ClickWindowAt(*Window, Box); }));
    SettleWindow(*Window);

    EXPECT_EQ(Taken, csUncheckedNormal) << "the second click was not taken at once";
    EXPECT_EQ(Beeps.Count(), 0);
    EXPECT_EQ(ChangingCalls(Server),
        (QStringList {QStringLiteral("MembershipAdd"), QStringLiteral("MembershipDelete")}));
    const QString Sent = QStringLiteral("Správci|MESTO;UZEMNI_PLAN;VODA|cerny");
    EXPECT_EQ(CallsOf(Server, "MembershipAdd"), QStringList {Sent});
    EXPECT_EQ(CallsOf(Server, "MembershipDelete"), QStringList {Sent});
    EXPECT_EQ(Users.Store().CheckState(Row(Users, 0)), csUncheckedNormal);
    EXPECT_EQ(Shown(*Page), Held(*Page));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A member's tick whose answer was lost or could not be read may have been carried out: the box
// keeps what the user set. Only a refusal puts it back.
TEST_F(GroupsPage, AMembersTickOfUnknownFateKeepsWhatTheUserSet)
{
    TlxSetupGroups* Page = OpenOnSpravci();
    ASSERT_NE(Page, nullptr);
    TcrTreeView& Users = List(*Page, "Users");
    struct TCase
    {
        const char* Name;
        TTestFault Fault;
        bool Kept;
    };
    const TCase Cases[] = {
        {"answer lost", TTestFault::NoReply(), true},
        {"answer unreadable", TTestFault::Garbled(), true},
        {"refused", TTestFault::SoapFault(QStringLiteral("ne")), false},
    };
    // cerny is no member of "Správci": each case ticks him and then unticks him again.
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        for (const auto& [Operation, State] :
            {std::pair {"MembershipAdd", csCheckedNormal}, std::pair {"MembershipDelete", csUncheckedNormal}}) {
            SCOPED_TRACE(Operation);
            const TVtCheckState Before = Users.Store().CheckState(Row(Users, 0));
            ASSERT_NE(IsChecked(Before), IsChecked(State));
            Messages.clear();
            Server.InjectFault(QString::fromLatin1(Operation), Case.Fault.Times(1));
            Act([&] { Users.Store().SetCheckState(Row(Users, 0), State); });
            Mend();
            ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
            if (!Case.Kept) {
                EXPECT_EQ(Users.Store().CheckState(Row(Users, 0)), Before);
                EXPECT_EQ(Messages[0], ServerFault(Operation, QStringLiteral("ne")));
                // Given again without the refusal, so that the next step starts from it.
                Act([&] { Users.Store().SetCheckState(Row(Users, 0), State); });
            } else {
                EXPECT_TRUE(Messages[0].contains(QStringLiteral("není známo"), Qt::CaseInsensitive))
                    << Messages[0].toStdString();
            }
            EXPECT_EQ(Users.Store().CheckState(Row(Users, 0)), State);
            EXPECT_EQ(Shown(*Page), Held(*Page));
        }
    }
}
