#pragma once
#include "console/soap/AscTypes.h"
#include "console/soap/ServerLists.h"
#include "foundation/Markup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class LumerixController;
class TlxSession;

// What the users page and the groups page share, without their widgets. An account (a login
// name or a group name) exists separately in each client application; the model holds the list
// of accounts, the one focused, the applications of the focused account (a tick where it exists,
// the selection the administrator made) and the details merged over the selected applications
// that exist (the derived model's own: the user's settings, the group's description and
// members). Adding, ticking and the removal from every application under a progress run are the
// same for both kinds; the derived model makes the server calls and owns the texts. Every call
// goes through the session, which shows a failure with MessageError; after a failure the state
// shows what the server holds. Main thread.
class TAccountsModel
{
public:
    struct TAccountApp
    {
        QString LicName;
        bool Exists = false;  // ticked: the account exists in that application
        bool Licenced = false;  // otherwise the node is disabled
        bool Active = false;  // the server's "Active" attribute (the users page marks it)
        bool Selected = false;
    };

    // The texts of one kind of account, as the users model gives them.
    struct TAccountTexts
    {
        QString NameElement;  // the list document's element of one account: "user"
        TListBound NameBound;  // the most accounts the list may hold: kUserListBound
        QString ListWhat;  // the list's operation, for its error messages: "UserList"
        QString AppsWhat;  // the applications' operation: "UserLicList"
        TMarkup Exists;  // before the name and " již existuje!": "Uživatel se jménem "
        TMarkup DeleteQuestion;  // before the name and "?": "Odebrat uživatele "
        QString DeleteCaption;  // the removal's progress run: "Odebírání uživatele"
        TMarkup Removed;  // before an application the account left: "Uživatel odebrán z "
    };

    virtual ~TAccountsModel();
    TAccountsModel(const TAccountsModel&) = delete;
    TAccountsModel& operator=(const TAccountsModel&) = delete;

    // The account list, sorted; its focused account ("" for none) and whether it is enabled.
    const QStringList& Names() const { return FNames; }
    const QString& FocusedName() const { return FFocusedName; }
    bool NamesEnabled() const { return FNamesEnabled; }
    const QList<TAccountApp>& Apps() const { return FApps; }
    bool AppsEnabled() const { return FAppsEnabled; }
    // The connected flag at the last load.
    bool Connected() const { return FConnected; }
    bool CanAdd() const { return FConnected; }
    bool CanDelete() const { return FConnected && !FFocusedName.isEmpty(); }

    // The three loads of the page's showing, in this order.
    void LoadAll();
    // Takes the connected flag; reads the account list. No account is focused afterwards. A list
    // past its bound is refused (shown) and leaves the list empty and disabled, as a failed read.
    void LoadNames();
    // Reads the applications of the focused account (at most kApplicationListBound) and selects
    // them all.
    void LoadApplications();
    // Reads the details over the ticked and selected applications; selected but unticked
    // applications are deselected first. Without any, the details are cleared. Does nothing
    // when called from inside itself.
    void LoadDetails();

    // Focuses Name (one of Names(); "" for none) and reads its applications and details.
    void FocusName(const QString& Name);
    // Selects the applications whose identifiers Selected holds and reads the details anew.
    void SelectApps(const QStringList& Selected);

    // A new account of that name, only in the list until an application is ticked. False (after
    // a warning) when the list has an account of that name (letter case ignored).
    bool AddName(const QString& Name);
    // Creates the account Name in the application LicName (Ticked) or removes it there, then
    // reads the details anew. Nothing at all unless Name is the focused account and LicName one
    // of its applications: a tick acts on the account and the application it was given for, or
    // not at all. The tick takes the server's answer only while both are still shown; a call the
    // server refused or that never went out leaves it as it was, one of unknown fate (its answer
    // lost or unreadable) keeps what the user set. Taken by value: a caller may pass the model's own texts, which a
    // reload replaces.
    void TickApp(QString Name, QString LicName, bool Ticked);
    // Asks, then removes the focused account from every application in which it exists, under a
    // progress run. The account leaves the list only when nothing failed or was interrupted.
    void DeleteFocused();

    // An account list's answer Text (of the operation What): the names of the root's elements
    // Element (at most Bound of them), sorted, and the message of the names left out
    // (TLeftOutEntries; empty for none). Throws for a text that is no document and a list past
    // its bound. Any thread.
    struct TNamesRead
    {
        QStringList Names;
        QString LeftOut;
    };
    static TNamesRead ReadNames(
        const QString& Text, const QString& What, const QString& Element, const TListBound& Bound);

    // How the account list changed since the last TakeNamesEdit: not at all, one account added
    // or removed at Row (of the list as it is now, and as it was before the removal), or more
    // (read anew, cleared, several edits): then the list is to be shown whole.
    struct TNamesEdit
    {
        enum TKind { nkNone, nkWhole, nkInserted, nkRemoved };
        TKind Kind = nkWhole;
        int Row = -1;
    };
    TNamesEdit TakeNamesEdit() { return std::exchange(FNamesEdit, TNamesEdit {TNamesEdit::nkNone, -1}); }

    // The identifiers of the selected applications, each once (letter case ignored).
    QStringList SelectedLicNames() const;

protected:
    // Session is borrowed and must outlive the model.
    TAccountsModel(const TlxSession& Session, TAccountTexts Texts);

    // The call that lists the accounts. It runs on a call thread apart from the model, which may
    // be gone before it ends: a plain function of the server and the login.
    using TNamesCall = QString (*)(LumerixController& Server, TCID Id, const QString& Auth);
    virtual TNamesCall ListNames() const = 0;
    // The server calls of the account kind, each after the client identifier and authentication.
    virtual QString ListApps(
        LumerixController& Server, TCID Id, const QString& Auth, const QString& Name)
        = 0;
    // Creates Name in one application, with the values the details show.
    virtual void AddToApp(LumerixController& Server, TCID Id, const QString& Auth,
        const QString& Name, const QString& LicName)
        = 0;
    virtual void RemoveFromApp(LumerixController& Server, TCID Id, const QString& Auth,
        const QString& Name, const QString& LicName)
        = 0;
    // Reads the details of Name merged over LicNames (identifiers joined by ";") from the server
    // and shows them; a failure of the call or an answer that is no document is shown and clears
    // the details.
    virtual void ReadDetails(const QString& Name, const QString& LicNames) = 0;
    virtual void ClearDetails() = 0;

    // How a progress run over applications ended.
    struct TAppRun
    {
        int Succeeded = 0;
        int Failed = 0;
        bool Interrupted = false;
        bool Stopped = false;  // the server stopped answering or was lost
    };
    // One call for one application of a run; it writes the line of its success.
    using TAppCall = std::function<void(
        LumerixController& Server, TCID Id, const QString& Auth, const QString& LicName)>;
    // One progress run of Caption with a step per application of Apps (a copy: the list may be
    // read again while the run waits). Op runs, under the busy cursor, for every application
    // whose member Needed is true (every one for null), through the proxy of the run's start: a
    // session lost meanwhile fails its calls at once with the failure that lost it. A fault of the
    // server writes the error line and the run goes on with the next application; a failure on
    // the transport (no answer in time, no connection, a lost session) writes its line once and
    // stops the run, the rest written as not done, so that a silent server is asked once. An
    // interrupt ends the run after the current step.
    TAppRun RunOverApps(const QString& Caption, QList<TAccountApp> Apps,
        bool TAccountApp::*Needed, const TAppCall& Op) const;

    const TlxSession& FSession;
    const TAccountTexts FTexts;

private:
    // Notes an edit of the account list for TakeNamesEdit.
    void NoteNamesEdit(TNamesEdit::TKind Kind, int Row);
    // Whether the model's state is that of a live session. When the session was lost since the
    // last load (the tick checks it also while a handler of the page runs), the model takes the
    // state of a disconnected one (every list empty and disabled), asking nothing and telling
    // nothing: the session's failure was told where it was met.
    bool Live();

    bool FConnected = false;
    bool FInLoadDetails = false;
    QStringList FNames;
    TNamesEdit FNamesEdit;  // since the last TakeNamesEdit
    QString FFocusedName;
    bool FNamesEnabled = false;
    QList<TAccountApp> FApps;
    bool FAppsEnabled = false;
};
