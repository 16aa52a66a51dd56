#pragma once
#include "pages/shared/ReplicationProjectPage.h"
#include "pages/transfer/TTransferProjectCfgDlg.h"
#include "pages/transfer/TransferPageModel.h"

class QPushButton;

// The page "Přenos dat": the transfer module's projects with their live state, its log and
// message counters, polled every second, and the actions on the projects and the module
// (TTransferPageModel makes the calls). The list, the poll and the shared project actions are
// TlxReplicationProjectPage's; every action takes the project's name when it starts. Main thread.
class TlxSetupTransfer : public TlxReplicationProjectPage<TTransferPageModel, TTransferProjectCfgDlg>
{
    Q_OBJECT
public:
    explicit TlxSetupTransfer(QWidget* Owner = nullptr);
    ~TlxSetupTransfer() override;

    QString Caption() const override { return QStringLiteral("Přenos dat"); }

    void AccomplishBtnClick();
    void ProjectStatBtnClick();
    void CommonCfgBtnClick() override;

private:
    void UpdateButtons() override;

    QPushButton* FAccomplishBtn = nullptr;
    QPushButton* FProjectStatBtn = nullptr;
};
