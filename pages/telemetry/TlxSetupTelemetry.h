#pragma once
#include "console/TlxBaseSetupFrame.h"
#include "foundation/MemIniFile.h"
#include "pages/telemetry/TelemetryAccumulator.h"
#include "pages/telemetry/TelemetryStore.h"

#include <memory>

class QToolButton;
class TidaBrowser;

// The page "Telemetrie": the server's telemetry downloaded into the connection's local table
// (TTelemetryStore) and shown one column per channel, with highlighted limits and the marks of
// server starts and stops; it finds the previous or next server start, the measurement of the
// time that the log page last had focused, deletes the server's file and writes the statistics
// report. Every showing re-opens the table and downloads what is new. Main thread.
class TlxSetupTelemetry : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxSetupTelemetry";

    explicit TlxSetupTelemetry(QWidget* Owner = nullptr);
    ~TlxSetupTelemetry() override;

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Telemetrie"); }
    void DoOnShow() override;
    // Keeps the focused measurement and publishes its time for the log page; closes the table.
    void DoOnHide() override;
    // Opens the page again when the connected flag or the connection's name changed.
    void DoOnUpdateControls() override;
    void LoadConfiguration(TCustomIniFile& Cfg) override;
    void SaveConfiguration(TCustomIniFile& Cfg) override;

    void RefreshBtnClick();
    void FindPrevRestartBtnClick();
    void FindNextRestartBtnClick();
    void FindLogBtnClick();
    void StatBtnClick();
    void DeleteBtnClick();

    // Asks for the period of the statistics; none when cancelled. Tests replace it.
    std::function<std::optional<TTelemetryPeriod>()> ChoosePeriod;

    TidaBrowser* Browser() const { return FBrowser; }
    TTelemetryStore* Store() const { return FStore.get(); }
    // The measurement the browser has focused; none without one.
    std::optional<TLumerixTelemetryRec> FocusedRecord() const;

private:
    void OpenLocalTelemetry();
    void UpdateButtons();
    // Binds the browser to a cursor of its own over the open table, focused on Focus.
    void Bind(const TLumerixTelemetryRec& Focus);
    void FindRestart(bool Next);
    // Focuses Rec's row (re-reading the browser's window around it).
    void ShowRecord(const TLumerixTelemetryRec& Rec);
    void SaveLayout();
    // Keeps the browser's header layout and unbinds it from the table.
    void ReleaseBrowser();

    std::unique_ptr<TTelemetryStore> FStore;
    bool FConnected = false;
    QString FConnectionName;
    TLumerixTelemetryRec FFocus;  // Number 0: none
    TMemIniFile FLayout;  // the browser's header layout between bindings

    TidaBrowser* FBrowser = nullptr;
    QToolButton* FRefreshBtn = nullptr;
    QToolButton* FFindPrevRestartBtn = nullptr;
    QToolButton* FFindNextRestartBtn = nullptr;
    QToolButton* FFindLogBtn = nullptr;
    QToolButton* FStatBtn = nullptr;
    QToolButton* FDeleteBtn = nullptr;
};
