#pragma once
#include "pages/sync/SyncTypes.h"
#include "platform/vtree/VtNode.h"
#include "ui/forms/TxForm.h"

#include <QStringList>

#include <cstdint>

class QAction;
class QFileDialog;
class QLabel;
class QToolButton;
class QWidget;
class TcrTreeView;

// The tables dialog of a synchronisation project: the shared tables and their five permissions,
// table passwords, copying permissions between tables, replacing a server's identifier
// throughout ("Migrace"), a report, and the export and import of the table-list file (".synt").
// Makes no server call.
class TSyncTablesDlg : public TxForm
{
    Q_OBJECT

public:
    // Shows the dialog over Owner (none: the active window) for the project Cfg on the server
    // ServerId, with the servers permissions may name and the tables of the application's
    // database that may be shared. True when the user confirmed with OK, and Tables then holds
    // the result (sorted by name); Cancel leaves Tables as it was.
    static bool Execute(const TSyncProjectCfg& Cfg, quint32 ServerId, const TSyncServerLicences& Servers,
        const QStringList& TableNames, TSyncProjectTableRecs& Tables, QWidget* Owner = nullptr);

    TSyncTablesDlg(const TSyncProjectCfg& Cfg, std::uint32_t ServerId, const TSyncServerLicences& Servers,
        const QStringList& TableNames, const TSyncProjectTableRecs& Tables, QWidget* Owner = nullptr);

    // The result once the dialog closed with OK.
    const TSyncProjectTableRecs& Tables() const { return FTables; }
    // The rows as they stand, in the tree's order.
    TSyncProjectTableRecs Rows() const;

    void UpdateButtons();
    void AddBtnClick();
    void DeleteBtnClick();
    void PasswordBtnClick();
    // Edits permission Index (0 Allow ... 4 CompleteArchive) of the selected rows.
    void PermitionBtnClick(int Index);
    void ChangeServerBtnClick();
    void CopyMnuClick();
    void PasteMnuClick();
    void SestavaBtnClick();
    void ExportBtnClick();
    void ImportBtnClick();
    void OkBtnClick();

    // Writes the rows into FileName; false (and a message shown) when it could not be written.
    bool ExportTo(const QString& FileName);
    // Imports the tables of FileName; a file that cannot be read changes nothing.
    void ImportFrom(const QString& FileName);

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void FormShow();
    TSyncProjectTableRec& Row(TVtNode Node) const;
    TVtNode AddRow(const TSyncProjectTableRec& Table);
    void ApplyDisabled(TVtNode Node);
    void SortRows();
    void FocusFirstRow();
    std::vector<TVtNode> AllRows() const;
    QFileDialog* NewFileDialog(const char* Name, bool Save);

    TSyncProjectCfg FCfg;
    std::uint32_t FServerId;
    TSyncServerLicences FServers;
    QStringList FTableNames;
    TSyncProjectTableRecs FTables;
    TSyncProjectTableRec FClipboard;
    bool FShown = false;

    TcrTreeView* FTree = nullptr;
    QLabel* FCountBtn = nullptr;
    QToolButton* FAddBtn = nullptr;
    QToolButton* FDeleteBtn = nullptr;
    QToolButton* FPasswordBtn = nullptr;
    std::vector<QToolButton*> FPermitionBtns;
    QToolButton* FChangeServerBtn = nullptr;
    QToolButton* FImportBtn = nullptr;
    QToolButton* FExportBtn = nullptr;
    QToolButton* FSestavaBtn = nullptr;
    QToolButton* FOkBtn = nullptr;
    QToolButton* FCancelBtn = nullptr;
    QAction* FInsertMnu = nullptr;
    QAction* FDeleteMnu = nullptr;
    QAction* FPasswordMnu = nullptr;
    QAction* FSelectAllMnu = nullptr;
    QAction* FInvertAllMnu = nullptr;
    QAction* FCopyMnu = nullptr;
    QAction* FPasteMnu = nullptr;
};
