#pragma once
#include "ui/forms/InputGate.h"

#include <QtGlobal>

#include <functional>

class QWidget;

// How the window's thread waits for a server call whose exchange runs on another thread
// (platform/soap/SoapCallWait.h): in an event loop of its own, so that the windows go on painting
// and the timers run, while the user's input is kept from the waiting window by the input gate
// (ui/forms/InputGate.h). Past a tenth of a second the wait cursor shows (the busy one while the
// call may be dropped), past half a second the indicator (SetCallWaitIndicator). Main thread.

// What the handler of droppable work does once its work was dropped.
enum TDroppedHandler {
    // It goes on (it may change what the window shows): input that dropped the work is judged as
    // any other input given while a call waits.
    dhGoesOn,
    // It does nothing more (a tick's check of the session): input that dropped the work acts
    // afterwards on what the user saw, which nothing changed.
    dhEnds,
};

// Work whose queries input may drop while they wait: the calls it makes from its start to its end
// (not those of a dialog or a run opened inside it) give up their answers when the user's input
// names the work, and its later calls fail at once without calling (ECallDropped).
class TDroppableWork
{
public:
    // DropsFor tells whether an input meant for Target drops the work; Target is null for the
    // closing of a window. Handler: what the handler does once the work was dropped.
    explicit TDroppableWork(
        std::function<bool(const QWidget* Target)> DropsFor, TDroppedHandler Handler = dhGoesOn);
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
    TDroppedHandler Handler() const { return FHandler; }

private:
    std::function<bool(const QWidget* Target)> FDropsFor;
    TDroppedHandler FHandler;
    TDroppableWork* FOuter;
    int FLoopDepth;  // NestedLoopDepth() when it began
    bool FDropped = false;
    bool FWasSilent = false;
};

// Installs the window thread's wait (SetSoapCallWait) and its input gate; UninstallCallWait
// restores the blocking wait. The application object's.
void InstallCallWait();
void UninstallCallWait();

// A call waits on the window's thread now.
bool CallWaiting();

// Shows (true) or hides (false) what tells the user that the window waits for the server; called
// past half a second of waiting and when the wait ends. None: only the cursor tells.
void SetCallWaitIndicator(std::function<void(bool Waiting)> Show);
