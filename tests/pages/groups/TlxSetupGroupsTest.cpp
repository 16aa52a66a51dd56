#include "pages/groups/TlxSetupGroups.h"

#include "pages/groups/TlxSetupGroupsModel.h"
#include "tests/pages/PageFixture.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QPushButton>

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
    Groups.SetFocusedNode(Row(Groups, 1));
    EXPECT_EQ(Page->Model()->FocusedGroup(), QStringLiteral("Správci"));
    EXPECT_EQ(List(*Page, "Apps").RootNodeCount(), 3u);
    ASSERT_EQ(Users.RootNodeCount(), 7u);
    EXPECT_EQ(Users.Store().CheckState(Row(Users, 0)), csMixedNormal);  // novak: two of three
    EXPECT_EQ(Users.Store().CheckState(Row(Users, 1)), csUncheckedNormal);  // svobodova: none
    EXPECT_EQ(Users.Store().CheckState(Row(Users, 5)), csCheckedNormal);  // vesela: her only one
    EXPECT_TRUE(Page->findChild<QPushButton*>(QStringLiteral("DeleteBtn"))->isEnabled());

    // Ticking cerny makes him a member everywhere he is a user.
    EXPECT_TRUE(Users.Store().SetCheckState(Row(Users, 3), csCheckedNormal));
    ASSERT_EQ(Server.Calls(QStringLiteral("MembershipAdd")).size(), 1u);
    EXPECT_EQ(Server.Calls(QStringLiteral("MembershipAdd"))[0].Arg(u"UserName").AsString(),
        QStringLiteral("cerny"));

    // A refusal leaves the box as it was and the page usable.
    Server.InjectFault(QStringLiteral("MembershipDelete"), TTestFault::SoapFault(QStringLiteral("ne")));
    EXPECT_FALSE(Users.Store().SetCheckState(Row(Users, 3), csUncheckedNormal));
    EXPECT_EQ(Users.Store().CheckState(Row(Users, 3)), csCheckedNormal);
    EXPECT_EQ(Messages, QStringList({QStringLiteral("ne")}));
    Mend();

    // Unticking VODA removes the group there; the list then shows the server's state.
    TcrTreeView& Apps = List(*Page, "Apps");
    ASSERT_TRUE(Apps.Store().SetCheckState(Row(Apps, 2), csUncheckedNormal));
    QCoreApplication::processEvents();
    ASSERT_EQ(Server.Calls(QStringLiteral("GroupDelete")).size(), 1u);
    EXPECT_EQ(Server.Calls(QStringLiteral("GroupDelete"))[0].Arg(u"LicName").AsString(),
        QStringLiteral("VODA"));
    EXPECT_EQ(Apps.Store().CheckState(Row(Apps, 2)), csUncheckedNormal);
    EXPECT_FALSE(Apps.Store().Selected(Row(Apps, 2)));
    Tick();
    Groups.SetFocusedNode(Row(Groups, 0));
    EXPECT_EQ(Page->Model()->FocusedGroup(), QStringLiteral("Odečty"));
    EXPECT_EQ(Users.RootNodeCount(), 3u);
}
