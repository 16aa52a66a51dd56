#pragma once
#include <QtGlobal>

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>

class QObject;

// The window's thread never waits: work that has to wait for something that comes from another
// thread (a server's answer, a read ahead) runs as a task, a piece of code on a stack of its own
// (foundation/Fiber.h) that gives the thread back to the event loop while it waits and goes on
// where it stopped once what it waits for has come. So a handler keeps its steps in their order
// (a call, a question, the next call) while the window goes on living between them.
//
// A task belongs to a host, the widget whose work it is (a page, a dialog, the window's list of
// pages), and has a kind. While an action waits, its host refuses the user's input (the
// application object beeps); the window's own work (a tick, a poll, the session's check) lets the
// input pass, and an action of the same host ends it. A task ends when its code returns, or is
// cancelled: its host was left (a page switch, a closed dialog, a login, the window's close), and
// the wait it stands in ends at once; the code that waits then throws (ECallDropped for a server
// call), runs silent (SilentMode) and never waits again, so that it unwinds to its end. Main
// thread: on any other thread every wait blocks.
//
// Where a task may wait: only in its own code, never inside an event loop or an event's delivery
// that it opened itself (a modal dialog's loop belongs to the dialog: a handler there is a task of
// its own). Code that runs outside every task waits only where nothing else can run (a program's
// start before its event loop, a test's own body): there the wait blocks the thread; anywhere
// else a wait outside a task is a programming error (ETaskRequired).

// A wait outside every task where the thread may not block: a handler that should have run as a
// task (RunTask) did not. A programming error.
class ETaskRequired : public std::logic_error
{
public:
    ETaskRequired();
};

enum TTaskKind : unsigned {
    // The user's action or a page's showing: while it waits its host refuses the user's input.
    tkAction = 1,
    // Work the window does by itself: the user's input passes, and an action of the same host
    // cancels it first.
    tkBackground = 2,
    // The sends of a control that sends every change (console/LatestSend.h): the user's input
    // passes, no action ends it, and only what replaces the session or ends the window does.
    tkSend = 4,
};
// Every kind, and the kinds that leaving a page or closing a dialog ends.
inline constexpr unsigned kEveryTaskKind = tkAction | tkBackground | tkSend;
inline constexpr unsigned kHostTaskKinds = tkAction | tkBackground;

// Runs Work as a task of Host. Inside a task's own code (where it may wait) Work simply runs as
// part of that task; where nothing else can run on the thread (see above), and off the window's
// thread, it runs at once and its waits block. Otherwise a new task starts at once and runs
// until it waits or ends; an action first cancels the background tasks of the same host. Work
// must not throw (wrap it in the catch-and-show helper). True when Work has ended before the
// return.
bool RunTask(QObject* Host, TTaskKind Kind, std::function<void()> Work);

// The code runs inside a task, where a wait may suspend it.
bool TaskMayWait();
// The task whose code runs now has been cancelled: it must not wait again.
bool TaskCancelled();
// A number of the task whose code runs now (0 outside every task).
quint64 CurrentTaskId();
// The code runs where a wait may block the thread: outside every task, event delivery and event
// loop of the window's thread, or on another thread.
bool WaitMayBlock();

// Whether a server call may wait where the code runs now: inside a task's own code, or where the
// thread may block (a test's own body). A control's own handling of input (a tree asking for a
// row's children, a check box asking whether it may change) is neither: it starts an action that
// makes the call.
inline bool CallMayWaitHere()
{
    return TaskMayWait() || WaitMayBlock();
}

// While it lives, a wait outside every task's own code blocks the thread where it would be
// refused (ETaskRequired): for code of another party that knows only an interface that answers at
// once (a plug-in's own set-up window, which calls the server from its handlers). The window
// waits with such a call. Only such waits block: work that RunTask starts meanwhile (the window's
// own, a tick's session check) runs as a task as everywhere else. Scopes nest. Main thread.
class TBlockingWaits
{
public:
    TBlockingWaits();
    ~TBlockingWaits();
    TBlockingWaits(const TBlockingWaits&) = delete;
    TBlockingWaits& operator=(const TBlockingWaits&) = delete;
};

// Suspends the running task until Wake is called (from any thread, once or more: the first call
// after the suspension counts) or the task is cancelled; Arm receives Wake before the task gives
// the thread back. Returns at once when the task is cancelled already. REQUIRES: TaskMayWait().
void SuspendTask(const std::function<void(std::function<void()> Wake)>& Arm);

// Cancels every task of the Kinds (a mask of TTaskKind) whose host is Within or lies inside it (by
// the objects' parents), or every such task when Within is null; each waiting one is resumed at
// once to unwind. A task whose code is on the stack now (the caller's own, and those it runs
// inside) is left to go on.
void CancelTasks(const QObject* Within, unsigned Kinds = kEveryTaskKind);

// The tasks that have begun and not yet ended, of hosts within Within (all with null).
int LiveTasks(const QObject* Within = nullptr);
// An action of Host waits now.
bool HostWaiting(const QObject* Host);
// Observer is told each time the first action of a host begins to wait and when the last of them
// stopped waiting (Waiting false); null: nobody is told. Main thread.
void SetTaskWaitObserver(std::function<void(QObject* Host, bool Waiting)> Observer);
// True while any action waits.
bool ActionWaiting();

// A variable of the window's thread that each task has a value of its own of: a task begins with
// a copy of the value the code that started it had, its changes stay its own, and the code around
// it sees its value again whenever the task waits. For the state that code keeps in a scope (a
// flag set until the scope ends, the innermost of nested scopes) and that would otherwise leak into
// whatever runs while the task waits. Registered once, from the window's thread, before the first
// task starts (a static initialiser): Variable must live as long as the thread.
class TTaskLocalSlot
{
public:
    virtual ~TTaskLocalSlot() = default;
    virtual std::any Copy() const = 0;
    virtual void Swap(std::any& Saved) = 0;
};
void RegisterTaskLocalSlot(std::unique_ptr<TTaskLocalSlot> Slot);

template <class T> bool RegisterTaskLocal(T& Variable)
{
    class TSlot : public TTaskLocalSlot
    {
    public:
        explicit TSlot(T& Value)
            : FValue(Value)
        {
        }
        std::any Copy() const override { return FValue; }
        void Swap(std::any& Saved) override
        {
            T Held = std::move(FValue);
            FValue = std::move(*std::any_cast<T>(&Saved));
            Saved = std::move(Held);
        }

    private:
        T& FValue;
    };
    RegisterTaskLocalSlot(std::make_unique<TSlot>(Variable));
    return true;
}
