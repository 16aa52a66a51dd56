#include "ui/reports/Progress.h"

#include "foundation/EventDelivery.h"
#include "foundation/Log.h"
#include "ui/forms/Messages.h"
#include "ui/reports/TMultiProgressDlg.h"

#include <QGuiApplication>

#include <atomic>
#include <optional>

namespace {

int Depth = 0;
std::atomic<bool> CancelFlag = false;
std::unique_ptr<TProgressWindow> Window;
TProgressWindowFactory Factory;
int RememberedCursor = Qt::ArrowCursor;
// A run is a loop of its own from its start to its end: the events its steps and its window let
// through are nested in it.
std::optional<TNestedLoop> RunLoop;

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
    if (SilentMode)
        return;
    if (Depth == 0) {
        RunLoop.emplace();
        if (Mode != pmNone)
            Window = CreateWindow();
    }
    ++Depth;
    if (Window)
        Window->ProgressInit(Mode, Count, Caption, TerminateMsg);
}

void ProgressDone()
{
    if (SilentMode)
        return;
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
}

bool ProgressCanceled()
{
    return CancelFlag;
}

void ProgressCancel()
{
    CancelFlag = true;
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
