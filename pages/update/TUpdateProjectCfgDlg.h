#pragma once
#include "pages/update/UpdateTypes.h"
#include "ui/controls/LoadedValue.h"
#include "ui/forms/TxForm.h"

#include <QString>
#include <QStringList>

#include <array>

class QToolButton;
class TcrCheckBox;
class TcrComboBox;
class TcrEdit;
class TcrMemo;
class TcrNumericEdit;
class TcrPage;
class TcrPageControl;
class TcrRadioButton;
class TcrTimeEdit;
class TcrTreeView;

// "Aktualizace - nastavení  projektu": edits one update project's configuration in memory, for
// a new project and for an existing one (whose name and mode stay), offering the server's
// databases (the rules it checks are in UpdateProjectCfgRules.h). A typed password is kept only
// as its hash. The caller sends the result; the dialog itself asks the server only to detect
// proxy directories ("Prohledat"), through the main window's session. Main thread.
class TUpdateProjectCfgDlg : public TxForm
{
    Q_OBJECT
public:
    // Reads the databases from the main window's session (a failure throws out of here), shows
    // the dialog modally over the main window and on OK gives the edited configuration in Cfg
    // and true. Root: the module's default location. DisableClient: client mode may not be
    // chosen.
    static bool Execute(const QString& Root, bool DisableClient, TUpdateProjectCfg& Cfg);

    // Shows Cfg with the given databases (in the server's order).
    TUpdateProjectCfgDlg(const QString& Root, bool DisableClient, const TUpdateProjectCfg& Cfg,
        const QStringList& Databases, QWidget* Owner = nullptr);
    ~TUpdateProjectCfgDlg() override;

    // The configuration being edited; the result after OK.
    const TUpdateProjectCfg& Cfg() const { return FCfg; }
    // The list's text of a proxy directory's folder: relative to the root.
    QString ProxyDirText(const TProxyPath& Proxy) const;

    // Checks the entries and, when they pass, takes them and closes with OK; otherwise warns,
    // shows the page of the refused entry and focuses it.
    void OkBtnClick();
    void AddProxyBtnClick();
    void EditProxyBtnClick();
    void DeleteProxyBtnClick();
    void DetectBtnClick();

private:
    // The buttons of the mode and of the installation, by TUpdateProjectMode and
    // TUpdateAutoInstallMode.
    std::array<TcrRadioButton*, 2> ModeButtons() const;
    std::array<TcrRadioButton*, 3> InstallButtons() const;
    void ShowPages();
    void ShowProxies(int Focus);
    int FocusedProxy() const;
    void UpdateProxyButtons();

    QString FRoot;
    TUpdateProjectCfg FCfg;
    bool FDisableClient = false;
    TProxyPaths FProxies;
    TcrPageControl* FPages = nullptr;
    TcrPage* FProjectPage = nullptr;
    TcrPage* FServerPage = nullptr;
    TcrPage* FConnectPage = nullptr;
    TcrPage* FProxiesPage = nullptr;
    TcrCheckBox* FActiveChk = nullptr;
    TcrRadioButton* FClientRb = nullptr;
    TcrRadioButton* FServerRb = nullptr;
    TLoadedRadio FMode;  // a mode without a button goes back as read
    TcrEdit* FNameEdi = nullptr;
    TcrEdit* FPasswordEdi = nullptr;
    TcrComboBox* FDatabaseCbx = nullptr;
    TcrEdit* FAddressEdi = nullptr;
    TcrNumericEdit* FPortEdi = nullptr;
    TLoadedNumber FPort;  // so does a port outside the field's range
    TcrComboBox* FTimeoutCbx = nullptr;
    TLoadedChoice FTimeout;  // and a time-out without a caption
    TcrTimeEdit* FIntervalEdi = nullptr;
    TcrRadioButton* FManualRb = nullptr;
    TcrRadioButton* FAtTimeRb = nullptr;
    TcrRadioButton* FImmediateRb = nullptr;
    TLoadedRadio FInstall;
    TcrTimeEdit* FInstallTimeEdi = nullptr;
    TcrTreeView* FProxyList = nullptr;
    QToolButton* FAddProxyBtn = nullptr;
    QToolButton* FEditProxyBtn = nullptr;
    QToolButton* FDeleteProxyBtn = nullptr;
    QToolButton* FDetectBtn = nullptr;
    TcrMemo* FCommentEdi = nullptr;
    QToolButton* FOkBtn = nullptr;
    QToolButton* FCancelBtn = nullptr;
};
