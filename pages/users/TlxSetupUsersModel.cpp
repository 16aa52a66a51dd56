#include "pages/users/TlxSetupUsersModel.h"

#include "console/TlxSession.h"
#include "foundation/Exception.h"
#include "foundation/TextRules.h"
#include "foundation/Tokens.h"
#include "foundation/Variant.h"
#include "pages/shared/XmlFields.h"
#include "pages/users/ADMgr.h"
#include "pages/users/DirectoryCheck.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"
#include "ui/style/WaitCursor.h"

#include <algorithm>

namespace {

bool BoolAttribute(const IXmlNode& Node, const QString& Name)
{
    bool Value = false;
    return Node.ReadAttribute(Name, Variant()).TryToBool(Value) && Value;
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

// Runs Op on the live session inside a progress run: a failure throws, and the run writes it as
// an error line instead of showing a message.
template <class F> void CallInRun(const TlxSession& Session, F&& Op)
{
    Op(Session.LiveProxy(), Session.ClientId(), Session.Auth());
}

}  // namespace

TlxSetupUsersModel::TlxSetupUsersModel(const TlxSession& Session, std::unique_ptr<IADMgr> Directory)
    : FSession(Session)
    , FDirectory(std::move(Directory))
{
}

TlxSetupUsersModel::~TlxSetupUsersModel() = default;

QString TlxSetupUsersModel::EditorCaption() const
{
    return FEditorUser.isEmpty() ? QStringLiteral("uživatel") : QStringLiteral("uživatel ") + FEditorUser;
}

bool TlxSetupUsersModel::CanEdit() const
{
    return FConnected
        && std::any_of(FApps.cbegin(), FApps.cend(), [](const TUserApp& App) { return App.Selected; });
}

void TlxSetupUsersModel::LoadAll()
{
    LoadUsers();
    LoadUserApplications();
    LoadUserSettings();
}

void TlxSetupUsersModel::SortUsers()
{
    std::stable_sort(FUsers.begin(), FUsers.end(),
        [](const QString& A, const QString& B) { return AnsiCompareText(A, B) < 0; });
}

void TlxSetupUsersModel::LoadUsers()
{
    FConnected = FSession.Connected();
    FUsers.clear();
    FFocusedUser.clear();
    FUsersEnabled = false;
    if (!FConnected)
        return;
    TWaitCursor Wait;
    const auto Root = Ask(
        FSession,
        [](LumerixController& Server, TCID Id, const QString& Auth) { return Server.UserList(Id, Auth); },
        QStringLiteral("seznam uživatelů"));
    if (!Root)
        return;
    for (const auto& Node : ChildrenNamed(Root.get(), QStringLiteral("user")))
        FUsers.append(Node->GetValue().ToString());
    FUsersEnabled = true;
    SortUsers();
}

void TlxSetupUsersModel::LoadUserApplications()
{
    FApps.clear();
    FAppsEnabled = false;
    if (!FConnected || FFocusedUser.isEmpty())
        return;
    TWaitCursor Wait;
    const QString User = FFocusedUser;
    const auto Root = Ask(
        FSession,
        [&](LumerixController& Server, TCID Id, const QString& Auth) {
            return Server.UserLicList(Id, Auth, User);
        },
        QStringLiteral("aplikace uživatele"));
    if (!Root)
        return;
    for (const auto& Node : ChildrenNamed(Root.get(), QStringLiteral("Licence"))) {
        TUserApp App;
        App.LicName = Node->GetValue().ToString();
        App.Exists = BoolAttribute(*Node, QStringLiteral("Exists"));
        App.Licenced = BoolAttribute(*Node, QStringLiteral("Licenced"));
        App.Active = BoolAttribute(*Node, QStringLiteral("Active"));
        App.Selected = true;
        FApps.append(App);
    }
    std::stable_sort(FApps.begin(), FApps.end(), [](const TUserApp& A, const TUserApp& B) {
        return AnsiCompareText(A.LicName, B.LicName) < 0;
    });
    FAppsEnabled = true;
}

QStringList TlxSetupUsersModel::SelectedLicNames() const
{
    QStringList Result;
    for (const TUserApp& App : FApps)
        if (App.Selected && !Result.contains(App.LicName, Qt::CaseInsensitive))
            Result.append(App.LicName);
    return Result;
}

void TlxSetupUsersModel::LoadUserSettings()
{
    if (FInLoadSettings)
        return;
    FInLoadSettings = true;
    struct TClearFlag
    {
        bool& Flag;
        ~TClearFlag() { Flag = false; }
    } ClearFlag {FInLoadSettings};

    if (!FConnected || FFocusedUser.isEmpty()) {
        ClearEditor();
        return;
    }
    for (TUserApp& App : FApps)
        if (!App.Exists)
            App.Selected = false;
    const QStringList Chosen = SelectedLicNames();
    if (Chosen.isEmpty()) {
        ClearEditor();
        return;
    }
    TWaitCursor Wait;
    const QString User = FFocusedUser;
    const QString LicNames = Chosen.join(QLatin1Char(';'));
    const std::optional<QString> Text =
        FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
            return Server.UserGetSettings(Id, Auth, User, LicNames);
        });
    if (!Text)
        ClearEditor();
    else
        ShowUserSettings(*Text);
}

bool TlxSetupUsersModel::ShowUserSettings(const QString& Text)
{
    std::shared_ptr<IXmlNode> Root;
    TlxSession::Guarded([&] { Root = AnswerRoot(Text, QStringLiteral("nastavení uživatele")); });
    if (!Root) {
        ClearEditor();
        return false;
    }
    FEditor.Show(*Root);
    FEditorUser = FFocusedUser;
    return true;
}

void TlxSetupUsersModel::ClearEditor()
{
    FEditor.Clear();
    FEditorUser.clear();
}

void TlxSetupUsersModel::FocusUser(const QString& Name)
{
    FFocusedUser = FUsers.contains(Name) ? Name : QString();
    LoadUserApplications();
    LoadUserSettings();
}

void TlxSetupUsersModel::SelectApps(const QStringList& Selected)
{
    for (TUserApp& App : FApps)
        App.Selected = Selected.contains(App.LicName);
    LoadUserSettings();
}

bool TlxSetupUsersModel::AddUser(const QString& Name)
{
    for (const QString& User : std::as_const(FUsers)) {
        if (AnsiCompareText(User, Name) == 0) {
            MessageWarning(QStringLiteral("Uživatel se jménem ") + HtmlEncode(Name)
                    + QStringLiteral(" již existuje!"),
                {}, 0);
            return false;
        }
    }
    FUsers.append(Name);
    SortUsers();
    FocusUser(Name);
    return true;
}

void TlxSetupUsersModel::TickApp(int Index, bool Ticked)
{
    if (FFocusedUser.isEmpty() || Index < 0 || Index >= FApps.size())
        return;
    const QString User = FFocusedUser;
    const QString LicName = FApps[Index].LicName;
    const QString Settings = Ticked ? FEditor.Build() : QString();
    bool Done = false;
    {
        TWaitCursor Wait;
        Done = FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
            if (Ticked)
                Server.UserAdd(Id, Auth, User, LicName, Settings);
            else
                Server.UserDelete(Id, Auth, User, LicName);
        });
    }
    if (Done)
        FApps[Index].Exists = Ticked;
    LoadUserSettings();
}

TlxSetupUsersModel::TSaveResult TlxSetupUsersModel::Save()
{
    const QStringList Chosen = SelectedLicNames();
    if (FFocusedUser.isEmpty() || Chosen.isEmpty())
        return srNothing;
    if (FEditor[usName].Value.Text.isEmpty()) {
        MessageWarning(QStringLiteral("Není zadáno jméno uživatele"), {}, 0);
        return srNoName;
    }
    const QString User = FFocusedUser;
    if (FEditor[usSystemLogin].Value.Checked && FDirectory) {
        const QString Domain = CurrentAccountDomain();
        TDirectoryCheck Found = dcSkipped;
        if (!TlxSession::Guarded([&] { Found = CheckDirectoryUser(*FDirectory, Domain, User); }))
            return srFailed;
        // message text: DirectoryQuestionText escapes the names it shows
        if (Found == dcMissing && !MessageQuestion(DirectoryQuestionText(User, Domain)))
            return srDeclined;
    }
    const QString Settings = FEditor.Build();
    const QString LicNames = Chosen.join(QLatin1Char(';'));
    TWaitCursor Wait;
    const bool Done = FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.UserSetSettings(Id, Auth, User, LicNames, Settings);
    });
    if (!Done)
        return srFailed;
    FEditor.MarkStored();
    return srSaved;
}

void TlxSetupUsersModel::DeleteUser()
{
    if (FFocusedUser.isEmpty())
        return;
    const QString User = FFocusedUser;
    if (!MessageQuestion(QStringLiteral("Odebrat uživatele ") + HtmlEncode(User) + QLatin1Char('?')))
        return;
    // The applications are copied: the list may be read again while the run waits.
    const QList<TUserApp> Apps = FApps;
    bool Failed = false;
    {
        TProgressLevel Run(pmProgress, int(Apps.size()), QStringLiteral("Odebírání uživatele"));
        for (const TUserApp& App : Apps) {
            if (App.Exists) {
                const QString LicName = App.LicName;
                try {
                    TWaitCursor Wait;
                    CallInRun(FSession, [&](LumerixController& Server, TCID Id, const QString& Auth) {
                        Server.UserDelete(Id, Auth, User, LicName);
                    });
                    ProgressInfo(QStringLiteral("Uživatel odebrán z ") + HtmlEncode(LicName));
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
    // The user leaves the list only when it still holds him (a reload may have dropped him).
    const qsizetype Index = Failed ? -1 : FUsers.indexOf(User);
    if (Index >= 0) {
        FUsers.removeAt(Index);
        FFocusedUser = FUsers.isEmpty() ? QString() : FUsers.at(std::min(Index, FUsers.size() - 1));
    }
    LoadUserApplications();
    LoadUserSettings();
}

template <class F>
int TlxSetupUsersModel::ForSelectedApps(const QString& Caption, const QString& Done, F&& Op)
{
    const QString User = FFocusedUser;
    if (User.isEmpty())
        return 0;
    QStringList Chosen;
    for (const TUserApp& App : std::as_const(FApps))
        if (App.Selected)
            Chosen.append(App.LicName);
    int Succeeded = 0;
    TProgressLevel Run(pmProgress, int(Chosen.size()), Caption);
    for (const QString& LicName : std::as_const(Chosen)) {
        try {
            CallInRun(FSession, [&](LumerixController& Server, TCID Id, const QString& Auth) {
                Op(Server, Id, Auth, User, LicName);
            });
            ProgressMessage(Done + HtmlEncode(LicName));  // message text: the model's own texts
            ++Succeeded;
        } catch (const std::exception& Error) {
            ProgressError(HtmlEncode(QString::fromUtf8(Error.what())));
        }
        ProgressStep(1, false);
        if (ProgressCanceled())
            break;
    }
    return Succeeded;
}

void TlxSetupUsersModel::ClearPassword()
{
    const QString Focused = FFocusedUser;
    const int Cleared = ForSelectedApps(QStringLiteral("Mazání hesla"),
        QStringLiteral("vymazáno heslo uživatele v licenci "),
        [](LumerixController& Server, TCID Id, const QString& Auth, const QString& User,
            const QString& LicName) { Server.UserClearPassword(Id, Auth, User, LicName); });
    // The editor shows another user when the focus moved meanwhile.
    if (Cleared == 0 || FFocusedUser != Focused)
        return;
    // The server now asks for a new password at the next login: the editor shows it as stored.
    FEditor.SetChecked(usChangePassword, true);
    FEditor.SetChanged(usForcedPassword, false);
    FEditor.SetChanged(usChangePassword, false);
}

void TlxSetupUsersModel::ClearPasswordHistory()
{
    ForSelectedApps(QStringLiteral("Mazání historii hesel"),
        QStringLiteral("vymazána historie hesel uživatele v licenci "),
        [](LumerixController& Server, TCID Id, const QString& Auth, const QString& User,
            const QString& LicName) { Server.UserClearPasswordHistory(Id, Auth, User, LicName); });
}
