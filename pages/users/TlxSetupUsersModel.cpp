/*
 * Implements the users page's model on top of the shared accounts model: the base runs the list,
 * the applications and the details, and calls back ListNames, ListApps, AddToApp, RemoveFromApp,
 * ReadDetails and ClearDetails for the user-specific server calls. One TUserEditor holds the shown
 * settings. Its Build document is sent both when a user is added to an application and when
 * settings are saved, so the editor must hold the intended values before a tick or a save. Save,
 * ClearPassword and ClearPasswordHistory act on the focused user and the selected applications,
 * and afterwards adjust the editor's indicators to what the server now holds.
 */
#include "pages/users/TlxSetupUsersModel.h"

#include "console/TlxSession.h"
#include "foundation/TextRules.h"
#include "foundation/Tokens.h"
#include "pages/shared/XmlFields.h"
#include "pages/users/ADMgr.h"
#include "pages/users/DirectoryCheck.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"
#include "ui/style/WaitCursor.h"

#include <algorithm>

// The base gets the user-specific call names and message texts. The directory is wrapped in a
// shared holder only when one is given; otherwise FDirectory stays null and Save skips the
// directory check.
TlxSetupUsersModel::TlxSetupUsersModel(const TlxSession& Session, std::unique_ptr<IADMgr> Directory)
    : TAccountsModel(Session,
        {QStringLiteral("user"), kUserListBound, QStringLiteral("UserList"),
            QStringLiteral("UserLicList"), "Uživatel se jménem ",
            "Odebrat uživatele ", QStringLiteral("Odebírání uživatele"),
            "Uživatel odebrán z "})
{
    if (Directory) {
        FDirectory = std::make_shared<TSharedDirectory>();
        FDirectory->Directory = std::move(Directory);
    }
}

TlxSetupUsersModel::~TlxSetupUsersModel() = default;

QString TlxSetupUsersModel::EditorCaption() const
{
    return FEditorUser.isEmpty() ? QStringLiteral("uživatel") : QStringLiteral("uživatel ") + FEditorUser;
}

bool TlxSetupUsersModel::CanEdit() const
{
    // Needs a connection and at least one selected application, because Save and both clearing
    // actions work only on selected applications.
    return Connected() && std::any_of(Apps().cbegin(), Apps().cend(), [](const TUserApp& App) {
        return App.Selected;
    });
}

TAccountsModel::TNamesCall TlxSetupUsersModel::ListNames() const
{
    return [](LumerixController& Server, TCID Id, const QString& Auth) {
        return Server.UserList(Id, Auth);
    };
}

QString TlxSetupUsersModel::ListApps(
    LumerixController& Server, TCID Id, const QString& Auth, const QString& Name)
{
    return Server.UserLicList(Id, Auth, Name);
}

void TlxSetupUsersModel::AddToApp(LumerixController& Server, TCID Id, const QString& Auth,
    const QString& Name, const QString& LicName)
{
    // The new membership is created with the editor's current values and Changed marks, so ticking
    // an application copies what the editor shows.
    Server.UserAdd(Id, Auth, Name, LicName, FEditor.Build());
}

void TlxSetupUsersModel::RemoveFromApp(LumerixController& Server, TCID Id, const QString& Auth,
    const QString& Name, const QString& LicName)
{
    Server.UserDelete(Id, Auth, Name, LicName);
}

void TlxSetupUsersModel::ReadDetails(const QString& Name, const QString& LicNames)
{
    const std::optional<QString> Text
        = FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
              return Server.UserGetSettings(Id, Auth, Name, LicNames);
          });
    // A failed call yields no text, the session having shown the error, and the editor is cleared
    // rather than keeping settings read earlier.
    if (!Text)
        ClearDetails();
    else
        ShowUserSettings(*Text);
}

bool TlxSetupUsersModel::ShowUserSettings(const QString& Text)
{
    // The editor takes the settings only once all of them were read.
    TUserEditor Read;
    // The answer is read into a scratch editor; when Guarded reports a failure, FEditor is
    // cleared, so a half-read document never reaches the page.
    if (!TlxSession::Guarded([&] {
            ReadAnswer(Text, QStringLiteral("UserGetSettings"), [&Read](const IXmlNode* Root) { Read.Show(*Root); });
        })) {
        ClearDetails();
        return false;
    }
    FEditor = Read;
    // Records whose settings are shown, for EditorCaption.
    FEditorUser = FocusedName();
    return true;
}

void TlxSetupUsersModel::ClearDetails()
{
    FEditor.Clear();
    FEditorUser.clear();
}

TlxSetupUsersModel::TSaveResult TlxSetupUsersModel::Save()
{
    const QStringList Chosen = SelectedLicNames();
    // Without a focused user or a selected application there is nothing to store, and no message
    // is shown.
    if (FocusedName().isEmpty() || Chosen.isEmpty())
        return srNothing;
    if (FEditor[usName].Value.Text.isEmpty()) {
        MessageWarning("Není zadáno jméno uživatele", {}, 0);
        return srNoName;
    }
    const QString User = FocusedName();
    // Only users who log in with the system account are checked, and only when a directory was
    // given. A directory failure ends as srFailed before anything is sent, and a user the
    // directory lacks is stored only when the administrator agrees.
    if (FEditor[usSystemLogin].Value.Checked && FDirectory) {
        TDirectoryAnswer Asked;
        if (!TlxSession::Guarded([&] { Asked = AskDirectory(FDirectory, User); }))
            return srFailed;
        if (Asked.Found == dcMissing && !MessageQuestion(DirectoryQuestionText(User, Asked.Domain)))
            return srDeclined;
    }
    const QString Settings = FEditor.Build();
    // The server takes the chosen applications as one list, e.g. applications A and B are sent as
    // "A;B".
    const QString LicNames = Chosen.join(QLatin1Char(';'));
    TWaitCursor Wait;
    const bool Done = FSession.Call([&](LumerixController& Server, TCID Id, const QString& Auth) {
        Server.UserSetSettings(Id, Auth, User, LicNames, Settings);
    });
    if (!Done)
        return srFailed;
    // Indicators become equivalent and unchanged only after the server took the whole document; on
    // failure they keep showing what is unsaved.
    FEditor.MarkStored();
    return srSaved;
}

int TlxSetupUsersModel::ForSelectedApps(
    const QString& Caption, const TMarkup& Done, const TAppCall& Op)
{
    if (FocusedName().isEmpty())
        return 0;
    // Only the selected applications are run; the result is RunOverApps' count of successful
    // calls.
    QList<TUserApp> Chosen;
    for (const TUserApp& App : Apps())
        if (App.Selected)
            Chosen.append(App);
    return RunOverApps(Caption, Chosen, nullptr,
        [&](LumerixController& Server, TCID Id, const QString& Auth, const QString& LicName) {
            Op(Server, Id, Auth, LicName);
            // The success line is logged only when Op returns normally.
            ProgressMessage(Done + MessageText(LicName));
        })
        .Succeeded;
}

void TlxSetupUsersModel::ClearPassword()
{
    // Captured before the run, so every call targets the user focused when the action started.
    const QString User = FocusedName();
    const int Cleared = ForSelectedApps(QStringLiteral("Mazání hesla"),
        "vymazáno heslo uživatele v licenci ",
        [&](LumerixController& Server, TCID Id, const QString& Auth, const QString& LicName) {
            Server.UserClearPassword(Id, Auth, User, LicName);
        });
    // The editor shows another user when the focus moved meanwhile.
    if (Cleared == 0 || FocusedName() != User)
        return;
    // The server now asks for a new password at the next login: the editor shows it as stored.
    FEditor.SetChecked(usChangePassword, true);
    // SetChecked ran the rule that ticks the length's companion, which marked both settings
    // changed; the marks are cleared because the server already holds that state.
    FEditor.SetChanged(usForcedPassword, false);
    FEditor.SetChanged(usChangePassword, false);
}

void TlxSetupUsersModel::ClearPasswordHistory()
{
    const QString User = FocusedName();
    // The count of successes is not used, and the editor is left unchanged.
    ForSelectedApps(QStringLiteral("Mazání historie hesel"),
        "vymazána historie hesel uživatele v licenci ",
        [&](LumerixController& Server, TCID Id, const QString& Auth, const QString& LicName) {
            Server.UserClearPasswordHistory(Id, Auth, User, LicName);
        });
}
