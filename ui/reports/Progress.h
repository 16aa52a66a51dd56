#pragma once
#include "foundation/Markup.h"
#include "foundation/Version.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The console's one progress run per process: long actions open nested levels, advance them,
// write lines into the run's log and ask whether the user interrupted. A level opened inside
// another subdivides one step of the outer level. The outermost level decides whether a window
// exists: pmNone counts levels only, pmCursor shows the hourglass, pmProgress and pmLog show the
// progress window. Outside a run the message routines show message boxes. In SilentMode nothing
// is shown, but the levels still count: a run opened silent has no window, and a level opened
// before the silence closes as any other (a cut task unwinds silent and closes what it opened).
// Another thread in SilentMode is ignored by every routine but ProgressCanceled and
// ProgressCancel. Main thread.

// What the routines drive: the window of a run (TMultiProgressDlg, or a test's stand-in).
class TProgressWindow
{
public:
    virtual ~TProgressWindow() = default;
    // Count and steps are 64-bit: a level may count the bytes of a file of any size.
    virtual void ProgressInit(TProgressMode Mode, std::int64_t Count, const QString& Caption,
        const TMarkup& TerminateMsg) = 0;
    // Closes the innermost level; closing the last one of a shown window with a log returns
    // once the user has closed the window.
    virtual void ProgressDone() = 0;
    virtual void ProgressMessage(const QString& LogText) = 0;
    virtual void ProgressIncrement(std::int64_t Step, bool Force) = 0;
};

// Creates the window of a new run; an empty function restores the nested progress window.
using TProgressWindowFactory = std::function<std::unique_ptr<TProgressWindow>()>;
void SetProgressWindowFactory(TProgressWindowFactory Factory);

inline const TMarkup SProgressTerminateMsg = "Chcete skutečně přerušit průběh?";
inline const TMarkup SProgressInfoMark = "<icon=40> ";
inline const TMarkup SProgressErrorMark = "<icon=157> ";
inline const TMarkup SProgressWarningMark = "<icon=491> ";

// Caption is text (the window's caption and the heading of its report); TerminateMsg is markup.
// The texts of the routines below are markup (TMarkup), as the message routines take them; the
// window gets the markup's text.
void ProgressInit(TProgressMode Mode, std::int64_t Count, const QString& Caption,
    const TMarkup& TerminateMsg);
// A second ProgressDone for one ProgressInit shows an error and changes nothing.
void ProgressDone();
void ProgressMessage(const TMarkup& LogText);
void ProgressInfo(const TMarkup& Text);
void ProgressError(const TMarkup& Text);
void ProgressWarning(const TMarkup& Text);
void ProgressStep(std::int64_t Step, bool Force);
// True from an interrupt until the next outermost ProgressInit. Any thread.
bool ProgressCanceled();
void ProgressCancel();

// While it lives, a stop question of the run is open: a task that runs the run stops at its next
// step, check of the interrupt or close of the outermost level until the question has been
// answered (the last one, when they nest), so that nothing more is done before the user decided.
// The run's window opens one around its question. Main thread.
class TProgressStopQuestion
{
public:
    TProgressStopQuestion();
    ~TProgressStopQuestion();
    TProgressStopQuestion(const TProgressStopQuestion&) = delete;
    TProgressStopQuestion& operator=(const TProgressStopQuestion&) = delete;
};
// A run's task waits for the answer to a stop question now.
bool ProgressHeld();

// Levels opened and not yet closed; the window of the run (none without one).
int ProgressDepth();
TProgressWindow* ProgressWindow();

// Opens a level and closes it when it goes out of scope, also when an exception leaves it.
class TProgressLevel
{
public:
    TProgressLevel(TProgressMode Mode, std::int64_t Count, const QString& Caption,
        const TMarkup& TerminateMsg = SProgressTerminateMsg)
    {
        ProgressInit(Mode, Count, Caption, TerminateMsg);
    }
    ~TProgressLevel() { ProgressDone(); }
    TProgressLevel(const TProgressLevel&) = delete;
    TProgressLevel& operator=(const TProgressLevel&) = delete;
};

// The screen cursor: any shape but -1 remembers the current one and sets Cursor; -1 sets the
// remembered one back (one remembered value, not a stack; initially the arrow).
void SwapScreenCursor(int Cursor);
// The program-wide cursor shape (Qt::CursorShape; the arrow when none is set).
int ScreenCursor();
void SetScreenCursor(int Cursor);
