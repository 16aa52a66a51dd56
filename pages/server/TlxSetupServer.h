#pragma once
#include "console/TlxBaseSetupFrame.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TcrTreeView;
class IXmlDocument;
class TlxServerModel;

// The page "Lumerix": who and what the connected server is, the states of its modules, its SSL
// and SMTP settings in short, the statistics it counts (refreshed every second in place, so that
// the tree keeps its nodes, expansion, focus and selection) and its log. TlxServerModel asks the
// server and holds what is shown; the page mirrors it. The SSL settings and the remote-access
// users are changed only over the direct local connection: elsewhere their buttons are disabled
// and say why. Main thread.
class TlxSetupServer : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxSetupServer";

    explicit TlxSetupServer(QWidget* Owner = nullptr);
    ~TlxSetupServer() override;

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Lumerix"); }
    // The full refresh, statistics last.
    void DoOnShow() override;
    // The full refresh when the connected state changed.
    void DoOnUpdateControls() override;
    // The statistics, once a second.
    TPollFetch DoOnPoll() override;
    // The page keeps no settings.
    void LoadConfiguration(TCustomIniFile&) override {}
    void SaveConfiguration(TCustomIniFile&) override {}

    // Fetches the statistics and brings the tree up to date (empties it when not connected).
    void FillStatistics();
    // Brings the tree in line with a statistics document.
    void ShowStatistics(const IXmlDocument& Statistics);

    // The save dialog for the log, preset to Preset; empty when cancelled. Tests replace it.
    std::function<QString(const QString& Preset)> ChooseLogFile;

    TlxServerModel* Model() const { return FModel.get(); }

    // The handlers of the page's buttons, which run them as the page's actions (TlxSession::Act;
    // a failure that one of them leaves to its caller is shown there).
    void btnSSLSetupClick();
    void SMTPSetupBtnClick();
    void RemoteAccessBtnClick();
    void ShowLogBtnClick();
    void SaveLogBtnClick();
    void ClearBtnClick();
    void DataSetupBtnClick();
    void AppSetupBtnClick();
    void PortableSetupBtnClick();

private:
    TlxServerModel& TheModel();
    // Shows the model's view in the labels and buttons.
    void ShowView();

    std::unique_ptr<TlxServerModel> FModel;
    QLineEdit* FServerId = nullptr;
    std::array<QLabel*, 5> FStateLabels {};
    QToolButton* FDataSetupBtn = nullptr;
    QToolButton* FAppSetupBtn = nullptr;
    QToolButton* FPortableSetupBtn = nullptr;
    QLineEdit* FIpEdi = nullptr;
    QLineEdit* FCompNameEdi = nullptr;
    QLabel* FBuildTime = nullptr;
    QLabel* FPlatform = nullptr;
    QToolButton* FRemoteAccessBtn = nullptr;
    QLabel* FSslState = nullptr;
    QLabel* FSslCertificate = nullptr;
    QLabel* FSslPrivateKey = nullptr;
    QLabel* FSmtpAddress = nullptr;
    QLabel* FSmtpPort = nullptr;
    QLabel* FSmtpUse = nullptr;
    QToolButton* FSslSetupBtn = nullptr;
    QToolButton* FSmtpSetupBtn = nullptr;
    TcrTreeView* FStatsTree = nullptr;
    QToolButton* FShowLogBtn = nullptr;
    QToolButton* FSaveLogBtn = nullptr;
    QToolButton* FClearBtn = nullptr;
};
