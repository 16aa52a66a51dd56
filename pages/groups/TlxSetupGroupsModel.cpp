#include "pages/groups/TlxSetupGroupsModel.h"

#include "console/TlxSession.h"
#include "foundation/TextRules.h"
#include "foundation/Tokens.h"
#include "foundation/Variant.h"
#include "pages/shared/XmlFields.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"

#include <algorithm>

namespace {

// The busy cursor for the life of the object.
class TBusyCursor
{
public:
    TBusyCursor() { SwapScreenCursor(Qt::WaitCursor); }
    ~TBusyCursor() { SwapScreenCursor(-1); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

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

// The root of the answer of a listing call, or null after a failure (already shown).
template <class F> std::shared_ptr<IXmlNode> Ask(const TlxSession& Session, F&& Op, const QString& What)
{
    const std::optional<QString> Text = Session.Call(std::forward<F>(Op));
    if (!Text)
        return nullptr;
    std::shared_ptr<IXmlNode> Root;
    TlxSession::Guarded([&] { Root = AnswerRoot(*Text, What); });
    return Root;
}

}  // namespace

TlxSetupGroupsModel::TlxSetupGroupsModel(const TlxSession& Session)
    : FSession(Session)
{
}

void TlxSetupGroupsModel::LoadAll()
{
    LoadGroups();
    LoadGroupApplications();
    LoadMembership();
}

void TlxSetupGroupsModel::SortGroups()
{
    std::stable_sort(FGroups.begin(), FGroups.end(),
        [](const QString& A, const QString& B) { return AnsiCompareText(A, B) < 0; });
}

void TlxSetupGroupsModel::LoadGroups()
{
    FConnected = FSession.Connected();
    FGroups.clear();
    FFocusedGroup.clear();
    FGroupsEnabled = false;
    if (!FConnected)
        return;
    TBusyCursor Busy;
    const auto Root = Ask(
        FSession,
        [](LumerixController& Server, TCID Id, const QString& Auth) {
            return Server.GroupList(Id, Auth);
        },
        QStringLiteral("seznam skupin"));
    if (!Root)
        return;
    for (const auto& Node : ChildrenNamed(Root.get(), QStringLiteral("group")))
        FGroups.append(NodeText(*Node));
    FGroupsEnabled = true;
    SortGroups();
}

void TlxSetupGroupsModel::ClearApps()
{
    FApps.clear();
    FAppsEnabled = false;
}

void TlxSetupGroupsModel::LoadGroupApplications()
{
    ClearApps();
    if (!FConnected || FFocusedGroup.isEmpty())
        return;
    TBusyCursor Busy;
    const QString Group = FFocusedGroup;
    const auto Root = Ask(
        FSession,
        [&](LumerixController& Server, TCID Id, const QString& Auth) {
            return Server.GroupLicList(Id, Auth, Group);
        },
        QStringLiteral("aplikace skupiny"));
    if (!Root)
        return;
    for (const auto& Node : ChildrenNamed(Root.get(), QStringLiteral("Licence"))) {
        TGroupApp App;
        App.LicName = NodeText(*Node);
        App.Exists = BoolAttribute(*Node, QStringLiteral("Exists"));
        App.Licenced = BoolAttribute(*Node, QStringLiteral("Licenced"));
        App.Selected = true;
        FApps.append(App);
    }
    std::stable_sort(FApps.begin(), FApps.end(), [](const TGroupApp& A, const TGroupApp& B) {
        return AnsiCompareText(A.LicName, B.LicName) < 0;
    });
    FAppsEnabled = true;
}

QStringList TlxSetupGroupsModel::SelectedLicNames() const
{
    QStringList Result;
    for (const TGroupApp& App : FApps)
        if (App.Selected && !Result.contains(App.LicName, Qt::CaseInsensitive))
            Result.append(App.LicName);
    return Result;
}

void TlxSetupGroupsModel::ClearMembership()
{
    FUsers.clear();
    FUsersEnabled = false;
    FDescriptionChk.Enabled = false;
    FDescription.clear();
    FDescriptionEnabled = false;
}

void TlxSetupGroupsModel::LoadMembership()
{
    if (FInLoadMembership)
        return;
    FInLoadMembership = true;
    struct TClearFlag
    {
        bool& Flag;
        ~TClearFlag() { Flag = false; }
    } ClearFlag {FInLoadMembership};

    if (!FConnected || FFocusedGroup.isEmpty()) {
        ClearMembership();
        return;
    }
    QStringList Chosen;
    for (TGroupApp& App : FApps) {
        if (!App.Exists)
            App.Selected = false;
        else if (App.Selected && !Chosen.contains(App.LicName, Qt::CaseInsensitive))
            Chosen.append(App.LicName);
    }
    if (Chosen.isEmpty()) {
        ClearMembership();
        return;
    }
    TBusyCursor Busy;
    const QString Group = FFocusedGroup;
    const QString LicNames = Chosen.join(QLatin1Char(';'));
    const std::optional<QString> Text =
        FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
            return Server.MembershipList(Id, Auth, Group, LicNames);
        });
    if (!Text)
        ClearMembership();
    else
        ShowMembership(*Text);
}

bool TlxSetupGroupsModel::ShowMembership(const QString& Text)
{
    std::shared_ptr<IXmlNode> Root;
    TlxSession::Guarded([&] { Root = AnswerRoot(Text, QStringLiteral("členové skupiny")); });
    if (!Root) {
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
    const auto UsersNodes = ChildrenNamed(Root.get(), QStringLiteral("Users"));
    if (!UsersNodes.empty()) {
        const IXmlNode& Users = *UsersNodes.front();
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
    FUsersEnabled = true;
    return true;
}

void TlxSetupGroupsModel::FocusGroup(const QString& Name)
{
    FFocusedGroup = FGroups.contains(Name) ? Name : QString();
    LoadGroupApplications();
    LoadMembership();
}

void TlxSetupGroupsModel::SelectApps(const QStringList& Selected)
{
    for (TGroupApp& App : FApps)
        App.Selected = Selected.contains(App.LicName);
    LoadMembership();
}

bool TlxSetupGroupsModel::AddGroup(const QString& Name)
{
    for (const QString& Group : std::as_const(FGroups)) {
        if (AnsiCompareText(Group, Name) == 0) {
            MessageWarning(QStringLiteral("Skupina se jménem ") + HtmlEncode(Name)
                    + QStringLiteral(" již existuje!"),
                {}, 0);
            return false;
        }
    }
    FGroups.append(Name);
    SortGroups();
    FocusGroup(Name);
    return true;
}

void TlxSetupGroupsModel::TickApp(int Index, bool Ticked)
{
    if (FFocusedGroup.isEmpty() || Index < 0 || Index >= FApps.size())
        return;
    const QString Group = FFocusedGroup;
    const QString LicName = FApps[Index].LicName;
    const QString Description = FDescription;
    bool Done = false;
    {
        TBusyCursor Busy;
        Done = FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
            if (Ticked)
                Server.GroupAdd(Id, Auth, Group, LicName, Description);
            else
                Server.GroupDelete(Id, Auth, Group, LicName);
        });
    }
    if (Done)
        FApps[Index].Exists = Ticked;
    LoadMembership();
}

bool TlxSetupGroupsModel::SetMember(int Index, TMemberState NewState)
{
    if (Index < 0 || Index >= FUsers.size())
        return false;
    const QString LicNames = SelectedLicNames().join(QLatin1Char(';'));
    if (FFocusedGroup.isEmpty())
        return false;
    const QString Group = FFocusedGroup;
    const QString User = FUsers[Index].UserName;
    TBusyCursor Busy;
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
    if (FFocusedGroup.isEmpty())
        return false;
    const QString Group = FFocusedGroup;
    TBusyCursor Busy;
    const bool Done = FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.GroupSetDesctiption(Id, Auth, Group, LicNames, Text);
    });
    if (Done) {
        FDescription = Text;
        FDescriptionChk.Equivalent = true;
    }
    return Done;
}

void TlxSetupGroupsModel::DeleteGroup()
{
    if (FFocusedGroup.isEmpty())
        return;
    const QString Group = FFocusedGroup;
    if (!MessageQuestion(QStringLiteral("Odebrat skupinu ") + HtmlEncode(Group) + QLatin1Char('?')))
        return;
    // The applications are copied: the list may be read again while the run waits.
    const QList<TGroupApp> Apps = FApps;
    bool Failed = false;
    {
        TProgressLevel Run(pmProgress, int(Apps.size()), QStringLiteral("Odebírání skupiny"));
        for (const TGroupApp& App : Apps) {
            if (App.Exists) {
                const QString LicName = App.LicName;
                try {
                    FSession.LiveProxy().GroupDelete(
                        FSession.ClientId(), FSession.Auth(), Group, LicName);
                    ProgressInfo(QStringLiteral("Skupina odebrána z aplikace ") + HtmlEncode(LicName));
                } catch (const std::exception& Error) {
                    ProgressError(HtmlEncode(QString::fromUtf8(Error.what())));
                    Failed = true;
                }
            }
            ProgressStep(1, false);
            if (ProgressCanceled()) {
                Failed = true;
                break;
            }
        }
    }
    // The group leaves the list only when it still holds it (a reload may have dropped it).
    const qsizetype Index = Failed ? -1 : FGroups.indexOf(Group);
    if (Index >= 0) {
        FGroups.removeAt(Index);
        FFocusedGroup = FGroups.isEmpty() ? QString() : FGroups.at(std::min(Index, FGroups.size() - 1));
    }
    LoadGroupApplications();
    LoadMembership();
}
