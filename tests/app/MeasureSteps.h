#pragma once
// What the measuring programs of tests/app share: the monotonic clock, steps run from the
// window's loop, the sample server the console logs in to, the console's pages by class, a
// plug-in's row by its identifier, the check of their words and of a display (MeasureDisplay.h).
#include "console/TlxSetup.h"
#include "console/soap/MachineIdentity.h"
#include "tests/app/MeasureDisplay.h"
#include "tests/server/SampleData.h"
#include "tests/server/TestServer.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QFile>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

// Seconds of CLOCK_MONOTONIC, which a process that outlives this one reads alike.
inline double Monotonic()
{
    timespec Now {};
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

// Runs Step every 10 ms from the window's loop (as input comes) until it answers true.
inline void Every10Ms(QObject* Context, std::function<bool()> Step)
{
    auto* Timer = new QTimer(Context);
    Timer->setInterval(10);
    QObject::connect(Timer, &QTimer::timeout, Timer, [Timer, Step = std::move(Step)] {
        if (Step())
            Timer->deleteLater();
    });
    Timer->start();
}

// The navigation index of the window's page of class Page; -1 when it has none.
template <class Page> int PageIndex(const TlxSetup& Window)
{
    for (std::size_t Index = 0; Index < Window.Frames().size(); ++Index)
        if (dynamic_cast<Page*>(Window.Frames()[Index]))
            return int(Index);
    return -1;
}

// Focuses the top-level row of Tree named Name; false when there is none.
inline bool FocusRow(TcrTreeView& Tree, const QString& Name)
{
    for (std::uint32_t Index = 0; Index < Tree.RootNodeCount(); ++Index) {
        const TVtNode Row = Tree.Store().Child(TVtNode(), Index);
        if (Tree.DoGetNodeName(Row) == Name) {
            Tree.SetFocusedNode(Row);
            return true;
        }
    }
    return false;
}

// Server filled with the sample data, and the console's direct connection pointed at it.
inline void ServeSampleData(TTestServer& Server)
{
    Server.Edit([](TTestServerState& State) { SeedSampleData(State, MachineIdentifier()); });
    qputenv("LUMERIX_DIRECT_PORT", QByteArray::number(Server.Port()));
    qputenv("LUMERIX_DIRECT_HOST", "127.0.0.1");
}

// A measuring program's words, checked before anything starts: for --help (-h) the usage on
// stdout and 0; for words the program does not know (Known false) the usage on stderr and 2;
// otherwise -1, and the program goes on.
inline int CheckWords(int argc, char** argv, const char* Usage, bool Known)
{
    for (int Index = 1; Index < argc; ++Index) {
        if (std::strcmp(argv[Index], "--help") == 0 || std::strcmp(argv[Index], "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        }
    }
    if (!Known) {
        std::fputs(Usage, stderr);
        return 2;
    }
    return -1;
}

// Word is a whole number, 0 or more.
inline bool WholeNumber(const char* Word)
{
    if (!*Word)
        return false;
    char* End = nullptr;
    std::strtoul(Word, &End, 10);
    return *End == '\0' && Word[0] != '-' && Word[0] != '+';
}

// Points the program's per-user files (HOME and the XDG folders) at Home, a scratch folder, so that a
// measurement leaves the user's own files alone.
inline void UseHome(const QString& Home)
{
    for (const char* Variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"})
        qputenv(Variable, QFile::encodeName(Home));
}
