#include "pages/groups/TlxSetupGroupsModel.h"

#include "console/TlxSession.h"
#include "foundation/TextRules.h"
#include "foundation/Variant.h"
#include "pages/shared/XmlFields.h"
#include "ui/style/WaitCursor.h"

#include <algorithm>

namespace {

bool BoolAttribute(const IXmlNode& Node, const QString& Name)
{
    bool Value = false;
    return Node.ReadAttribute(Name, Variant()).TryToBool(Value) && Value;
}

std::int64_t IntAttribute(const IXmlNode& Node, const QString& Name)
{
    std::int64_t Value = 0;
    return Node.ReadAttribute(Name, Variant()).TryToInt64(Value) ? Value : 0;
}

QString NodeText(const IXmlNode& Node)
{
    return Node.GetValue().ToString();
}

}  // namespace

TlxSetupGroupsModel::TlxSetupGroupsModel(const TlxSession& Session)
    : TAccountsModel(Session,
        {QStringLiteral("group"), kGroupListBound, QStringLiteral("seznam skupin"),
            QStringLiteral("aplikace skupiny"), "Skupina se jménem ",
            "Odebrat skupinu ", QStringLiteral("Odebírání skupiny"),
            "Skupina odebrána z aplikace "})
{
}

QString TlxSetupGroupsModel::ListNames(LumerixController& Server, TCID Id, const QString& Auth)
{
    return Server.GroupList(Id, Auth);
}

QString TlxSetupGroupsModel::ListApps(
    LumerixController& Server, TCID Id, const QString& Auth, const QString& Name)
{
    return Server.GroupLicList(Id, Auth, Name);
}

void TlxSetupGroupsModel::AddToApp(LumerixController& Server, TCID Id, const QString& Auth,
    const QString& Name, const QString& LicName)
{
    Server.GroupAdd(Id, Auth, Name, LicName, FDescription);
}

void TlxSetupGroupsModel::RemoveFromApp(LumerixController& Server, TCID Id, const QString& Auth,
    const QString& Name, const QString& LicName)
{
    Server.GroupDelete(Id, Auth, Name, LicName);
}

QString TlxSetupGroupsModel::AskDetails(LumerixController& Server, TCID Id, const QString& Auth,
    const QString& Name, const QString& LicNames)
{
    return Server.MembershipList(Id, Auth, Name, LicNames);
}

void TlxSetupGroupsModel::ClearMembership()
{
    FUsers.clear();
    FUsersEnabled = false;
    FDescriptionChk.Enabled = false;
    FDescription.clear();
    FDescriptionEnabled = false;
}

bool TlxSetupGroupsModel::ShowMembership(const QString& Text)
{
    std::shared_ptr<IXmlNode> Root;
    std::shared_ptr<IXmlNode> UsersNode;  // "Users": one child per user
    const bool Read = TlxSession::Guarded([&] {
        Root = AnswerRoot(Text, QStringLiteral("členové skupiny"));
        const auto UsersNodes = ChildrenNamed(Root.get(), QStringLiteral("Users"));
        if (!UsersNodes.empty()) {
            UsersNode = UsersNodes.front();
            CheckListCount(UsersNode->GetChildCount(), kUserListBound);
        }
    });
    if (!Read || !Root) {
        ClearMembership();
        return false;
    }
    const auto Descriptions = ChildrenNamed(Root.get(), QStringLiteral("Description"));
    if (!Descriptions.empty())
        FDescription = NodeText(*Descriptions.front());
    FDescriptionEnabled = true;
    FDescriptionChk.Equivalent = Descriptions.empty()
        || BoolAttribute(*Descriptions.front(), QStringLiteral("Equivalent"));
    FDescriptionChk.Changed = false;
    FDescriptionChk.Enabled = true;

    FUsers.clear();
    if (UsersNode) {
        const IXmlNode& Users = *UsersNode;
        FUsers.reserve(Users.GetChildCount());
        for (int Index = 0; Index < Users.GetChildCount(); ++Index) {
            const auto Node = Users.GetChildNodes(Index);
            const std::int64_t Members = IntAttribute(*Node, QStringLiteral("MembersCount"));
            const std::int64_t Total = IntAttribute(*Node, QStringLiteral("UsersCount"));
            TGroupMember Member;
            Member.UserName = NodeText(*Node);
            Member.State = Members <= 0 ? msUnticked : Members == Total ? msTicked : msMixed;
            FUsers.append(Member);
        }
    }
    // Sorted by name, as the group and application lists are; members of the same name keep
    // the server's order.
    std::stable_sort(FUsers.begin(), FUsers.end(), [](const TGroupMember& Left, const TGroupMember& Right) {
        return AnsiCompareText(Left.UserName, Right.UserName) < 0;
    });
    FUsersEnabled = true;
    return true;
}

bool TlxSetupGroupsModel::SetMember(int Index, TMemberState NewState)
{
    if (Index < 0 || Index >= FUsers.size())
        return false;
    const QString LicNames = SelectedLicNames().join(QLatin1Char(';'));
    if (FocusedName().isEmpty())
        return false;
    const QString Group = FocusedName();
    const QString User = FUsers[Index].UserName;
    TWaitCursor Wait;
    const bool Done = FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        if (NewState == msTicked)
            Server.MembershipAdd(Id, Auth, Group, LicNames, User);
        else
            Server.MembershipDelete(Id, Auth, Group, LicNames, User);
    });
    if (Done)
        FUsers[Index].State = NewState;
    return Done;
}

bool TlxSetupGroupsModel::ChangeDescription(const QString& Text)
{
    const QString LicNames = SelectedLicNames().join(QLatin1Char(';'));
    if (FocusedName().isEmpty())
        return false;
    const QString Group = FocusedName();
    TWaitCursor Wait;
    const bool Done = FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.GroupSetDesctiption(Id, Auth, Group, LicNames, Text);
    });
    if (Done) {
        FDescription = Text;
        FDescriptionChk.Equivalent = true;
    }
    return Done;
}
