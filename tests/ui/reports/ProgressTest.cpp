/*
 * Tests the progress routines, the real progress dialog, and the log's HTML report and PDF output.
 * The ProgressRoutines fixture installs a fake window factory and a message presenter that record
 * every call, so the rules for nesting, silence, interrupts and error boxes can be checked without
 * a screen. ProgressDialog leaves the factory alone and reaches the TMultiProgressDlg through
 * ProgressWindow(). ProgressLogOutput points the registry and the module path at a scratch folder
 * and loads the resources from a copy there, so that icons resolve. Each TearDown closes any
 * levels a failing test left open before it clears its hooks, because the routines keep their
 * state from one test to the next.
 */
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"
#include "ui/reports/TMultiProgressDlg.h"

#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "platform/registry/Registry.h"
#include "tests/support/TestSupport.h"
#include "ui/reports/HtmlReport.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/reports/HtmlReportDlg.h"
#include "ui/style/AplikRes.h"
#include "ui/style/ResourceLookup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Records what the routines ask of the window.
struct TWindowCalls
{
    // Counts of windows made and destroyed by the factory; the tests check that one window spans
    // nested levels and goes away only with the outermost done.
    int Created = 0;
    int Destroyed = 0;
    // One entry per call, in call order, formatted as "init Mode Count Caption", "done", "log
    // Text" or "step Step Force", with Mode and Force written as integers.
    QStringList Calls;
};

// A window that only writes into the shared TWindowCalls. It ignores the markup passed to
// ProgressInit, so the tests see captions but never interrupt questions.
class TFakeWindow : public TProgressWindow
{
public:
    explicit TFakeWindow(TWindowCalls& Calls) : FCalls(Calls) { ++FCalls.Created; }
    ~TFakeWindow() override { ++FCalls.Destroyed; }
    void ProgressInit(TProgressMode Mode, std::int64_t Count, const QString& Caption, const TMarkup&) override
    {
        FCalls.Calls << QStringLiteral("init %1 %2 %3").arg(int(Mode)).arg(Count).arg(Caption);
    }
    void ProgressDone() override { FCalls.Calls << QStringLiteral("done"); }
    void ProgressMessage(const QString& Text) override { FCalls.Calls << QStringLiteral("log ") + Text; }
    void ProgressIncrement(std::int64_t Step, bool Force) override
    {
        FCalls.Calls << QStringLiteral("step %1 %2").arg(Step).arg(Force);
    }

private:
    // A reference to the fixture's record, which must outlive every window the factory makes.
    TWindowCalls& FCalls;
};

class ProgressRoutines : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every window the routines ask for is a fake that writes into Window.
        SetProgressWindowFactory([this] { return std::make_unique<TFakeWindow>(Window); });
        // Each message box is recorded as "Kind:Text", with the kind as an integer, and is
        // answered with Answer.
        SetMessagePresenter([this](TAniDialogType Kind, TMsgAlign, const QString&, const QString& Text, int) {
            Boxes << QStringLiteral("%1:%2").arg(int(Kind)).arg(Text);
            return Answer;
        });
    }
    void TearDown() override
    {
        // Closes any levels a failing test left open, so the next test starts at depth zero. This
        // runs before the hooks are cleared, so these closings still reach the fake window and the
        // box recorder.
        while (ProgressDepth() > 0)
            ProgressDone();
        SetProgressWindowFactory({});
        SetMessagePresenter({});
    }

    TWindowCalls Window;
    QStringList Boxes;
    TModalResult Answer = mrOk;
};

TEST_F(ProgressRoutines, NestedLevelsShareOneWindowThatLivesUntilTheOutermostDone)
{
    // Mode 2 in the expected calls is pmProgress as an integer. Both levels go to the same window.
    ProgressInit(pmProgress, 4, QStringLiteral("Čtení"), SProgressTerminateMsg);
    ProgressInit(pmProgress, 10, QStringLiteral("Soubor"), SProgressTerminateMsg);
    ProgressStep(1, true);
    // During a run, an error is logged in the window with the error icon mark in front of its
    // text; it is not shown as a box.
    ProgressError("chyba");
    // An empty message adds no call; the expected list has no entry for it.
    ProgressMessage(TMarkup());
    // Closing the inner level sends "done" but keeps the window.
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

TEST_F(ProgressRoutines, AnInvisibleRunDropsMessagesAndOutsideARunTheyBecomeBoxes)
{
    // A pmNone outermost level makes the whole run invisible. The counted inner level creates no
    // window, and its messages and steps are dropped.
    ProgressInit(pmNone, 0, QString(), TMarkup());
    ProgressInit(pmProgress, 10, QStringLiteral("Vnitřní"), TMarkup());
    ProgressInfo("zahozeno");
    ProgressStep(1, false);
    ProgressDone();
    ProgressDone();
    EXPECT_EQ(Window.Created, 0);
    EXPECT_TRUE(Boxes.isEmpty());

    // With no run open, errors and warnings become boxes of kinds 0 and 1. The text is passed
    // through unchanged: its markup and % signs are kept as they are.
    ProgressError("<b>holý</b> text 100%");
    ProgressWarning("pozor %s");
    // An empty message shows no box.
    ProgressMessage(TMarkup());
    EXPECT_EQ(Boxes, (QStringList {QStringLiteral("0:<b>holý</b> text 100%"),
                         QStringLiteral("1:pozor %s")}));
}

TEST_F(ProgressRoutines, TheInterruptOutlivesTheRunUntilTheNextOutermostInit)
{
    ProgressInit(pmProgress, 2, QStringLiteral("A"), TMarkup());
    // The cancel is set during the outer level, and the inner init does not clear it.
    ProgressCancel();
    ProgressInit(pmProgress, 2, QStringLiteral("B"), TMarkup());
    EXPECT_TRUE(ProgressCanceled()) << "an inner level keeps the interrupt";
    ProgressDone();
    ProgressDone();
    // The interrupt still reads as set after the run has ended.
    EXPECT_TRUE(ProgressCanceled());
    // Only a new outermost init clears the interrupt.
    ProgressInit(pmProgress, 2, QStringLiteral("C"), TMarkup());
    EXPECT_FALSE(ProgressCanceled());
    ProgressDone();
}

TEST_F(ProgressRoutines, AnExtraDoneShowsOneErrorAndLeavesTheDepth)
{
    // A done without an init is reported once, as an error box naming ProgressDone, and the depth
    // does not go below zero.
    ProgressDone();
    EXPECT_EQ(Boxes, QStringList {QStringLiteral("0:ProgressDone: Pokus o uvolnění neinicializovaného průběhu!")});
    EXPECT_EQ(ProgressDepth(), 0);
}

TEST_F(ProgressRoutines, AnExceptionInsideALevelClosesTheRun)
{
    try {
        // TProgressLevel opens a level in its constructor and closes it in its destructor. When
        // the throw unwinds the block, both levels close, inner first, and the window is
        // destroyed.
        TProgressLevel Outer(pmProgress, 3, QStringLiteral("Vnější"));
        TProgressLevel Inner(pmLog, 0, QStringLiteral("Vnitřní"));
        throw std::runtime_error("selhání");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_EQ(Window.Destroyed, 1);
}

TEST_F(ProgressRoutines, ASilentThreadOnlyClearsTheInterrupt)
{
    // The interrupt is set on the main thread before the worker starts.
    ProgressCancel();
    // The worker's silent outermost init clears that interrupt. Its error and its extra done
    // produce nothing at all: no window and no box.
    std::thread Worker([] {
        SilentMode = true;
        ProgressInit(pmProgress, 5, QStringLiteral("Vlákno"), TMarkup());
        ProgressError("nic");
        ProgressDone();
        ProgressDone();
    });
    Worker.join();
    EXPECT_FALSE(ProgressCanceled());
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_EQ(Window.Created, 0);
    EXPECT_TRUE(Boxes.isEmpty());
}

// A task that is cut unwinds silent: the levels it opened before close all the same, and a run
// opened silent counts its levels without a window, so that the run stays balanced.
TEST_F(ProgressRoutines, LevelsOpenedBeforeASilenceCloseInIt)
{
    ProgressInit(pmProgress, 2, QStringLiteral("Běh"), TMarkup());
    // Mode 1 in the expected calls is pmCursor. A cursor level still reaches the window as an
    // init.
    ProgressInit(pmCursor, 0, QStringLiteral("Vnitřní"), TMarkup());
    SilentMode = true;
    // This level is opened while silent, but inside a run that already has a window, so its init
    // still reaches the window and so does its done.
    ProgressInit(pmProgress, 1, QStringLiteral("Tichá"), TMarkup());
    // An error while silent is neither logged nor boxed: there is no "log" entry and Boxes stays
    // empty.
    ProgressError("nic");
    ProgressDone();
    ProgressDone();
    ProgressDone();
    SilentMode = false;
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_EQ(Window.Destroyed, 1);
    EXPECT_EQ(Window.Calls,
        (QStringList {QStringLiteral("init 2 2 Běh"), QStringLiteral("init 1 0 Vnitřní"),
            QStringLiteral("init 2 1 Tichá"), QStringLiteral("done"), QStringLiteral("done"),
            QStringLiteral("done")}));

    SilentMode = true;
    // A run opened while silent counts its level but makes no window, even though SilentMode is
    // cleared before its done.
    ProgressInit(pmProgress, 1, QStringLiteral("Tichý běh"), TMarkup());
    SilentMode = false;
    EXPECT_EQ(ProgressDepth(), 1);
    EXPECT_EQ(ProgressWindow(), nullptr);
    ProgressDone();
    EXPECT_EQ(ProgressDepth(), 0);
    // Created is still 1, left over from the first run only.
    EXPECT_EQ(Window.Created, 1);
    EXPECT_TRUE(Boxes.isEmpty());
}

// Builds one stack entry for ProgressPercent, with only the mode, value and count set.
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
    // Each level adds its fraction, scaled by the width of one step of the levels above it: 1/4 +
    // (5/10)/4 = 37.5. An uncounted cursor level stops the walk, leaving 1/4 = 25. The log level
    // adds nothing, leaving 2/4 = 50. A count of zero gives 0 even with a value of 7.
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

// With no window factory set, the run's window is a TMultiProgressDlg. The interrupt question and
// any other message box are recorded and answered with Answer, which starts as mrCancel.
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

    // Casts the current run's window; this is null when the run has no window.
    TMultiProgressDlg* Dialog() { return static_cast<TMultiProgressDlg*>(ProgressWindow()); }

    QStringList Questions;
    TModalResult Answer = mrCancel;
};

TEST_F(ProgressDialog, ShowsTheCombinedPercentageAndForwardsForcedStepsToTheCountedParent)
{
    ProgressInit(pmProgress, 4, QStringLiteral("Vnější"), TMarkup());
    ProgressStep(1, false);
    ProgressInit(pmProgress, 10, QStringLiteral("Vnitřní"), TMarkup());
    ProgressStep(5, false);
    // 1/4 + (5/10)/4 = 37.5 %, which the bar and the label both show rounded to 38.
    EXPECT_EQ(Dialog()->ProgressBar()->value(), 38);
    EXPECT_EQ(Dialog()->PercentLbl()->text(), QStringLiteral("38 %"));
    // The window title joins the level captions with " - ".
    EXPECT_EQ(Dialog()->windowTitle(), QStringLiteral("Vnější - Vnitřní"));
    ProgressInit(pmLog, 0, QString(), TMarkup());
    // A forced step on the uncounted log level goes to the nearest counted level above it, moving
    // the inner level from 5 to its full 10.
    ProgressStep(5, true);
    EXPECT_EQ(Dialog()->Stack()[1].Value, 10);
    ProgressDone();
    ProgressDone();
    ProgressDone();
    // With nothing logged, the last done closes the dialog without waiting for the user.
    EXPECT_EQ(ProgressWindow(), nullptr) << "a run without a log closes at once";
}

// The window's title is the captions alone; the run's percentage goes to the application title
// (message dialogs use it), never to Qt's application display name, which the platform would
// append to every window's title.
// A level may count the bytes of a file larger than 2 GiB: the bar follows them to the end, and an
// uncounted run tells the whole sum.
TEST_F(ProgressDialog, CountsBeyondTwoGibibytes)
{
    constexpr std::int64_t kGiB = std::int64_t(1) << 30;
    ProgressInit(pmProgress, 3 * kGiB, QStringLiteral("Nahrávám obraz.iso"), TMarkup());
    // Each half GiB of the 3 GiB total is one sixth, so the bar reads 16.7→17, 33, 50, 66.7→67,
    // 83.3→83 and 100. Counts this large need the 64-bit value.
    for (const int Percent : {17, 33, 50, 67, 83, 100}) {
        SCOPED_TRACE(Percent);
        ProgressStep(kGiB / 2, false);
        EXPECT_EQ(Dialog()->ProgressBar()->value(), Percent);
    }
    EXPECT_EQ(Dialog()->TotalCount(), 3 * kGiB);
    ProgressDone();

    // A dialog driven directly, outside the routines, with a count of zero.
    TMultiProgressDlg Uncounted;
    Uncounted.ProgressInit(pmProgress, 0, QStringLiteral("Nahrávám"), TMarkup());
    for (int Step = 0; Step < 3; ++Step)
        Uncounted.ProgressIncrement(kGiB, false);
    Uncounted.ProgressDone();
    // Uncounted, the label after done shows the sum of the steps, 3 × 2^30 = 3221225472, in place
    // of a percentage.
    EXPECT_EQ(Uncounted.PercentLbl()->text(), QStringLiteral("3221225472"));
}

TEST_F(ProgressDialog, TheRunTitlesTheApplicationAndLeavesTheWindowTitlesAlone)
{
    // A known title, so the test can see it replaced during the run and restored afterwards.
    ApplicationTitle = QStringLiteral("Lumerix ovládací centrum");
    const QString DisplayName = QGuiApplication::applicationDisplayName();
    ProgressInit(pmProgress, 4, QStringLiteral("Čtení"), TMarkup());
    ProgressStep(1, false);
    ProgressInit(pmProgress, 2, QStringLiteral("Připravuji seznam"), TMarkup());
    ProgressStep(1, false);
    EXPECT_EQ(Dialog()->windowTitle(), QStringLiteral("Čtení - Připravuji seznam"));
    // The run puts the percentage, here 1/4 + (1/2)/4 = 37.5 → 38, in front of the joined
    // captions.
    EXPECT_EQ(ApplicationTitle, QStringLiteral("38 % Čtení - Připravuji seznam"));
    // The display name is compared with its value from before the run, showing that the run left
    // it untouched.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), DisplayName);
    ProgressDone();
    ProgressDone();
    EXPECT_EQ(ApplicationTitle, QStringLiteral("Lumerix ovládací centrum"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), DisplayName);
    // Clears the global title so that later tests do not inherit it.
    ApplicationTitle.clear();
}

TEST_F(ProgressDialog, TheInterruptButtonAsksTheOutermostQuestion)
{
    ProgressInit(pmProgress, 4, QStringLiteral("Běh"), SProgressTerminateMsg);
    // The inner level brings its own question, which the button does not ask.
    ProgressInit(pmProgress, 4, QStringLiteral("Vnitřní"), "jiná otázka");
    // The answer is mrCancel, so the run goes on.
    Dialog()->InterruptBtn()->click();
    EXPECT_FALSE(ProgressCanceled()) << "the user said no";
    Answer = mrOk;
    Dialog()->InterruptBtn()->click();
    EXPECT_TRUE(ProgressCanceled());
    // Both clicks asked the outermost level's question.
    EXPECT_EQ(Questions, (QStringList {SProgressTerminateMsg.Text(), SProgressTerminateMsg.Text()}));
}

TEST_F(ProgressDialog, ARunWithALogWaitsForTheUserAtTheEnd)
{
    ProgressInit(pmLog, 0, QStringLiteral("Zpráva"), TMarkup());
    for (int Line = 0; Line < 30; ++Line)
        ProgressInfo(TMarkup("řádek %1").Arg(Line));
    TMultiProgressDlg* Window = Dialog();
    // Each ProgressInfo adds one line to the log.
    EXPECT_EQ(Window->MessagesCount(), 30);
    int Rounds = 0;
    bool CloseShown = false;
    // OnReview is called while ProgressDone waits for the user. On the first round, Close must be
    // visible and Interrupt hidden, and clicking Close ends the wait.
    Window->OnReview = [&] {
        CloseShown = Window->CloseBtn()->isVisible() && !Window->InterruptBtn()->isVisible();
        if (++Rounds == 1)
            Window->CloseBtn()->click();
    };
    ProgressDone();
    // There is exactly one round, because the close click ended the review.
    EXPECT_EQ(Rounds, 1);
    EXPECT_TRUE(CloseShown);
    EXPECT_EQ(ProgressWindow(), nullptr);
}

TEST_F(ProgressDialog, ARunThatEndsSilentClosesWithoutWaitingForTheUser)
{
    ProgressInit(pmLog, 0, QStringLiteral("Zpráva"), TMarkup());
    ProgressInfo("řádek");
    TMultiProgressDlg* Window = Dialog();
    EXPECT_EQ(Window->MessagesCount(), 1);
    // Lives as long as the window, should the run wait after all.
    const auto Rounds = std::make_shared<int>(0);
    Window->OnReview = [Window, Rounds] {
        ++*Rounds;
        Window->CloseBtn()->click();
    };
    // A done while silent skips the review, so OnReview never runs.
    SilentMode = true;
    ProgressDone();
    SilentMode = false;
    EXPECT_EQ(*Rounds, 0);
    EXPECT_EQ(ProgressDepth(), 0);
    EXPECT_EQ(ProgressWindow(), nullptr);
    // The screen cursor is back to the arrow after the silent close.
    EXPECT_EQ(ScreenCursor(), int(Qt::ArrowCursor));
}

// A log window over the application's images, as the console has them; what its dialogs store
// goes to a registry of its own.
class ProgressLogOutput : public testing::Test
{
protected:
    void SetUp() override
    {
        // What the dialogs store goes into registry.ini in the scratch folder.
        SetRegistryFileName(FScratch.File(QStringLiteral("registry.ini")));
        // The module path points into the scratch folder, so the resource libraries are looked up
        // there. The next line puts a copy of the common resource file in that folder.
        SetModuleFileNameFunction([this] { return FScratch.File(QStringLiteral("console")); });
        ASSERT_TRUE(QFile::copy(QStringLiteral(COMMON_RCC), FScratch.File(CommonResourceFileName)));
        LoadResourceLibraries();
        FResources = std::make_unique<TAplikRes>();
    }
    void TearDown() override
    {
        while (ProgressDepth() > 0)
            ProgressDone();
        // Resources are released in the reverse order of SetUp, before the hooks are cleared.
        FResources.reset();
        FreeResourceLibraries();
        SetModuleFileNameFunction({});
        SetRegistryFileName(QString());
    }

    TScratchDir FScratch;
    std::unique_ptr<TAplikRes> FResources;
};

TEST_F(ProgressLogOutput, TheReportHasAParagraphPerLineAndAFilePerIcon)
{
    TMultiProgressDlg Window;
    Window.ProgressInit(pmLog, 0, QStringLiteral("Kontrola souborů"), TMarkup());
    // The lines cover kept markup, a blank line, the error mark, an upper-case ICON tag, an icon
    // whose number is not numeric, and an icon tag that is never closed.
    for (const QString& Line : {QStringLiteral("Začátek <b>kontroly</b>"), QStringLiteral(" "),
             SProgressErrorMark.Text() + QStringLiteral("soubor chybí"), QStringLiteral("<ICON=40> a <icon=157> b"),
             QStringLiteral("<icon=../x> c"), QStringLiteral("<icon=5 bez konce")})
        Window.ProgressMessage(Line);
    // LogReport makes the caption both the title and an <h1>, and gives one paragraph to each
    // logged line.
    const std::unique_ptr<THtmlReport> Report = Window.LogReport();
    EXPECT_EQ(Report->Title(), QStringLiteral("Kontrola souborů"));
    // A blank line becomes &nbsp;. Icon tags in either letter case become <img> elements of
    // IconN.png, and a tag whose number cannot be read becomes Icon0.png.
    EXPECT_EQ(Report->Body(),
        QStringList({QStringLiteral("<h1>Kontrola souborů</h1>"), QStringLiteral("<p>Začátek <b>kontroly</b></p>"),
            QStringLiteral("<p>&nbsp;</p>"), QStringLiteral("<p><img src=\"Icon157.png\"> soubor chybí</p>"),
            QStringLiteral("<p><img src=\"Icon40.png\"> a <img src=\"Icon157.png\"> b</p>"),
            QStringLiteral("<p><img src=\"Icon0.png\"> c</p>"),
            // An unclosed tag ends at the paragraph's own ">".
            QStringLiteral("<p><img src=\"Icon0.png\">")}));
    // Each distinct icon gives one file, in order of first use, and each file must start with the
    // PNG signature.
    QStringList Names;
    for (const THtmlReportFile& File : Report->Files()) {
        Names << File.Name;
        File.Data->SetPosition(0);
        char Magic[4] = {};
        File.Data->Read(Magic, 4);
        EXPECT_EQ(QByteArray(Magic, 4), QByteArray("\x89PNG")) << File.Name.toStdString();
    }
    EXPECT_EQ(Names, QStringList({"Icon157.png", "Icon40.png", "Icon0.png"}));
}

// The pages of a PDF file rendered by poppler at 48 dpi.
std::vector<QImage> RenderPdf(const QString& FileName, const QString& Folder)
{
    QProcess Render;
    // Writes the pages as page*.png into Folder. Listing them by name gives them in page order.
    Render.start(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("48"), QStringLiteral("-png"), FileName, Folder + QStringLiteral("/page")});
    // Waits up to 60 seconds. A failure is recorded, but whatever pages were found are still
    // returned.
    EXPECT_TRUE(Render.waitForFinished(60000));
    EXPECT_EQ(Render.exitCode(), 0) << Render.readAllStandardError().toStdString();
    std::vector<QImage> Pages;
    for (const QString& Page : QDir(Folder).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
        Pages.push_back(QImage(Folder + QLatin1Char('/') + Page));
    return Pages;
}

// Pixels of Rect that are clearly not white.
int InkIn(const QImage& Page, const QRect& Rect)
{
    int Ink = 0;
    for (int Y = Rect.top(); Y <= Rect.bottom(); ++Y)
        for (int X = Rect.left(); X <= Rect.right(); ++X)
            if (qGray(Page.pixel(X, Y)) < 200)
                ++Ink;
    return Ink;
}

// The first row of Page with ink; -1 for a blank page.
int FirstInkRow(const QImage& Page)
{
    for (int Y = 0; Y < Page.height(); ++Y)
        if (InkIn(Page, QRect(0, Y, Page.width(), 1)) > 0)
            return Y;
    return -1;
}

TEST_F(ProgressLogOutput, TheLogAsAPdfFileOfA4Pages)
{
    TMultiProgressDlg Window;
    Window.ProgressInit(pmLog, 0, QStringLiteral("Kontrola souborů"), TMarkup());
    // 120 lines cycling through the info, warning and error marks, plus one long wrapping line,
    // fill exactly three A4 pages.
    for (int Line = 1; Line <= 120; ++Line) {
        const QString Mark = Line % 3 == 0 ? SProgressErrorMark.Text() : Line % 3 == 1 ? SProgressInfoMark.Text() : SProgressWarningMark.Text();
        Window.ProgressMessage(Mark + QStringLiteral("Řádek %1: soubor <b>data%1.gml</b> žluťoučký kůň").arg(Line));
    }
    Window.ProgressMessage(QStringLiteral("Dlouhý řádek, který se nevejde na šířku stránky, a proto se zalomí "
                                          "do několika řádků textu; slova jdou za sebou, dokud je místo. ")
                               .repeated(3));
    const QString Pdf = FScratch.File(QStringLiteral("log.pdf"));
    Window.SaveLogPdf(Pdf);
    // Saving leaves the screen cursor at the arrow.
    EXPECT_EQ(ScreenCursor(), int(Qt::ArrowCursor));

    const std::vector<QImage> Pages = RenderPdf(Pdf, FScratch.Path());
    ASSERT_EQ(Pages.size(), 3u);
    for (const QImage& Page : Pages) {
        // A4 at 48 dpi, 10 px margins.
        EXPECT_NEAR(Page.width(), 397, 1);
        EXPECT_NEAR(Page.height(), 561, 1);
        // The top 100 rows between the margins hold text on every page.
        EXPECT_GT(InkIn(Page, QRect(10, 0, 377, 100)), 100);
        // Strips 8 px wide at the left and right edges stay blank, inside the 10 px margin.
        EXPECT_EQ(InkIn(Page, QRect(0, 0, 8, Page.height())), 0);
        EXPECT_EQ(InkIn(Page, QRect(Page.width() - 8, 0, 8, Page.height())), 0);
    }
    // Every page starts its lines where the first does.
    EXPECT_NEAR(FirstInkRow(Pages[1]), FirstInkRow(Pages[0]), 1);
    // The error icon of line 3 is drawn in colour at the left margin.
    const QImage First = Pages.front().convertToFormat(QImage::Format_RGB32);
    bool Coloured = false;
    // Looks for a saturated pixel in the first 80 rows, 10 to 19 px from the left edge; gray text
    // has none.
    for (int Y = 0; Y < 80 && !Coloured; ++Y)
        for (int X = 10; X < 20 && !Coloured; ++X)
            Coloured = QColor(First.pixel(X, Y)).saturation() > 100;
    EXPECT_TRUE(Coloured);

    // Saving into a folder that does not exist throws EStreamError.
    EXPECT_THROW(Window.SaveLogPdf(FScratch.File(QStringLiteral("missing/log.pdf"))), EStreamError);
}

// The PDF is the user's file: it keeps the mode of the file it replaces. One that cannot be
// written (a size limit, as a full disk) is told in Czech, naming the file, and leaves the earlier
// file as it was.
TEST_F(ProgressLogOutput, ThePdfKeepsTheModeOfTheFileItReplacesAndAFailureIsToldInCzech)
{
    TMultiProgressDlg Window;
    Window.ProgressInit(pmLog, 0, QStringLiteral("Kontrola souborů"), TMarkup());
    Window.ProgressMessage(QStringLiteral("Řádek žluťoučký kůň"));
    const QString Pdf = FScratch.File(QStringLiteral("zprava.pdf"));
    {
        // An earlier file with known bytes, given mode 0644 below.
        QFile Old(Pdf);
        ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
        Old.write("starý");
    }
    const QByteArray Path = QFile::encodeName(Pdf);
    ASSERT_EQ(::chmod(Path.constData(), 0644), 0);

    QString Told;
    {
        // The limit is scoped to the first save; the second save below runs without it.
        const TFileSizeLimit Limit(100);
        try {
            Window.SaveLogPdf(Pdf);
        } catch (const EStreamError& Error) {
            // Message() gives the Czech text that names the file.
            Told = Error.Message();
        }
    }
    EXPECT_EQ(Told, QStringLiteral("Soubor „%1“ nelze uložit: soubor by byl příliš velký.").arg(Pdf));
    // The failed save leaves the earlier bytes in place.
    EXPECT_EQ(FScratch.Bytes(QStringLiteral("zprava.pdf")), QByteArray("starý"));

    Window.SaveLogPdf(Pdf);
    EXPECT_TRUE(FScratch.Bytes(QStringLiteral("zprava.pdf")).startsWith("%PDF"));
    struct stat Status
    {
    };
    ASSERT_EQ(::stat(Path.constData(), &Status), 0);
    // Only the permission bits are compared; the replacement keeps 0644.
    EXPECT_EQ(Status.st_mode & 07777, mode_t(0644));
}

// A line taller than a page (a long server error) flows on over the pages and reaches the PDF
// whole, word by word in its order; no page has ink in its foot margin.
TEST_F(ProgressLogOutput, ALineTallerThanAPageFlowsOnOverThePages)
{
    TMultiProgressDlg Window;
    Window.ProgressInit(pmLog, 0, QStringLiteral("Chyba serveru"), TMarkup());
    QStringList Words;
    // 3000 numbered words make a single line taller than a page.
    for (int Word = 1; Word <= 3000; ++Word)
        Words << QStringLiteral("slovo%1").arg(Word);
    Window.ProgressMessage(QStringLiteral("Začátek"));
    Window.ProgressMessage(SProgressErrorMark.Text() + Words.join(u' '));
    Window.ProgressMessage(QStringLiteral("Konec"));
    const QString Pdf = FScratch.File(QStringLiteral("chyba.pdf"));
    Window.SaveLogPdf(Pdf);

    // PdfText extracts the PDF's text. Split on whitespace, it must give every word once and in
    // order, between the lines before and after.
    const QStringList Found
        = PdfText(Pdf).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    EXPECT_EQ(Found, QStringList {QStringLiteral("Začátek")} + Words + QStringList {QStringLiteral("Konec")});
    const std::vector<QImage> Pages = RenderPdf(Pdf, FScratch.Path());
    ASSERT_GE(Pages.size(), 3u);
    for (const QImage& Page : Pages) {
        // The 20 px margin of the page at 96 dpi, 10 px here at 48 dpi; the ink keeps at least half.
        EXPECT_EQ(InkIn(Page, QRect(0, Page.height() - 4, Page.width(), 4)), 0);
        EXPECT_EQ(InkIn(Page, QRect(0, 0, Page.width(), 4)), 0);
    }
    // The long line fills the pages it flows over down to their foot margin.
    for (std::size_t Number = 1; Number + 1 < Pages.size(); ++Number)
        EXPECT_GT(InkIn(Pages[Number], QRect(0, Pages[Number].height() - 40, Pages[Number].width(), 30)), 100)
            << Number;
}

// Qt's file dialog writes its state (Qt's QtProject.conf, with the folder it showed) when it goes.
// The progress window and the report preview make their save dialogs only when the user saves,
// so windows that save nothing leave no such file naming the folder the console started in.
TEST_F(ProgressLogOutput, WindowsThatSaveNothingWriteNoFileDialogState)
{
    // Remembers the folder where Qt keeps QtProject.conf, so the path can be restored afterwards.
    const QString QtFolder = QFileInfo(QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("QtProject"))
                                           .fileName())
                                 .absolutePath();
    // User-scope native settings now go to the scratch folder, where a written QtProject.conf
    // would show up.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FScratch.Path());
    {
        TMultiProgressDlg Window;
        Window.ProgressInit(pmProgress, 2, QStringLiteral("Běh"), TMarkup());
        Window.ProgressDone();
        // The preview is made and shown, then destroyed at the end of the block without saving.
        THtmlReportDlg Preview(
            QStringLiteral("Sestava"), FScratch.File(QStringLiteral("sestava.htm")), {});
        Preview.show();
    }
    // Restores Qt's settings path before the check, so other tests are unaffected.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QtFolder);
    EXPECT_FALSE(QFile::exists(FScratch.File(QStringLiteral("QtProject.conf"))));
}

TEST_F(ProgressLogOutput, TheReviewOffersTheReportAndThePdf)
{
    ProgressInit(pmLog, 0, QStringLiteral("Kontrola"), TMarkup());
    ProgressError("soubor chybí");
    auto* Window = static_cast<TMultiProgressDlg*>(ProgressWindow());
    const QString Pdf = FScratch.File(QStringLiteral("kontrola.pdf"));
    QString Previewed;
    bool Offered = false;
    int Round = 0;
    // Later rounds return at once; only the first round previews, saves and closes.
    Window->OnReview = [&] {
        if (++Round > 1)
            return;
        Offered = Window->ReportBtn()->isEnabled() && Window->ReportBtn()->isVisible()
            && Window->SaveBtn()->isEnabled() && Window->SaveBtn()->isVisible();
        // Queued before the click: the click opens the preview modally, and this timer then fires
        // inside the preview's event loop, reads its text and cancels it.
        QTimer::singleShot(0, [&] {
            auto* Preview = qobject_cast<THtmlReportDlg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(Preview);
            Previewed = Preview->WebBrw()->toPlainText();
            Preview->findChild<QToolButton*>(QStringLiteral("CancelBtn"))->click();
        });
        Window->ReportBtn()->click();
        // The same pattern for the save dialog named svdLog: the timer picks the PDF's path and
        // accepts while that dialog's loop runs.
        QTimer::singleShot(0, [&] {
            auto* Dialog = Window->findChild<QFileDialog*>(QStringLiteral("svdLog"));
            ASSERT_TRUE(Dialog && Dialog->isVisible());
            // It starts where the console remembered, not where Qt's own state points.
            EXPECT_EQ(Dialog->directory().absolutePath(),
                FileDialogFolder(QStringLiteral("ProgressLog")));
            Dialog->selectFile(Pdf);
            static_cast<QDialog*>(Dialog)->accept();
        });
        Window->SaveBtn()->click();
        // Closing ends the review so that ProgressDone returns.
        Window->CloseBtn()->click();
    };
    ProgressDone();
    EXPECT_TRUE(Offered);
    EXPECT_TRUE(Previewed.contains(QStringLiteral("Kontrola")));
    EXPECT_TRUE(Previewed.contains(QStringLiteral("soubor chybí")));
    QFile File(Pdf);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    // The saved file begins with the PDF header.
    EXPECT_TRUE(File.readAll().startsWith("%PDF"));
}

// The tables and the images of a laid out document.
struct TDocumentParts
{
    int Tables = 0;
    QStringList Images;
};

// Gathers image names from every fragment of every block, and counts tables by walking the frame
// tree breadth first from the root frame.
TDocumentParts PartsOf(const QTextDocument& Document)
{
    TDocumentParts Parts;
    for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next()) {
        for (auto Fragment = Block.begin(); !Fragment.atEnd(); ++Fragment)
            if (Fragment.fragment().charFormat().isImageFormat())
                Parts.Images << Fragment.fragment().charFormat().toImageFormat().name();
    }
    QList<QTextFrame*> Frames = {Document.rootFrame()};
    while (!Frames.isEmpty()) {
        QTextFrame* Frame = Frames.takeFirst();
        // Only frames that are QTextTable are counted. Every frame's children are queued, so
        // nested tables are reached too.
        Parts.Tables += qobject_cast<QTextTable*>(Frame) ? 1 : 0;
        Frames << Frame->childFrames();
    }
    return Parts;
}

// A run captioned with a server's name, as the update files dialog captions its upload into a
// folder the server lists: the report shows the caption as its heading and title, as text.
TEST_F(ProgressLogOutput, TheReportShowsTheCaptionAsText)
{
    // 20 nested table openings and an image pointing at /dev/zero. Shown as text, none of it may
    // become a table or an image.
    const QString Folder = QStringLiteral("<table><tr><td>").repeated(20)
        + QStringLiteral("<img src=\"/dev/zero\">");
    // Note the two spaces after "k".
    ProgressInit(pmLog, 0, QStringLiteral("Přidat soubory k  ") + Folder, TMarkup());
    ProgressError("soubor chybí");
    auto* Window = static_cast<TMultiProgressDlg*>(ProgressWindow());
    QString Previewed;
    QString Title;
    TDocumentParts Parts;
    int Round = 0;
    Window->OnReview = [&] {
        if (++Round > 1)
            return;
        QTimer::singleShot(0, [&] {
            auto* Preview = qobject_cast<THtmlReportDlg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(Preview);
            const QTextDocument& Document = *Preview->WebBrw()->document();
            Previewed = Document.toPlainText();
            Title = Document.metaInformation(QTextDocument::DocumentTitle);
            Parts = PartsOf(Document);
            Preview->findChild<QToolButton*>(QStringLiteral("CancelBtn"))->click();
        });
        Window->ReportBtn()->click();
        Window->CloseBtn()->click();
    };
    ProgressDone();
    EXPECT_EQ(Parts.Tables, 0);
    // The only image is the error mark.
    EXPECT_EQ(Parts.Images, QStringList {QStringLiteral("Icon157.png")});  // the error's mark
    // The heading is laid out as HTML, which collapses the two spaces into one, while the title
    // metadata below keeps both.
    EXPECT_TRUE(Previewed.startsWith(QStringLiteral("Přidat soubory k ") + Folder))
        << Previewed.toStdString();
    EXPECT_EQ(Title, QStringLiteral("Přidat soubory k  ") + Folder);
}

}  // namespace
