#pragma once
#include "console/soap/LumerixTypes.h"
#include "ui/controls/LoadedValue.h"
#include "ui/forms/TxForm.h"

class QToolButton;
class TcrComboBox;
class TcrEdit;
class TcrNumericEdit;

// "Nastavení SMTP protokolu": edits the server's outgoing mail settings in memory; makes no
// server call and checks nothing (an empty host is accepted). A security mode from the server
// that has no caption shows as "(n)" and, left so, goes back as it was read. Main thread.
class TSMTPConfig : public TxForm
{
    Q_OBJECT

public:
    // True when the user confirmed with OK; Cfg then holds the edited values.
    static bool Execute(TSmtpSettings& Cfg, QWidget* Owner = nullptr);

    explicit TSMTPConfig(const TSmtpSettings& Cfg, QWidget* Owner = nullptr);

    // The record as the dialog holds it: the one given until OK took the boxes.
    const TSmtpSettings& Settings() const { return D; }

    void FormShow();
    void OkBtnClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    TSmtpSettings D;  // the dialog's own copy of the record being edited
    TcrEdit* FHostEdi;
    TcrNumericEdit* FPortEdi;
    TcrComboBox* FUseTlsEdi;
    TLoadedNumber FPort;
    TLoadedChoice FUseTls;
    QToolButton* FOkBtn;
    QToolButton* FCancelBtn;
    bool FShown = false;
};
