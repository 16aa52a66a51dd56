// lumerix-window-pace: how the console's window keeps pace with its user against a server that
// answers slowly or keeps failing. Starts the sample server inside the process and the console
// with every page, logged in over the direct connection, and measures with the window's own timer
// running in the main event loop:
// - the time from a navigation click (delivered through the top-level window, as a display
//   delivers it) until the click has returned with its item highlighted and its page's frame
//   shown, for every page, with the server answering at once and with every answer delayed by
//   each of the delays given (the next click follows 200 ms later, while the page still waits);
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
#include "platform/registry/Registry.h"
#include "tests/server/SampleData.h"
#include "tests/server/TestServer.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/forms/Messages.h"
#include "ui/forms/TxApplication.h"
#include "ui/style/AplikRes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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

int PageIndex(const TlxSetup& Window, const char* ClassName)
{
    const auto& Frames = Window.Frames();
    for (std::size_t Index = 0; Index < Frames.size(); ++Index)
        if (Frames[Index]->metaObject()->className() == QByteArray(ClassName))
            return int(Index);
    return -1;
}

// Runs the main event loop (with the window's timer) for Seconds. It ends with exit(), not
// quit(): a GUI application's quit() closes every window first, which would stop the window's
// timer for the runs after the first.
void RunFor(int Seconds)
{
    QTimer::singleShot(Seconds * 1000, qApp, [] { QCoreApplication::exit(0); });
    TxApplication::exec();
}

}  // namespace

int main(int argc, char** argv)
{
    TxApplication Application(argc, argv);
    const int Seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    std::vector<int> Delays;
    for (int Index = 2; Index < argc; ++Index)
        Delays.push_back(std::atoi(argv[Index]));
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

    // Navigation clicks, with every answer of the server delayed by none and each delay.
    TcrNavBar& Bar = *Window->NavBar();
    std::vector<int> ClickDelays = {0};
    ClickDelays.insert(ClickDelays.end(), Delays.begin(), Delays.end());
    for (int Delay : ClickDelays) {
        Server.ClearFaults();
        if (!Window->Connected() || Window->Connection().State != csOk)
            Window->RefreshBtnClick();
        if (Delay > 0)
            Server.InjectFault(QString(), TTestFault::Delay(Delay));
        qint64 LongestClick = 0;
        qint64 TotalClick = 0;
        for (int Item = Bar.Count() - 1; Item >= 0; --Item) {
            QElapsedTimer Clock;
            Clock.start();
            QTest::mouseClick(Window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                Bar.mapTo(Window.get(), Bar.ItemBox(Item).center()));
            const qint64 Elapsed = Clock.elapsed();
            if (Bar.ActiveItem() != Item || !Window->Frames()[std::size_t(Item)]->isVisible())
                std::printf("click on item %d: item or page not shown at once\n", Item);
            LongestClick = std::max(LongestClick, Elapsed);
            TotalClick += Elapsed;
            // The page begins to fill; the next click comes while it waits.
            QTest::qWait(200);
        }
        std::printf("answers after %5d ms: navigation click to its item and page: mean %.1f ms, "
                    "longest %lld ms (%d pages), %d messages\n",
            Delay, double(TotalClick) / Bar.Count(), static_cast<long long>(LongestClick),
            Bar.Count(), Shown);
        Shown = 0;
    }

    const char* const Pages[] = {"TlxSetupServer", "TlxSetupAppClients", "TlxSetupPlugins",
        "TlxSetupSynchronization"};
    for (const char* Page : Pages) {
        const int Index = PageIndex(*Window, Page);
        if (Index < 0)
            return 1;
        for (int Delay : Delays) {
            Server.ClearFaults();
            if (!Window->Connected() || Window->Connection().State != csOk)
                Window->RefreshBtnClick();
            Bar.SetActiveItem(Index);
            Shown = 0;
            Server.InjectFault(QString(), TTestFault::Delay(Delay));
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

    Server.ClearFaults();
    Window->RefreshBtnClick();
    Bar.SetActiveItem(PageIndex(*Window, "TlxSetupAppClients"));
    Shown = 0;
    Server.InjectFault(QStringLiteral("ClientDataTable"), TTestFault::SoapFault(QStringLiteral("Tabulka klientů není k dispozici")));
    RunFor(Seconds);
    std::printf("clients page, lasting fault, %d s: %d messages, list: %s\n", Seconds, Shown,
        qPrintable(Window->Connection().CurrentItemText()));
    Server.ClearFaults();
    Window.reset();
    return 0;
}
