#pragma once
#include "pages/shared/ReplicationProjectPage.h"
#include "pages/sync/SyncPageModel.h"
#include "pages/sync/TSyncProjectCfgDlg.h"

class QPushButton;

// The page "Synchronizace dat": the synchronisation module's projects with their live state,
// its log and message counters, polled every second, and the actions on the projects and the
// module (TSyncPageModel makes the calls). The list, the poll and the shared project actions are
// TlxReplicationProjectPage's; every action takes the project's name when it starts. Main thread.
class TlxSetupSynchronization : public TlxReplicationProjectPage<TSyncPageModel, TSyncProjectCfgDlg>
{
    Q_OBJECT
public:
    explicit TlxSetupSynchronization(QWidget* Owner = nullptr);
    ~TlxSetupSynchronization() override;

    QString Caption() const override { return QStringLiteral("Synchronizace dat"); }

    void EstablishBtnClick();
    void RestartBtnClick();
    void TableBtnClick();
    void UsersBtnClick();
    void MsgBtnClick();
    void ProjectServersBtnClick();
    void StatBtnClick();
    void CommonCfgBtnClick() override;

private:
    void UpdateButtons() override;

    QPushButton* FEstablishBtn = nullptr;
    QPushButton* FRestartBtn = nullptr;
    QPushButton* FTableBtn = nullptr;
    QPushButton* FUsersBtn = nullptr;
    QPushButton* FMsgBtn = nullptr;
    QPushButton* FProjectServersBtn = nullptr;
    QPushButton* FStatBtn = nullptr;
};
