#pragma once
#include "pages/users/UserEditor.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class IADMgr;
class TlxSession;

// What the page "Uživatelé aplikací" shows and does, without its widgets: the user list, the
// applications of the chosen user, the editor of the settings merged over the chosen
// applications, and every change of them on the server. The page mirrors this state in its
// controls after every action and hands the user's actions to the model. Every server call goes
// through the session, which shows a failure with MessageError; after a failure the state shows
// what the server holds. Main thread.
class TlxSetupUsersModel
{
public:
    struct TUserApp
    {
        QString LicName;
        bool Exists = false;  // ticked: the user exists in that application
        bool Licenced = false;  // otherwise the node is disabled
        bool Active = false;  // shown with the "active" mark
        bool Selected = false;
    };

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
    ~TlxSetupUsersModel();

    // The user list, sorted; its focused user ("" for none) and whether it is enabled.
    const QStringList& Users() const { return FUsers; }
    const QString& FocusedUser() const { return FFocusedUser; }
    bool UsersEnabled() const { return FUsersEnabled; }
    const QList<TUserApp>& Apps() const { return FApps; }
    bool AppsEnabled() const { return FAppsEnabled; }
    // "uživatel" followed by the chosen login name, or alone.
    QString EditorCaption() const;
    const TUserEditor& Editor() const { return FEditor; }
    TUserEditor& Editor() { return FEditor; }
    // The connected flag at the last load.
    bool Connected() const { return FConnected; }
    bool CanAdd() const { return FConnected; }
    bool CanDelete() const { return FConnected && !FFocusedUser.isEmpty(); }
    // Saving and clearing the password or its history.
    bool CanEdit() const;

    // The three loads of the page's showing, in this order.
    void LoadAll();
    // Takes the connected flag; reads the user list. No user is focused afterwards.
    void LoadUsers();
    // Reads the applications of the focused user and selects them all.
    void LoadUserApplications();
    // Reads the settings merged over the ticked and selected applications; selected but unticked
    // applications are deselected first. Without any, the editor is cleared.
    void LoadUserSettings();
    // Shows a merged settings document (the answer of UserGetSettings) in the editor. False, with
    // the editor cleared, for a text that is no document.
    bool ShowUserSettings(const QString& Text);

    // Focuses Name (one of Users(); "" for none) and reads its applications and settings.
    void FocusUser(const QString& Name);
    // Selects the applications whose identifiers Selected holds and reads the settings anew.
    void SelectApps(const QStringList& Selected);

    // A new user of that name, only in the list until an application is ticked. False (after a
    // warning) when the list has a user of that name.
    bool AddUser(const QString& Name);
    // Creates the focused user in the application at Index with the editor's values (Ticked) or
    // removes it there, then reads the settings anew. A refusal leaves the tick as the server has
    // it.
    void TickApp(int Index, bool Ticked);
    // Stores the settings marked changed into every selected application. The indicators become
    // equivalent and unchanged only once the server has taken them.
    TSaveResult Save();
    // Asks, then removes the focused user from every application in which it exists, under a
    // progress run. The user leaves the list only when nothing failed.
    void DeleteUser();
    // Clears the password of the focused user in every selected application, under a progress
    // run; where that succeeded the server asks for a new password at the next login, which the
    // editor then shows as stored.
    void ClearPassword();
    // Clears the password history in every selected application, under a progress run. An
    // interrupt of either run leaves the remaining applications as they are.
    void ClearPasswordHistory();

    // The identifiers of the selected applications, each once (letter case ignored).
    QStringList SelectedLicNames() const;

private:
    void SortUsers();
    void ClearEditor();
    // Runs Op for every selected application under a progress run; Done writes the line of a
    // success. Answers how many calls succeeded.
    template <class F> int ForSelectedApps(const QString& Caption, const QString& Done, F&& Op);

    const TlxSession& FSession;
    std::unique_ptr<IADMgr> FDirectory;
    bool FConnected = false;
    bool FInLoadSettings = false;
    QStringList FUsers;
    QString FFocusedUser;
    bool FUsersEnabled = false;
    QList<TUserApp> FApps;
    bool FAppsEnabled = false;
    TUserEditor FEditor;
    QString FEditorUser;  // whose settings the editor shows
};
