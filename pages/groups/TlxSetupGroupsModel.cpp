/*
 * The group-specific half of TAccountsModel: the server calls that list, add and remove groups,
 * and the reading of a group's description and members. The membership arrives two ways.
 * ReadDetails asks the server on a call thread, and ShowMembership takes a given document off the
 * window's thread. Both build a TMadeMembers with MakeMembers and hand it to TakeMembers, which
 * swaps in the new list and rows. Superseded lists and row stores gather in FFormer and are freed
 * inside the next read's job, away from the window's thread. Each swap or clear raises FUsersRead,
 * which tells the page to rebuild its rows.
 */
#include "pages/groups/TlxSetupGroupsModel.h"

#include "console/PageFailures.h"
#include "console/TlxSession.h"
#include "foundation/TextRules.h"
#include "foundation/Variant.h"
#include "pages/shared/OffThread.h"
#include "pages/shared/XmlFields.h"
#include "ui/style/WaitCursor.h"

#include <algorithm>
#include <utility>
#include <optional>

namespace {

QString NodeText(const IXmlNode& Node)
{
    return Node.GetValue().ToString();
}

}  // namespace

TlxSetupGroupsModel::TlxSetupGroupsModel(const TlxSession& Session)
    : TAccountsModel(Session,
        {QStringLiteral("group"), kGroupListBound, QStringLiteral("GroupList"),
            QStringLiteral("GroupLicList"), "Skupina se jménem ",
            "Odebrat skupinu ", QStringLiteral("Odebírání skupiny"),
            "Skupina odebrána z aplikace "})
{
}

TAccountsModel::TNamesCall TlxSetupGroupsModel::ListNames() const
{
    return [](LumerixController& Server, TCID Id, const QString& Auth) {
        return Server.GroupList(Id, Auth);
    };
}

QString TlxSetupGroupsModel::ListApps(
    LumerixController& Server, TCID Id, const QString& Auth, const QString& Name)
{
    return Server.GroupLicList(Id, Auth, Name);
}

void TlxSetupGroupsModel::AddToApp(LumerixController& Server, TCID Id, const QString& Auth,
    const QString& Name, const QString& LicName)
{
    // A group exists per application, so adding it to one creates it there with the description
    // currently shown.
    Server.GroupAdd(Id, Auth, Name, LicName, FDescription);
}

void TlxSetupGroupsModel::RemoveFromApp(LumerixController& Server, TCID Id, const QString& Auth,
    const QString& Name, const QString& LicName)
{
    Server.GroupDelete(Id, Auth, Name, LicName);
}

void TlxSetupGroupsModel::ReadDetails(const QString& Name, const QString& LicNames)
{
    std::optional<TMadeMembers> Made;
    // FFormer is emptied here on the window's thread; the job drops what it held before asking the
    // server, so the old lists are freed on the call thread. If the call fails, Made stays empty
    // and TakeMembers clears the membership.
    TlxSession::Guarded([&] {
        // The former lists go shared: a job must be copyable (it is held as a std::function).
        Made = FSession.Fetch(
            [Name, LicNames, Former = std::make_shared<TFormer>(std::exchange(FFormer, {}))](
                LumerixController& Server, TCID Id, const QString& Auth) {
                *Former = {};
                return MakeMembers(Server.MembershipList(Id, Auth, Name, LicNames));
            });
    });
    TakeMembers(std::move(Made));
}

void TlxSetupGroupsModel::ClearMembership()
{
    // The list goes to FFormer instead of being destroyed here; raising FUsersRead makes the page
    // rebuild its now empty rows.
    FFormer.Users.push_back(std::exchange(FUsers, {}));
    FreeLater(std::move(FUserRows));
    ++FUsersRead;
    FUsersEnabled = false;
    FDescriptionChk.Enabled = false;
    FDescription.clear();
    FDescriptionEnabled = false;
}

TlxSetupGroupsModel::TMembershipRead TlxSetupGroupsModel::ReadMembership(const QString& Text)
{
    TMembershipRead Read;
    TLeftOutEntries LeftOut(QStringLiteral("MembershipList"));
    ReadAnswer(Text, QStringLiteral("MembershipList"), [&](const IXmlNode* Root) {
        // Only the first "Users" child and the first "Description" child are read; without a
        // "Description", Read.Description stays empty.
        const auto UsersNodes = ChildrenNamed(Root, QStringLiteral("Users"));
        const auto Descriptions = ChildrenNamed(Root, QStringLiteral("Description"));
        if (!Descriptions.empty()) {
            Read.Description = NodeText(*Descriptions.front());
            Read.DescriptionEquivalent
                = ReadBooleanAttribute(*Descriptions.front(), QStringLiteral("Equivalent"), false);
        }
        if (UsersNodes.empty())
            return;
        // "Users": one child per user.
        const IXmlNode& UsersNode = *UsersNodes.front();
        // Throws for more children than kUserListBound, before any member is read.
        CheckListCount(UsersNode.GetChildCount(), kUserListBound);
        Read.Users.reserve(UsersNode.GetChildCount());
        for (int Index = 0; Index < UsersNode.GetChildCount(); ++Index) {
            const auto Node = UsersNode.GetChildNodes(Index);
            const std::int64_t Members = ReadInt64Attribute(*Node, QStringLiteral("MembersCount"), 0);
            const std::int64_t Total = ReadInt64Attribute(*Node, QStringLiteral("UsersCount"), 0);
            TGroupMember Member;
            Member.UserName = NodeText(*Node);
            if (LeftOut.Refused(QStringLiteral("Users/") + Node->GetName(), Member.UserName))
                continue;
            // Example: MembersCount 2 with UsersCount 3 gives msMixed, 3 with 3 gives msTicked,
            // and 0 gives msUnticked; 0 with a total of 0 is msUnticked because the first test
            // wins.
            Member.State = Members <= 0 ? msUnticked : Members == Total ? msTicked : msMixed;
            Read.Users.append(Member);
        }
    });
    Read.LeftOut = LeftOut.Message();
    // Sorted by name, as the group and application lists are; members of the same name keep
    // the server's order.
    std::stable_sort(Read.Users.begin(), Read.Users.end(), [](const TGroupMember& Left, const TGroupMember& Right) {
        return AnsiCompareText(Left.UserName, Right.UserName) < 0;
    });
    return Read;
}

TlxSetupGroupsModel::TMadeMembers TlxSetupGroupsModel::MakeMembers(const QString& Text)
{
    // The rows are made from the same sorted list, so row i is Users()[i]; this is what lets the
    // page index the model by row.
    TMadeMembers Made {ReadMembership(Text), std::make_unique<TVtNodeStore>()};
    const QList<TGroupMember>& Users = Made.Read.Users;
    Made.Rows->SetRootNodeCount(std::uint32_t(Users.size()));
    Made.Rows->SetChildChecks(TVtNode(), ctTriStateCheckBox,
        [&Users](std::uint32_t Row) { return BoxOf(Users[qsizetype(Row)].State); });
    return Made;
}

bool TlxSetupGroupsModel::ShowMembership(const QString& Text)
{
    // The description and the members are read whole before the page takes any of them.
    std::optional<TMadeMembers> Made;
    // The rows are made with the members, and what went before is freed, off the window's thread.
    TlxSession::Guarded([&] {
        // Former is moved into the job by value, which makes the job move-only; AwaitOffThread
        // takes it as it is, while Fetch in ReadDetails needs the shared pointer.
        Made = AwaitOffThread([Text, Former = std::exchange(FFormer, {})]() mutable {
            Former = {};
            return MakeMembers(Text);
        });
    });
    return TakeMembers(std::move(Made));
}

bool TlxSetupGroupsModel::TakeMembers(std::optional<TMadeMembers> Made)
{
    if (!Made) {
        ClearMembership();
        return false;
    }
    TMembershipRead* Read = &Made->Read;
    TellLeftOut(Read->LeftOut);
    // A document without a description leaves FDescription as it was.
    if (Read->Description)
        FDescription = *Read->Description;
    FDescriptionEnabled = true;
    FDescriptionChk.Equivalent = Read->DescriptionEquivalent;
    FDescriptionChk.Changed = false;
    FDescriptionChk.Enabled = true;
    // The new list and rows replace the old ones, which go to FFormer; rows made earlier but never
    // taken are freed there as well.
    FFormer.Users.push_back(std::exchange(FUsers, std::move(Read->Users)));
    FreeLater(std::exchange(FUserRows, std::move(Made->Rows)));
    ++FUsersRead;
    FUsersEnabled = true;
    return true;
}

bool TlxSetupGroupsModel::SetMember(
    QString Group, QStringList LicNames, QString UserName, TMemberState NewState)
{
    // The member in the list of the group and applications shown; end() when they are not shown.
    const auto Listed = [this, &Group, &LicNames, &UserName] {
        // Listed runs before and after the call, because the focus, the selection or the list may
        // change while the call waits.
        if (Group.isEmpty() || FocusedName() != Group || SelectedLicNames() != LicNames)
            return FUsers.end();
        return std::find_if(FUsers.begin(), FUsers.end(),
            [&UserName](const TGroupMember& Member) { return Member.UserName == UserName; });
    };
    if (Listed() == FUsers.end())
        return false;
    const QString Joined = LicNames.join(QLatin1Char(';'));
    TlxSession::TActionEnd End = TlxSession::aeRefused;
    {
        // The wait cursor ends with this block, before the member's state is updated.
        TWaitCursor Wait;
        End = FSession.CallAction([&](LumerixController& Server, TCID Id, const QString& Auth) {
            if (NewState == msTicked)
                Server.MembershipAdd(Id, Auth, Group, Joined, UserName);
            else
                Server.MembershipDelete(Id, Auth, Group, Joined, UserName);
        });
    }
    // Found again after the wait: the members may have been read anew meanwhile. A change of
    // unknown fate keeps what the user set, since the server may hold it; only a refusal (or a
    // change that never went out) keeps the member as it was.
    const bool Kept = End == TlxSession::aeDone || End == TlxSession::aeFateUnknown;
    const auto Member = Listed();
    // A state change makes FUserRows stale, so it is dropped; when the page next rebuilds, it
    // makes its rows from the members instead.
    if (Kept && Member != FUsers.end() && Member->State != NewState) {
        Member->State = NewState;
        // The rows made with the members no longer show them.
        FreeLater(std::move(FUserRows));
    }
    return Kept;
}

TVtCheckState TlxSetupGroupsModel::BoxOf(TMemberState State)
{
    // msMixed maps to the tri-state box's mixed state.
    return State == msTicked ? csCheckedNormal : State == msMixed ? csMixedNormal : csUncheckedNormal;
}

void TlxSetupGroupsModel::FreeLater(std::unique_ptr<TVtNodeStore> Rows)
{
    if (Rows)
        FFormer.Rows.push_back(std::move(Rows));
}

bool TlxSetupGroupsModel::ChangeDescription(const QString& Text)
{
    const QString LicNames = SelectedLicNames().join(QLatin1Char(';'));
    // Without a focused group nothing is sent and the result is false.
    if (FocusedName().isEmpty())
        return false;
    const QString Group = FocusedName();
    TWaitCursor Wait;
    const bool Done = FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.GroupSetDesctiption(Id, Auth, Group, LicNames, Text);
    });
    if (Done) {
        // After a success every selected application holds the same text, so the indicator turns
        // equivalent.
        FDescription = Text;
        FDescriptionChk.Equivalent = true;
    }
    return Done;
}
