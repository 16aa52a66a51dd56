// lumerix-window-pace: how the console's window keeps pace with its user against a server that
// answers slowly or keeps failing. Starts the sample server inside the process and the console
// with every page, logged in over the direct connection, and measures with the window's own timer
// running in the main event loop:
// - the time from a navigation click (delivered through the top-level window, as a display
//   delivers it) until its page's frame was shown and until the bar and the page were first
//   painted after it, for every page, with the
//   server answering at once and with every answer delayed by each of the delays given (the next
//   click follows 200 ms later from the window's loop, while the page still waits);
// - for the server, clients, plug-ins and synchronisation pages, with every answer of the server
//   delayed by each of the delays given, over SECONDS: the share of time the window was free to
//   answer input (a 10 ms timer of its own fired on time) and the longest time it was not;
// - with a lasting fault of the clients' table on the clients page, over SECONDS: the messages
//   shown.
//
//     lumerix-window-pace [SECONDS [DELAY-MS ...]]      (defaults: 60 1000 3000)

#include "app/PageTable.h"
#include "console/SecretStore.h"
#include "console/TlxSetup.h"
#include "console/soap/MachineIdentity.h"
#include "data/nexus/TidaNexusSession.h"
#include "foundation/Task.h"
#include "platform/registry/Registry.h"
#include "tests/app/MeasureDisplay.h"
#include "tests/console/WaitForEvents.h"
#include "tests/server/SampleData.h"
#include "tests/server/TestServer.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/forms/CallWait.h"
#include "ui/forms/Messages.h"
#include "ui/forms/TxApplication.h"
#include "ui/style/AplikRes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The share of time the main loop was free over a run, from the lateness of a 10 ms timer.
class TFreeWatch : public QObject
{
public:
    static constexpr int kStepMs = 10;

    void Start()
    {
        FTimer.setTimerType(Qt::PreciseTimer);
        FTimer.setInterval(kStepMs);
        QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Fired(); });
        FClock.start();
        FLast = 0;
        FTimer.start();
    }
    void Stop()
    {
        FTimer.stop();
        Fired();
    }
    double FreeShare() const
    {
        const qint64 Total = std::max<qint64>(1, FClock.elapsed());
        return 1.0 - double(FBusyMs) / double(Total);
    }
    qint64 LongestMs() const { return FLongestMs; }

private:
    void Fired()
    {
        const qint64 Now = FClock.elapsed();
        const qint64 Gap = Now - FLast;
        FLast = Now;
        if (Gap > kStepMs)
            FBusyMs += Gap - kStepMs;
        FLongestMs = std::max(FLongestMs, Gap);
    }

    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = 0;
    qint64 FBusyMs = 0;
    qint64 FLongestMs = 0;
};

// A click as a display delivers it: posted to the top-level window, which hands it on to the
// widget under it when the event loop delivers it.
void PostClick(QWidget& Window, QPoint Position)
{
    QWindow* Handle = Window.windowHandle();
    const QPointF Global = Window.mapToGlobal(QPointF(Position));
    QCoreApplication::postEvent(Handle, new QMouseEvent(QEvent::MouseButtonPress, QPointF(Position),
        QPointF(Position), Global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(Handle, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(Position),
        QPointF(Position), Global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

struct TClickTimes
{
    double ShownMs = -1;        // the page's frame was shown
    double BarPaintedMs = -1;   // the navigation bar was first painted after that
    double PagePaintedMs = -1;  // the page (or a widget on it) was first painted after that
};

// The times from a click until its page was shown and until the bar and the page were first
// painted, seen by an event filter on the application.
class TPaintWatch : public QObject
{
public:
    explicit TPaintWatch(QWidget& Bar) : FBar(Bar) { qApp->installEventFilter(this); }
    ~TPaintWatch() override { qApp->removeEventFilter(this); }

    void Begin(QWidget* Page)
    {
        FPage = Page;
        FTimes = {};
        FClock.start();
    }
    TClickTimes Times() const { return FTimes; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (FPage == nullptr || !Watched->isWidgetType())
            return false;
        auto* Widget = static_cast<QWidget*>(Watched);
        if (Event->type() == QEvent::Show && Widget == FPage && FTimes.ShownMs < 0)
            FTimes.ShownMs = Now();
        if (Event->type() == QEvent::Paint && FTimes.ShownMs >= 0) {
            if (FTimes.BarPaintedMs < 0 && Widget == &FBar)
                FTimes.BarPaintedMs = Now();
            if (FTimes.PagePaintedMs < 0 && (Widget == FPage || FPage->isAncestorOf(Widget)))
                FTimes.PagePaintedMs = Now();
        }
        return false;
    }

private:
    double Now() const { return double(FClock.nsecsElapsed()) / 1e6; }

    QWidget& FBar;
    QWidget* FPage = nullptr;
    QElapsedTimer FClock;
    TClickTimes FTimes;
};

int PageIndex(const TlxSetup& Window, const char* ClassName)
{
    const auto& Frames = Window.Frames();
    for (std::size_t Index = 0; Index < Frames.size(); ++Index)
        if (Frames[Index]->metaObject()->className() == QByteArray(ClassName))
            return int(Index);
    return -1;
}

// Ends the main event loop once no call waits (the exit would end the call's wait too). With
// exit(), not quit(): a GUI application's quit() closes every window first, which would stop the
// window's timer for the runs after the first.
void ExitWhenNoCallWaits()
{
    if (CallWaiting())
        QTimer::singleShot(10, qApp, [] { ExitWhenNoCallWaits(); });
    else
        QCoreApplication::exit(0);
}

// Runs the main event loop (with the window's timer) for Seconds.
void RunFor(int Seconds)
{
    QTimer::singleShot(Seconds * 1000, qApp, [] { ExitWhenNoCallWaits(); });
    TxApplication::exec();
}

}  // namespace

int main(int argc, char** argv)
{
    // Whole numbers only, checked before anything starts: the usage on stdout for --help, on
    // stderr with exit status 2 for any other word.
    constexpr char Usage[]
        = R"(usage: lumerix-window-pace [SECONDS [DELAY-MS ...]]   (defaults: 60 1000 3000)
What it does: measures how the window keeps pace with its user while the server answers slowly
or keeps failing. It starts the sample server inside the process and the console with every page,
logged in over the direct connection, then: clicks every page of the navigation bar, one click
every 200 ms, with the server answering at once and with every answer held DELAY-MS; shows the
server, clients, plug-ins and synchronisation pages for SECONDS each with every answer held
DELAY-MS; and shows the clients page for SECONDS while the server fails its list.
  SECONDS      how long each page is watched (1 or more)
  DELAY-MS     the server's delay of every answer, one run each (0 or more)
  -h, --help   prints this usage
What it prints: for each delay, the time in ms from each navigation click until its page was
shown, until the navigation bar and until the page were first painted after it, and the messages
shown; for each page and delay, the share of time the window was free to take input (a 10 ms timer
of the loop that fired on time), the longest freeze in ms, the messages shown and the connection
list's text; for the failing list, the messages shown in SECONDS.
Reading: a page shows and paints within a few tens of ms of its click whatever the delay, as its
data comes later; the window stays free well over 90 % of the time and its longest freeze within
some tens of ms; a lasting failure is told once, so the failing list shows 1 message however long
it runs.
)";
    std::vector<int> Numbers;
    for (int Index = 1; Index < argc; ++Index) {
        if (std::strcmp(argv[Index], "--help") == 0 || std::strcmp(argv[Index], "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
        bool Read = false;
        const int Number = QString::fromLocal8Bit(argv[Index]).toInt(&Read);
        if (!Read || Number < (Index == 1 ? 1 : 0)) {
            std::fprintf(
                stderr, "lumerix-window-pace: \"%s\" is no whole number\n%s", argv[Index], Usage);
            return 2;
        }
        Numbers.push_back(Number);
    }
    if (const int NoDisplay = CheckDisplay("lumerix-window-pace"); NoDisplay >= 0)
        return NoDisplay;
    TxApplication Application(argc, argv);
    const int Seconds = Numbers.empty() ? 60 : Numbers.front();
    std::vector<int> Delays;
    if (Numbers.size() > 1)
        Delays.assign(Numbers.begin() + 1, Numbers.end());
    if (Delays.empty())
        Delays = {1000, 3000};

    QTemporaryDir Scratch;
    qputenv("XDG_DATA_HOME", (Scratch.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (Scratch.path() + QStringLiteral("/config")).toLocal8Bit());
    SetRegistryFileName(Scratch.path() + QStringLiteral("/registry.ini"));
    SetLocalServerIniFileName(Scratch.path() + QStringLiteral("/lumerix.ini"));
    RegisterNexusBackEnd();
    int Shown = 0;
    SetMessagePresenter([&Shown](TAniDialogType, TMsgAlign, const QString&, const QString&, int) {
        ++Shown;
        return mrOk;
    });

    TTestServer Server;
    Server.Edit([](TTestServerState& State) { SeedSampleData(State, MachineIdentifier()); });
    {
        QFile Ini(LocalServerIniFileName());
        if (!Ini.open(QIODevice::WriteOnly))
            return 1;
        Ini.write("[Lumerix]\nPort=" + QByteArray::number(Server.Port()) + "\nSSLUrl=\n");
    }

    TAplikRes Resources;
    auto Window = std::make_unique<TlxSetup>(
        ConsolePages(), std::make_unique<TFileSecretStore>(Scratch.path() + QStringLiteral("/secrets")));
    Window->show();
    if (!QTest::qWaitForWindowExposed(Window.get()))
        return 1;
    Window->RefreshBtnClick();
    if (!Window->Connected()) {
        std::fprintf(stderr, "not connected: %s\n", qPrintable(Window->Connection().CurrentItemText()));
        return 1;
    }

    // Between two runs: the server answers at once again (a call it held breaks off), the window's
    // work settles and the messages that it brings are not counted; the console is logged in again
    // when it lost the session, shows the page given, and every answer is delayed by Delay.
    const auto BeginRun = [&](int Delay, int Page) {
        Server.ClearFaults();
        const auto Settle = [&] {
            while (Window->Polling() || Window->ShowPending() || LiveTasks(Window.get()) > 0)
                WaitForEvents(20);
        };
        Settle();
        if (!Window->Connected() || Window->Connection().State != csOk)
            Window->RefreshBtnClick();
        if (Page >= 0)
            Window->NavBar()->SetActiveItem(Page);
        Settle();
        Shown = 0;
        if (Delay > 0)
            Server.InjectFault(QString(), TTestFault::Delay(Delay));
    };

    // Navigation clicks, with every answer of the server delayed by none and each delay: each
    // click comes 200 ms after the last, from the window's loop, while the last page still waits.
    TcrNavBar& Bar = *Window->NavBar();
    std::vector<int> ClickDelays = {0};
    ClickDelays.insert(ClickDelays.end(), Delays.begin(), Delays.end());
    for (int Delay : ClickDelays) {
        BeginRun(Delay, -1);
        std::vector<TClickTimes> Times(std::size_t(Bar.Count()));
        TPaintWatch Watch(Bar);
        int Item = Bar.Count();
        QTimer Clicker;
        Clicker.setInterval(200);
        QObject::connect(&Clicker, &QTimer::timeout, &Clicker, [&] {
            if (Item < Bar.Count())
                Times[std::size_t(Item)] = Watch.Times();
            if (--Item < 0) {
                Clicker.stop();
                ExitWhenNoCallWaits();
                return;
            }
            Watch.Begin(Window->Frames()[std::size_t(Item)]);
            PostClick(*Window, Bar.mapTo(Window.get(), Bar.ItemBox(Item).center()));
        });
        Clicker.start();
        TxApplication::exec();
        std::printf("answers after %5d ms, click to: page shown / bar painted / page painted (ms)\n", Delay);
        for (int Index = Bar.Count() - 1; Index >= 0; --Index) {
            const TClickTimes& Click = Times[std::size_t(Index)];
            std::printf("  %-26s %6.1f %6.1f %6.1f\n",
                Window->Frames()[std::size_t(Index)]->metaObject()->className(), Click.ShownMs,
                Click.BarPaintedMs, Click.PagePaintedMs);
        }
        std::printf("  %d messages\n", Shown);
    }

    const char* const Pages[] = {"TlxSetupServer", "TlxSetupAppClients", "TlxSetupPlugins",
        "TlxSetupSynchronization"};
    for (const char* Page : Pages) {
        const int Index = PageIndex(*Window, Page);
        if (Index < 0)
            return 1;
        for (int Delay : Delays) {
            BeginRun(Delay, Index);
            TFreeWatch Watch;
            Watch.Start();
            RunFor(Seconds);
            Watch.Stop();
            std::printf("%-24s answers after %5d ms: free %5.1f %%, longest freeze %5lld ms, "
                        "%d messages, list: %s\n",
                Page, Delay, Watch.FreeShare() * 100.0, static_cast<long long>(Watch.LongestMs()), Shown,
                qPrintable(Window->Connection().CurrentItemText()));
        }
    }

    BeginRun(0, PageIndex(*Window, "TlxSetupAppClients"));
    Server.InjectFault(QStringLiteral("ClientDataTable"), TTestFault::SoapFault(QStringLiteral("Tabulka klientů není k dispozici")));
    RunFor(Seconds);
    std::printf("clients page, lasting fault, %d s: %d messages, list: %s\n", Seconds, Shown,
        qPrintable(Window->Connection().CurrentItemText()));
    Server.ClearFaults();
    Window.reset();
    return 0;
}
