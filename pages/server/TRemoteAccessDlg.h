#pragma once
#include "pages/server/RemoteAccessModel.h"
#include "platform/vtree/VtNode.h"
#include "ui/forms/TxForm.h"

class QToolButton;
class TcrTreeView;
class TlxSession;

// "Uživatelé pro vzdálený přístup": the users who may administer the server over a saved
// connection. Every change goes to the server at once (TRemoteAccessModel) as the dialog's own
// action (TlxSession::Act: the dialog refuses input while it waits) and the list shows it only once
// the server accepted it; a refused change leaves the row as it was and the dialog open. A new user's generated password is shown once and kept nowhere. Each row holds its user's
// record without any password; the tick is the permission. The column layout is kept beside the
// dialog's placement; no field text is stored. Main thread.
class TRemoteAccessDlg : public TxForm
{
    Q_OBJECT

public:
    // Shows the dialog over the main window's session, only on the direct local connection and
    // only when the list could be read.
    static void Execute(QWidget* Owner = nullptr);

    // Session is borrowed and must outlive the dialog.
    explicit TRemoteAccessDlg(const TlxSession& Session, QWidget* Owner = nullptr);
    ~TRemoteAccessDlg() override;

    // Fills the list from the server; false (after the failure was shown) when it cannot be read.
    bool LoadRemoteUsers();
    void UpdateButtons();

    void InsertBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void DbPasswordBtnClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    // Appends a row for User with its tick.
    TVtNode AppendUser(const TRemoteUser& User, bool Permitted);
    // The focused row's user; null without one.
    TRemoteUser* FocusedUser() const;
    // Sends a tick the user set; false (refusing it) when the server did not accept it.
    bool TreeChecking(TVtNode Node, bool Permit);
    void FocusRow(TVtNode Node);

    TRemoteAccessModel FModel;
    TcrTreeView* FTree;
    QToolButton* FInsertBtn;
    QToolButton* FEditBtn;
    QToolButton* FDeleteBtn;
    QToolButton* FDbPasswordBtn;
    QToolButton* FCancelBtn;
    bool FLoading = false;  // ticks set by the list itself are not sent
};
