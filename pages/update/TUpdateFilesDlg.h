#pragma once
#include "pages/update/UpdateTypes.h"
#include "ui/forms/TxForm.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QLineEdit;
class QToolButton;
class TcrTreeView;
class TlxSession;

// One row of the files list: a file, or a proxy directory with its files under it (a
// directory's Rec holds the proxy name as its Proxy and FileName).
struct TUpdateFileRow
{
    bool IsProxy = false;
    TUpdateRec Rec;
    TUpdateRecs Files;  // a proxy directory's files
};
using TUpdateFileRows = std::vector<TUpdateFileRow>;

// The list of a file table as the server sends it: a row whose Proxy differs (letter case
// ignored) from the previous row's starts a proxy directory, under which it and the following
// rows of that directory stand; the rows before the first change (with an empty Proxy) stand at
// the top level. Sorted as SortUpdateFileRows sorts.
TUpdateFileRows UpdateFileRows(const TUpdateRecs& Files);
// Sorts the rows of each level by FileName in the Czech collation ignoring letter case; rows of
// the same name keep their order.
void SortUpdateFileRows(TUpdateFileRows& Rows);
// "Velikost": Size / 1024 with one decimal and " kB"; empty for a file marked for deletion.
QString UpdateFileSizeText(const TUpdateRec& File);

// "Soubory aktualizace projektu <name>": the files of a server project by proxy directory, their
// upload (TUpdateUploader), their removal from the update and the release of a new version.
// Every change goes to the server at once; the list mirrors the server's answers. Main thread.
class TUpdateFilesDlg : public TxForm
{
    Q_OBJECT
public:
    // Shows the dialog modally over the main window's session.
    static void Execute(const TUpdateProjectCfg& Cfg, const TUpdateRecs& Files);

    // Session is borrowed and must outlive the dialog.
    TUpdateFilesDlg(const TlxSession& Session, const TUpdateProjectCfg& Cfg, const TUpdateRecs& Files,
        QWidget* Owner = nullptr);
    ~TUpdateFilesDlg() override;

    // This computer's file dialog for the files to upload, opened at LastFileName(); empty when
    // cancelled. Tests replace it.
    std::function<QStringList()> ChooseFiles;
    // The first file chosen last time, kept in the form storage between showings.
    const QString& LastFileName() const { return FLastFileName; }

    // The list's rows as shown.
    const TUpdateFileRows& Rows() const { return FRows; }
    // Whether the release button publishes a version.
    bool Changed() const { return FChanged; }
    // Focuses and selects the top-level row Row, or the file File under it (-1: the row itself).
    void FocusRow(int Row, int File);

    void AddProxyBtnClick();
    void AddFileBtnClick();
    void RemoveBtnClick();
    void DeleteBtnClick();
    void ReleaseBtnClick();

protected:
    // The list's layout and the last file name are restored on the first showing and stored on
    // every hiding, in the form storage's section named after the class.
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    // The focused row as the top-level row and the file under it (-1 for the top-level row
    // itself); {-1, -1} for none.
    std::pair<int, int> FocusedRow() const;
    // The record of a row as FocusedRow gives it.
    TUpdateRec& RecOf(std::pair<int, int> Row);
    void ShowRows(std::pair<int, int> Focus);
    void UpdateButtons();

    const TlxSession& FSession;
    TUpdateProjectCfg FCfg;
    TUpdateFileRows FRows;
    bool FChanged = false;
    bool FShown = false;
    QString FLastFileName;
    TcrTreeView* FTree = nullptr;
    QLineEdit* FCommentEdi = nullptr;
    QToolButton* FAddProxyBtn = nullptr;
    QToolButton* FAddFileBtn = nullptr;
    QToolButton* FRemoveBtn = nullptr;
    QToolButton* FDeleteBtn = nullptr;
    QToolButton* FReleaseBtn = nullptr;
};
