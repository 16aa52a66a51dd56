// The layer folder's tick of the portable page over a download tree at its bound, with the server
// refusing one of the tables the tick offers or going away part way: what the tick changed is
// turned back to what the server kept, and the window's thread stands still no longer for that
// than for the tick that the server takes whole.
#include "pages/portable/TlxPortable.h"

#include "console/TRegistryIniFile.h"
#include "console/soap/ServerLists.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextForms.h"
#include "pages/about/TlxAbout.h"
#include "platform/vtree/VtNodeStore.h"
#include "tests/console/LoopStall.h"
#include "tests/pages/ListAtBound.h"
#include "tests/pages/PageFixture.h"
#include "tests/server/areas/Portable.h"
#include "ui/controls/TcrStatusBar.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QHash>
#include <QSignalSpy>

namespace {

const QString kBoundApp = QStringLiteral("VODA");
// The table of a section that a tick may offer.
const QString kOffered = QStringLiteral("T1.grf");

// One layer folder over sections of four tables each, every table offered but one in every
// Spread sections: the tables a tick of the folder offers.
TPortableDownloadList ListOffering(int Sections, int Spread)
{
    TPortableDownloadList List = PortableDownloadListOfSections(Sections);
    for (qsizetype Index = 0; Index < List.size(); ++Index)
        for (TPortableDownloadTable& Table : List[Index].Tables)
            Table.Use = Index % Spread != 0 || Table.TableName != kOffered;
    return List;
}

class PortableBound : public TPageFixture
{
protected:
    TcrTreeView& Tree() const { return *FPage->Tree(); }
    QString Panel(int Index) const
    {
        return FPage->findChild<TcrStatusBar*>(QStringLiteral("StatusBar"))->Panel(Index)->Text();
    }

    // The tables the layer folder's tick offers now: those of the tree not offered.
    int Unoffered()
    {
        int Count = 0;
        TVtNodeStore& Nodes = Tree().Store();
        for (TVtNode Each = Nodes.GetFirst(); Each; Each = Nodes.GetNext(Each)) {
            const TPortableNodeRec& Node = FPage->Node(Each);
            Count += Node.IsTable() && !Node.Use ? 1 : 0;
        }
        return Count;
    }

    // Each table's box shows its use, the folder's box and the total offered follow them, and the
    // tables' use is the server's but for at most MayDiffer of them (a change of unknown fate).
    void ExpectTheServersUse(int MayDiffer = 0)
    {
        // The tables that a tick may offer, one per section; the others stay offered.
        QHash<QString, bool> Held;
        Server.Edit([&](const TTestServerState& State) {
            for (const TPortableDownloadSection& Section :
                State.Portable.ByApplication[kBoundApp].DownloadList)
                for (const TPortableDownloadTable& Table : Section.Tables)
                    if (Table.TableName == kOffered)
                        Held.insert(Section.Section, Table.Use);
        });
        TVtNodeStore& Nodes = Tree().Store();
        int Unoffered = 0;
        int Boxes = 0;
        int Differ = 0;
        for (TVtNode Each = Nodes.GetFirst(); Each; Each = Nodes.GetNext(Each)) {
            const TPortableNodeRec& Node = FPage->Node(Each);
            if (!Node.IsTable())
                continue;
            Unoffered += Node.Use ? 0 : 1;
            Boxes += Nodes.CheckState(Each) != (Node.Use ? csCheckedNormal : csUncheckedNormal);
            Differ += Node.Use != (Node.TableName != kOffered || Held.value(Node.Section));
        }
        EXPECT_EQ(Boxes, 0);
        EXPECT_LE(Differ, MayDiffer);
        EXPECT_EQ(
            Nodes.CheckState(Nodes.GetFirst()), Unoffered > 0 ? csMixedNormal : csCheckedNormal);
        const std::int64_t Offered
            = std::int64_t(1024) * (4 * Nodes.ChildCount(Nodes.GetFirst()) - Unoffered);
        EXPECT_EQ(Panel(0), QStringLiteral("Celkem vystaveno: ") + SizeToText(Offered));
    }

    TlxPortable* FPage = nullptr;
};

}  // namespace

// The server refuses the first, a middle or the last table the tick offers, or goes away after a
// part of them (its connections refused): each time the boxes, the tables' use and the totals
// show what the server kept, one message says why, the views hear of the change a handful of
// times (never once per box), and the window's longest stall is of the order of the tick that the
// server took whole: no work over the tables turned back holds the window longer.
TEST_F(PortableBound, AFolderTickTheServerStopsPartWayIsTurnedBackWithoutHoldingTheWindow)
{
    const int kSections = (kPortableNodeBound.Limit - 1) / 5;
    // Sends take the test's time: a thousand tables, spread over the tree's hundred thousand
    // sections (each table turned back walked them all once).
    const int kSpread = 100;
    const TWideCallLimits Limits;
    Server.Edit([&](TTestServerState& State) {
        State.Portable.ByApplication[kBoundApp].DownloadList = ListOffering(kSections, kSpread);
    });
    TRegistryIniFile(QStringLiteral("\\Software\\") + ExeBaseName())
        .WriteString(QString::fromLatin1(TlxPortable::kClassName), QStringLiteral("ActiveLicName"),
            kBoundApp);
    OpenConsole(lkDirect,
        {[](QWidget* Owner) { return new TlxAbout(Owner); },
            [&](QWidget* Owner) { return FPage = new TlxPortable(Owner); }});
    ShowPage(1, kListAtBoundSettleMs);
    StopWindowTimer();
    ASSERT_EQ(Tree().Store().TotalCount(), std::uint32_t(1 + 5 * kSections));
    const TVtNode Layer = Tree().GetFirst();
    ASSERT_NO_FATAL_FAILURE(ExpectTheServersUse());
    QSignalSpy Told(Tree().model(), &QAbstractItemModel::dataChanged);
    // A handful of notices: one for the tick, one for each stretch of the turning back.
    const int kNotices = 2 + int(2 * Tree().Store().TotalCount() / TlxPortableModel::kPauseNodes);

    const struct
    {
        const char* Name;
        int RefusedAt;  // the call refused, counted from 1; -1: the last of those to send
        int GoneAfter;  // the server goes away once it has taken so many calls; 0: never
    } Runs[] = {
        {"refused at the first", 1, 0},
        {"refused in the middle", kSections / kSpread / 2, 0},
        {"gone part way", 0, kSections / kSpread / 6},
        {"refused at the last", -1, 0},
        {"taken whole", 0, 0},
    };
    std::vector<qint64> StallMs;
    for (const auto& Run : Runs) {
        SCOPED_TRACE(Run.Name);
        const int Offers = Unoffered();
        ASSERT_GT(Offers, 0);
        Server.Edit([&](TTestServerState& State) {
            State.Portable.TableUseCalls = 0;
            State.Portable.TableUseRefusedAt = Run.RefusedAt < 0 ? Offers : Run.RefusedAt;
        });
        const auto Calls = [this] {
            return Server.Edit(
                [](const TTestServerState& State) { return State.Portable.TableUseCalls; });
        };
        Messages.clear();
        Told.clear();
        TLoopStall Stall;
        Stall.Start();
        bool Set = false;
        ASSERT_TRUE(
            RunFromLoop([&] { Set = Tree().Store().SetCheckState(Layer, csCheckedNormal); }));
        ASSERT_TRUE(Set);
        if (Run.GoneAfter > 0) {
            ASSERT_TRUE(RunEventsLongUntil([&] { return Calls() >= Run.GoneAfter; }));
            // The server's stop waits for its connections: the test's own wait, not the window's.
            Stall.Stop();
            Server.SetDown(true);
            Stall.Resume();
        }
        SettleWindow(*Window, kListAtBoundSettleMs);
        Stall.Stop();
        Server.SetDown(false);
        StallMs.push_back(Stall.LongestMs());
        RecordProperty(std::string(Run.Name) + " StallMs", int(Stall.LongestMs()));

        // A refusal ends the sends; a tick taken whole sends every table once.
        const bool Whole = Run.RefusedAt == 0 && Run.GoneAfter == 0;
        if (Run.GoneAfter == 0) {
            EXPECT_EQ(Calls(), Whole || Run.RefusedAt < 0 ? Offers : Run.RefusedAt);
        }
        ASSERT_EQ(Messages.size(), Whole ? 0 : 1) << Messages.join('\n').toStdString();
        EXPECT_LE(Told.count(), kNotices);
        // A send that the server's going away cut after it went out may have been carried out.
        const bool Unknown = !Whole && Messages[0].contains(QStringLiteral("není známo"));
        ASSERT_NO_FATAL_FAILURE(ExpectTheServersUse(Unknown ? 1 : 0));
    }
    Server.Edit([](TTestServerState& State) { State.Portable.TableUseRefusedAt = 0; });
    const qint64 WholeMs = StallMs.back();
    for (std::size_t Index = 0; Index + 1 < StallMs.size(); ++Index)
        EXPECT_LE(StallMs[Index], 4 * WholeMs)
            << Runs[Index].Name << ": the tick taken whole held the window " << WholeMs << " ms";
}
