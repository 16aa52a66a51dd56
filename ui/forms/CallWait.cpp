#include "ui/forms/CallWait.h"

#include "foundation/EventDelivery.h"
#include "foundation/Log.h"
#include "platform/soap/SoapCallWait.h"
#include "platform/soap/SoapError.h"
#include "ui/forms/WaitingCalls.h"

#include <QAbstractEventDispatcher>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// When the cursor and the indicator show that the window waits.
constexpr int kCursorAfterMs = 100;
constexpr int kIndicatorAfterMs = 500;

thread_local TDroppableWork* Innermost = nullptr;

// One call that the window's thread waits for.
struct TWaitRecord
{
    TSoapPendingCall* Call;
    QEventLoop* Loop;
    quint64 Token;
    TDroppableWork* Work;  // the work that input may drop; null when the call is not dropped
    int LoopLevel;  // the level of Loop while it runs: a loop above it was opened inside the wait
    int Delivery;  // the delivery depth of the handler that waits
    bool Dropped = false;
    bool Ended = false;
};

// The wait of the window's thread (see CallWait.h). It lives as long as the process: the call
// thread may still report the end of an exchange that nobody waits for when the program ends.
class TCallWait : public QObject, public ISoapCallWait, public IWaitingCalls
{
public:
    TCallWait()
    {
        FCursorTimer.setSingleShot(true);
        connect(&FCursorTimer, &QTimer::timeout, this, [this] { ShowCursor(); });
        FIndicatorTimer.setSingleShot(true);
        connect(&FIndicatorTimer, &QTimer::timeout, this, [this] { ShowIndicator(true); });
        SetWaitingCalls(this);
    }

    void Admit() override
    {
        TDroppableWork* Work = Innermost;
        if (!Work)
            return;
        // Input held for delivery after the wait (a page switch, the closing of a window) drops
        // the work that would run before it, as it would have dropped it had the work waited then.
        if (!Work->Dropped() && Work->OwnsCalls() && HeldInputDrops(*Work))
            Work->Drop();
        if (Work->Dropped())
            throw ECallDropped();
    }

    void Wait(TSoapPendingCall& Call, bool Query) override
    {
        TDroppableWork* Work = Innermost;
        QEventLoop Loop;
        TWaitRecord Record {&Call, &Loop, ++FLastToken,
            Query && Work && Work->OwnsCalls() ? Work : nullptr,
            QThread::currentThread()->loopLevel() + 1, EventDeliveryDepth()};
        if (FWaits.empty()) {
            WaitsBegin();
            FCursorTimer.start(kCursorAfterMs);
            FIndicatorTimer.start(kIndicatorAfterMs);
        }
        FWaits.push_back(&Record);
        const quint64 Token = Record.Token;
        Call.WhenFinished([this, Token] {
            QMetaObject::invokeMethod(
                this, [this, Token] { Ended(Token); }, Qt::QueuedConnection);
        });
        // A call made from a posted event's handler (a queued call, a zero timer) waits in a loop
        // that does not see the events posted before that handler began, the window's repaint among
        // them, until something new is posted: it is told that there are some.
        if (QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance())
            Dispatcher->wakeUp();
        Loop.exec();
        FWaits.erase(std::find(FWaits.begin(), FWaits.end(), &Record));
        // The application's exit ends every loop of the thread, and no new one runs: the call's
        // end is waited for without one (a query is given up first), so that no caller goes on
        // without its answer.
        if (!Record.Ended && !Record.Dropped) {
            if (Record.Work) {
                Record.Work->Drop();
                Call.Abort();
            }
            BlockingSoapCallWait().Wait(Call, false);
            Record.Dropped = Record.Work != nullptr;
        }
        if (FWaits.empty()) {
            FCursorTimer.stop();
            FIndicatorTimer.stop();
            HideCursor();
            ShowIndicator(false);
            WaitsEnded();
        }
        if (Record.Dropped)
            throw ECallDropped();
    }

    bool Waiting() const override { return !FWaits.empty(); }
    int InnermostLoopLevel() const override { return FWaits.back()->LoopLevel; }
    int InnermostDelivery() const override { return FWaits.back()->Delivery; }

    bool DropInnermostFor(const QWidget* Target) override
    {
        if (FWaits.empty())
            return false;
        TWaitRecord& Record = *FWaits.back();
        if (!Record.Work || Record.Dropped || !Record.Work->DropsFor(Target))
            return false;
        Record.Dropped = true;
        Record.Work->Drop();
        Record.Call->Abort();
        Record.Loop->quit();
        return true;
    }

    bool OnlyWaitEndsItsHandler() const override
    {
        return FWaits.size() == 1 && FWaits.front()->Work
            && FWaits.front()->Work->Handler() == dhEnds;
    }

    void SetIndicator(std::function<void(bool)> Show) { FIndicator = std::move(Show); }

private:
    void Ended(quint64 Token)
    {
        for (TWaitRecord* Record : FWaits)
            if (Record->Token == Token) {
                Record->Ended = true;
                Record->Loop->quit();
            }
    }

    void ShowCursor()
    {
        if (FCursorShown || FWaits.empty())
            return;
        FCursorShown = true;
        QGuiApplication::setOverrideCursor(FWaits.back()->Work ? Qt::BusyCursor : Qt::WaitCursor);
    }

    void HideCursor()
    {
        if (!FCursorShown)
            return;
        FCursorShown = false;
        QGuiApplication::restoreOverrideCursor();
    }

    void ShowIndicator(bool Waiting)
    {
        if (FIndicatorShown == Waiting)
            return;
        FIndicatorShown = Waiting;
        if (FIndicator)
            FIndicator(Waiting);
    }

    std::vector<TWaitRecord*> FWaits;  // the calls waited for, innermost last
    quint64 FLastToken = 0;
    QTimer FCursorTimer;
    QTimer FIndicatorTimer;
    bool FCursorShown = false;
    bool FIndicatorShown = false;
    std::function<void(bool)> FIndicator;
};

TCallWait* TheWait = nullptr;

TCallWait& Wait()
{
    if (!TheWait)
        TheWait = new TCallWait;  // lives as long as the process, see TCallWait
    return *TheWait;
}

}  // namespace

TDroppableWork::TDroppableWork(
    std::function<bool(const QWidget* Target)> DropsFor, TDroppedHandler Handler)
    : FDropsFor(std::move(DropsFor))
    , FHandler(Handler)
    , FOuter(Innermost)
    , FLoopDepth(NestedLoopDepth())
{
    Innermost = this;
}

TDroppableWork::~TDroppableWork()
{
    Innermost = FOuter;
    if (FDropped)
        SilentMode = FWasSilent;
}

void TDroppableWork::Drop()
{
    if (FDropped)
        return;
    FDropped = true;
    FWasSilent = SilentMode;
    SilentMode = true;
}

TDroppableWork* TDroppableWork::Current()
{
    return Innermost;
}

bool TDroppableWork::OwnsCalls() const
{
    return NestedLoopDepth() == FLoopDepth;
}

void InstallCallWait()
{
    SetSoapCallWait(&Wait());
}

void UninstallCallWait()
{
    SetSoapCallWait(nullptr);
}

bool CallWaiting()
{
    return TheWait && TheWait->Waiting();
}

void SetCallWaitIndicator(std::function<void(bool Waiting)> Show)
{
    Wait().SetIndicator(std::move(Show));
}
