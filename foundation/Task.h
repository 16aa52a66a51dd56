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
// pages), and has a kind (TTaskKind). While an action or a read waits, its host refuses the
// user's input (the application object beeps); the window's own work (a tick, a poll, the
// session's check) lets the input pass, and an action of the same host ends it. A task ends when
// its code returns, or is cancelled: what its kind ends by happened (leaving a page ends its reads
// and background work, a closed dialog all its work, the window's close everything), and the wait
// it stands in ends at once; the code that waits then throws (ECallDropped for a server call),
// runs silent (SilentMode) and never waits again, so that it unwinds to its end. A task still
// waiting when the application object goes is unwound then: the wait it stands in throws
// TFiber::TUnwind (foundation/Fiber.h), which a handler of every exception inside a task throws
// on, and the destructors of its frames run as in a cancelled task. Main thread: on any other
// thread every wait blocks.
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
    // A change the user asked for: while it waits its host refuses the user's input. It runs its
    // whole sequence wherever the user goes: leaving its page does not end it; a login waits for
    // it; only the window's close (after its wait) or its host's destruction does.
    tkAction = 1,
    // Work the window does by itself: the user's input passes, and an action or a read of the same
    // host cancels it first.
    tkBackground = 2,
    // The sends of a control that sends every change (console/LatestSend.h): the user's input
    // passes, no action ends it, a login waits for it, and only the window's close (after its
    // wait) ends it.
    tkSend = 4,
    // A page's showing or re-reading, a read the user asked for: while it waits its host refuses
    // the user's input, and leaving the page, a login or the close ends it (its answer is
    // dropped).
    tkRead = 8,
};
// Every kind.
inline constexpr unsigned kEveryTaskKind = tkAction | tkBackground | tkSend | tkRead;
// What leaving a page (hiding it, a new login) ends: its reads and its background work.
inline constexpr unsigned kLeaveTaskKinds = tkRead | tkBackground;
// What closing a dialog (hiding a window of its own) ends: all its work but sends.
inline constexpr unsigned kHostTaskKinds = tkAction | tkBackground | tkRead;
// The kinds whose waits make their host refuse the user's input.
inline constexpr unsigned kInputHoldingKinds = tkAction | tkRead;

// Runs Work as a task of Host. Inside a task's own code (where it may wait) Work simply runs as
// part of that task; where nothing else can run on the thread (see above), and off the window's
// thread, it runs at once and its waits block. Otherwise a new task starts at once and runs
// until it waits or ends; an action or a read first cancels the background tasks of the same
// host. Work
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

// What a suspended task waits for.
enum class TTaskWait {
    // the server, or another piece of work: an action or a read holds its host's input meanwhile;
    Work,
    // the user's answer in a window of its own (a question, a dialog): that window takes the
    // input, and the host neither refuses it nor shows that it waits for the server.
    User,
};

// Suspends the running task until Wake is called (from any thread, once or more: the first call
// after the suspension counts) or the task is cancelled; Arm receives Wake before the task gives
// the thread back. Returns at once when the task is cancelled already. REQUIRES: TaskMayWait().
void SuspendTask(const std::function<void(std::function<void()> Wake)>& Arm, TTaskWait For = TTaskWait::Work);

// While it lives, the task whose code runs now counts as a waiting task (LiveTasks, WaitForTasks)
// although its code is on the stack: for an event loop of another party that the task has to run
// and that the window cannot turn into a wait (a plug-in's own set-up window, the keyring's
// answer). So the close waits for it and names it, and a login waits for it, as for any task that
// waits. A cancel only marks it: it goes on silent once that loop has returned, and the code it
// runs meanwhile sees it cancelled. Outside every task it does nothing. Main thread.
class TTaskOnHold
{
public:
    TTaskOnHold();
    ~TTaskOnHold();
    TTaskOnHold(const TTaskOnHold&) = delete;
    TTaskOnHold& operator=(const TTaskOnHold&) = delete;

private:
    quint64 FTask;
};

// Cancels every task of the Kinds (a mask of TTaskKind) whose host is Within or lies inside it (by
// the objects' parents), or every such task when Within is null; each waiting one is resumed at
// once to unwind. A task whose code is on the stack now (the caller's own, and those it runs
// inside) is left to go on.
void CancelTasks(const QObject* Within, unsigned Kinds = kEveryTaskKind);

// Cancels the tasks of the Kinds whose host is Host itself (not those of hosts inside it).
void CancelHostTasks(const QObject* Host, unsigned Kinds);

// The tasks that have begun and not yet ended, of hosts within Within (all with null).
int LiveTasks(const QObject* Within = nullptr);
// The same, of the Kinds only, leaving out the tasks whose code is on the stack now (the caller's
// own and those it runs inside) and those already cancelled.
int LiveTasks(const QObject* Within, unsigned Kinds);
// Inside a task: suspends it until no task counted by LiveTasks(Within, Kinds) is left (at once
// when none is). False when the waiting task was cancelled meanwhile. REQUIRES: TaskMayWait().
bool WaitForTasks(const QObject* Within, unsigned Kinds);
// An action of Host waits now.
bool HostWaiting(const QObject* Host);
// Observer is told each time the first action of a host begins to wait and when the last of them
// stopped waiting (Waiting false); null: nobody is told. Main thread.
void SetTaskWaitObserver(std::function<void(QObject* Host, bool Waiting)> Observer);
// True while any action waits.
bool ActionWaiting();

// A variable of the window's thread that each task has a value of its own of: a task begins with
// the value given by how the variable was registered, its changes stay its own, and the code around
// it sees its value again whenever the task waits. For the state that code keeps in a scope (a
// flag set until the scope ends, the innermost of nested scopes) and that would otherwise leak into
// whatever runs while the task waits. Registered once, from the window's thread, before the first
// task starts (a static initialiser): Variable must live as long as the thread.
//
// How a new task begins:
enum class TTaskLocalStart {
    // with a copy of the value the code that started it had (a value that owns what it holds);
    Copied,
    // with the variable's empty value (T{}): for a value that points into the scope that set it (a
    // filter that lives on its scope's stack), which a task started inside that scope may outlive.
    Empty,
};

class TTaskLocalSlot
{
public:
    virtual ~TTaskLocalSlot() = default;
    // The value a new task begins with, taken from the one in use.
    virtual std::any Start() const = 0;
    virtual void Swap(std::any& Saved) = 0;
};
void RegisterTaskLocalSlot(std::unique_ptr<TTaskLocalSlot> Slot);

template <class T> bool RegisterTaskLocal(T& Variable, TTaskLocalStart Start = TTaskLocalStart::Copied)
{
    class TSlot : public TTaskLocalSlot
    {
    public:
        TSlot(T& Value, TTaskLocalStart How)
            : FValue(Value)
            , FHow(How)
        {
        }
        std::any Start() const override
        {
            if (FHow == TTaskLocalStart::Empty)
                return T {};
            return FValue;
        }
        void Swap(std::any& Saved) override
        {
            T Held = std::move(FValue);
            FValue = std::move(*std::any_cast<T>(&Saved));
            Saved = std::move(Held);
        }

    private:
        T& FValue;
        TTaskLocalStart FHow;
    };
    RegisterTaskLocalSlot(std::make_unique<TSlot>(Variable, Start));
    return true;
}
