/*
 * Tests the groups page's model without its widgets, against the test server, on a session opened
 * for each test. The model loads the groups, focuses one, and lists its applications and the
 * members of the selected ones. It sends member ticks, application ticks, descriptions and
 * removals to the server. The fixture gives the server few users and makes every progress window
 * record its lines into RunLines. The tests read back the model's lists, the server's journal and
 * the groups the server holds.
 */
#include "pages/groups/TlxSetupGroupsModel.h"

#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "ui/reports/Progress.h"

#include <string_view>

namespace {

using TModel = TlxSetupGroupsModel;

class GroupsModel : public TPageFixture, public testing::WithParamInterface<TLoginKind>
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        // Each test starts from the server's small set of users.
        Server.Edit(SetFewUsers);
        // Every progress window the model opens records its lines here, so a test can read what a
        // run reported.
        SetProgressWindowFactory([this] { return std::make_unique<TRecordingWindow>(RunLines); });
    }
    void TearDown() override
    {
        // Removes the factory before the fixture is torn down, because the factory's lambda
        // captures this fixture.
        SetProgressWindowFactory({});
        TPageFixture::TearDown();
    }

    QStringList RunLines;
    // The members as "name=state" (state: 0 unticked, 1 ticked, 2 mixed).
    static QStringList Members(const TModel& Model)
    {
        QStringList Result;
        for (const TModel::TGroupMember& Member : Model.Users())
            Result.append(Member.UserName + QLatin1Char('=') + QString::number(Member.State));
        return Result;
    }
    static QStringList AppLines(const TModel& Model)
    {
        // " x" marks an application where the group exists, " -" one where it does not, and " sel"
        // one that is selected.
        QStringList Result;
        for (const TModel::TGroupApp& App : Model.Apps())
            Result.append(App.LicName + (App.Exists ? QStringLiteral(" x") : QStringLiteral(" -"))
                + (App.Selected ? QStringLiteral(" sel") : QString()));
        return Result;
    }
    static int AppIndex(const TModel& Model, const QString& LicName)
    {
        for (int Index = 0; Index < Model.Apps().size(); ++Index)
            if (Model.Apps()[Index].LicName == LicName)
                return Index;
        return -1;
    }
    static int UserIndex(const TModel& Model, const QString& User)
    {
        for (int Index = 0; Index < Model.Users().size(); ++Index)
            if (Model.Users()[Index].UserName == User)
                return Index;
        return -1;
    }
    const TTestGroup* Held(const QString& Group, const QString& LicName)
    {
        // Null when the group does not exist in that application.
        const TTestGroup* Found = nullptr;
        Server.Edit([&](TTestServerState& State) { Found = State.Groups.Find(Group, LicName); });
        return Found;
    }
    QString LastArgs(const QString& Operation) const
    {
        const std::vector<TJournalEntry> Calls = Server.Calls(Operation);
        if (Calls.empty())
            return QStringLiteral("(no call)");
        QStringList Parts;
        // The arguments are joined with '|' in this fixed order, and any argument the call lacked
        // is skipped. For example, a MembershipAdd reads "Správci|MESTO;VODA|dvorak", with several
        // application names joined by ';' within one argument.
        for (const char* Name : {"GroupName", "LicName", "LicNames", "UserName", "Description"}) {
            try {
                // Arg throws std::out_of_range for an argument the call did not carry, which is
                // how absent ones are passed over.
                Parts.append(Calls.back().Arg(QString::fromLatin1(Name)).AsString());
            } catch (const std::out_of_range&) {
            }
        }
        return Parts.join(QLatin1Char('|'));
    }

    const QString Spravci = QStringLiteral("Správci");
};

}  // namespace

TEST_P(GroupsModel, ShowsTheServersGroupsApplicationsAndMembers)
{
    // Runs for both direct and remote login.
    TModel Model(OpenSession(GetParam()));
    Model.LoadAll();
    EXPECT_EQ(Model.Groups(),
        QStringList({QStringLiteral("Odečty"), QStringLiteral("Správci"),
            QStringLiteral("Stavební úřad")}));
    // Loading focuses no group, so adding is possible but deleting and membership are not.
    EXPECT_TRUE(Model.FocusedGroup().isEmpty());
    EXPECT_TRUE(Model.CanAdd());
    EXPECT_FALSE(Model.CanDelete());
    EXPECT_FALSE(Model.UsersEnabled());

    Model.FocusGroup(Spravci);
    // The group exists in all three applications, and all three are selected; the membership is
    // asked for them together.
    EXPECT_EQ(AppLines(Model),
        QStringList({QStringLiteral("MESTO x sel"), QStringLiteral("UZEMNI_PLAN x sel"),
            QStringLiteral("VODA x sel")}));
    EXPECT_EQ(LastArgs(QStringLiteral("MembershipList")),
        Spravci + QStringLiteral("|MESTO;UZEMNI_PLAN;VODA"));
    // Novák is a member in two of his three applications, Veselá in her one, Dvořák in one of
    // two; the members are listed by name, as the groups and applications are.
    EXPECT_EQ(Members(Model),
        QStringList({QStringLiteral("cerny=0"), QStringLiteral("dvorak=2"),
            QStringLiteral("kucera=0"), QStringLiteral("novak=2"), QStringLiteral("prochazkova=0"),
            QStringLiteral("svobodova=0"), QStringLiteral("vesela=1")}));
    // The group's descriptions differ between the applications. With VODA alone selected, they
    // match.
    EXPECT_FALSE(Model.DescriptionChk().Equivalent);
    EXPECT_EQ(Model.Description(), QStringLiteral("Správci aplikace"));

    // Narrowing to VODA leaves only its three users. The member who was mixed across the
    // applications shows as ticked there.
    Model.SelectApps({QStringLiteral("VODA")});
    EXPECT_EQ(Members(Model),
        QStringList({QStringLiteral("dvorak=1"), QStringLiteral("kucera=0"),
            QStringLiteral("novak=1")}));
    EXPECT_TRUE(Model.DescriptionChk().Equivalent);

    // A reload reads the list anew, with no group focused, as the users page does.
    Model.LoadAll();
    EXPECT_EQ(Model.Groups().size(), 3);
    EXPECT_TRUE(Model.FocusedGroup().isEmpty());
    EXPECT_TRUE(Model.Apps().isEmpty());
    EXPECT_FALSE(Model.UsersEnabled());
    EXPECT_FALSE(Model.CanDelete());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(, GroupsModel, testing::Values(lkDirect, lkRemote), LoginKindName);

// The group list and the members are asked for and read on a call thread: the window's thread
// makes no call of its own for them and gets what was read alone.
TEST_F(GroupsModel, TheGroupsAndTheMembersAreAskedForAndReadOnACallThread)
{
    TModel Model(OpenSession(lkDirect));
    // The count of calls made on the window's thread must not grow while the groups and members
    // are loaded.
    quint64 Before = ControllerCallsMade();
    Model.LoadGroups();
    EXPECT_EQ(ControllerCallsMade(), Before);
    EXPECT_EQ(Model.Groups().size(), 3);
    Model.FocusGroup(Spravci);
    ASSERT_EQ(Model.Users().size(), 7);

    Model.SelectApps({QStringLiteral("VODA")});
    Before = ControllerCallsMade();
    Model.LoadMembership();
    EXPECT_EQ(ControllerCallsMade(), Before);
    EXPECT_EQ(Members(Model),
        QStringList(
            {QStringLiteral("dvorak=1"), QStringLiteral("kucera=0"), QStringLiteral("novak=1")}));
    EXPECT_EQ(Server.Calls(QStringLiteral("GroupList")).size(), 1u);
    // Three MembershipList calls in all, covering the focus, the selection and the explicit load;
    // GroupList was asked once.
    EXPECT_EQ(Server.Calls(QStringLiteral("MembershipList")).size(), 3u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(GroupsModel, NotConnectedShowsNothingAndAsksNothing)
{
    // Without a login, loading leaves the list empty and disabled, and GroupList is never asked
    // for.
    TModel Model(OpenSession(lkNone));
    Model.LoadAll();
    EXPECT_TRUE(Model.Groups().isEmpty());
    EXPECT_FALSE(Model.GroupsEnabled());
    EXPECT_FALSE(Model.CanAdd());
    EXPECT_TRUE(Server.Calls(QStringLiteral("GroupList")).empty());
}

TEST_F(GroupsModel, MemberTicksReachTheServerAndARefusalKeepsTheTick)
{
    TModel Model(OpenSession(lkRemote));
    Model.LoadAll();
    Model.FocusGroup(Spravci);
    Model.SelectApps({QStringLiteral("MESTO"), QStringLiteral("VODA")});
    const int Dvorak = UserIndex(Model, QStringLiteral("dvorak"));
    // Across MESTO and VODA this member is in only one of the two applications, so his box is
    // mixed.
    ASSERT_EQ(Model.Users()[Dvorak].State, TModel::msMixed);
    // A tick on dvorak's box as the page shows it now.
    const QStringList Chosen = Model.SelectedLicNames();
    // Sends the tick for the group and applications that are shown now.
    const auto Tick = [&](TModel::TMemberState State) {
        return Model.SetMember(Spravci, Chosen, QStringLiteral("dvorak"), State);
    };

    // A tick given for another group or other applications than those shown sends nothing.
    EXPECT_FALSE(Model.SetMember(
        QStringLiteral("Odečty"), Chosen, QStringLiteral("dvorak"), TModel::msTicked));
    EXPECT_FALSE(Model.SetMember(
        Spravci, {QStringLiteral("MESTO")}, QStringLiteral("dvorak"), TModel::msTicked));
    EXPECT_TRUE(Server.Calls(QStringLiteral("MembershipAdd")).empty());

    ASSERT_TRUE(Tick(TModel::msTicked));
    // The tick is sent once, for both shown applications, with their names joined by ';'.
    EXPECT_EQ(LastArgs(QStringLiteral("MembershipAdd")),
        Spravci + QStringLiteral("|MESTO;VODA|dvorak"));
    EXPECT_TRUE(Held(Spravci, QStringLiteral("MESTO"))->Members.contains(QStringLiteral("dvorak")));
    EXPECT_EQ(Model.Users()[Dvorak].State, TModel::msTicked);

    for (const TServerFailure& Failure :
        ServerFailures(QStringLiteral("MembershipDelete"), QStringLiteral("Členství nelze změnit"))) {
        SCOPED_TRACE(Failure.Name);
        Messages.clear();
        Failure.Break(Server);
        // Kept must equal FateUnknown. When the outcome is unknown, the model keeps the user's
        // unticked box. When the call was refused or never sent, the member stays ticked. A server
        // fault counts as a known refusal, and an answer cut off counts as an unknown fate.
        const bool Kept = Tick(TModel::msUnticked);
        Mend();
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(Failure.Shown));
        // A change that may have been carried out (told so) keeps what the user set; one that
        // the server refused or that never went out keeps the member as he was.
        const bool FateUnknown = Messages[0].contains(QStringLiteral("není známo"), Qt::CaseInsensitive);
        EXPECT_EQ(Kept, FateUnknown);
        EXPECT_EQ(Model.Users()[Dvorak].State, FateUnknown ? TModel::msUnticked : TModel::msTicked);
        if (std::string_view(Failure.Name) == "fault of the server") {
            EXPECT_FALSE(FateUnknown);
        }
        if (std::string_view(Failure.Name) == "answer cut off") {
            EXPECT_TRUE(FateUnknown);
        }
        // None of these failures made the change: read anew, the member is as the server holds him.
        Model.LoadMembership();
        EXPECT_EQ(Model.Users()[Dvorak].State, TModel::msTicked);
    }
    ASSERT_TRUE(Tick(TModel::msUnticked));
    EXPECT_FALSE(Held(Spravci, QStringLiteral("VODA"))->Members.contains(QStringLiteral("dvorak")));
    Model.LoadMembership();
    EXPECT_EQ(Model.Users()[Dvorak].State, TModel::msUnticked);
}

TEST_F(GroupsModel, AddedGroupComesIntoBeingWhenAnApplicationIsTicked)
{
    TModel Model(OpenSession(lkDirect));
    Model.LoadAll();
    const QString Name = QStringLiteral("Geodeti");
    // Adding creates the group only in the model. No GroupAdd is sent, and the group exists in no
    // application until one is ticked.
    ASSERT_TRUE(Model.AddGroup(Name));
    EXPECT_EQ(Model.FocusedGroup(), Name);
    EXPECT_TRUE(Server.Calls(QStringLiteral("GroupAdd")).empty());
    EXPECT_EQ(AppLines(Model),
        QStringList({QStringLiteral("MESTO -"), QStringLiteral("UZEMNI_PLAN -"),
            QStringLiteral("VODA -")}));
    EXPECT_FALSE(Model.UsersEnabled());

    // The new name differs only in case from an existing one and is refused with a message.
    EXPECT_FALSE(Model.AddGroup(QStringLiteral("GEODETI")));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], QStringLiteral("Skupina se jménem GEODETI již existuje!"));

    Model.TickApp(Name, QStringLiteral("VODA"), true);
    // Ticking an application sends GroupAdd with an empty description, hence the trailing '|'.
    EXPECT_EQ(LastArgs(QStringLiteral("GroupAdd")), Name + QStringLiteral("|VODA|"));
    ASSERT_NE(Held(Name, QStringLiteral("VODA")), nullptr);
    // The load deselected the unticked applications; selected again, VODA shows its users.
    EXPECT_FALSE(Model.UsersEnabled());
    Model.SelectApps({QStringLiteral("VODA")});
    EXPECT_EQ(Members(Model),
        QStringList({QStringLiteral("dvorak=0"), QStringLiteral("kucera=0"),
            QStringLiteral("novak=0")}));

    Messages.clear();
    ASSERT_TRUE(Model.ChangeDescription(QStringLiteral("Zeměměřiči")));
    // The operation name is used exactly as the server's journal records it.
    EXPECT_EQ(LastArgs(QStringLiteral("GroupSetDesctiption")),
        Name + QStringLiteral("|VODA|Zeměměřiči"));
    EXPECT_EQ(Held(Name, QStringLiteral("VODA"))->Description, QStringLiteral("Zeměměřiči"));
    EXPECT_EQ(Model.Description(), QStringLiteral("Zeměměřiči"));
    EXPECT_TRUE(Model.DescriptionChk().Equivalent);

    // Untick: the group is gone from VODA again, and a refusal keeps the tick.
    Server.InjectFault(QStringLiteral("GroupDelete"), TTestFault::SoapFault(QStringLiteral("ne")));
    Model.TickApp(Name, QStringLiteral("VODA"), false);
    Mend();
    EXPECT_NE(Held(Name, QStringLiteral("VODA")), nullptr);
    EXPECT_TRUE(Model.Apps()[AppIndex(Model, QStringLiteral("VODA"))].Exists);
    Model.TickApp(Name, QStringLiteral("VODA"), false);
    EXPECT_EQ(Held(Name, QStringLiteral("VODA")), nullptr);
    EXPECT_FALSE(Model.UsersEnabled());
    // The only message is the refused removal's fault.
    EXPECT_EQ(Messages, QStringList({ServerFault("GroupDelete", QStringLiteral("ne"))}));
}

TEST_F(GroupsModel, DeleteRemovesTheGroupFromEveryApplication)
{
    TModel Model(OpenSession(lkRemote));
    Model.LoadAll();
    Model.FocusGroup(QStringLiteral("Stavební úřad"));
    // Cancel stands for the removal question's "Ne": no GroupDelete is sent.
    Answer = mrCancel;  // the question's "Ne"
    Model.DeleteGroup();
    EXPECT_TRUE(Server.Calls(QStringLiteral("GroupDelete")).empty());
    Messages.clear();

    // A failure in one application keeps the group in the list.
    Answer = mrYes;
    // The fault hits only the first of the two removals. MESTO keeps the group while UZEMNI_PLAN
    // loses it, and the run records four lines, among them the fault and the success.
    Server.InjectFault(QStringLiteral("GroupDelete"),
        TTestFault::SoapFault(QStringLiteral("zamčeno")).Times(1));
    Model.DeleteGroup();
    EXPECT_EQ(Server.Calls(QStringLiteral("GroupDelete")).size(), 2u);
    EXPECT_EQ(RunLines.size(), 4) << RunLines.join('\n').toStdString();
    EXPECT_TRUE(RunLines.join('\n').contains(QStringLiteral("zamčeno")));
    EXPECT_TRUE(RunLines.join('\n').contains(QStringLiteral("Skupina odebrána z aplikace UZEMNI_PLAN")));
    EXPECT_EQ(Messages, QStringList({QStringLiteral("Odebrat skupinu Stavební úřad?")}));
    // A group still present somewhere stays focused, with MESTO as its only application.
    EXPECT_EQ(Model.FocusedGroup(), QStringLiteral("Stavební úřad"));
    EXPECT_EQ(AppLines(Model),
        QStringList({QStringLiteral("MESTO x sel"), QStringLiteral("UZEMNI_PLAN -"),
            QStringLiteral("VODA -")}));

    // The retry removes the group from MESTO, its last application. The group leaves the list and
    // focus moves to Správci.
    Model.DeleteGroup();
    EXPECT_EQ(LastArgs(QStringLiteral("GroupDelete")), QStringLiteral("Stavební úřad|MESTO"));
    EXPECT_EQ(Model.Groups(), QStringList({QStringLiteral("Odečty"), Spravci}));
    EXPECT_EQ(Model.FocusedGroup(), Spravci);
    EXPECT_EQ(Held(QStringLiteral("Stavební úřad"), QStringLiteral("MESTO")), nullptr);
}

TEST_F(GroupsModel, MembershipDocumentsAreReadAsWritten)
{
    struct TCase
    {
        const char* Name;
        const char* Document;
        QStringList Members;
        bool Equivalent;
        QString Description;
    };
    const QString Old = QStringLiteral("původní");
    // The member counts work as follows: equal non-zero counts mean ticked, fewer members than
    // users mean mixed, and zero members or no counts mean unticked. Names sort without regard to
    // case and with accents, so Č follows B rather than z. A document without a description keeps
    // the old text, and a description without the Equivalent attribute counts as not equivalent.
    const std::vector<TCase> Cases = {
        {"counts", "<M><Users><a MembersCount=\"2\" UsersCount=\"2\">x</a><b MembersCount=\"1\" UsersCount=\"2\">y</b>"
                   "<c MembersCount=\"0\" UsersCount=\"3\">z</c><d>w</d></Users></M>",
            {QStringLiteral("w=0"), QStringLiteral("x=1"), QStringLiteral("y=2"), QStringLiteral("z=0")},
            true, Old},
        {"sorted by name ignoring case", "<M><Users><u>Šimek</u><u>adam</u><u>Černá</u><u>Beneš</u></Users></M>",
            {QStringLiteral("adam=0"), QStringLiteral("Beneš=0"), QStringLiteral("Černá=0"), QStringLiteral("Šimek=0")},
            true, Old},
        {"no description keeps the text", "<M><Users/></M>", {}, true, Old},
        {"description differs", "<M><Description Equivalent=\"false\">jiný</Description></M>", {}, false,
            QStringLiteral("jiný")},
        {"description without attribute", "<M><Description>d</Description></M>", {}, false,
            QStringLiteral("d")},
    };
    TModel Model(OpenSession(lkDirect));
    Model.LoadAll();
    Model.FocusGroup(Spravci);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Each case starts from the same description, so "no description keeps the text" can prove
        // that the old text survives.
        ASSERT_TRUE(Model.ChangeDescription(Old));
        // The document is shown directly, without a call, under an XML declaration.
        Model.ShowMembership(QStringLiteral("<?xml version=\"1.0\"?>") + QString::fromUtf8(Case.Document));
        EXPECT_EQ(Members(Model), Case.Members);
        EXPECT_EQ(Model.DescriptionChk().Equivalent, Case.Equivalent);
        EXPECT_EQ(Model.Description(), Case.Description);
        EXPECT_TRUE(Model.UsersEnabled());
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    }
    // The description check reports no change after its click.
    Model.DescriptionChkClick();
    EXPECT_FALSE(Model.DescriptionChk().Changed);
}
