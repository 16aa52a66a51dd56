#pragma once
#include "console/LatestSend.h"
#include "console/TlxBaseSetupFrame.h"
#include "foundation/Markup.h"
#include "pages/applications/ApplicationsModel.h"
#include "platform/vtree/VtNode.h"

#include <array>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QToolButton;
class TcrCheckBox;
class TcrComboBox;
class TcrComboEdit;
class TcrEdit;
class TcrMemo;
class TcrNumericEdit;
class TcrPageControl;
class TcrTimeEdit;
class TcrTreeView;

// The page "Nastavení aplikací": the settings of one client application of the server at a time
// (titles, default file, the folder of its system database, the active flag, its layers and
// modules with their databases) and the tab "Podpora" (support-table test, test versions,
// automatic updates, archive maintenance with the archive information asked for every second).
// The page keeps no pending changes: each change goes to the server at once (TApplicationsModel
// does the server's part) and the page reads everything again when it is shown, when another
// application is chosen, when the connected state changes and on "Obnovit". A change the server
// does not take is told; a check box then shows the server's state again, and an action over
// several rows that fails part-way reads the page anew. Handlers that wait in a prompt copy what
// they act on first and give up when another application was loaded meanwhile. The controls of
// the tab "Podpora" and the active flag send every change (TLatestSend): they take each change at
// once while an earlier one waits for the server, and the last one always reaches it. Main thread.
class TlxSetupApplications : public TlxBaseSetupFrame
{
    Q_OBJECT
public:
    static constexpr char kClassName[] = "TlxSetupApplications";

    explicit TlxSetupApplications(QWidget* Owner = nullptr);
    ~TlxSetupApplications() override;

    QString ClassName() const override { return QString::fromLatin1(kClassName); }
    QString Caption() const override { return QStringLiteral("Nastavení aplikací"); }
    void DoOnShow() override;
    // Loads the page again when the connected state changed since the last load.
    void DoOnUpdateControls() override;
    // The archive information of the chosen application, once a second.
    TPollFetch DoOnPoll() override;
    void LoadConfiguration(TCustomIniFile& Cfg) override;
    void SaveConfiguration(TCustomIniFile& Cfg) override;

    const QString& ActiveLicName() const { return FActiveLicName; }
    // The rows as the lists show them, in the lists' order.
    QList<TLayerRow> LayerRows() const;
    QList<TModuleRow> ModuleRows() const;
    // Selects the rows of these layers or modules (and no other), the first of them focused.
    void SelectLayers(const QList<TLayerType>& Layers);
    void SelectModules(const QList<TAppModule>& Modules);
    // A user's click on the check box of a row.
    void ToggleLayer(TLayerType Layer);
    void ToggleModule(TAppModule Module);

    void LicencesEdiChange();
    void ActiveEdiClick();
    void AppTitleEdiButtonClick();
    void WndTitleEdiButtonClick();
    void DefaultAppTableNameEdiButtonClick();
    void CfgDbNameEdiButtonClick();
    void DbProxyEditMnuClick();
    void DbProxyDeleteMnuClick();
    void SetLayerMnuClick();
    void ResetLayerMnuClick();
    void AppModuleProxyEditMnuClick();
    void AppModuleProxyDeleteMnuClick();
    void SetAppModuleMnuClick();
    void ResetAppModuleMnuClick();

    void SupportTestBtnClick();
    void TestEdiClick(TAppVersionKind Kind);
    void VersionEdiChange(TAppVersionKind Kind);
    void AutoUpdateEdiClick(TAppVersionKind Kind);
    void RefreshBtnClick();
    void ArchiveAutoCleanedEdiClick();
    void ArchiveAutoTimeEdiChange();
    void ArchiveActDurabilityEdiChange();
    void ArchiveActDurabilityEdiExit();
    void ArchiveDocDurabilityEdiChange();
    void ArchiveCleanForceBtnClick();
    void ArchiveRestrucBtnClick();
    void ArchivePackBtnClick();
    void UpdateArchiveInfo();

private:
    // The sends of a check box that sends each change, and how often it changed.
    struct TBoxSends
    {
        TBoxSends(QObject* Host, QString What)
            : Sender(Host, std::move(What))
        {
        }
        TLatestSend Sender;
        quint64 Changes = 0;
    };
    // Sends a box's state to the server: true when it took it.
    using TBoxSet = std::function<TlxSession::TActionEnd(const TApplicationsModel& Server, const QString& LicName, bool Checked)>;

    void BuildHead();
    QWidget* BuildSupportPage(QWidget* Parent);
    TcrTreeView* BuildList(const char* Name, const QList<std::pair<QString, int>>& Columns);
    QAction* MenuItem(TcrTreeView* List, const char* Name, const QString& Caption, const QString& Hint,
        const QKeySequence& Shortcut, void (TlxSetupApplications::*Handler)());
    void ShowView(const TApplicationsView& View);
    void ShowSettings(const TApplicationSettingsView& Settings);
    void FillLists(const TApplicationSettingsView& Settings);
    TApplicationsModel Model() const;
    // After a prompt: false when another application was loaded meanwhile.
    bool StillShowing(const QString& LicName) const { return FActiveLicName == LicName && !LicName.isEmpty(); }
    // The handlers that the two lists share (TRow: TLayerRow or TModuleRow).
    template <class TRow> void RowChecked(TcrTreeView& List, TVtNode Node);
    template <class TRow> void SetRowsEnabled(TcrTreeView& List, bool Enabled);
    template <class TRow> void AssignProxy(TcrTreeView& List, const TMarkup& NoOwnProxy);
    template <class TRow> void RemoveProxy(TcrTreeView& List);
    void EditTitle(TcrComboEdit* Edit, const QString& DlgTitle, const QString& Title, bool Required,
        bool (TApplicationsModel::*Change)(const QString&, const QString&) const);
    // Shows Checked on Box without running its handler.
    void Revert(TcrCheckBox* Box, bool Checked);
    // Sends the state Box shows now through Sends with Set, for the application shown now.
    void SendBox(TBoxSends& Sends, TcrCheckBox* Box, TBoxSet Set);

    bool FConnected = false;
    QString FActiveLicName;
    QString FDbProxy;  // the chosen application's system database
    bool FUpdate = false;  // a load is under way: the change handlers do nothing

    TcrComboBox* FLicencesEdi = nullptr;
    TcrCheckBox* FActiveEdi = nullptr;
    TcrComboEdit* FAppTitleEdi = nullptr;
    TcrComboEdit* FWndTitleEdi = nullptr;
    TcrComboEdit* FDefaultAppTableNameEdi = nullptr;
    TcrComboEdit* FCfgDbNameEdi = nullptr;
    TcrPageControl* FPageControl = nullptr;
    TcrTreeView* FLayerList = nullptr;
    TcrTreeView* FAppModuleList = nullptr;

    QToolButton* FSupportTestBtn = nullptr;
    std::array<TcrCheckBox*, 2> FTestEdi {};
    std::array<TcrEdit*, 2> FVersionEdi {};
    std::array<TcrCheckBox*, 2> FAutoUpdateEdi {};
    QToolButton* FRefreshBtn = nullptr;
    TcrCheckBox* FArchiveAutoCleanedEdi = nullptr;
    TcrTimeEdit* FArchiveAutoTimeEdi = nullptr;
    TcrNumericEdit* FArchiveActDurabilityEdi = nullptr;
    TcrNumericEdit* FArchiveDocDurabilityEdi = nullptr;
    QToolButton* FArchiveCleanForceBtn = nullptr;
    QToolButton* FArchiveRestrucBtn = nullptr;
    QToolButton* FArchivePackBtn = nullptr;
    TcrMemo* FArchiveInfoEdi = nullptr;

    // Each sends for the application it was changed for (its licence name is the target).
    TBoxSends FActiveSends {this, QStringLiteral("Aktivní")};
    std::array<TBoxSends, 2> FTestSends {
        TBoxSends(this, QStringLiteral("Mapový klient (ASC) – testovat")),
        TBoxSends(this, QStringLiteral("Mapová aplikace (APP) – testovat"))};
    std::array<TLatestSend, 2> FVersionSends {
        TLatestSend(this, QStringLiteral("Mapový klient (ASC) – verze")),
        TLatestSend(this, QStringLiteral("Mapová aplikace (APP) – verze"))};
    std::array<TBoxSends, 2> FAutoUpdateSends {
        TBoxSends(this, QStringLiteral("Mapový klient (ASC) – automaticky aktualizovat")),
        TBoxSends(this, QStringLiteral("Mapová aplikace (APP) – automaticky aktualizovat"))};
    TBoxSends FArchiveAutoCleanedSends {this, QStringLiteral("automaticky čistit denně")};
    TLatestSend FArchiveAutoTimeSends {this, QStringLiteral("čas čištění archivu")};
    TLatestSend FArchiveActDurabilitySends {this, QStringLiteral("Maximální trvanlivost akcí")};
    TLatestSend FArchiveDocDurabilitySends {this, QStringLiteral("Trvanlivost dokumentace")};
};
