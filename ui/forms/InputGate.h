#pragma once
#include "ui/style/WaitInput.h"

class IWaitingCalls;
class QEvent;
class QObject;
class TDroppableWork;

// The gate of the user's input on the window's thread. The application object hands it every event
// before it delivers it; while a server call waits (ui/forms/CallWait.h) the gate decides which of
// the user's input is delivered now, which is held and delivered after the wait, and which is
// dropped.
//
// Input given while a call waits acts on what the user saw under it when it was given, once, or not
// at all. How a control takes it is said where the control is made (SetWaitInput, ui/style/
// WaitInput.h), and the table of WaitInputFate decides:
// - input to a control that only sets a flag or asks in a loop of its own (wiAtOnce: the stop of a
//   progress run, its Esc and its close) is delivered at once, with the rest of its press or key;
// - input to a control that no waiting work changes (wiKept, wiKeptChangesWindow: the main
//   window's navigation, its connection bar and its close button), the user's closing of a window,
//   and input that dropped the work of the only handler waiting when that handler does nothing more
//   once dropped (TDroppableWork with dhEnds: a tick's check) are held;
// - all other input is dropped, with the rest of its press or key (its moves and its release); a
//   dropped press, key or run of wheel turns is told by a beep (SystemBeep).
//
// Held input carries what it was aimed at, not where: the widget under the pointer (or the widget
// with the focus of its window, for a key) and the part of it under the pointer (a view's row, an
// item of a control with IWaitInputParts). It is delivered once the wait has ended and the handler
// that waited has returned to its loop, in the order it came, to that same widget, while the widget
// still stands where it stood with the same part under the point; otherwise it is dropped with a
// beep. The first held input to a wiKeptChangesWindow control changes the window: held input given
// after it is dropped. Held input that cannot be delivered before a modal window opens is dropped,
// with a beep, when that window opens, so that nothing waits behind the window. Work posted
// meanwhile that input would drop is dropped (HeldInputDrops).
//
// What is never held: a window opened inside a wait (a message or a dialog that work running in
// the wait's loop shows) gets its own input and can be answered and closed; the closing of a
// window that code running inside the wait asks for (a dialog's accept, reject or done) is the
// program's own and goes through at once.

// What becomes of input given while a call waits.
enum TInputFate {
    ifNow,  // delivered now
    ifAfter,  // held and delivered after the wait (to what it was aimed at)
    ifDrop,  // dropped, with a beep
};

// The gate's table for input that asks for something (a press, a key, the wheel, a window's
// closing) given while a call waits, by how its target takes input, whether it is the closing of a
// window (Taking then is the window's), and whether it dropped the work of the only waiting
// handler, which does nothing more once dropped.
TInputFate WaitInputFate(TWaitInput Taking, bool Closing, bool EndedTheOnlyHandler);

// Input held back and not yet delivered.
bool InputHeld();

// The application object hands every event here before it delivers it: true when the event was
// held back (it is delivered later) or dropped, false when it is to be delivered now. Held back or
// dropped is the user's input to a window (mouse, wheel, keys, touch, context menus, input methods,
// a window's closing, shortcuts) while a call waits, as told above, and input waits behind held
// input; pointer moves without a pressed button are let through while nothing waits for delivery.
bool HoldInput(QObject* Receiver, QEvent* Event);

// A modal form's run is about to enter the form's own loop, one level above the code that showed
// the form: input held while the form was being shown (a form that fills itself from the server as
// it shows, closed by the user meanwhile) is delivered in that loop, as it would have been had the
// loop run during the fill. TxForm's run calls it.
void FormLoopBegins();

// For the wait (ui/forms/CallWait.cpp): the gate judges input by Calls (borrowed; it lives as long
// as the process), and is told when the first of the waits begins and when the last one ended.
void SetWaitingCalls(IWaitingCalls* Calls);
void WaitsBegin();
void WaitsEnded();
// Held input that asks for something drops Work, which begins a call now. The check of a handler
// that does nothing more once dropped (dhEnds) goes on whatever input is held.
bool HeldInputDrops(const TDroppableWork& Work);
