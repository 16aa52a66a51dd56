#pragma once
#include "pages/log/LogFilter.h"
#include "ui/forms/TxForm.h"

#include <array>

class QAbstractButton;
class TCustomIniFile;
class TcrCheckBox;
class TcrDateEdit;
class TcrEdit;
class TcrNumericEdit;
class TcrTimeEdit;

// The filter of the server log page in a modal dialog: modules and message types to show, a time
// span, a project pattern, a thread and a text that the message contains. D holds the filter
// between showings; OK writes the controls into it, closing otherwise leaves it unchanged. The log
// page owns one for its lifetime. Main thread.
class TLogFilterDlg : public TxForm
{
    Q_OBJECT

public:
    explicit TLogFilterDlg(QWidget* Owner = nullptr);

    // Shows the dialog modally; true when it was closed with OK.
    bool Execute();

    // Reads D from Ini (LoadLogFilter); a damaged stored value is dropped with a warning.
    void LoadConfiguration(TCustomIniFile& Ini);
    void SaveConfiguration(TCustomIniFile& Ini) const;

    // The condition of D for the log table in the engine's filter dialect (LogFilterExpression).
    QString Filter() const;

    // Puts D into the controls and focuses the "Data" box; Execute runs it before showing.
    void FormShow();
    // Writes the controls into D and closes with OK. An empty date leaves its bound open, whatever
    // its time says.
    void OkBtnClick();

    TLogFilter D;

protected:
    void DoBeforeExecute() override { FormShow(); }

private:
    std::array<TcrCheckBox*, kLogModuleCount> FModuleEdi {};
    std::array<TcrCheckBox*, TMsgTypes::Capacity()> FMsgTypeEdi {};
    TcrDateEdit* FFromDateEdi;
    TcrTimeEdit* FFromTimeEdi;
    TcrDateEdit* FToDateEdi;
    TcrTimeEdit* FToTimeEdi;
    TcrEdit* FProjectEdi;
    TcrNumericEdit* FThreadIdEdi;
    TcrEdit* FMsgEdi;
    QAbstractButton* FOkBtn;
    QAbstractButton* FCloseBtn;
};
