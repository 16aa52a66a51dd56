#pragma once
#include "console/TlxBaseSetupFrame.h"
#include "pages/shared/ReplicationPoll.h"
#include "pages/update/UpdatePageModel.h"

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QSplitter;
class TcrComboEdit;
class TcrMemo;
class TcrTreeView;

// The page "Aktualizace programů a dat": the update module's projects with their live state and
// the module's log, polled on every tick, and the actions on projects and on the module
// (TUpdatePageModel does the server's part). The default location of applications is changed
// only over the direct local connection, where the server's folders are this computer's: it is
// chosen with this computer's folder dialog. Main thread.
class TlxSetupUpdate : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxSetupUpdate";

    explicit TlxSetupUpdate(QWidget* Owner = nullptr);
    ~TlxSetupUpdate() override;

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Aktualizace programů a dat"); }
    void DoOnShow() override;
    // The poll, the buttons, and the page shown again when the connected state changed.
    void DoOnUpdateControls() override;
    // The module's state once a second.
    TPollFetch DoOnPoll() override;
    void LoadConfiguration(TCustomIniFile& Cfg) override;
    void SaveConfiguration(TCustomIniFile& Cfg) override;

    // This computer's folder dialog for the new default location; empty when cancelled. Tests
    // replace it.
    std::function<QString()> ChooseLocalFolder;

    const std::vector<TUpdateRow>& Rows() const { return FRows; }
    // The text the tree shows in Column of row Index.
    QString CellText(int Index, int Column) const;
    void FocusRow(int Index);
    int FocusedRow() const;

    void RootEdiButtonClick();
    void AddBtnClick();
    void RemoveBtnClick();
    void SettingsBtnClick();
    void FilesBtnClick();
    void EstablishBtnClick();
    void InstallBtnClick();
    void RestartBtnClick();
    void CommonBtnClick();
    void LogClearBtnClick();

private:
    void RefreshInfo();
    // Reads an answer's projects into Rows.
    static TReplicationPoll::TRowsReader ReadRowsInto(std::vector<TUpdateRow>& Rows);
    // Shows what one poll brought.
    void ShowTick(const TReplicationTick& Tick, std::vector<TUpdateRow> Rows);
    void UpdateButtons();
    // The focused row, copied (the next tick may rebuild the list); nothing without one.
    std::optional<TUpdateRow> Focused() const;

    TReplicationPoll FPoll {UpdateReplicationPage.AfterFailedQuery, UpdateReplicationPage.StateQuery};
    std::vector<TUpdateRow> FRows;
    bool FConnected = false;
    bool FClientExists = false;
    TcrComboEdit* FRootEdi = nullptr;
    TcrTreeView* FTree = nullptr;
    QSplitter* FSplit = nullptr;
    TcrMemo* FLogEdi = nullptr;
    QLabel* FLogCountEdi = nullptr;
    QPushButton* FLogClearBtn = nullptr;
    QPushButton* FAddBtn = nullptr;
    QPushButton* FRemoveBtn = nullptr;
    QPushButton* FSettingsBtn = nullptr;
    QPushButton* FFilesBtn = nullptr;
    QPushButton* FEstablishBtn = nullptr;
    QPushButton* FInstallBtn = nullptr;
    QPushButton* FRestartBtn = nullptr;
    QPushButton* FCommonBtn = nullptr;
};
