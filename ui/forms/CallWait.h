#pragma once
#include <QtGlobal>

#include <functional>

class QEvent;
class QObject;
class QWidget;

// How the window's thread waits for a server call whose exchange runs on another thread
// (platform/soap/SoapCallWait.h): in an event loop of its own, so that the windows go on painting
// and the timers run, while the user's input is kept from the waiting window. Past a tenth of a
// second the wait cursor shows (the busy one while the call may be dropped), past half a second the
// indicator (SetCallWaitIndicator). Main thread.
//
// Input given while a call waits acts on what the user saw under it, or not at all. It is held
// and delivered once the wait has ended and the handler that waited has returned to its loop, in
// the order it came, only where nothing the waiting handlers do can change what it was aimed at:
// input to controls that no waiting work changes (SetKeptInput: a main window's navigation), the
// user's closing of a window, and input that dropped the work of the only handler waiting when
// that handler does nothing more once dropped (TDroppableWork's EndsHandler). All other input is
// dropped, with the rest of its press or key (its moves and its release), and a dropped press or
// key is told by a beep. A window closed meanwhile loses its held input.
//
// What is never held: a window opened inside a wait (a message or a dialog that work running in
// the wait's loop shows) gets its own input and can be answered and closed; the closing of a
// window that code running inside the wait asks for (a dialog's accept, reject or done) is the
// program's own and goes through at once.
//
class TDroppableWork
{
public:
    // DropsFor tells whether an input meant for Target drops the work; Target is null for the
    // closing of a window. EndsHandler: the handler does nothing more once the work is dropped,
    // so that the input that dropped it acts afterwards on what the user saw (see above).
    explicit TDroppableWork(std::function<bool(const QWidget* Target)> DropsFor, bool EndsHandler = false);
    ~TDroppableWork();
    TDroppableWork(const TDroppableWork&) = delete;
    TDroppableWork& operator=(const TDroppableWork&) = delete;

    bool Dropped() const { return FDropped; }
    // Drops the work now (as an input that DropsFor names would).
    void Drop();

    // The innermost work that lives now; null outside every one.
    static TDroppableWork* Current();
    // True while the work makes its calls itself (no dialog or run opened inside it is on the
    // stack).
    bool OwnsCalls() const;
    bool DropsFor(const QWidget* Target) const { return FDropsFor(Target); }
    bool EndsHandler() const { return FEndsHandler; }

private:
    std::function<bool(const QWidget* Target)> FDropsFor;
    bool FEndsHandler;
    TDroppableWork* FOuter;
    int FLoopDepth;  // NestedLoopDepth() when it began
    bool FDropped = false;
    bool FWasSilent = false;
};

// Installs the window thread's wait (SetSoapCallWait); UninstallCallWait restores the blocking
// one. The application object's.
void InstallCallWait();
void UninstallCallWait();

// Tells which input given while a call waits is held and delivered after it (see above): Kept
// says true for a widget that no waiting work changes. Null: none. The main window's.
void SetKeptInput(std::function<bool(const QWidget* Target)> Kept);

// A call waits on the window's thread now.
bool CallWaiting();
// Input held back and not yet delivered.
bool InputHeld();

// The application object hands every event here before it delivers it: true when the event was
// held back (it is delivered later) or dropped, false when it is to be delivered now. Held back or
// dropped is the user's input to a window (mouse, wheel, keys, touch, context menus, input methods,
// a window's closing, shortcuts) while a call waits, as told above, and input waits behind held
// input; pointer moves without a pressed button are let through while nothing waits for delivery.
bool HoldInput(QObject* Receiver, QEvent* Event);

// Shows (true) or hides (false) what tells the user that the window waits for the server; called
// past half a second of waiting and when the wait ends. None: only the cursor tells.
void SetCallWaitIndicator(std::function<void(bool Waiting)> Show);
