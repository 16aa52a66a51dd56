#include "ui/reports/Progress.h"

#include "foundation/EventDelivery.h"
#include "foundation/Log.h"
#include "foundation/Task.h"
#include "ui/forms/Messages.h"
#include "ui/reports/TMultiProgressDlg.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

namespace {

int Depth = 0;
std::atomic<bool> CancelFlag = false;
std::unique_ptr<TProgressWindow> Window;
TProgressWindowFactory Factory;
int RememberedCursor = Qt::ArrowCursor;
// A run is a loop of its own from its start to its end: the events its steps and its window let
// through are nested in it.
std::optional<TNestedLoop> RunLoop;
// The stop questions open now, and the tasks of runs that wait for their answers. The count is
// read first on every step of a run, by any thread, so that a step without an open question costs
// one load.
std::atomic<int> StopQuestions = 0;
std::vector<std::function<void()>> HeldRuns;
int Held = 0;  // the tasks held now

bool OnWindowThread()
{
    const QCoreApplication* Application = QCoreApplication::instance();
    return !Application || QThread::currentThread() == Application->thread();
}

// A thread other than the window's that runs silent is left out of the run altogether: the run's
// state is the window's thread's own. The window's thread keeps the run's bookkeeping in silent
// mode too (a task that is cut unwinds silent and closes the levels it opened).
bool LeftOut()
{
    return SilentMode && !OnWindowThread();
}

// While a stop question of the run is open, the run's task waits here until it has been
// answered, so that nothing more is done until the user has decided.
void HoldWhileAsked()
{
    if (StopQuestions.load(std::memory_order_relaxed) == 0)
        return;
    while (StopQuestions.load(std::memory_order_relaxed) > 0 && OnWindowThread() && TaskMayWait()
        && !TaskCancelled()) {
        ++Held;
        SuspendTask([](std::function<void()> Wake) { HeldRuns.push_back(std::move(Wake)); });
        --Held;
    }
}

std::unique_ptr<TProgressWindow> CreateWindow()
{
    if (Factory)
        return Factory();
    return std::make_unique<TMultiProgressDlg>();
}

// The common path of the message routines: the log of a shown run, a box outside a run,
// nothing in a run without window.
template<class TShow>
void Report(const TMarkup& Mark, const TMarkup& Text, TShow Show)
{
    if (SilentMode || Text.IsEmpty())
        return;
    if (Window)
        Window->ProgressMessage((Mark + Text).Text());
    else if (Depth == 0)
        Show(Text);
}

}  // namespace

void SetProgressWindowFactory(TProgressWindowFactory NewFactory)
{
    Factory = std::move(NewFactory);
}

void ProgressInit(TProgressMode Mode, std::int64_t Count, const QString& Caption,
    const TMarkup& TerminateMsg)
{
    if (Depth == 0)
        CancelFlag = false;
    if (LeftOut())
        return;
    if (Depth == 0) {
        RunLoop.emplace();
        // A silent run counts its levels without a window.
        if (Mode != pmNone && !SilentMode)
            Window = CreateWindow();
    }
    ++Depth;
    if (Window)
        Window->ProgressInit(Mode, Count, Caption, TerminateMsg);
}

void ProgressDone()
{
    if (LeftOut())
        return;
    if (Depth == 1)
        HoldWhileAsked();
    if (Depth == 0) {
        MessageError("ProgressDone: Pokus o uvolnění neinicializovaného průběhu!");
        return;
    }
    // The depth drops even when the window's closing fails, so that the run stays balanced.
    struct TDrop
    {
        ~TDrop()
        {
            if (--Depth == 0) {
                Window.reset();
                RunLoop.reset();
            }
        }
    } Drop;
    if (Window)
        Window->ProgressDone();
}

void ProgressMessage(const TMarkup& LogText)
{
    Report(TMarkup(), LogText, [](const TMarkup& Text) { MessageInfo(Text); });
}

void ProgressInfo(const TMarkup& Text)
{
    Report(SProgressInfoMark, Text, [](const TMarkup& Shown) { MessageInfo(Shown); });
}

void ProgressError(const TMarkup& Text)
{
    Report(SProgressErrorMark, Text, [](const TMarkup& Shown) { MessageError(Shown); });
}

void ProgressWarning(const TMarkup& Text)
{
    Report(SProgressWarningMark, Text, [](const TMarkup& Shown) { MessageWarning(Shown, {}, 0); });
}

void ProgressStep(std::int64_t Step, bool Force)
{
    if (SilentMode)
        return;
    if (Window)
        Window->ProgressIncrement(Step, Force);
    HoldWhileAsked();
}

bool ProgressCanceled()
{
    HoldWhileAsked();
    return CancelFlag;
}

void ProgressCancel()
{
    CancelFlag = true;
}

TProgressStopQuestion::TProgressStopQuestion()
{
    ++StopQuestions;
}

TProgressStopQuestion::~TProgressStopQuestion()
{
    if (--StopQuestions > 0)
        return;
    for (const std::function<void()>& Wake : std::exchange(HeldRuns, {}))
        Wake();
}

bool ProgressHeld()
{
    return Held > 0;
}

int ProgressDepth()
{
    return Depth;
}

TProgressWindow* ProgressWindow()
{
    return Window.get();
}

int ScreenCursor()
{
    const QCursor* Current = QGuiApplication::overrideCursor();
    return Current ? Current->shape() : Qt::ArrowCursor;
}

void SetScreenCursor(int Cursor)
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    if (Cursor != Qt::ArrowCursor)
        QGuiApplication::setOverrideCursor(QCursor(static_cast<Qt::CursorShape>(Cursor)));
}

void SwapScreenCursor(int Cursor)
{
    if (Cursor == -1) {
        SetScreenCursor(RememberedCursor);
        return;
    }
    RememberedCursor = ScreenCursor();
    SetScreenCursor(Cursor);
}
