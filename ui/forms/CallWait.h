#pragma once
#include <QtGlobal>

#include <functional>

class QEvent;
class QObject;
class QWidget;

// How the window's thread waits for a server call whose exchange runs on another thread
// (platform/soap/SoapCallWait.h): in an event loop of its own, so that the windows go on painting
// and the timers run, while the user's input is held back. Held input is delivered once the wait
// has ended and the handler that waited has returned to its loop, in the order it came; a window
// closed meanwhile loses its input. Past a tenth of a second the wait cursor shows (the busy one
// while the call may be dropped), past half a second the indicator (SetCallWaitIndicator). Main
// thread.
//
// Work that the user's input may drop: while a TDroppableWork lives, the queries that it makes
// itself (not those of a dialog, message or progress run opened inside it) are given up when
// input comes that DropsFor names. The call under way is aborted and fails with ECallDropped, every
// later call of the work fails at once with ECallDropped, and the work's messages are only logged
// (silent mode) until it ends; the input that dropped it is delivered once the work has returned.
// Changes are never dropped. Scopes nest; the innermost one decides.
class TDroppableWork
{
public:
    // DropsFor tells whether an input meant for Target drops the work; Target is null for the
    // closing of a window.
    explicit TDroppableWork(std::function<bool(const QWidget* Target)> DropsFor);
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

private:
    std::function<bool(const QWidget* Target)> FDropsFor;
    TDroppableWork* FOuter;
    int FLoopDepth;  // NestedLoopDepth() when it began
    bool FDropped = false;
    bool FWasSilent = false;
};

// Installs the window thread's wait (SetSoapCallWait); UninstallCallWait restores the blocking
// one. The application object's.
void InstallCallWait();
void UninstallCallWait();

// A call waits on the window's thread now.
bool CallWaiting();
// Input held back and not yet delivered.
bool InputHeld();

// The application object hands every event here before it delivers it: true when the event was
// held back (it is delivered later), false when it is to be delivered now. Held back are the user's
// input to a window (mouse, wheel, keys, touch, context menus, a window's closing, shortcuts) while a
// call waits, and any such input while earlier input waits for its delivery; pointer moves without a
// pressed button are let through while nothing waits for delivery.
bool HoldInput(QObject* Receiver, QEvent* Event);

// Shows (true) or hides (false) what tells the user that the window waits for the server; called
// past half a second of waiting and when the wait ends. None: only the cursor tells.
void SetCallWaitIndicator(std::function<void(bool Waiting)> Show);
