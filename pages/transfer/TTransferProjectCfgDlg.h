#pragma once
#include "pages/transfer/TransferTypes.h"
#include "ui/controls/LoadedValue.h"
#include "ui/forms/TxForm.h"

#include <QStringList>

#include <array>
#include <functional>

class QPushButton;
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

// "Přenos dat - nastavení  projektu": edits one transfer project's configuration in memory,
// offering the server's databases and, through the table picker, their tables (the rules it
// checks are in TransferProjectCfgRules.h). An existing project keeps its mode; its name stays
// editable. A typed password is kept only as its hash. Main thread.
class TTransferProjectCfgDlg : public TxForm
{
    Q_OBJECT
public:
    // Reads the databases from the main window's session (a failure throws out of here), shows
    // the dialog modally over Owner and on OK gives the edited configuration in Cfg and true.
    static bool Execute(TTransferProjectCfg& Cfg, QWidget* Owner = nullptr);

    // Shows Cfg with the given databases (in the server's order).
    TTransferProjectCfgDlg(const TTransferProjectCfg& Cfg, const QStringList& Databases,
        QWidget* Owner = nullptr);
    ~TTransferProjectCfgDlg() override;

    // The table names of a database; throws when they cannot be read. Execute reads them from
    // the session.
    std::function<QStringList(const QString& Database)> ReadTables;

    // The configuration being edited; the result after OK.
    const TTransferProjectCfg& Cfg() const { return FCfg; }

    // Checks the entries and, when they pass, takes them and closes with OK; otherwise warns,
    // shows the page of the refused entry and focuses it.
    void OkBtnClick();
    // Offers the chosen database's tables not yet listed and adds the picked ones.
    void TableAddBtnClick();
    // Offers the listed tables and removes the picked ones.
    void TableDeleteBtnClick();

private:
    // The mode's buttons, by TTransferProjectMode.
    std::array<TcrRadioButton*, 2> ModeButtons() const;
    void ShowConnectionPage();
    QStringList Tables() const;
    void SetTables(const QStringList& Tables);
    // Runs the table picker; the picked names, empty when it was cancelled.
    QStringList PickTables(const QStringList& AllTables, const QStringList& UsedTables);

    TTransferProjectCfg FCfg;
    TcrPageControl* FPages = nullptr;
    TcrPage* FProjectPage = nullptr;
    TcrPage* FConnectPage = nullptr;
    TcrEdit* FProjectNameEdi = nullptr;
    TcrComboBox* FDatabaseNameEdi = nullptr;
    TcrCheckBox* FActiveEdi = nullptr;
    TcrRadioButton* FServerEdi = nullptr;
    TcrRadioButton* FClientEdi = nullptr;
    TLoadedRadio FMode;  // a mode without a button goes back as read
    TcrEdit* FPasswordEdi = nullptr;
    TcrMemo* FTablesEdi = nullptr;
    QPushButton* FTableAddBtn = nullptr;
    QPushButton* FTableDeleteBtn = nullptr;
    TcrEdit* FConnectAddressEdi = nullptr;
    TcrNumericEdit* FConnectPortEdi = nullptr;
    TLoadedNumber FConnectPort;  // so does a port outside the field's range
    TcrComboBox* FConnectTimeoutEdi = nullptr;
    TLoadedChoice FConnectTimeout;  // and a time-out without a caption
    std::array<TcrRadioButton*, 3> FConnectModeEdi {};  // by TTransferConnectMode
    TLoadedRadio FConnectMode;
    TcrNumericEdit* FConnectIntervalEdi = nullptr;
    TLoadedNumber FConnectInterval;  // so does an interval finer than its hundredths of an hour
    TcrTimeEdit* FConnectTimeEdi = nullptr;
    std::array<TcrCheckBox*, 7> FConnectDayEdi {};
    TcrMemo* FCommentEdi = nullptr;
    QToolButton* FOkBtn = nullptr;
    QToolButton* FCancelBtn = nullptr;
};
