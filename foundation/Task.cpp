#include "foundation/Task.h"
#include "foundation/TaskWatch.h"

#include "foundation/EventDelivery.h"
#include "foundation/Fiber.h"
#include "foundation/Log.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

ETaskRequired::ETaskRequired()
    : std::logic_error("Server je volán mimo úlohu okna: obsluha, která na něj čeká, se má spouštět "
                       "jako úloha (RunTask).")
{
}

namespace {

struct TTaskRecord
{
    quint64 Id = 0;
    TTaskKind Kind = tkAction;
    QPointer<QObject> Host;
    const QObject* HostKey = nullptr;  // the host's address, for the counts after it is gone
    std::function<void()> Work;
    std::unique_ptr<TFiber> Fiber;
    std::vector<std::any> Locals;  // the task's values of the task-local variables, while it does not run
    bool Cancelled = false;
    bool Waiting = false;
    bool ForUser = false;  // the wait is for the user's answer (TTaskWait::User)
    int OnHold = 0;  // the TTaskOnHold scopes of the task that live
    quint64 WaitToken = 0;  // numbers the waits: a late wake of an earlier one resumes nothing
    // Where the task's own code runs since its last resume: the delivery depth and the loop level.
    int BaseDepth = 0;
    int BaseLoop = 0;
};

std::vector<std::unique_ptr<TTaskLocalSlot>>& Slots()
{
    static std::vector<std::unique_ptr<TTaskLocalSlot>> Registered;
    return Registered;
}

// The tasks of the window's thread that have begun and not ended, oldest first. Never destroyed:
// the tasks still live when the application object goes are unwound then (EndLiveTasks), and a
// program that ends without it runs no task's code among its static destructors.
std::vector<std::shared_ptr<TTaskRecord>>& Live = *new std::vector<std::shared_ptr<TTaskRecord>>;
bool EndAdded = false;  // EndLiveTasks is to run when the application object goes
// The task whose code runs now (the innermost on the stack); null outside every one.
TTaskRecord* Running = nullptr;
quint64 LastId = 0;
QHash<const QObject*, int> WaitingActions;  // by host
int BlockingScopes = 0;  // the TBlockingWaits that live
std::function<void(QObject*, bool)> Observer;
// The wakes of the tasks that wait for other tasks to end (WaitForTasks).
std::vector<std::function<void()>> EndWatchers;

bool OnWindowThread()
{
    const QCoreApplication* Application = QCoreApplication::instance();
    return Application && QThread::currentThread() == Application->thread();
}

int LoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// Exchanges the task's values of the task-local variables with the ones in use.
void SwapLocals(TTaskRecord& Task)
{
    std::vector<std::unique_ptr<TTaskLocalSlot>>& All = Slots();
    for (std::size_t Index = 0; Index < All.size(); ++Index) {
        if (Index >= Task.Locals.size())
            Task.Locals.push_back(All[Index]->Start());  // registered after the task began
        All[Index]->Swap(Task.Locals[Index]);
    }
}

bool Within(const QObject* Object, const QObject* Container)
{
    for (const QObject* Each = Object; Each; Each = Each->parent()) {
        if (Each == Container)
            return true;
    }
    return false;
}

void SetWaiting(TTaskRecord& Task, bool Waiting)
{
    if (Task.Waiting == Waiting)
        return;
    Task.Waiting = Waiting;
    if ((Task.Kind & kInputHoldingKinds) == 0 || Task.ForUser)
        return;
    int& Count = WaitingActions[Task.HostKey];
    Count += Waiting ? 1 : -1;
    const bool Changed = Waiting ? Count == 1 : Count == 0;
    if (Count == 0)
        WaitingActions.remove(Task.HostKey);
    if (Changed && Observer && Task.Host)
        Observer(Task.Host, Waiting);
}

// Nothing else can run on the thread while it waits: another thread, or the window's thread
// outside every task, event delivery and event loop.
bool ThreadMayBlock()
{
    if (!OnWindowThread())
        return true;
    return !Running && EventDeliveryDepth() == 0 && LoopLevel() == 0;
}

void Resume(const std::shared_ptr<TTaskRecord>& Task);

void Finish(const std::shared_ptr<TTaskRecord>& Task)
{
    SetWaiting(*Task, false);
    Live.erase(std::remove(Live.begin(), Live.end(), Task), Live.end());
    Task->Fiber.reset();  // the fiber has ended and runs no more: its stack goes
    // Whoever waits for tasks to end looks again (each wake is queued: none runs here).
    for (const std::function<void()>& Wake : std::exchange(EndWatchers, {}))
        Wake();
}

void Resume(const std::shared_ptr<TTaskRecord>& Task)
{
    if (!Task->Fiber || Task->Fiber->Running() || Task->Fiber->Ended())
        return;
    TTaskRecord* Outer = Running;
    Running = Task.get();
    Task->BaseDepth = EventDeliveryDepth();
    Task->BaseLoop = LoopLevel();
    SwapLocals(*Task);
    Task->Fiber->Resume();
    SwapLocals(*Task);
    Running = Outer;
    if (Task->Fiber->Ended())
        Finish(Task);
}

std::shared_ptr<TTaskRecord> Shared(const TTaskRecord* Task)
{
    for (const std::shared_ptr<TTaskRecord>& Each : Live) {
        if (Each.get() == Task)
            return Each;
    }
    return nullptr;
}

// Ends a task that has not ended by unwinding its stack (TFiber::TUnwind), as a cancelled task:
// the destructors of its frames run, and what they ask sees it cancelled.
void Unwind(const std::shared_ptr<TTaskRecord>& Task)
{
    if (!Task->Fiber || Task->Fiber->Running())
        return;
    Task->Cancelled = true;
    SetWaiting(*Task, false);
    TTaskRecord* Outer = Running;
    Running = Task.get();
    Task->BaseDepth = EventDeliveryDepth();
    Task->BaseLoop = LoopLevel();
    SwapLocals(*Task);
    SilentMode = true;
    Task->Fiber.reset();
    SwapLocals(*Task);
    Running = Outer;
    Live.erase(std::remove(Live.begin(), Live.end(), Task), Live.end());
}

// The application object goes: the tasks still live are unwound, the newest first (a task started
// inside another's code ends before it).
void EndLiveTasks()
{
    while (!Live.empty()) {
        const std::shared_ptr<TTaskRecord> Task = Live.back();
        Live.pop_back();
        Unwind(Task);
    }
    EndAdded = false;
}

void Cancel(const std::shared_ptr<TTaskRecord>& Task)
{
    // A task whose code is on the stack (the one that asks, and those it runs inside) goes on:
    // it ends what it began itself.
    if (Task->Cancelled)
        return;
    if (Task->Fiber && Task->Fiber->Running()) {
        // One that runs another party's loop is marked, and sees it once that loop returns.
        if (Task->OnHold > 0)
            Task->Cancelled = true;
        return;
    }
    Task->Cancelled = true;
    if (Task->Waiting)
        Resume(Task);
}

std::function<void(QObject*, TTaskKind)> InlineObserver;

}  // namespace

void SetInlineWorkObserver(std::function<void(QObject* Host, TTaskKind Kind)> Told)
{
    InlineObserver = std::move(Told);
}

bool RunTask(QObject* Host, TTaskKind Kind, std::function<void()> Work)
{
    // A blocking scope lets only the waits of the code in it block: the window's own work started
    // meanwhile (the session's check of a tick in a plug-in's dialog) stays a task.
    if (TaskMayWait() || ThreadMayBlock()) {
        if (InlineObserver && !TaskMayWait() && OnWindowThread())
            InlineObserver(Host, Kind);
        Work();
        return true;
    }
    if ((Kind & kInputHoldingKinds) != 0 && Host) {
        for (const std::shared_ptr<TTaskRecord>& Each : std::vector(Live)) {
            if (Each->HostKey == Host && Each->Kind == tkBackground)
                Cancel(Each);
        }
    }
    auto Task = std::make_shared<TTaskRecord>();
    Task->Id = ++LastId;
    Task->Kind = Kind;
    Task->Host = Host;
    Task->HostKey = Host;
    Task->Work = std::move(Work);
    // A new task begins with the values that the code starting it has (or, of a value that points
    // into the starter's scope, with none).
    for (const std::unique_ptr<TTaskLocalSlot>& Slot : Slots())
        Task->Locals.push_back(Slot->Start());
    TTaskRecord* Raw = Task.get();
    Task->Fiber = std::make_unique<TFiber>([Raw] {
        try {
            Raw->Work();
        } catch (const TFiber::TUnwind&) {
            throw;  // the task is destroyed unfinished: its stack unwinds to the fiber's start
        } catch (const std::exception& Error) {
            WriteLog(mtErr, QStringLiteral("Úloha okna skončila chybou: ") + QString::fromUtf8(Error.what()));
        } catch (...) {
            WriteLog(mtErr, QStringLiteral("Úloha okna skončila neznámou chybou."));
        }
        Raw->Work = nullptr;  // what the work holds goes while the task still runs
    });
    Live.push_back(Task);
    if (!std::exchange(EndAdded, true))
        qAddPostRoutine(EndLiveTasks);
    Resume(Task);
    return !Task->Fiber;
}

bool TaskMayWait()
{
    return Running && OnWindowThread() && EventDeliveryDepth() == Running->BaseDepth
        && LoopLevel() == Running->BaseLoop;
}

bool TaskCancelled()
{
    return Running && Running->Cancelled;
}

quint64 CurrentTaskId()
{
    return Running ? Running->Id : 0;
}

bool WaitMayBlock()
{
    return ThreadMayBlock() || (BlockingScopes > 0 && !TaskMayWait());
}

TBlockingWaits::TBlockingWaits()
{
    ++BlockingScopes;
}

TBlockingWaits::~TBlockingWaits()
{
    --BlockingScopes;
}

void SuspendTask(const std::function<void(std::function<void()> Wake)>& Arm, TTaskWait For)
{
    if (!TaskMayWait())
        throw ETaskRequired();
    // Only the record's address stays on the task's own stack: a record held there would keep
    // itself, its fiber and that stack alive for ever once the task is dropped unfinished.
    TTaskRecord* const Task = Running;
    if (Task->Cancelled)
        return;
    const quint64 Token = ++Task->WaitToken;
    const std::weak_ptr<TTaskRecord> Weak = Shared(Task);
    Task->ForUser = For == TTaskWait::User;
    SetWaiting(*Task, true);
    Arm([Weak, Token] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [Weak, Token] {
                const std::shared_ptr<TTaskRecord> Woken = Weak.lock();
                if (Woken && Woken->Waiting && Woken->WaitToken == Token)
                    Resume(Woken);
            },
            Qt::QueuedConnection);
    });
    Task->Fiber->Yield();
    SetWaiting(*Task, false);
    Task->ForUser = false;
    // A cancelled task unwinds without a word.
    if (Task->Cancelled)
        SilentMode = true;
}

TTaskOnHold::TTaskOnHold()
    : FTask(OnWindowThread() && Running ? Running->Id : 0)
{
    if (FTask != 0)
        ++Running->OnHold;
}

TTaskOnHold::~TTaskOnHold()
{
    for (const std::shared_ptr<TTaskRecord>& Each : Live) {
        if (Each->Id == FTask) {
            --Each->OnHold;
            return;
        }
    }
}

void CancelTasks(const QObject* Container, unsigned Kinds)
{
    for (const std::shared_ptr<TTaskRecord>& Each : std::vector(Live)) {
        if ((Each->Kind & Kinds) == 0)
            continue;
        if (!Container || Within(Each->Host.data(), Container) || Each->HostKey == Container)
            Cancel(Each);
    }
}

void CancelHostTasks(const QObject* Host, unsigned Kinds)
{
    for (const std::shared_ptr<TTaskRecord>& Each : std::vector(Live)) {
        if ((Each->Kind & Kinds) != 0 && Each->HostKey == Host)
            Cancel(Each);
    }
}

int LiveTasks(const QObject* Container, unsigned Kinds)
{
    return int(std::count_if(Live.begin(), Live.end(), [Container, Kinds](const auto& Each) {
        return (Each->Kind & Kinds) != 0 && !Each->Cancelled
            && !(Each->Fiber && Each->Fiber->Running() && Each->OnHold == 0)
            && (!Container || Each->HostKey == Container || Within(Each->Host.data(), Container));
    }));
}

bool WaitForTasks(const QObject* Container, unsigned Kinds)
{
    if (!TaskMayWait())
        throw ETaskRequired();
    while (LiveTasks(Container, Kinds) > 0) {
        SuspendTask([](std::function<void()> Wake) { EndWatchers.push_back(std::move(Wake)); });
        if (TaskCancelled())
            return false;
    }
    return !TaskCancelled();
}

int LiveTasks(const QObject* Container)
{
    if (!Container)
        return int(Live.size());
    return int(std::count_if(Live.begin(), Live.end(), [Container](const auto& Each) {
        return Each->HostKey == Container || Within(Each->Host.data(), Container);
    }));
}

bool HostWaiting(const QObject* Host)
{
    return WaitingActions.contains(Host);
}

void SetTaskWaitObserver(std::function<void(QObject* Host, bool Waiting)> Told)
{
    Observer = std::move(Told);
}

bool ActionWaiting()
{
    return !WaitingActions.isEmpty();
}

void RegisterTaskLocalSlot(std::unique_ptr<TTaskLocalSlot> Slot)
{
    Slots().push_back(std::move(Slot));
}
