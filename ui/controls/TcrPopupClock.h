#pragma once
#include "foundation/DateTime.h"

#include <QFrame>

class QAbstractButton;
class TcrHourGrid;
class TcrMinuteGrid;

// The popup clock of the time edit: the hour grid above the minute grid and a small button that
// switches the minute grid between the five-minute marks (compact, 99 pixels high) and all
// minutes (243 pixels high). A double click on an hour or a release on a minute asks the owner
// to close accepting (OnAccept).
class TcrPopupClock : public QFrame
{
    Q_OBJECT
public:
    explicit TcrPopupClock(QWidget* Parent = nullptr);

    // The hour and the minute of Value are selected; the compact form is chosen when the minute
    // is a multiple of 5.
    void SetValue(TDateTime Value);
    // The selected hour and minute, second 0.
    TDateTime Value();
    bool Compact() const;
    void SetCompact(bool Value);

    TcrHourGrid* HourGrid() const { return FHourGrid; }
    TcrMinuteGrid* MinuteGrid() const { return FMinuteGrid; }
    QAbstractButton* MoreLessButton() const { return FMoreLessBtn; }

    std::function<void()> OnAccept;

protected:
    void resizeEvent(QResizeEvent* Event) override;

private:
    TDateTime FTime;
    QWidget* FGridsPanel;
    TcrHourGrid* FHourGrid;
    TcrMinuteGrid* FMinuteGrid;
    QAbstractButton* FMoreLessBtn;
};
