#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QWidget;
class TlxSetup;

// What fails a smoke run wherever it comes from, recorded while the object lives: a warning or
// an error of Qt (still written to stderr), a message the console shows (answered "No" or "OK"
// instead of shown) and, once WatchDialogs ran, a modal dialog still open after kDialogWaitMs
// (then cancelled). Each failure is written to stderr as it comes. Make it before the application
// object, so that the messages of the start-up count too. One at a time; main thread.
class TSmokeWatch
{
public:
    // A modal dialog may come and go by itself (the progress window of a download); one still
    // open after this long waits for a user.
    static constexpr int kDialogWaitMs = 60000;

    TSmokeWatch();
    ~TSmokeWatch();
    TSmokeWatch(const TSmokeWatch&) = delete;
    TSmokeWatch& operator=(const TSmokeWatch&) = delete;

    void Fail(const QString& Why);
    const QStringList& Failures() const { return FFailures; }
    // Watches the modal dialogs of the application object; needs one.
    void WatchDialogs();

private:
    QStringList FFailures;
    std::unique_ptr<QObject> FDialogs;  // the event filter on the application object
};

// What a page shows: the rows of its visible lists and trees (the texts of a row's cells, one
// text a row), and the texts of its visible labels, edits, combo boxes and text views.
struct TSmokeShown
{
    QSet<QString> Rows;
    QSet<QString> Texts;
};

// The smoke run of Window, one step at a time from Window's outermost event loop (the first once
// that loop runs), each as a user's action runs: once no call of the window waits, no input held
// back waits for its delivery and no other handler or nested loop is under it; none once the window
// has closed. It shows every page while not connected and notes what the page shows, logs
// in over the connection the window shows, shows every page again and waits until the page shows
// rows or texts that were not there without a server (or the fill wait passed), runs the window's
// tick kTicksPerPage times, checks that the page still shows such rows or texts, and closes the
// window. The console's own words for a value it did not get from the server ("nezjištěno", "-")
// count as no such text. Prints one line per page on stdout. Failures go to Watch. Main thread.
class TSmokeRun
{
public:
    static constexpr int kTicksPerPage = 3;
    // How long a shown page may take to fill from the server's answers.
    static constexpr int kFillWaitMs = 30000;

    // Window and Watch are borrowed; Watch must outlive the run. FillWaitMs: how long a page may
    // take to fill.
    TSmokeRun(TlxSetup& Window, TSmokeWatch& Watch, int FillWaitMs = kFillWaitMs);
    TSmokeRun(const TSmokeRun&) = delete;
    TSmokeRun& operator=(const TSmokeRun&) = delete;

    // The run's failures once the event loop ended with ExitCode: Watch's, a step that did not
    // run (the loop ended early), an ExitCode other than 0 and every error line ("ERR") of the
    // console's log (LogFileName), which must be the run's own.
    QStringList Finish(int ExitCode) const;

private:
    // A step of the run: true once it is done; false to be run again a little later.
    struct TStep
    {
        QString Name;
        std::function<bool()> Run;
    };

    void Add(const QString& Name, std::function<void()> Step);
    void RunStep();
    QWidget& Page(int Index) const;
    QString PageName(int Index) const;
    void Login();
    // Waits until the page Index shows what came from the server: true once it does or once
    // the fill wait passed since the page was shown. The one place that knows how a page switch
    // fills its page.
    bool WaitFilled(int Index);
    void Check(int Index);

    QPointer<TlxSetup> FWindow;
    TSmokeWatch& FWatch;
    std::vector<TStep> FSteps;
    std::size_t FStep = 0;
    const int FFillWaitMs;
    std::vector<TSmokeShown> FWithout;  // per page: what it showed without a server
    QElapsedTimer FWaiting;  // since the current page began to wait for the server
    QTimer FTimer;  // the next step
};
