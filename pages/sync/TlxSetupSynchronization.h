#pragma once
#include "console/TlxBaseSetupFrame.h"
#include "pages/shared/ReplicationPoll.h"
#include "pages/sync/SyncTypes.h"

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class THtmlReport;
class TcrMemo;
class TcrTreeView;

// The page "Synchronizace dat": the synchronisation module's projects with their live state,
// its log and message counters, polled every second, and the actions on the projects and the
// module (TSyncPageModel makes the calls). The project list is rebuilt on every tick; the focus
// stays on the project of the same name, wherever its row now stands, and leaves the list when
// that project is gone. Every action takes the project's name when it starts, so a rebuild
// while its dialog is open changes nothing. Main thread.
class TlxSetupSynchronization : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxSetupSynchronization";

    explicit TlxSetupSynchronization(QWidget* Owner = nullptr);
    ~TlxSetupSynchronization() override;

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Synchronizace dat"); }
    // Reads the whole log again and polls at once.
    void DoOnShow() override;
    void DoOnUpdateControls() override;
    void LoadConfiguration(TCustomIniFile& Cfg) override;
    void SaveConfiguration(TCustomIniFile& Cfg) override;

    // Shows the statistics report; tests replace it.
    std::function<void(THtmlReport& Report)> ShowReport;

    TcrTreeView* Tree() const { return FTree; }
    // The rows as the last tick read them, in list order.
    std::vector<TSyncProjectRow> Rows() const;
    // The text of Column in row Index.
    QString CellText(int Index, int Column) const;
    int CellImage(int Index, int Column) const;
    // The focused project's name; empty without one.
    QString FocusedProject() const;
    // Focuses the row of the project Name (none for an unknown name).
    void FocusProject(const QString& Name);

    void ProjectAddBtnClick();
    void ProjectDeleteBtnClick();
    void ProjectEditBtnClick();
    void EstablishBtnClick();
    void RestartBtnClick();
    void TableBtnClick();
    void UsersBtnClick();
    void MsgBtnClick();
    void ProjectServersBtnClick();
    void StatBtnClick();
    void CommonRestartBtnClick();
    void CommonCfgBtnClick();
    void LogClearBtnClick();

private:
    // One poll: the state document into the list, the log and the counters.
    void RefreshInfo();
    void UpdateButtons();
    bool Connected() const;
    // Runs Action with the focused project's name; nothing without one.
    void WithFocusedProject(const std::function<void(const QString& Name)>& Action);

    TReplicationPoll FPoll;
    TcrTreeView* FTree = nullptr;
    TcrMemo* FLogEdi = nullptr;
    QLabel* FLogCountEdi = nullptr;
    QPushButton* FLogClearBtn = nullptr;
    QPushButton* FProjectAddBtn = nullptr;
    QPushButton* FProjectDeleteBtn = nullptr;
    QPushButton* FProjectEditBtn = nullptr;
    QPushButton* FEstablishBtn = nullptr;
    QPushButton* FRestartBtn = nullptr;
    QPushButton* FTableBtn = nullptr;
    QPushButton* FUsersBtn = nullptr;
    QPushButton* FMsgBtn = nullptr;
    QPushButton* FProjectServersBtn = nullptr;
    QPushButton* FStatBtn = nullptr;
    QPushButton* FCommonRestartBtn = nullptr;
    QPushButton* FCommonCfgBtn = nullptr;
};
