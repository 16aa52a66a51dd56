#include "pages/portable/TlxPortableModel.h"

#include "foundation/Base64.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "pages/shared/XmlFields.h"
#include "platform/vtree/VtItemModel.h"
#include "platform/vtree/VtNodeStore.h"
#include "tests/server/areas/Portable.h"
#include "tests/support/LogCapture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

namespace {

TPortableNodeRec& Rec(TVtNodeStore& Nodes, TVtNode Node)
{
    return Nodes.NodeData<TPortableNodeRec>(Node);
}

// The tree as lines of captions, indented by two blanks per level, in tree order.
QStringList Outline(TVtNodeStore& Nodes)
{
    QStringList Lines;
    for (TVtNode Node = Nodes.GetFirst(); Node; Node = Nodes.GetNext(Node))
        Lines << QString(int(Nodes.Level(Node)) * 2, QLatin1Char(' ')) + Rec(Nodes, Node).Caption;
    return Lines;
}

// The node of that caption (the first in tree order).
TVtNode Find(TVtNodeStore& Nodes, const QString& Caption)
{
    for (TVtNode Node = Nodes.GetFirst(); Node; Node = Nodes.GetNext(Node))
        if (Rec(Nodes, Node).Caption == Caption)
            return Node;
    ADD_FAILURE() << Caption.toStdString();
    return TVtNode();
}

QStringList Captions(TVtNodeStore& Nodes, const std::vector<TVtNode>& List)
{
    QStringList Names;
    for (const TVtNode Node : List)
        Names << Rec(Nodes, Node).Caption;
    return Names;
}

class PortableTree : public testing::Test
{
protected:
    void SetUp() override { TlxPortableModel::BuildTree(Nodes, SamplePortableDownloadList()); }

    TVtNode Node(const char* Caption) { return Find(Nodes, QString::fromUtf8(Caption)); }

    TVtNodeStore Nodes;
};

}  // namespace

TEST(PortableModel, TheLayoutSectionHoldsTheIdentifierEscaped)
{
    const struct
    {
        const char* LicName;
        const char* Section;
    } Cases[] = {
        {"MESTO", "TlxPortable\\MESTO"},
        {"voda_2-a~", "TlxPortable\\voda_2-a~"},
        {"..", "TlxPortable\\%2E%2E"},
        {"a\\b", "TlxPortable\\a%5Cb"},
        {"../x", "TlxPortable\\%2E%2E%2Fx"},
        {"Vodárna 1%", "TlxPortable\\Vod%C3%A1rna%201%25"},
        {"", "TlxPortable\\"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.LicName);
        EXPECT_EQ(TlxPortableModel::LayoutSection(
                      QStringLiteral("TlxPortable"), QString::fromUtf8(Case.LicName)),
            QString::fromUtf8(Case.Section));
    }
}

TEST(PortableModel, ReadsTheApplicationSettings)
{
    // Names match ignoring letter case; the time is missing.
    const QString Document = DocumentText(QStringLiteral("x"), [](IXmlNode& Root) {
        Root.WriteBoolean(QStringLiteral("active"), true);
        Root.WriteStr(QStringLiteral("ApkFileName"), QStringLiteral("a.apk"));
        Root.WriteStr(QStringLiteral("apkcomment"), QStringLiteral("c"));
        Root.WriteStr(QStringLiteral("ApkVersion"), QStringLiteral("7"));
    });
    const auto Settings = TlxPortableModel::ReadAppSettings(Document, QStringLiteral("MESTO"));
    EXPECT_TRUE(Settings.Active);
    EXPECT_EQ(Settings.ApkFileName, QStringLiteral("a.apk"));
    EXPECT_EQ(Settings.ApkComment, QStringLiteral("c"));
    EXPECT_EQ(Settings.ApkVersion, QStringLiteral("7"));
    EXPECT_EQ(Settings.ApkUploadTime.Value, 0);
    EXPECT_THROW(TlxPortableModel::ReadAppSettings(QStringLiteral("<x><y></x>"), QStringLiteral("M")),
        Exception);
}

TEST_F(PortableTree, SectionsShareTheirFoldersAndTablesGoFirst)
{
    EXPECT_EQ(Outline(Nodes),
        (QStringList {
            QStringLiteral("Aplikační soubory"),
            QStringLiteral("  Městská zeleň"),
            QStringLiteral("    Stromy.grf"),
            QStringLiteral("  Vodovody a kanalizace"),
            QStringLiteral("    Kanalizace"),
            QStringLiteral("      Kanal.grf"),
            QStringLiteral("      KanalInfo.grf"),
            QStringLiteral("    Vodovod"),
            QStringLiteral("      Vodovod.grf"),
            QStringLiteral("      Vodovod.pile"),
            QStringLiteral("Mapový podklad"),
            QStringLiteral("  Mapa.dig"),
            QStringLiteral("  Mapa.pile"),
            QStringLiteral("Referenční soubory"),
            QStringLiteral("  Ortofoto"),
        }));
    const TPortableNodeRec& Folder = Rec(Nodes, Node("Vodovody a kanalizace"));
    EXPECT_EQ(Folder.Key, QStringLiteral("voz"));
    EXPECT_TRUE(Folder.Section.isEmpty());
    const TPortableNodeRec& Section = Rec(Nodes, Node("Kanalizace"));
    EXPECT_EQ(Section.Key, QStringLiteral("kanal"));
    EXPECT_EQ(Section.Section, QStringLiteral("voz\\kanal"));
    EXPECT_TRUE(Section.Default);
    EXPECT_EQ(Nodes.CheckType(Node("Vodovody a kanalizace")), ctTriStateCheckBox);
    EXPECT_EQ(Nodes.CheckState(Node("Vodovod.pile")), csUncheckedNormal);
    EXPECT_EQ(Nodes.CheckState(Node("Vodovod.grf")), csCheckedNormal);
    // The boxes above the tables show theirs.
    EXPECT_EQ(Nodes.CheckState(Node("Vodovod")), csMixedNormal);
    EXPECT_EQ(Nodes.CheckState(Node("Kanalizace")), csCheckedNormal);
    EXPECT_EQ(Nodes.CheckState(Node("Vodovody a kanalizace")), csMixedNormal);
    EXPECT_EQ(Nodes.CheckState(Node("Mapový podklad")), csCheckedNormal);
    EXPECT_EQ(Nodes.CheckState(Node("Ortofoto")), csUncheckedNormal);

    // Two sections of one path each get their own node under the shared folders.
    TPortableDownloadList Twice = SamplePortableDownloadList().mid(1, 1);
    Twice.append(Twice.first());
    TVtNodeStore Other;
    TlxPortableModel::BuildTree(Other, Twice);
    EXPECT_EQ(Outline(Other).count(QStringLiteral("    Kanalizace")), 2);
    EXPECT_EQ(Outline(Other).count(QStringLiteral("  Vodovody a kanalizace")), 1);
}

TEST_F(PortableTree, CellsImagesAndNames)
{
    struct TCellCase
    {
        const char* Caption;
        const char* Size;
        const char* Layer;
        int Image;
        int StateImage;
        const char* Name;
    };
    const TCellCase Cases[] = {
        {"Mapa.pile", "* 716 800", "DIG", -1, -1, "Mapa.pile"},
        {"Mapa.dig", "47 104", "DIG", -1, -1, "Mapa.dig"},
        {"Vodovod", "", "GRF", 66, 83, "vodovod"},
        {"Kanalizace", "", "GRF", 64, 82, "kanal"},
        {"Vodovody a kanalizace", "", "GRF", -1, 83, "GRF"},
        {"Mapový podklad", "", "DIG", -1, 82, "DIG"},
        {"Ortofoto", "", "REF", -1, 83, "orto"},
    };
    for (const TCellCase& Case : Cases) {
        SCOPED_TRACE(Case.Caption);
        const TPortableNodeRec& Each = Rec(Nodes, Node(Case.Caption));
        if (*Case.Size) {
            EXPECT_EQ(TlxPortableModel::CellText(Each, pcSize), QString::fromUtf8(Case.Size));
        }
        EXPECT_EQ(TlxPortableModel::CellText(Each, pcLayer), QString::fromUtf8(Case.Layer));
        EXPECT_EQ(TlxPortableModel::NodeImage(Each), Case.Image);
        EXPECT_EQ(TlxPortableModel::NodeStateImage(Each), Case.StateImage);
        EXPECT_EQ(TlxPortableModel::NodeName(Each), QString::fromUtf8(Case.Name));
    }
    const TPortableNodeRec& Table = Rec(Nodes, Node("Kanal.grf"));
    EXPECT_EQ(TlxPortableModel::CellText(Table, pcVersion), QStringLiteral("4.2"));
    EXPECT_FALSE(TlxPortableModel::CellText(Table, pcTime).isEmpty());
    EXPECT_FALSE(TlxPortableModel::CellText(Table, pcFileType).isEmpty());
    EXPECT_TRUE(TlxPortableModel::CellText(Rec(Nodes, Node("Vodovod")), pcTime).isEmpty());
    // A file type beyond the table shows its number rather than reading past the table.
    TPortableNodeRec Odd = Table;
    Odd.FileType = TidaFileType(200);
    EXPECT_EQ(TlxPortableModel::CellText(Odd, pcFileType), QStringLiteral("(200)"));
}

TEST_F(PortableTree, TotalsCountOfferedTablesAndWholeFilesOfDefaultBranches)
{
    TlxPortableModel::TTotals Totals = TlxPortableModel::UpdateSize(Nodes);
    // Offered: everything but Vodovod.pile and Stromy.grf.
    EXPECT_EQ(Totals.Used, 48234496 + 734003200 + 5242880 + 262144 + 7340032);
    // Default: a table counts by its own section's flag (the folders' do not matter); the pile
    // of the map layer counts in part only.
    EXPECT_EQ(Totals.Default, 48234496 + 5242880 + 262144);
    EXPECT_EQ(Rec(Nodes, Node("Vodovod")).Size, 7340032 + 104857600);
    EXPECT_EQ(Rec(Nodes, Node("Ortofoto")).Size, 0);

    TlxPortableModel::Click(Nodes, Node("Kanalizace"), phStateImage);
    TlxPortableModel::Click(Nodes, Node("Vodovod"), phStateImage);
    Totals = TlxPortableModel::UpdateSize(Nodes);
    EXPECT_EQ(Totals.Default, 48234496 + 7340032);
    EXPECT_EQ(TlxPortableModel::UsedText({1024, 0}), QStringLiteral("Celkem vystaveno: 1 KB"));
    EXPECT_EQ(TlxPortableModel::DefaultText({}), QStringLiteral("Default: 0 B"));

    TVtNodeStore Empty;
    TlxPortableModel::BuildTree(Empty, {});
    Totals = TlxPortableModel::UpdateSize(Empty);
    EXPECT_EQ(Totals.Used, 0);
    EXPECT_EQ(Totals.Default, 0);
}

// A list read from elsewhere than the reader: a key path of 400 000 levels is built and summed
// without exhausting the stack, and sizes that overflow an Int64 stop at its largest value.
TEST(PortableModel, ADeepTreeAndHugeSizesAreSummedSafely)
{
    constexpr int kLevels = 100000;
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    TPortableDownloadSection Deep;
    Deep.Layer = ltDig;
    Deep.Section = QStringLiteral("a\\").repeated(kLevels - 1) + QStringLiteral("a");
    Deep.Default = true;
    Deep.Tables = {{true, QStringLiteral("T1"), ftUndetermined, {}, kLargest, {}},
        {true, QStringLiteral("T2"), ftUndetermined, {}, kLargest, {}}};
    TVtNodeStore Nodes;
    TlxPortableModel::BuildTree(Nodes, {Deep});
    const TlxPortableModel::TTotals Totals = TlxPortableModel::UpdateSize(Nodes);
    EXPECT_EQ(Totals.Used, kLargest);
    EXPECT_EQ(Totals.Default, kLargest);
    const TVtNode Top = Nodes.GetFirst();
    EXPECT_EQ(Rec(Nodes, Top).Size, kLargest);
    EXPECT_EQ(Nodes.CheckState(Top), csCheckedNormal);
    EXPECT_TRUE(TlxPortableModel::UsedText(Totals).startsWith(QStringLiteral("Celkem vystaveno: 8")));
}

// Sections of 64 levels, as a server may list them: 20 000 that share their first 62 levels
// (written in changing letter case) and part below them, each with a table. A walk of the
// siblings per part would take minutes; the tree is built at once.
TEST(PortableModel, TwentyThousandSectionsOf64LevelsAreBuiltWithTheirSharedFolders)
{
    constexpr int kSections = 20000;
    const QStringList Shared
        = {QStringLiteral("Čtvrť\\").repeated(62), QStringLiteral("čTVRŤ\\").repeated(62)};
    TPortableDownloadList List;
    for (int Index = 0; Index < kSections; ++Index) {
        TPortableDownloadSection Section;
        Section.Layer = ltDig;
        Section.Section = Shared[Index % 2] + QStringLiteral("s%1\\t").arg(Index);
        Section.SectionName = Section.Section;
        Section.Tables = {{true, QStringLiteral("T%1").arg(Index), ftUndetermined, {}, 1, {}}};
        List.append(Section);
    }
    TVtNodeStore Nodes;
    TlxPortableModel::BuildTree(Nodes, List);
    // The layer's folder, the 62 shared folders, and per section its folder, its node and its
    // table.
    EXPECT_EQ(Nodes.TotalCount(), 1u + 62u + 3u * kSections);
    TVtNode Deepest = Nodes.GetFirst();
    for (int Level = 0; Level < 62; ++Level)
        Deepest = Nodes.GetFirstChild(Deepest);
    EXPECT_EQ(Nodes.ChildCount(Deepest), std::uint32_t(kSections));
    EXPECT_EQ(TlxPortableModel::UpdateSize(Nodes).Used, kSections);
}

// The hostile list of 20 000 sections of 64 levels of their own (1.3 million nodes, and a tree
// a gigabyte large), and a list of too many sections, end in a Czech error and leave the tree as
// it was.
TEST_F(PortableTree, ListsPastTheLimitsAreRefusedAndTheTreeStays)
{
    const QStringList Before = Outline(Nodes);
    TPortableDownloadList Deep;
    for (int Index = 0; Index < 20000; ++Index) {
        TPortableDownloadSection Section;
        Section.Layer = ltGrf;
        Section.Section = QStringLiteral("%1\\").arg(Index).repeated(63) + QStringLiteral("x");
        Section.SectionName = Section.Section;
        Deep.append(Section);
    }
    TPortableDownloadList Many(kPortableSectionBound.Limit + 1, TPortableDownloadSection {});
    const struct
    {
        const char* Name;
        const TPortableDownloadList& List;
        const char* Error;
    } Cases[] = {
        {"deep", Deep,
            "Seznam souborů ke stažení je příliš velký: má více než 500 000 uzlů stromu."},
        {"many", Many, "Seznam souborů ke stažení je příliš velký: má více než 100 000 sekcí."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        try {
            TlxPortableModel::BuildTree(Nodes, Case.List);
            ADD_FAILURE() << "built";
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(), QString::fromUtf8(Case.Error));
        }
        EXPECT_TRUE(Outline(Nodes) == Before) << "the tree changed";
    }
}

TEST_F(PortableTree, PressesToggleFlagsAndCarryDefaultUpAndDown)
{
    const struct
    {
        const char* Caption;
        TPortableHit Hit;
        QStringList Sent;  // the nodes to send, in order
        bool Default;  // the pressed node's flags afterwards
        bool ReadOnly;
    } Steps[] = {
        // Off: no descendant has the flag.
        {"Kanalizace", phStateImage, {QStringLiteral("Kanalizace")}, false, false},
        // On: every ancestor up to the first that has it.
        {"Kanalizace", phStateImage,
            {QStringLiteral("Vodovody a kanalizace"), QStringLiteral("Aplikační soubory"),
                QStringLiteral("Kanalizace")},
            true, false},
        {"Městská zeleň", phStateImage, {QStringLiteral("Městská zeleň")}, true, false},
        // Off on the layer folder: depth first through the nodes that have it, the folder last.
        {"Aplikační soubory", phStateImage,
            {QStringLiteral("Městská zeleň"), QStringLiteral("Vodovody a kanalizace"),
                QStringLiteral("Kanalizace"), QStringLiteral("Aplikační soubory")},
            false, false},
        {"Vodovod", phImage, {QStringLiteral("Vodovod")}, false, false},
        {"Vodovod", phImage, {QStringLiteral("Vodovod")}, false, true},
        // A press elsewhere changes nothing and still sends the pressed section; a table's row
        // has no flags, and a press on it sends nothing.
        {"Vodovod", phOther, {QStringLiteral("Vodovod")}, false, true},
        {"Vodovod.grf", phOther, {}, false, false},
    };
    int Index = 0;
    for (const auto& Step : Steps) {
        SCOPED_TRACE(testing::Message() << "step " << Index++ << " " << Step.Caption);
        const TVtNode Pressed = Node(Step.Caption);
        EXPECT_EQ(Captions(Nodes, TlxPortableModel::Click(Nodes, Pressed, Step.Hit)), Step.Sent);
        EXPECT_EQ(Rec(Nodes, Pressed).Default, Step.Default);
        EXPECT_EQ(Rec(Nodes, Pressed).ReadOnly, Step.ReadOnly);
    }
}

TEST_F(PortableTree, ChecksBecomeTheTablesUseAndGoBack)
{
    // Unchecking a section through the store unchecks its tables: both are taken.
    ASSERT_TRUE(Nodes.SetCheckState(Node("Kanalizace"), csUncheckedNormal));
    const std::vector<TVtNode> Taken = TlxPortableModel::TakeChecks(Nodes, Node("Kanalizace"));
    EXPECT_EQ(Captions(Nodes, Taken),
        (QStringList {QStringLiteral("Kanal.grf"), QStringLiteral("KanalInfo.grf")}));
    EXPECT_FALSE(Rec(Nodes, Node("Kanal.grf")).Use);
    EXPECT_TRUE(TlxPortableModel::TakeChecks(Nodes, Node("Kanalizace")).empty());

    TlxPortableModel::RestoreChecks(Nodes, {Taken[1]});
    EXPECT_TRUE(Rec(Nodes, Node("KanalInfo.grf")).Use);
    EXPECT_EQ(Nodes.CheckState(Node("KanalInfo.grf")), csCheckedNormal);
    EXPECT_EQ(Nodes.CheckState(Node("Kanalizace")), csMixedNormal);
    TlxPortableModel::RestoreChecks(Nodes, {Taken[0]});
    EXPECT_EQ(Nodes.CheckState(Node("Kanalizace")), csCheckedNormal);
}

// A folder's tick over thousands of sections below two levels of folders, turned back from its
// first, a middle and its last table (as a refusal there turns it back): each table shows its use
// again and every box above follows its children, the walks pause between their parts, and the
// views hear of the boxes turned back once per stretch between two pauses.
TEST(PortableModel, ATickTurnedBackFromAnyTableLeavesEveryBoxAsItsChildrenSay)
{
    TPortableDownloadList List;
    for (int Index = 0; Index < 5000; ++Index) {
        TPortableDownloadSection Section;
        Section.Layer = ltGrf;
        Section.Section = QStringLiteral("f%1\\g%2\\s%3").arg(Index % 5).arg(Index % 37).arg(Index);
        Section.SectionName = Section.Section;
        for (int Table = 0; Table < 3; ++Table)
            Section.Tables.append({(Index + Table) % 3 == 0, QStringLiteral("T%1.grf").arg(Table),
                ftUndetermined, {}, 1024, {}});
        List.append(Section);
    }
    for (const double From : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE(From);
        TVtNodeStore Nodes;
        TlxPortableModel::BuildTree(Nodes, List);
        TVtItemModel Model(Nodes);
        const TVtNode Layer = Nodes.GetFirst();
        ASSERT_TRUE(Nodes.SetCheckState(Layer, csCheckedNormal));
        int Pauses = 0;
        const TlxPortableModel::TPause Pause = [&Pauses] { ++Pauses; };
        const std::vector<TVtNode> Taken = TlxPortableModel::TakeChecks(Nodes, Layer, Pause);
        ASSERT_EQ(Taken.size(), 10000u);
        EXPECT_EQ(Pauses, 1);
        const auto Start
            = Taken.begin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(From * 10000), 9999);
        const std::vector<TVtNode> Kept(Start, Taken.end());
        QSignalSpy Told(&Model, &QAbstractItemModel::dataChanged);
        Pauses = 0;
        TlxPortableModel::RestoreChecks(Nodes, Kept, Pause);
        EXPECT_LE(Told.count(), Pauses + 1);
        EXPECT_GE(Pauses, Kept.size() > 8000 ? 1 : 0);

        std::size_t Unchecked = 0;
        for (TVtNode Each = Layer; Each; Each = Nodes.GetNext(Each)) {
            const TPortableNodeRec& Node = Rec(Nodes, Each);
            if (Node.IsTable()) {
                ASSERT_EQ(Nodes.CheckState(Each), Node.Use ? csCheckedNormal : csUncheckedNormal);
                Unchecked += Node.Use ? 0 : 1;
                continue;
            }
            bool AnyChecked = false;
            bool AnyUnchecked = false;
            for (TVtNode Child = Nodes.GetFirstChild(Each); Child;
                 Child = Nodes.GetNextSibling(Child)) {
                AnyChecked = AnyChecked || Nodes.CheckState(Child) != csUncheckedNormal;
                AnyUnchecked = AnyUnchecked || Nodes.CheckState(Child) != csCheckedNormal;
            }
            ASSERT_EQ(Nodes.CheckState(Each),
                AnyChecked && AnyUnchecked ? csMixedNormal
                    : AnyChecked           ? csCheckedNormal
                                           : csUncheckedNormal)
                << Node.Caption.toStdString();
        }
        EXPECT_EQ(Unchecked, Kept.size());
    }
}

// The sums a page keeps by the tables each press and tick touched stay those of the whole tree:
// Default carried up and down, a layer that is a section itself (a partial file among its
// tables), a folder's box and boxes turned back.
TEST_F(PortableTree, SumsKeptByTheTouchedTablesStayThoseOfTheWholeTree)
{
    TlxPortableModel::TSums Sums = TlxPortableModel::UpdateSums(Nodes);
    const auto Press = [&](const char* Caption) {
        TlxPortableModel::CountDefaultTurned(Nodes, TlxPortableModel::Click(Nodes, Node(Caption), phStateImage), Sums);
    };
    std::vector<TVtNode> Taken;
    const auto Check = [&](const char* Caption, TVtCheckState State) {
        ASSERT_TRUE(Nodes.SetCheckState(Node(Caption), State));
        Taken = TlxPortableModel::TakeChecks(Nodes, Node(Caption));
        TlxPortableModel::CountUseTurned(Nodes, Taken, Sums);
    };
    const std::pair<const char*, std::function<void()>> Steps[] = {
        {"Kanalizace off", [&] { Press("Kanalizace"); }},
        {"Mapový podklad", [&] { Press("Mapový podklad"); }},
        {"Vodovod on, up to the layer", [&] { Press("Vodovod"); }},
        {"the layer off, down through all", [&] { Press("Aplikační soubory"); }},
        {"Kanalizace on again", [&] { Press("Kanalizace"); }},
        {"a folder's box", [&] { Check("Vodovody a kanalizace", csUncheckedNormal); }},
        {"turned back", [&] {
             TlxPortableModel::RestoreChecks(Nodes, Taken);
             TlxPortableModel::CountUseTurned(Nodes, Taken, Sums);
         }},
        {"a partial file", [&] { Check("Mapa.pile", csCheckedNormal); }},
        {"a table of a section without Default", [&] { Check("Stromy.grf", csCheckedNormal); }},
    };
    for (const auto& [Step, Run] : Steps) {
        SCOPED_TRACE(Step);
        Run();
        const TlxPortableModel::TTotals Whole = TlxPortableModel::UpdateSize(Nodes);
        EXPECT_EQ(Sums.Totals().Used, Whole.Used);
        EXPECT_EQ(Sums.Totals().Default, Whole.Default);
    }

    // Past the largest Int64 the sums still count: one of two huge tables unchecked leaves one.
    constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
    TPortableDownloadSection Huge;
    Huge.Layer = ltDig;
    Huge.Section = QStringLiteral("a");
    Huge.Default = true;
    Huge.Tables = {{true, QStringLiteral("T1"), ftUndetermined, {}, kLargest, {}},
        {true, QStringLiteral("T2"), ftUndetermined, {}, kLargest, {}}};
    TlxPortableModel::BuildTree(Nodes, {Huge});
    Sums = TlxPortableModel::UpdateSums(Nodes);
    EXPECT_EQ(Sums.Totals().Used, kLargest);
    Check("T1", csUncheckedNormal);
    EXPECT_EQ(Sums.Totals().Used, kLargest);
    EXPECT_EQ(Sums.Totals().Default, kLargest);
    Check("T2", csUncheckedNormal);
    EXPECT_EQ(Sums.Totals().Used, 0);
    EXPECT_EQ(Sums.Totals().Default, 0);
}

// An answer that cannot be read fails naming the operation in Czech, as any unreadable answer;
// the Base64 decoder's English words go to the log only, once while the failure lasts.
TEST(PortableModel, AnUnreadableDownloadListIsToldNamingTheOperation)
{
    const struct
    {
        const char* Name;
        QString Answer;
        const char* Message;
    } Cases[] = {
        {"no Base64", QStringLiteral("%%%%"),
            "Odpověď serveru na GetPortableDownloadList není platný text Base64."},
        {"unknown version", EncodeBinToText(QByteArray("\x01", 1)),
            "Odpověď serveru na GetPortableDownloadList: neznámá verze tabulky stahovaných souborů "
            "(1)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TLastingFailureLog Failures;
        try {
            TlxPortableModel::ReadDownloadList(Case.Answer, Failures);
            ADD_FAILURE() << "read";
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(), QString::fromUtf8(Case.Message));
        }
    }

    const TLogCapture Log;
    TLastingFailureLog Failures;
    for (int Load = 0; Load < 3; ++Load)
        EXPECT_THROW(
            TlxPortableModel::ReadDownloadList(QStringLiteral("%%%%"), Failures), Exception);
    const QStringList Lines = Log.Lines();
    ASSERT_EQ(Lines.size(), 1) << Lines.join(u'\n').toStdString();
    EXPECT_TRUE(Lines[0].startsWith(
        QStringLiteral("WRN: Odpověď serveru na GetPortableDownloadList: Invalid Base64 text")))
        << Lines[0].toStdString();
    // A list read ends the failure.
    EXPECT_TRUE(TlxPortableModel::ReadDownloadList(QString(), Failures).isEmpty());
    EXPECT_THROW(TlxPortableModel::ReadDownloadList(QStringLiteral("%%%%"), Failures), Exception);
    EXPECT_EQ(Log.Lines().size(), 3);  // the repeats' count, the failure anew
}
