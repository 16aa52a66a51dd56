#pragma once
#include "pages/sync/SyncTypes.h"
#include "ui/controls/LoadedValue.h"
#include "ui/forms/TxForm.h"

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
class TlxSession;

// "Synchronizace - nastavení  projektu": edits one synchronisation project's configuration in
// memory, offering the server's databases and client applications (the rules it checks are in
// SyncProjectCfgRules.h). An existing project keeps its name and mode. A typed password is kept
// only as its hash. Main thread.
class TSyncProjectCfgDlg : public TxForm
{
    Q_OBJECT
public:
    // Reads the lists from the main window's session (a failure throws out of here), shows the
    // dialog modally over Owner and on OK gives the edited configuration in Cfg and true.
    static bool Execute(TSyncProjectCfg& Cfg, QWidget* Owner = nullptr);

    // Shows Cfg with the given lists (databases and applications, in the server's order).
    TSyncProjectCfgDlg(const TSyncProjectCfg& Cfg, const QStringList& Databases,
        const QStringList& Licences, QWidget* Owner = nullptr);
    ~TSyncProjectCfgDlg() override;

    // The server's database names and application identifiers. Throws when a call fails.
    static QStringList ReadDatabases(const TlxSession& Session);
    static QStringList ReadLicences(const TlxSession& Session);

    // The configuration being edited; the result after OK.
    const TSyncProjectCfg& Cfg() const { return FCfg; }

    // Checks the entries and, when they pass, takes them and closes with OK; otherwise warns,
    // shows the page "Projekt" and focuses the refused entry.
    void OkBtnClick();
    // The ping interval's field was left: a changed interval of more than five minutes becomes
    // five minutes; the project's own interval stays, whatever it is.
    void ConnectIntervalEdiExit();

private:
    // The mode's buttons, by TSyncProjectMode.
    std::array<TcrRadioButton*, 2> ModeButtons() const;
    void ShowConnectionPage();
    // Whether Edit shows another interval than Seconds.
    static bool IntervalChanged(const TcrTimeEdit& Edit, std::int32_t Seconds);

    TSyncProjectCfg FCfg;
    TcrPageControl* FPages = nullptr;
    TcrPage* FProjectPage = nullptr;
    TcrPage* FConnectPage = nullptr;
    TcrEdit* FProjectNameEdi = nullptr;
    TcrCheckBox* FActiveEdi = nullptr;
    TcrRadioButton* FServerEdi = nullptr;
    TcrRadioButton* FClientEdi = nullptr;
    TLoadedRadio FMode;  // a mode without a button goes back as read
    TcrComboBox* FLicenceEdi = nullptr;
    TcrComboBox* FWorkDatabaseNameEdi = nullptr;
    TcrEdit* FPasswordEdi = nullptr;
    TcrEdit* FConnectAddressEdi = nullptr;
    TcrNumericEdit* FConnectPortEdi = nullptr;
    TLoadedNumber FConnectPort;  // a port outside the field's range goes back as read
    TcrTimeEdit* FConnectIntervalEdi = nullptr;
    TcrTimeEdit* FConnectErrorIntervalEdi = nullptr;
    TcrComboBox* FConnectTimeoutEdi = nullptr;
    TLoadedChoice FConnectTimeout;  // so does a time-out without a caption
    TcrMemo* FCommentEdi = nullptr;
    QToolButton* FOkBtn = nullptr;
    QToolButton* FCancelBtn = nullptr;
};
