#pragma once
#include "foundation/DateTime.h"
#include "ui/controls/TcrDropDownEdit.h"

class QCalendarWidget;

// The flat date edit: "dd.mm.yyyy" typed into a mask or picked from a drop-down calendar. An
// empty text is no date (Date 0). A text that is no existing date (31.02.2025) leaves Date
// unchanged and shows in red while the edit is not focused; ValidDate tells it.
class TcrDateEdit : public TcrDropDownEdit
{
    Q_OBJECT
public:
    explicit TcrDateEdit(QWidget* Parent = nullptr);

    // Reads the text first.
    TDateTime Date();
    void SetDate(TDateTime Value);
    // Reads the text: true for an empty text or an existing date, which becomes Date.
    bool ValidDate();
    bool ValueValid() override { return ValidDate(); }

    QCalendarWidget* Calendar();

protected:
    QFrame* CreatePopup() override;
    void SetPopupValue() override;
    void AcceptPopupValue() override;

private:
    TDateTime FDate;
    QCalendarWidget* FCalendar = nullptr;
};
