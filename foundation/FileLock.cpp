#include "foundation/FileLock.h"

#include "foundation/EventDelivery.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/file.h>

namespace {

// A write kept until its lock is free; they are tried in the order they were first kept.
struct TKeptWrite
{
    quint64 Id = 0;  // changes when the write of the name is replaced
    QString Name;
    TLockedWrite Write;
};

constexpr int kFirstRetryMs = 50;
constexpr int kLastRetryMs = 1000;

std::mutex GKeptLock;
std::vector<TKeptWrite> GKept;
QStringList GFailed;  // writes failed for good, not told yet
quint64 GNextId = 1;
bool GScheduled = false;  // a retry timer runs
int GRetryMs = kFirstRetryMs;
bool GTrying = false;  // RetryLockedWrites runs (main thread only)
std::function<bool()> GKeptWriteGate;  // main thread only

void ScheduleRetry();

// Whether the timer's try may run the kept writes now: the gate does not say "not now", and no
// other handler and no nested loop (a dialog, a message, a progress run) is under the timer, so
// that a kept write never runs in the middle of other work, nor its message counts as that work's.
bool KeptWritesMayRun()
{
    const bool Open = !GKeptWriteGate || GKeptWriteGate();
    return Open && OutermostAction();
}

void RetryFired()
{
    {
        const std::lock_guard<std::mutex> Guard(GKeptLock);
        GScheduled = false;
    }
    if (KeptWritesMayRun())
        RetryLockedWrites();
    const std::lock_guard<std::mutex> Guard(GKeptLock);
    if (GKept.empty()) {
        GRetryMs = kFirstRetryMs;
        return;
    }
    GRetryMs = std::min(GRetryMs * 2, kLastRetryMs);
    ScheduleRetry();
}

// Starts the retry timer on the application's thread unless one runs. REQUIRES: GKeptLock held.
void ScheduleRetry()
{
    QCoreApplication* Application = QCoreApplication::instance();
    if (!Application || GScheduled)
        return;
    GScheduled = true;
    const int Ms = GRetryMs;
    if (QThread::currentThread() == Application->thread())
        QTimer::singleShot(Ms, Application, &RetryFired);
    else
        QMetaObject::invokeMethod(
            Application, [Ms] { QTimer::singleShot(Ms, QCoreApplication::instance(), &RetryFired); },
            Qt::QueuedConnection);
}

}  // namespace

bool TryLockExclusive(int File)
{
    int Result = 0;
    do
        Result = ::flock(File, LOCK_EX | LOCK_NB);
    while (Result != 0 && errno == EINTR);
    return Result == 0;
}

QString LockBusyText()
{
    return QStringLiteral("soubor právě mění jiný program");
}

void SetKeptWriteGate(std::function<bool()> Gate)
{
    GKeptWriteGate = std::move(Gate);
}

void RetryLockedWrite(const QString& Name, TLockedWrite Write)
{
    const std::lock_guard<std::mutex> Guard(GKeptLock);
    const auto Found = std::find_if(
        GKept.begin(), GKept.end(), [&Name](const TKeptWrite& Kept) { return Kept.Name == Name; });
    if (Found != GKept.end()) {
        Found->Id = GNextId++;
        Found->Write = std::move(Write);
    } else
        GKept.push_back(TKeptWrite {GNextId++, Name, std::move(Write)});
    GRetryMs = kFirstRetryMs;
    ScheduleRetry();
}

bool LockedWritesPending()
{
    const std::lock_guard<std::mutex> Guard(GKeptLock);
    return !GKept.empty();
}

namespace {

// Tries every kept write once (Last: a last time, after which it is dropped).
bool TryKeptWrites(bool Last)
{
    if (GTrying)
        return !LockedWritesPending();
    GTrying = true;
    std::vector<TKeptWrite> Now;
    {
        const std::lock_guard<std::mutex> Guard(GKeptLock);
        Now = GKept;
    }
    // Each write runs unlocked: a write may keep another (or itself again) as it runs.
    for (const TKeptWrite& Kept : Now) {
        TLockedWriteResult Result;
        try {
            Result = Kept.Write(Last);
        } catch (const std::exception& Error) {
            Result = TLockedWriteResult {true, QString::fromUtf8(Error.what())};
        } catch (...) {
            Result = TLockedWriteResult {true, QString()};
        }
        const std::lock_guard<std::mutex> Guard(GKeptLock);
        const auto Found = std::find_if(GKept.begin(), GKept.end(),
            [&Kept](const TKeptWrite& Other) { return Other.Id == Kept.Id; });
        if (Found == GKept.end())
            continue;  // replaced meanwhile: the newer write is tried on
        if (!Result.Done && !Last)
            continue;
        if (!Result.Why.isEmpty() && !GFailed.contains(Result.Why))
            GFailed.append(Result.Why);
        GKept.erase(Found);
    }
    GTrying = false;
    const std::lock_guard<std::mutex> Guard(GKeptLock);
    return GKept.empty();
}

}  // namespace

bool RetryLockedWrites()
{
    return TryKeptWrites(false);
}

QStringList FinishLockedWrites(int WaitMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point End = Clock::now() + std::chrono::milliseconds(std::max(WaitMs, 0));
    while (!TryKeptWrites(false) && Clock::now() < End)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    TryKeptWrites(true);
    const std::lock_guard<std::mutex> Guard(GKeptLock);
    QStringList Untold;
    Untold.swap(GFailed);
    GKept.clear();  // kept by a write during its last try: not made either
    return Untold;
}
