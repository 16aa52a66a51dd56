/*
 * Tests the group objects that tADMgr binds. One test runs against the machine's own name service
 * and checks the root group. The others use a TMemoryDirectory whose groups nest in a cycle, and
 * check direct against recursive membership, the depth-first member listing and how a failing
 * container behaves. The last test maps raw group type values. Every test opens the manager first,
 * then binds with GetGroupObj or GetUserObj and queries IsMember or GetMembers on the bound
 * objects.
 */
#include "pages/users/ADMgr.h"
#include "tests/pages/users/DirectoryTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The machine's root group: root belongs to it as its primary group, daemon does not.
TEST(ADGroup, TheRootGroupHoldsRootButNotItsNamesake)
{
    // A manager built with no directory is opened here under the local computer name, so it reads
    // the accounts of the machine running the tests.
    tADMgr Directory;
    const QString Host = LocalComputerName();
    ASSERT_TRUE(Directory.Open(Host));
    const std::shared_ptr<IADGroup> Group = Directory.GetGroupObj(QStringLiteral("root"));
    const std::shared_ptr<IADUser> Root = Directory.GetUserObj(QStringLiteral("root"));
    const std::shared_ptr<IADUser> Daemon = Directory.GetUserObj(QStringLiteral("daemon"));
    ASSERT_TRUE(Group && Root && Daemon);

    // The group type reported here is the mapped value, not the raw one;
    // TellsGlobalAndLocalGroupsApart shows raw 4 mapping to 2. The root group's numeric id is 0.
    EXPECT_EQ(Group->GroupType(), 2);
    EXPECT_EQ(Group->GroupObj().Id, 0);
    IADUsers Users;
    IADGroups Groups;
    // With recursion on, both lists are filled. The root group holds no groups, so the group list
    // must stay empty.
    Group->GetMembers(Users, Groups, true);
    EXPECT_TRUE(NamesOf(Users).contains(QStringLiteral("root")));
    EXPECT_FALSE(NamesOf(Users).contains(QStringLiteral("daemon")));
    EXPECT_TRUE(Groups.empty());

    // The root group nests nothing, so every answer must be the same whether or not membership is
    // followed through nested groups.
    for (const bool Recurse : {false, true}) {
        SCOPED_TRACE(Recurse);
        EXPECT_TRUE(Group->IsMember(*Root, Recurse));
        EXPECT_FALSE(Group->IsMember(*Daemon, Recurse));
        // The user root is a member; the group root, which bears the same name, is not.
        EXPECT_FALSE(Group->IsMember(*Group, Recurse));
        // The full path form names this host as the container and matches the same user as the
        // bare name.
        EXPECT_TRUE(
            Group->IsMember(QStringLiteral("WinNT://") + Host + QStringLiteral("/root"), Recurse));
        // Whatever the letter case the user is bound with and asked for.
        EXPECT_TRUE(Group->IsMember(QStringLiteral("ROOT"), Recurse));
        // The user bound as "Root" keeps that spelling, yet it still matches the member listed as
        // "root".
        EXPECT_TRUE(Group->IsMember(*Directory.GetUserObj(QStringLiteral("Root")), Recurse));
        // The account name matches, but the path names another container, so the member is
        // refused.
        EXPECT_FALSE(Group->IsMember(QStringLiteral("WinNT://JINA-DOMENA/root"), Recurse));
    }
}

// Vedení holds Účetní and Archiv; Účetní holds Mzdy, which holds Vedení again.
class NestedGroups : public testing::Test
{
protected:
    // Builds four users and four groups. Účetní lists "odesel", who is no user, and the nested
    // group "Zrušená", which is no group. The groups form a cycle: Vedení holds Účetní, which
    // holds Mzdy, which holds Vedení.
    void SetUp() override
    {
        // The fixture keeps the container the directory binds, so a test can still set Fail or
        // read Listings after Open.
        Container = Source->Container;
        for (const char* Name : {"reditel", "novak", "svoboda", "host"})
            Container->Users.push_back(MemoryUser(QString::fromUtf8(Name)));
        Container->AddGroup(QStringLiteral("Vedení"), {QStringLiteral("reditel")});
        Container->AddGroup(
            QStringLiteral("Účetní"), {QStringLiteral("novak"), QStringLiteral("odesel")});
        Container->AddGroup(QStringLiteral("Mzdy"), {QStringLiteral("svoboda")});
        Container->AddGroup(QStringLiteral("Archiv"), {QStringLiteral("host")});
        Container->GroupsInGroup[QStringLiteral("Vedení")]
            = QStringList({QStringLiteral("Účetní"), QStringLiteral("Archiv")});
        Container->GroupsInGroup[QStringLiteral("Účetní")]
            = QStringList({QStringLiteral("Mzdy"), QStringLiteral("Zrušená")});
        Container->GroupsInGroup[QStringLiteral("Mzdy")] = QStringList({QStringLiteral("Vedení")});
        ASSERT_TRUE(Directory.Open(QStringLiteral("WinNT://FIRMA")));
    }

    // Binds a group by name. A failure is recorded without stopping the test, and a null pointer
    // is returned, so a caller that needs the group asserts on it.
    std::shared_ptr<IADGroup> Group(const char* Name)
    {
        auto Found = Directory.GetGroupObj(QString::fromUtf8(Name));
        EXPECT_TRUE(Found) << Name;
        return Found;
    }

    std::shared_ptr<TMemoryDirectory> Source = std::make_shared<TMemoryDirectory>();
    std::shared_ptr<TMemoryContainer> Container;
    // Members are built in declaration order, so Source exists before Directory takes it.
    // Declaring Directory first would hand it an empty pointer.
    tADMgr Directory {Source};
};

TEST_F(NestedGroups, FindsUsersThroughNestedGroupsOnlyWhenAskedToRecurse)
{
    struct TCase
    {
        const char* Group;
        const char* Member;
        bool Direct;
        bool Recursive;
    };
    // Traced through the setup: Vedení reaches svoboda only through Účetní and then Mzdy. Archiv
    // holds just host and no groups, so it never reaches svoboda. "nikdo" is in no group, so a
    // recursive walk must go round the cycle once and stop instead of looping.
    const TCase Cases[] = {
        {"Vedení", "reditel", true, true}, {"Vedení", "novak", false, true},
        {"Vedení", "svoboda", false, true},  // through Účetní and Mzdy
        {"Mzdy", "svoboda", true, true},
        {"Mzdy", "reditel", false, true},  // round the cycle back to Vedení
        {"Archiv", "svoboda", false, false},
        {"Účetní", "odesel", true, true},  // listed, though the directory has no such user
        {"Vedení", "nikdo", false, false},  // the cycle is walked once and the walk ends
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Group) + " / " + Case.Member);
        const auto Holder = Group(Case.Group);
        ASSERT_TRUE(Holder);
        const QString Name = QString::fromUtf8(Case.Member);
        // The path form and the bound user object must give the same answer in both modes.
        EXPECT_EQ(Holder->IsMember(QStringLiteral("WinNT://FIRMA/") + Name, false), Case.Direct);
        EXPECT_EQ(Holder->IsMember(QStringLiteral("WinNT://FIRMA/") + Name, true), Case.Recursive);
        // "odesel" and "nikdo" have no user entries, so they bind to nothing and only the path
        // form is checked for them.
        if (const auto User = Directory.GetUserObj(Name)) {
            EXPECT_EQ(Holder->IsMember(*User, false), Case.Direct);
            EXPECT_EQ(Holder->IsMember(*User, true), Case.Recursive);
        }
    }
    const auto Management = Group("Vedení");
    // The "domain\name" form with the domain in lower case still names FIRMA. A path naming
    // another domain is refused even though svoboda is reachable.
    EXPECT_TRUE(Management->IsMember(QStringLiteral("firma\\svoboda"), true));
    EXPECT_FALSE(Management->IsMember(QStringLiteral("WinNT://JINA/svoboda"), true));
}

TEST_F(NestedGroups, FindsGroupsInsideGroups)
{
    const auto Management = Group("Vedení");
    const auto Payroll = Group("Mzdy");
    const auto Archive = Group("Archiv");
    // Mzdy lies two levels down (Vedení, then Účetní, then Mzdy), so it is a member only when
    // recursing.
    EXPECT_FALSE(Management->IsMember(*Payroll, false));
    EXPECT_TRUE(Management->IsMember(*Payroll, true));
    EXPECT_TRUE(Management->IsMember(QStringLiteral("WinNT://FIRMA/Mzdy"), true));
    // Vedení lies inside Mzdy, which lies inside Vedení.
    EXPECT_FALSE(Management->IsMember(*Management, false));
    // Through the cycle, Vedení is found inside itself once nesting is followed.
    EXPECT_TRUE(Management->IsMember(*Management, true));
    // Archiv holds no groups, so recursion finds nothing past its one user.
    EXPECT_FALSE(Archive->IsMember(*Management, true));
}

TEST_F(NestedGroups, ListsNestedGroupsDepthFirstEachOnceAndLeavesOutWhatCannotBeBound)
{
    IADGroups Groups;
    // This overload lists only groups. "Zrušená" never appears, because it cannot be bound as a
    // group.
    Group("Vedení")->GetMembers(Groups, false);
    EXPECT_EQ(NamesOf(Groups), QStringList({QStringLiteral("Účetní"), QStringLiteral("Archiv")}));
    // The same list is passed again and must hold exactly the new result. The walk is depth-first:
    // Účetní, then its Mzdy, then Mzdy's Vedení (the starting group, listed once), then Archiv.
    // "Zrušená" is left out and the cycle is not walked a second time.
    Group("Vedení")->GetMembers(Groups, true);
    EXPECT_EQ(NamesOf(Groups),
        QStringList({QStringLiteral("Účetní"), QStringLiteral("Mzdy"), QStringLiteral("Vedení"),
            QStringLiteral("Archiv")}));

    IADUsers Users;
    // The expected users are only Účetní's own bound user; "odesel" is dropped. The group list
    // still follows the nesting: Mzdy, Vedení, then Vedení's Účetní and Archiv.
    Group("Účetní")->GetMembers(Users, Groups, true);
    EXPECT_EQ(NamesOf(Users), QStringList({QStringLiteral("novak")}));
    EXPECT_EQ(NamesOf(Groups),
        QStringList({QStringLiteral("Mzdy"), QStringLiteral("Vedení"), QStringLiteral("Účetní"),
            QStringLiteral("Archiv")}));
}

TEST_F(NestedGroups, AFailingDirectoryFailsTheListsAndAnswersNoToTheTests)
{
    const auto Management = Group("Vedení");
    // From here, every lookup and listing on the container throws EDirectoryError.
    Container->Fail = true;
    // A membership test answers no when the directory fails, while listing members passes the
    // error on.
    EXPECT_FALSE(Management->IsMember(QStringLiteral("svoboda"), true));
    IADUsers Users;
    EXPECT_THROW(Management->GetMembers(Users), EDirectoryError);
}

TEST(ADGroup, TellsGlobalAndLocalGroupsApart)
{
    // Pairs of raw value and expected type: 2 gives 1, 4 gives 2, and the other values tried give
    // 0.
    const std::pair<int, int> Cases[] = {{2, 1}, {4, 2}, {0, 0}, {8, 0}};
    for (const auto& [Value, Type] : Cases) {
        SCOPED_TRACE(Value);
        TADGroupEntry Entry;
        Entry.GroupType = Value;
        // The group is built straight over a container from an entry, with no manager involved.
        EXPECT_EQ(tADGroup(std::make_shared<TMemoryContainer>(), Entry).GroupType(), Type);
    }
}

}  // namespace
