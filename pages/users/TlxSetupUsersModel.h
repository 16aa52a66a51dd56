#pragma once
#include "pages/shared/AccountsModel.h"
#include "pages/users/UserEditor.h"

#include <QString>
#include <QStringList>

#include <memory>

class IADMgr;
class TlxSession;
struct TSharedDirectory;

// What the page "Uživatelé aplikací" shows and does, without its widgets: the user list, the
// applications of the chosen user, the editor of the settings merged over the chosen
// applications, and every change of them on the server. The page mirrors this state in its
// controls after every action and hands the user's actions to the model. Every server call goes
// through the session, which shows a failure with MessageError; after a failure the state shows
// what the server holds. Main thread.
class TlxSetupUsersModel : public TAccountsModel
{
public:
    using TUserApp = TAccountApp;

    // How a save ended.
    enum TSaveResult {
        srNothing,  // no user or no application chosen
        srNoName,  // the name is empty: warned, the page focuses the name's editor
        srDeclined,  // the administrator declined to save a user the directory lacks
        srFailed,  // the directory or the server failed (shown); the indicators still tell what is unsaved
        srSaved,
    };

    // Session is borrowed and must outlive the model. Directory is the user directory that a
    // save asks about users who log in with the operating-system account, in the domain of the
    // account that runs the console.
    TlxSetupUsersModel(const TlxSession& Session, std::unique_ptr<IADMgr> Directory);
    ~TlxSetupUsersModel() override;

    // The user list, sorted; its focused user ("" for none) and whether it is enabled.
    const QStringList& Users() const { return Names(); }
    const QString& FocusedUser() const { return FocusedName(); }
    bool UsersEnabled() const { return NamesEnabled(); }
    // "uživatel" followed by the chosen login name, or alone.
    QString EditorCaption() const;
    const TUserEditor& Editor() const { return FEditor; }
    TUserEditor& Editor() { return FEditor; }
    // Saving and clearing the password or its history.
    bool CanEdit() const;

    // The loads of the page's showing (LoadAll runs the three in this order).
    void LoadUsers() { LoadNames(); }
    void LoadUserApplications() { LoadApplications(); }
    // Reads the settings merged over the ticked and selected applications into the editor.
    void LoadUserSettings() { LoadDetails(); }
    // Shows a merged settings document (the answer of UserGetSettings) in the editor. False, with
    // the editor cleared, for a text that is no document.
    bool ShowUserSettings(const QString& Text);

    // Focuses Name (one of Users(); "" for none) and reads its applications and settings.
    void FocusUser(const QString& Name) { FocusName(Name); }
    // A new user of that name, only in the list until an application is ticked (TickApp creates
    // it there with the editor's values). False (after a warning) when the list has a user of
    // that name.
    bool AddUser(const QString& Name) { return AddName(Name); }
    // Stores the settings marked changed into every selected application. The indicators become
    // equivalent and unchanged only once the server has taken them.
    TSaveResult Save();
    // Asks, then removes the focused user from every application in which it exists.
    void DeleteUser() { DeleteFocused(); }
    // Clears the password of the focused user in every selected application, under a progress
    // run; where that succeeded the server asks for a new password at the next login, which the
    // editor then shows as stored.
    void ClearPassword();
    // Clears the password history in every selected application, under a progress run. An
    // interrupt of either run leaves the remaining applications as they are.
    void ClearPasswordHistory();

protected:
    TNamesCall ListNames() const override;
    QString ListApps(
        LumerixController& Server, TCID Id, const QString& Auth, const QString& Name) override;
    void AddToApp(LumerixController& Server, TCID Id, const QString& Auth, const QString& Name,
        const QString& LicName) override;
    void RemoveFromApp(LumerixController& Server, TCID Id, const QString& Auth, const QString& Name,
        const QString& LicName) override;
    void ReadDetails(const QString& Name, const QString& LicNames) override;
    void ClearDetails() override;

private:
    // Runs Op for every selected application under a progress run; Done, followed by the
    // application's identifier, is the line of a success. Answers how many calls succeeded.
    int ForSelectedApps(const QString& Caption, const TMarkup& Done, const TAppCall& Op);

    std::shared_ptr<TSharedDirectory> FDirectory;  // null without a directory
    TUserEditor FEditor;
    QString FEditorUser;  // whose settings the editor shows
};
