#pragma once
#include "foundation/DateTime.h"
#include "ui/controls/TcrDropDownEdit.h"

class TcrPopupClock;

// The flat time-of-day edit: "hh:nn:ss" typed into a mask or picked from the popup clock. Every
// change of the text reads it (ValidTime) and fires OnChange. A text that is no time of day
// (25:00:00, 24:00:00) leaves Time unchanged and shows in red while the edit is not focused.
// A pick in the clock sets the hour and minute with second 0; closing the clock without a pick
// leaves Time as it was.
class TcrCustomTimeEdit : public TcrDropDownEdit
{
    Q_OBJECT
public:
    explicit TcrCustomTimeEdit(QWidget* Parent = nullptr);

    TDateTime Time() const { return FTime; }
    void SetTime(TDateTime Value);
    bool Required() const { return IndicateAsRequired(); }
    void SetRequired(bool Value) { SetIndicateAsRequired(Value); }
    // Reads the text: hour, minute and second from their fixed places, trimmed, 0 when not a
    // number. True, and Time takes the value, for a valid time of day; the text is not changed.
    bool ValidTime();
    bool ValueValid() override { return ValidTime(); }

    TcrPopupClock* Clock();

protected:
    void Change() override;
    QFrame* CreatePopup() override;
    void SetPopupValue() override;
    void AcceptPopupValue() override;

private:
    TDateTime FTime;
    TcrPopupClock* FClock = nullptr;
};

class TcrTimeEdit : public TcrCustomTimeEdit
{
    Q_OBJECT
public:
    using TcrCustomTimeEdit::TcrCustomTimeEdit;
};
