#pragma once
#include <QVariant>

class QPoint;
class QWidget;

// How the user's input to a control is taken while a server call keeps the window's thread
// waiting (the input gate, ui/forms/InputGate.h). It is said where the control is made; input to a
// control that says nothing is dropped. Main thread.
enum TWaitInput {
    // Dropped, with a beep: the waiting work may change what the control shows.
    wiDropped,
    // Held and delivered after the wait to the same control, and to the same part of it, when it
    // still stands where it stood: no waiting work changes it.
    wiKept,
    // As wiKept; and the control's input changes the window (a navigation, a scroll, a login), so
    // that input held after it is dropped.
    wiKeptChangesWindow,
    // Delivered at once: it only sets a flag or asks its question in a loop of its own (the stop
    // of a progress run).
    wiAtOnce,
};

// Input to Control and to everything inside it, its pop-up windows among them, is taken as Taking.
void SetWaitInput(QWidget* Control, TWaitInput Taking);
// How input to Widget is taken: as Widget or the nearest control around it says; a pop-up window
// counts as the control it belongs to (its parent widget). wiDropped where none says.
TWaitInput WaitInputOf(const QWidget* Widget);

// A control whose parts each take a press in their own way (the navigation bar's items and scroll
// strips). Input held for it is delivered only while the same part lies under the point it was
// given at.
class IWaitInputParts
{
public:
    virtual ~IWaitInputParts() = default;
    // The part at Point, in the control's coordinates; a null value where there is none.
    virtual QVariant WaitInputPart(const QPoint& Point) const = 0;
    // A press at Point is held for delivery after the wait (Held true), or no longer (it was
    // delivered or dropped): the control may show meanwhile that the press was taken.
    virtual void WaitInputHeld(const QPoint& Point, bool Held) = 0;
};
