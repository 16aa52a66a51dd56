#pragma once
#include "console/TlxBaseSetupFrame.h"
#include "foundation/DateTime.h"
#include "pages/log/LogModel.h"
#include "pages/log/LumerixLogRec.h"

#include <QString>

#include <memory>
#include <optional>

class QToolButton;
class TLogFilterDlg;
class TidaBrowser;

// The page "Zprávy": the server's message log, downloaded into the connection's local table and
// shown in a data browser through the filter of TLogFilterDlg, with the read-back of older
// messages, the server's log settings, the delete of the server's log file and the jump to the
// time that the telemetry page had focused. TLogModel does the table and server part. Every
// showing opens the table again and downloads what is new; hiding closes it and keeps the
// focused message. Main thread.
class TlxSetupLog : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxSetupLog";

    explicit TlxSetupLog(QWidget* Owner = nullptr);
    ~TlxSetupLog() override;

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Zprávy"); }
    void DoOnCreate() override;
    void DoOnDestroy() override;
    void DoOnShow() override;
    // Keeps the focused message and publishes its time as the main window's focused time, then
    // closes the table.
    void DoOnHide() override;
    // Opens the page again when the connected flag or the connection's name changed.
    void DoOnUpdateControls() override;
    void LoadConfiguration(TCustomIniFile& Cfg) override;
    void SaveConfiguration(TCustomIniFile& Cfg) override;

    // Shows the first message at or after Time: at once while the table is open, otherwise when
    // the page is shown next (the telemetry page's jump to the log).
    void GotoTime(TDateTime Time);
    // Makes the console's log page the active page, showing the first message at or after Time
    // (GotoTime). False when the console has no log page.
    static bool ShowInConsole(TDateTime Time);

    void OpenLocalLog();
    void UpdateButtons();
    void RefreshBtnClick();
    void ReadBackBtnClick();
    void FiltrBtnClick();
    void FindTelemetryBtnClick();
    void DeleteBtnClick();
    void CfgBtnClick();

    TidaBrowser* Browser() const { return FBrowser; }
    TLogFilterDlg* Filter() const { return FFilter; }
    // The table part; none before the first showing.
    TLogModel* Model() const { return FModel.get(); }
    // The message focused when the page was last hidden (Number 0: none).
    const TLumerixLogRec& Focus() const { return FFocus; }
    // The browser's focused message, when it has one.
    std::optional<TLumerixLogRec> FocusedMessage() const;

private:
    // The new-messages question; lbCancel when the dialog is cancelled.
    TLogBacklogChoice AskBacklog(std::int64_t Backlog);
    // Binds the browser to a filtered duplicate of the table.
    void BindBrowser();
    void ShowMessage(const TLumerixLogRec& Message);
    void SaveHeaderLayout();
    void Reread();

    bool FConnected = false;
    QString FConnectionName;
    // Shared with the handler that runs on it, so that the model outlives its own work.
    std::shared_ptr<TLogModel> FModel;
    TLogFilterDlg* FFilter = nullptr;  // child window, made by DoOnCreate, freed by DoOnDestroy
    TLumerixLogRec FFocus;
    std::optional<TDateTime> FGotoTime;  // a jump waiting for the next opening
    TidaBrowser* FBrowser = nullptr;
    QToolButton* FRefreshBtn = nullptr;
    QToolButton* FReadBackBtn = nullptr;
    QToolButton* FFiltrBtn = nullptr;
    QToolButton* FFindTelemetryBtn = nullptr;
    QToolButton* FDeleteBtn = nullptr;
    QToolButton* FCfgBtn = nullptr;
};
