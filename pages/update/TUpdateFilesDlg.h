#pragma once
#include "pages/update/UpdateTypes.h"
#include "ui/forms/TxForm.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;
class TcrTreeView;
class TlxSession;

// The files of a server project grouped by proxy directory, as the files dialog lists them.
struct TUpdateProxyGroup
{
    QString Proxy;
    TUpdateRecs Files;
};
using TUpdateProxyGroups = std::vector<TUpdateProxyGroup>;

// Groups a file table as the server sends it: consecutive rows of one proxy directory (letter
// case ignored) form a group.
TUpdateProxyGroups GroupUpdateFiles(const TUpdateRecs& Files);
// The group of Groups named Proxy (letter case ignored); -1 for none.
int FindUpdateGroup(const TUpdateProxyGroups& Groups, const QString& Proxy);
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

    const TUpdateProxyGroups& Groups() const { return FGroups; }
    // Whether the release button publishes a version.
    bool Changed() const { return FChanged; }
    // Focuses and selects the proxy directory Group's row, or its file File (-1: the directory).
    void FocusRow(int Group, int File);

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
    // The focused row as group and file index (file -1 for a proxy directory row; group -1 for
    // none).
    std::pair<int, int> FocusedRow() const;
    void ShowGroups(int Group, int File);
    void UpdateButtons();
    void RemoveFiles(int Group, const std::vector<int>& Files);

    const TlxSession& FSession;
    TUpdateProjectCfg FCfg;
    TUpdateProxyGroups FGroups;
    bool FChanged = false;
    bool FShown = false;
    QString FLastFileName;
    TcrTreeView* FTree = nullptr;
    QLineEdit* FCommentEdi = nullptr;
    QPushButton* FAddProxyBtn = nullptr;
    QPushButton* FAddFileBtn = nullptr;
    QPushButton* FRemoveBtn = nullptr;
    QPushButton* FDeleteBtn = nullptr;
    QPushButton* FReleaseBtn = nullptr;
};
