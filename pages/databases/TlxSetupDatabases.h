#pragma once
#include "console/TlxBaseSetupFrame.h"
#include "pages/databases/DatabasesModel.h"

#include <functional>

class QLabel;
class QToolButton;
class TcrComboEdit;
class TcrTreeView;

// The page "Databáze": the server's databases with their folders, the information of the
// focused one, and the actions on them (TDatabasesModel does the server's part). The default
// folder is changed only over the direct local connection, where the server's folders are this
// computer's: it is chosen with this computer's folder dialog. Every action reads the page anew,
// so it then shows the server's real state. Main thread.
class TlxSetupDatabases : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxSetupDatabases";

    explicit TlxSetupDatabases(QWidget* Owner = nullptr);
    ~TlxSetupDatabases() override;

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Databáze"); }
    void DoOnShow() override;
    // Loads the page again when the connected state changed since the last load.
    void DoOnUpdateControls() override;
    void LoadConfiguration(TCustomIniFile& Cfg) override;
    void SaveConfiguration(TCustomIniFile& Cfg) override;

    // This computer's folder dialog for the new default folder; empty when cancelled. Tests
    // replace it.
    std::function<QString()> ChooseLocalFolder;

    const QList<TDatabaseRow>& Rows() const { return FRows; }
    // The text the list shows in Column of row Index, and whether that text is grey.
    QString CellText(int Index, int Column) const;
    bool CellGrey(int Index, int Column) const;
    // Focuses row Index (-1: none), which shows its information.
    void FocusRow(int Index);
    int FocusedRow() const;

    void InsertBtnClick();
    void ModifyBtnClick();
    void RenameBtnClick();
    void DeleteBtnClick();
    void AutoDetectBtnClick();
    void DatabaseRootEdiButtonClick();

private:
    void Load();
    // Enables the row buttons and shows the focused row's information.
    void FocusChanged();
    void ClearInfo();

    bool FConnected = false;
    QList<TDatabaseRow> FRows;
    TcrComboEdit* FDatabaseRootEdi = nullptr;
    TcrTreeView* FDbTree = nullptr;
    QToolButton* FAutoDetectBtn = nullptr;
    QToolButton* FInsertBtn = nullptr;
    QToolButton* FModifyBtn = nullptr;
    QToolButton* FRenameBtn = nullptr;
    QToolButton* FDeleteBtn = nullptr;
    QLabel* FDbName = nullptr;
    QLabel* FDbTbls = nullptr;
    QLabel* FDbSize = nullptr;
};
