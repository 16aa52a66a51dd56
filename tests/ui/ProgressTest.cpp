/*
 * Tests the progress routines, which keep a stack of nested levels: ProgressInit pushes a level,
 * ProgressDone pops one, and one window serves the whole run from the outermost init to the
 * outermost done. During a run with a window, messages and steps go to that window; in a run whose
 * outermost level is pmNone no window is made and messages are dropped; outside a run errors and
 * warnings become boxes through the installed presenter. ProgressRoutines records the calls
 * through a fake window, while ProgressDialog works with the real multi-level dialog and answers
 * its questions from a set value.
 */
#include "ui/Messages.h"
#include "ui/Progress.h"
#include "ui/TMultiProgressDlg.h"

#include "foundation/Log.h"

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// Records what the routines ask of the window.
struct TWindowCalls
{
    int Created = 0;
    int Destroyed = 0;
    // One line per call in call order, so a test compares the whole sequence at once.
    QStringList Calls;
};

// Stands in for the window: counts its own construction and destruction and writes each call as a
// short line into the record, which outlives the window.
class TFakeWindow : public TProgressWindow
{
public:
    explicit TFakeWindow(TWindowCalls& Calls) : FCalls(Calls) { ++FCalls.Created; }
    ~TFakeWindow() override { ++FCalls.Destroyed; }
    // The mode is written as its number and the last text is left out, so the expectations hold
    // the number of pmProgress and the caption only.
    void ProgressInit(TProgressMode Mode, int Count, const QString& Caption, const QString&) override
    {
        FCalls.Calls << QStringLiteral("init %1 %2 %3").arg(int(Mode)).arg(Count).arg(Caption);
    }
    void ProgressDone() override { FCalls.Calls << QStringLiteral("done"); }
    void ProgressMessage(const QString& Text) override { FCalls.Calls << QStringLiteral("log ") + Text; }
    // Force appears as 1 or 0.
    void ProgressIncrement(int Step, bool Force) override
    {
        FCalls.Calls << QStringLiteral("step %1 %2").arg(Step).arg(Force);
    }

private:
    TWindowCalls& FCalls;
};

class ProgressRoutines : public testing::Test
{
protected:
    // Installs the fake window factory and a presenter that records each box as kind and text and
    // answers with Answer; TearDown removes both and closes any levels a failed test left open, so
    // the next test starts at depth zero.
    void SetUp() override
    {
        SetProgressWindowFactory([this] { return std::make_unique<TFakeWindow>(Window); });
        SetMessagePresenter([this](TAniDialogType Kind, TMsgAlign, const QString&, const QString& Text, int) {
            Boxes << QStringLiteral("%1:%2").arg(int(Kind)).arg(Text);
            return Answer;
        });
    }
    void TearDown() override
    {
        while (ProgressDepth() > 0)
            ProgressDone();
        SetProgressWindowFactory({});
        SetMessagePresenter({});
    }

    TWindowCalls Window;
    QStringList Boxes;
    TModalResult Answer = mrOk;
};

// The inner init reuses the window instead of making a second one, and its done leaves the window
// alive; ProgressError reaches the window as a log line prefixed with an icon tag, while an empty
// ProgressMessage sends nothing.
TEST_F(ProgressRoutines, NestedLevelsShareOneWindowThatLivesUntilTheOutermostDone)
{
    ProgressInit(pmProgress, 4, QStringLiteral("Čtení"), SProgressTerminateMsg);
    ProgressInit(pmProgress, 10, QStringLiteral("Soubor"), SProgressTerminateMsg);
    ProgressStep(1, true);
    ProgressError(QStringLiteral("chyba"));
    ProgressMessage(QString());
    ProgressDone();
    EXPECT_EQ(Window.Created, 1);
    EXPECT_EQ(Window.Destroyed, 0);
    ProgressDone();
    EXPECT_EQ(Window.Destroyed, 1);
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_EQ(Window.Calls, (QStringList {QStringLiteral("init 2 4 Čtení"),
                                QStringLiteral("init 2 10 Soubor"), QStringLiteral("step 1 1"),
                                QStringLiteral("log <icon=157> chyba"), QStringLiteral("done"),
                                QStringLiteral("done")}));
    EXPECT_TRUE(Boxes.isEmpty());
}

// The outermost mode decides for the whole run, so the inner counted level makes no window either.
// After the run, errors and warnings reach the presenter with their text unchanged, markup and
// percent signs included, and an empty message still shows nothing.
TEST_F(ProgressRoutines, AnInvisibleRunDropsMessagesAndOutsideARunTheyBecomeBoxes)
{
    ProgressInit(pmNone, 0, QString(), QString());
    ProgressInit(pmProgress, 10, QStringLiteral("Vnitřní"), QString());
    ProgressInfo(QStringLiteral("zahozeno"));
    ProgressStep(1, false);
    ProgressDone();
    ProgressDone();
    EXPECT_EQ(Window.Created, 0);
    EXPECT_TRUE(Boxes.isEmpty());

    ProgressError(QStringLiteral("<b>holý</b> text 100%"));
    ProgressWarning(QStringLiteral("pozor %s"));
    ProgressMessage(QString());
    EXPECT_EQ(Boxes, (QStringList {QStringLiteral("0:<b>holý</b> text 100%"),
                         QStringLiteral("1:pozor %s")}));
}

// ProgressCancel sets an interrupt that inner inits and every done leave in place; only an init at
// depth zero clears it.
TEST_F(ProgressRoutines, TheInterruptOutlivesTheRunUntilTheNextOutermostInit)
{
    ProgressInit(pmProgress, 2, QStringLiteral("A"), QString());
    ProgressCancel();
    ProgressInit(pmProgress, 2, QStringLiteral("B"), QString());
    EXPECT_TRUE(ProgressCanceled()) << "an inner level keeps the interrupt";
    ProgressDone();
    ProgressDone();
    EXPECT_TRUE(ProgressCanceled());
    ProgressInit(pmProgress, 2, QStringLiteral("C"), QString());
    EXPECT_FALSE(ProgressCanceled());
    ProgressDone();
}

// An unmatched done shows one error box and does not take the depth below zero.
TEST_F(ProgressRoutines, AnExtraDoneShowsOneErrorAndLeavesTheDepth)
{
    ProgressDone();
    EXPECT_EQ(Boxes, QStringList {QStringLiteral("0:ProgressDone: Pokus o uvolnění neinicializovaného průběhu!")});
    EXPECT_EQ(ProgressDepth(), 0);
}

// As the checks show, unwinding the two TProgressLevel objects closes both levels and the window,
// so no level is left open after the throw.
TEST_F(ProgressRoutines, AnExceptionInsideALevelClosesTheRun)
{
    try {
        TProgressLevel Outer(pmProgress, 3, QStringLiteral("Vnější"));
        TProgressLevel Inner(pmLog, 0, QStringLiteral("Vnitřní"));
        throw std::runtime_error("selhání");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_EQ(Window.Destroyed, 1);
}

// With SilentMode set in the worker, its init makes no window, its error makes no box and its
// unmatched done shows no error; the interrupt set on the main thread reads clear afterwards
// because the worker's outermost init clears it.
TEST_F(ProgressRoutines, ASilentThreadOnlyClearsTheInterrupt)
{
    ProgressCancel();
    std::thread Worker([] {
        SilentMode = true;
        ProgressInit(pmProgress, 5, QStringLiteral("Vlákno"), QString());
        ProgressError(QStringLiteral("nic"));
        ProgressDone();
        ProgressDone();
    });
    Worker.join();
    EXPECT_FALSE(ProgressCanceled());
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_EQ(Window.Created, 0);
    EXPECT_TRUE(Boxes.isEmpty());
}

// Builds a stack entry with just the fields these cases set.
TProgressStackLevel Level(TProgressMode Mode, int Value, int Count)
{
    TProgressStackLevel Result;
    Result.Mode = Mode;
    Result.Value = Value;
    Result.Count = Count;
    return Result;
}

TEST(ProgressPercent, InnerLevelsFillOneStepOfTheOuterUntilAnUncountedLevel)
{
    struct TCase
    {
        std::vector<TProgressStackLevel> Stack;
        double Percent;
    };
    // First case: 1 of 4 is 25%, and 5 of 10 fills half of one quarter step, 12.5%, giving 37.5. A
    // pmCursor level in between stops the sum at 25; a pmLog level at 0 adds nothing to 2 of 4; a
    // count of 0 gives 0.
    const TCase Cases[] = {
        {{Level(pmProgress, 1, 4), Level(pmProgress, 5, 10)}, 37.5},
        {{Level(pmProgress, 1, 4), Level(pmCursor, 0, 0), Level(pmProgress, 5, 10)}, 25},
        {{Level(pmProgress, 2, 4), Level(pmLog, 0, 1)}, 50},
        {{Level(pmProgress, 7, 0)}, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Percent);
        EXPECT_DOUBLE_EQ(ProgressPercent(Case.Stack), Case.Percent);
    }
}

// Works with the real dialog; the presenter records each question and answers with Answer,
// mrCancel unless a test changes it.
class ProgressDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        SetMessagePresenter([this](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
            Questions << Text;
            return Answer;
        });
    }
    void TearDown() override
    {
        while (ProgressDepth() > 0)
            ProgressDone();
        SetMessagePresenter({});
    }

    // The current progress window taken as the dialog; the last checks of the tests expect null
    // once the run has closed.
    TMultiProgressDlg* Dialog() { return static_cast<TMultiProgressDlg*>(ProgressWindow()); }

    QStringList Questions;
    TModalResult Answer = mrCancel;
};

// 1 of 4 plus 5 of 10 of one step is 37.5%, shown rounded to 38 on the bar and the label, and the
// title joins both captions with a dash. A forced step of 5 on the pmLog level goes to the nearest
// counted parent, taking the inner level from 5 to 10.
TEST_F(ProgressDialog, ShowsTheCombinedPercentageAndForwardsForcedStepsToTheCountedParent)
{
    ProgressInit(pmProgress, 4, QStringLiteral("Vnější"), QString());
    ProgressStep(1, false);
    ProgressInit(pmProgress, 10, QStringLiteral("Vnitřní"), QString());
    ProgressStep(5, false);
    EXPECT_EQ(Dialog()->ProgressBar()->value(), 38);
    EXPECT_EQ(Dialog()->PercentLbl()->text(), QStringLiteral("38 %"));
    EXPECT_EQ(Dialog()->windowTitle(), QStringLiteral("Vnější - Vnitřní"));
    ProgressInit(pmLog, 0, QString(), QString());
    ProgressStep(5, true);
    EXPECT_EQ(Dialog()->Stack()[1].Value, 10);
    ProgressDone();
    ProgressDone();
    ProgressDone();
    EXPECT_EQ(ProgressWindow(), nullptr) << "a run without a log closes at once";
}

// Each click asks the question given at the outermost init, not the inner one, and the interrupt
// is set only when the answer is mrOk.
TEST_F(ProgressDialog, TheInterruptButtonAsksTheOutermostQuestion)
{
    ProgressInit(pmProgress, 4, QStringLiteral("Běh"), SProgressTerminateMsg);
    ProgressInit(pmProgress, 4, QStringLiteral("Vnitřní"), QStringLiteral("jiná otázka"));
    Dialog()->InterruptBtn()->click();
    EXPECT_FALSE(ProgressCanceled()) << "the user said no";
    Answer = mrOk;
    Dialog()->InterruptBtn()->click();
    EXPECT_TRUE(ProgressCanceled());
    EXPECT_EQ(Questions, (QStringList {SProgressTerminateMsg, SProgressTerminateMsg}));
}

// After the outermost done of a run with messages, the dialog stays, shows Close instead of the
// interrupt button and calls OnReview while it waits; clicking Close in the first round ends the
// wait, after which the window is gone.
TEST_F(ProgressDialog, ARunWithALogWaitsForTheUserAtTheEnd)
{
    ProgressInit(pmLog, 0, QStringLiteral("Zpráva"), QString());
    for (int Line = 0; Line < 30; ++Line)
        ProgressInfo(QStringLiteral("řádek %1").arg(Line));
    TMultiProgressDlg* Window = Dialog();
    EXPECT_EQ(Window->MessagesCount(), 30);
    int Rounds = 0;
    bool CloseShown = false;
    Window->OnReview = [&] {
        CloseShown = Window->CloseBtn()->isVisible() && !Window->InterruptBtn()->isVisible();
        if (++Rounds == 1)
            Window->CloseBtn()->click();
    };
    ProgressDone();
    EXPECT_EQ(Rounds, 1);
    EXPECT_TRUE(CloseShown);
    EXPECT_EQ(ProgressWindow(), nullptr);
}

}  // namespace
