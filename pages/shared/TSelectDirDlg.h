#pragma once
#include "pages/shared/SelectDirModel.h"
#include "platform/vtree/VtNode.h"
#include "ui/forms/TxForm.h"

class QLabel;
class QToolButton;
class TcrTreeView;
class TlxSession;

// The modal picker of a folder on the server below a root folder, in which the user may also
// create, rename and remove folders. The folders come from the server level by level through
// TSelectDirModel; each row of the tree holds its model node. Every reading runs as the dialog's
// read (TlxSession::Read), every change as its action (TlxSession::Act): while one waits the
// dialog shows it and refuses the user's input; closing it ends either, and a login and the
// window's close end a reading. The dialog never touches this computer's files. It
// keeps its placement as every TxForm does. Main thread.
class TSelectDirDlg : public TxForm
{
    Q_OBJECT

public:
    // Shows the picker modally over the main window's session with Caption. Dir is the initial
    // folder on entry (empty or any path); on OK it becomes the chosen folder and the result is
    // true. Cancel, closing the window or no main window leaves Dir as it is and gives false.
    static bool Execute(const QString& Caption, const QString& Root, QString& Dir);

    // Session is borrowed and must outlive the dialog.
    TSelectDirDlg(const TlxSession& Session, const QString& Root, const QString& InitialDir, QWidget* Owner = nullptr);
    ~TSelectDirDlg() override;

    // The chosen folder once the dialog closed with OK; the initial folder until then.
    const QString& Dir() const { return FDir; }

    // Fills the tree afresh from the server and walks down to the initial folder (done as the
    // dialog's read when it is first shown: the dialog is modal and waits as it fills).
    void FormShow();
    // The focused row's folder (null without one).
    TDirNode* FocusedDir() const;

    void UpdateButtons();
    void OkBtnClick();
    void InsertBtnClick();
    void ModifyBtnClick();
    void DeleteBtnClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    // Shows Dir's row (found by walking down from the top row, expanding each row on the way)
    // as the focused and selected row; the row, or nil when Dir has none.
    TVtNode Reveal(const TDirNode* Dir);
    // The folder of Row, which is initialised first (null for nil).
    TDirNode* DirOf(TVtNode Row) const;
    // Rebuilds the child rows of Row from its folder's subfolders and expands it.
    void ShowChildren(TVtNode Row);
    // Reads the subfolders of Row's unread folder as the dialog's read, then shows them.
    void ReadChildrenLater(TVtNode Row);
    void TreeDblClick();

    TSelectDirModel FModel;
    QString FDir;
    bool FShown = false;
    QLabel* FDirEdi = nullptr;
    TcrTreeView* FTree = nullptr;
    QToolButton* FInsertBtn = nullptr;
    QToolButton* FModifyBtn = nullptr;
    QToolButton* FDeleteBtn = nullptr;
    QToolButton* FOkBtn = nullptr;
    QToolButton* FCancelBtn = nullptr;
};
