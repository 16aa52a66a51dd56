#pragma once
#include <functional>

class IWaitingCalls;
class QEvent;
class QObject;
class QWidget;
class TDroppableWork;

// The gate of the user's input on the window's thread. The application object hands it every event
// before it delivers it; while a server call waits (ui/forms/CallWait.h) the gate decides which of
// the user's input is delivered now, which is held and delivered after the wait, and which is
// dropped.
//
// Input given while a call waits acts on what the user saw under it, or not at all. It is held
// and delivered once the wait has ended and the handler that waited has returned to its loop, in
// the order it came, only where nothing the waiting handlers do can change what it was aimed at:
// input to controls that no waiting work changes (SetKeptInput: a main window's navigation), the
// user's closing of a window, and input that dropped the work of the only handler waiting when
// that handler does nothing more once dropped (TDroppableWork with dhEnds). All other input is
// dropped, with the rest of its press or key (its moves and its release), and a dropped press or
// key is told by a beep. A window closed meanwhile loses its held input.
//
// What is never held: a window opened inside a wait (a message or a dialog that work running in
// the wait's loop shows) gets its own input and can be answered and closed; the closing of a
// window that code running inside the wait asks for (a dialog's accept, reject or done) is the
// program's own and goes through at once.

// Tells which input given while a call waits is held and delivered after it (see above): Kept
// says true for a widget that no waiting work changes. Null: none. The main window's.
void SetKeptInput(std::function<bool(const QWidget* Target)> Kept);

// Input held back and not yet delivered.
bool InputHeld();

// The application object hands every event here before it delivers it: true when the event was
// held back (it is delivered later) or dropped, false when it is to be delivered now. Held back or
// dropped is the user's input to a window (mouse, wheel, keys, touch, context menus, input methods,
// a window's closing, shortcuts) while a call waits, as told above, and input waits behind held
// input; pointer moves without a pressed button are let through while nothing waits for delivery.
bool HoldInput(QObject* Receiver, QEvent* Event);

// For the wait (ui/forms/CallWait.cpp): the gate judges input by Calls (borrowed; it lives as long
// as the process), and is told when the first of the waits begins and when the last one ended.
void SetWaitingCalls(IWaitingCalls* Calls);
void WaitsBegin();
void WaitsEnded();
// Held input that asks for something drops Work, which begins a call now.
bool HeldInputDrops(const TDroppableWork& Work);
