// lumerix-smoke: the console's smoke run. Runs the program's own start-up (RunConsole, as main()
// of lumerix does, from the same libraries) and drives the window from inside its event loop
// (TSmokeRun): every page while not connected, a login over the direct local connection (whose
// address file must point at a running server), every page again until it shows the server's
// data, its tick three times, and the close. Prints one line per page and a verdict. Fails (exit
// status 1) on a message the console shows, a dialog left waiting for the user, a warning of Qt,
// a login that does not connect, a page that shows nothing that was not there without a server,
// a step that did not run, an error line in the console's log or a close that does not end the
// event loop cleanly; a crash ends it with its signal.
//
//     lumerix-smoke
//
// It takes no words: --help (-h) prints the usage, any other word is refused with it (exit
// status 2) before anything starts. scripts/smoke runs it offscreen; without a display (no
// platform but X and no X display that answers) it says so in Czech and ends with status 1.

#include "app/BuildTime.h"
#include "app/StartUp.h"
#include "foundation/ProgramPaths.h"
#include "tests/app/MeasureDisplay.h"
#include "tests/app/SmokeRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    constexpr char Usage[]
        = "usage: lumerix-smoke\n"
          "  runs the console's smoke run against the server of its direct local\n"
          "  connection (scripts/smoke starts both); takes no words\n";
    if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
        std::fprintf(stderr, "lumerix-smoke: unknown word \"%s\"\n%s", argv[1], Usage);
        return 2;
    }
    if (const int NoDisplay = CheckDisplay("lumerix-smoke"); NoDisplay >= 0)
        return NoDisplay;
    SetProgramBuildTime(QString::fromLatin1(StampedBuildTime()));
    // The console's per-user data (its log, its local tables) in a folder of the run's own, so
    // that the log it reads at the end holds this run's lines only.
    const QTemporaryDir Data;
    if (!Data.isValid()) {
        std::fprintf(stderr, "smoke: no folder for the console's data\n");
        return 2;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(Data.path()));
    TSmokeWatch Watch;
    std::unique_ptr<TSmokeRun> Run;
    const int Result = RunConsole(argc, argv, [&](TlxSetup& Window) {
        Watch.WatchDialogs();
        Run = std::make_unique<TSmokeRun>(Window, Watch);
    });
    QStringList Failures = Run ? Run->Finish(Result) : Watch.Failures();
    if (!Run)
        Failures << QStringLiteral("the console ended with %1 before its window was shown").arg(Result);
    Run.reset();
    if (!Failures.isEmpty()) {
        std::printf("smoke: FAILED (%lld)\n", static_cast<long long>(Failures.size()));
        for (const QString& Failure : Failures)
            std::printf("smoke:   %s\n", qPrintable(Failure));
        return 1;
    }
    std::printf("smoke: the run found nothing wrong\n");
    return 0;
}
