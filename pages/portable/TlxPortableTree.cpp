// The download tree of TlxPortableModel: built from a download list, its totals, texts, images and
// order, and the clicks on a node's flags; none of it calls the server, so that it builds without
// the console's session (the fuzz target of the tree compiles this file alone).
#include "pages/portable/TlxPortableModel.h"

#include "console/soap/AscCodecs.h"
#include "console/soap/EnumNames.h"
#include "console/soap/ServerLists.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"
#include "foundation/Tokens.h"
#include "platform/vtree/VtNodeStore.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

// Images of the shared image list: a read-only and a writeable section, a default section and
// one that is not.
constexpr int kReadOnlyImage = 66;
constexpr int kWriteableImage = 64;
constexpr int kDefaultImage = 82;
constexpr int kNotDefaultImage = 83;

TPortableNodeRec& Rec(TVtNodeStore& Nodes, TVtNode Node)
{
    return Nodes.NodeData<TPortableNodeRec>(Node);
}

// A node of the download tree before it is made: a folder (Section -1) or the node of a section
// (its index in the list), under the planned node Parent (-1: the tree's root). Key and Caption
// lie in the texts of the plan.
struct TPlannedNode
{
    int Parent = -1;
    int Section = -1;
    QStringView Key;
    QStringView Caption;
    TLayerType Layer = ltNone;
};

// The nodes of a download tree before they are made, each after its parent, in the order they
// are made, and the texts their keys and captions lie in.
struct TTreePlan
{
    std::vector<QString> Paths;
    std::vector<TPlannedNode> Nodes;
};

// A folder or section node by its parent and its key, which match ignoring letter case.
struct TNodeKey
{
    int Parent = -1;
    QStringView Key;
};

bool operator==(const TNodeKey& Left, const TNodeKey& Right)
{
    return Left.Parent == Right.Parent && Left.Key.compare(Right.Key, Qt::CaseInsensitive) == 0;
}

size_t qHash(const TNodeKey& Key, size_t Seed)
{
    // A key of its own for every look-up would make a large list's tree half as slow again.
    thread_local QString Folded;
    NameKeyInto(Key.Key, Folded);
    return qHashMulti(Seed, Key.Parent, QStringView(Folded));
}

TVtNode AddCheckedChild(TVtNodeStore& Nodes, TVtNode Parent)
{
    const TVtNode Node = Nodes.AddChild(Parent);
    Nodes.SetCheckType(Node, ctTriStateCheckBox);
    return Node;
}

// Splits off the part of Path before the first "\"; without one, the whole of Path, which
// stays (so a caption path shorter than its key path gives its rest to every further folder).
QStringView TakeFirst(QStringView& Path)
{
    const qsizetype At = Path.indexOf(QLatin1Char('\\'));
    if (At < 0)
        return Path;
    const QStringView First = Path.left(At);
    Path = Path.mid(At + 1);
    return First;
}

// The folders and section nodes of the tree of List: per section the folders of its key path
// below a folder of its layer, then the section's own node. A part of the path takes the first
// node of that key ignoring letter case among its parent's folders and sections, or a new
// folder, whose key, caption and layer the last section through it gives. Throws Exception when
// the tree would exceed the limits.
TTreePlan PlanTree(const TPortableDownloadList& List)
{
    CheckListCount(List.size(), kPortableSectionBound);
    TTreePlan Plan;
    Plan.Paths.reserve(std::size_t(List.size()) * 2);
    QHash<TNodeKey, int> ByKey;
    ByKey.reserve(List.size());
    std::int64_t Count = 0;
    const auto Counted = [&](std::int64_t More) {
        Count += More;
        CheckListCount(Count, kPortableNodeBound);
    };
    for (qsizetype Index = 0; Index < List.size(); ++Index) {
        const TPortableDownloadSection& Section = List[Index];
        // The texts stay with the plan, so that its keys and captions may point into them.
        Plan.Paths.push_back(
            JoinStr(SignText(LayerSigns, Section.Layer), Section.Section, QStringLiteral("\\")));
        Plan.Paths.push_back(JoinStr(
            CaptionText(LayerCaptions, Section.Layer), Section.SectionName, QStringLiteral("\\")));
        QStringView KeyPath = Plan.Paths[Plan.Paths.size() - 2];
        QStringView CapPath = Plan.Paths.back();
        int Parent = -1;
        while (KeyPath.contains(QLatin1Char('\\'))) {
            const QStringView Key = TakeFirst(KeyPath);
            const QStringView Caption = TakeFirst(CapPath);
            const auto Found = ByKey.constFind({Parent, Key});
            const int At = Found == ByKey.cend() ? int(Plan.Nodes.size()) : *Found;
            if (Found == ByKey.cend()) {
                Counted(1);
                ByKey.insert({Parent, Key}, At);
                Plan.Nodes.push_back({Parent, -1, {}, {}, ltNone});
            }
            TPlannedNode& Folder = Plan.Nodes[std::size_t(At)];
            Folder.Key = Key;
            Folder.Caption = Caption;
            Folder.Layer = Section.Layer;
            Parent = At;
        }
        Counted(1 + Section.Tables.size());
        if (!ByKey.contains({Parent, KeyPath}))
            ByKey.insert({Parent, KeyPath}, int(Plan.Nodes.size()));
        Plan.Nodes.push_back({Parent, int(Index), KeyPath, CapPath, Section.Layer});
    }
    return Plan;
}

// Size + More, stopping at the largest Int64 instead of overflowing (the reader refuses negative
// sizes, so a sum only grows).
std::int64_t AddSize(std::int64_t Size, std::int64_t More)
{
    std::int64_t Sum = 0;
    if (__builtin_add_overflow(Size, More, &Sum))
        return More > 0 ? std::numeric_limits<std::int64_t>::max()
                        : std::numeric_limits<std::int64_t>::min();
    return Sum;
}

// Every node of the tree, each after its ancestors: walked backwards, each node comes after all
// the nodes below it. The tree is walked without recursion, so that no depth of it can exhaust
// the stack.
std::vector<TVtNode> AllNodes(TVtNodeStore& Nodes)
{
    std::vector<TVtNode> Result;
    for (TVtNode Node = Nodes.GetFirst(); Node; Node = Nodes.GetNext(Node))
        Result.push_back(Node);
    return Result;
}

// The box of a node with children: checked or unchecked when all its children's boxes are,
// mixed otherwise; unchecked without children.
TVtCheckState StateOfChildren(TVtNodeStore& Nodes, TVtNode Node)
{
    bool AnyChecked = false;
    bool AnyUnchecked = false;
    for (TVtNode Child = Nodes.GetFirstChild(Node); Child; Child = Nodes.GetNextSibling(Child)) {
        const TVtCheckState State = Nodes.CheckState(Child);
        AnyChecked = AnyChecked || State != csUncheckedNormal;
        AnyUnchecked = AnyUnchecked || State != csCheckedNormal;
    }
    return AnyChecked && AnyUnchecked ? csMixedNormal
        : AnyChecked                  ? csCheckedNormal
                                      : csUncheckedNormal;
}

// Counts the nodes a walk touched and runs the pause after every kPauseNodes of them.
class TPacer
{
public:
    explicit TPacer(const TlxPortableModel::TPause& Pause)
        : FPause(Pause)
    {
    }

    // Count more nodes touched: true when the pause is due now (and the count begins again).
    bool Touched(std::size_t Count = 1)
    {
        if (!FPause)
            return false;
        FTouched += Count;
        if (FTouched < TlxPortableModel::kPauseNodes)
            return false;
        FTouched = 0;
        return true;
    }
    void Pause() const { FPause(); }

private:
    const TlxPortableModel::TPause& FPause;
    std::size_t FTouched = 0;
};

// Sets the boxes of the nodes that have children from their children's, deepest first.
void SetBoxesFromChildren(TVtNodeStore& Nodes)
{
    const std::vector<TVtNode> Walk = AllNodes(Nodes);
    for (auto Node = Walk.rbegin(); Node != Walk.rend(); ++Node)
        if (Nodes.GetFirstChild(*Node))
            Nodes.SetCheckStateDirect(*Node, StateOfChildren(Nodes, *Node));
}

}  // namespace

void TlxPortableModel::BuildTree(TVtNodeStore& Nodes, const TPortableDownloadList& List)
{
    // Planned whole first, so that a list past the limits leaves the tree as it was.
    const TTreePlan Plan = PlanTree(List);
    if (!Nodes.HasNodeData())
        Nodes.SetNodeDataType<TPortableNodeRec>();
    Nodes.BeginUpdate();
    Nodes.Clear();
    std::vector<TVtNode> Made;
    Made.reserve(Plan.Nodes.size());
    for (const TPlannedNode& Planned : Plan.Nodes) {
        const TVtNode Node = AddCheckedChild(
            Nodes, Planned.Parent < 0 ? TVtNode() : Made[std::size_t(Planned.Parent)]);
        Made.push_back(Node);
        TPortableNodeRec& Each = Rec(Nodes, Node);
        Each.Key = Planned.Key.toString();
        Each.Caption = Planned.Caption.toString();
        Each.Layer = Planned.Layer;
        if (Planned.Section < 0)
            continue;
        const TPortableDownloadSection& Section = List[Planned.Section];
        Each.Section = Section.Section;
        Each.Default = Section.Default;
        Each.ReadOnly = Section.ReadOnly;
        for (const TPortableDownloadTable& Table : Section.Tables) {
            const TVtNode TableNode = AddCheckedChild(Nodes, Node);
            TPortableNodeRec& Entry = Rec(Nodes, TableNode);
            Entry.Layer = Section.Layer;
            Entry.Section = Section.Section;
            Entry.Caption = Table.TableName;
            Entry.TableName = Table.TableName;
            Entry.Use = Table.Use;
            Entry.Size = Table.Size;
            Entry.Time = Table.Time;
            Entry.Version = Table.Version;
            Entry.FileType = Table.FileType;
            Nodes.SetCheckStateDirect(TableNode, Table.Use ? csCheckedNormal : csUncheckedNormal);
        }
    }
    Nodes.OnCompareNodes = [&Nodes](TVtNode Left, TVtNode Right, int) {
        return CompareNodes(Rec(Nodes, Left), Rec(Nodes, Right));
    };
    SetBoxesFromChildren(Nodes);
    Nodes.SortTree(pcSection, sdAscending);
    Nodes.EndUpdate();
}

TlxPortableModel::TBuiltTree TlxPortableModel::NewTree(const TPortableDownloadList& List)
{
    TBuiltTree Built;
    Built.Nodes = std::make_unique<TVtNodeStore>();
    BuildTree(*Built.Nodes, List);
    Built.Sums = UpdateSums(*Built.Nodes);
    return Built;
}

void TlxPortableModel::TakeTree(TVtNodeStore& Nodes, TVtNodeStore& Built)
{
    Nodes.TakeNodes(Built);
    Nodes.OnCompareNodes = [&Nodes](TVtNode Left, TVtNode Right, int) {
        return CompareNodes(Rec(Nodes, Left), Rec(Nodes, Right));
    };
}

TlxPortableModel::TTotals TlxPortableModel::TSums::Totals() const
{
    const auto Stopped = [](__int128 Sum) {
        return std::int64_t(std::clamp<__int128>(
            Sum, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
    };
    return {Stopped(Used), Stopped(Default)};
}

TlxPortableModel::TTotals TlxPortableModel::UpdateSize(TVtNodeStore& Nodes)
{
    return UpdateSums(Nodes).Totals();
}

TlxPortableModel::TSums TlxPortableModel::UpdateSums(TVtNodeStore& Nodes)
{
    TSums Totals;
    if (!Nodes.HasNodeData())
        return Totals;
    // The sum of the sizes of the children of Node (none for the root); the tables offered count
    // in the totals, and in Default when InDefault holds.
    const auto SumChildren = [&](TVtNode Node, bool InDefault) {
        std::int64_t Size = 0;
        for (TVtNode Child = Nodes.GetFirstChild(Node); Child; Child = Nodes.GetNextSibling(Child)) {
            const TPortableNodeRec& Each = Rec(Nodes, Child);
            Size = AddSize(Size, Each.Size);
            if (Each.IsTable() && Each.Use) {
                Totals.Used += Each.Size;
                if (InDefault && !IsPartialFile(Each.Layer, Each.FileType))
                    Totals.Default += Each.Size;
            }
        }
        return Size;
    };
    // Deepest first, so that a node's children have their sums when it takes its own.
    const std::vector<TVtNode> Walk = AllNodes(Nodes);
    for (auto Node = Walk.rbegin(); Node != Walk.rend(); ++Node) {
        TPortableNodeRec& Each = Rec(Nodes, *Node);
        if (!Each.IsTable())
            Each.Size = SumChildren(*Node, Each.Default);
    }
    SumChildren(TVtNode(), true);
    return Totals;
}

void TlxPortableModel::CountUseTurned(
    TVtNodeStore& Nodes, const std::vector<TVtNode>& Tables, TSums& Sums, const TPause& Pause)
{
    TPacer Pacer(Pause);
    for (const TVtNode Table : Tables) {
        if (Pacer.Touched())
            Pacer.Pause();
        const TPortableNodeRec& Each = Rec(Nodes, Table);
        // Counted as it is now, less as it was.
        const __int128 Change = Each.Use ? Each.Size : -__int128(Each.Size);
        Sums.Used += Change;
        const TVtNode Section = Nodes.Parent(Table);
        if ((!Section || Rec(Nodes, Section).Default) && !IsPartialFile(Each.Layer, Each.FileType))
            Sums.Default += Change;
    }
}

void TlxPortableModel::CountDefaultTurned(TVtNodeStore& Nodes, const std::vector<TVtNode>& Turned, TSums& Sums)
{
    for (const TVtNode Node : Turned) {
        const bool Default = Rec(Nodes, Node).Default;
        for (TVtNode Child = Nodes.GetFirstChild(Node); Child; Child = Nodes.GetNextSibling(Child)) {
            const TPortableNodeRec& Each = Rec(Nodes, Child);
            if (Each.IsTable() && Each.Use && !IsPartialFile(Each.Layer, Each.FileType))
                Sums.Default += Default ? Each.Size : -__int128(Each.Size);
        }
    }
}

QString TlxPortableModel::UsedText(const TTotals& Totals)
{
    return QStringLiteral("Celkem vystaveno: ") + SizeToText(Totals.Used);
}

QString TlxPortableModel::DefaultText(const TTotals& Totals)
{
    return QStringLiteral("Default: ") + SizeToText(Totals.Default);
}

QString TlxPortableModel::CellText(const TPortableNodeRec& Node, int Column)
{
    switch (Column) {
    case pcSection:
        return Node.Caption;
    case pcLayer:
        return SignText(LayerSigns, Node.Layer);
    case pcSize:
        return (IsPartialFile(Node.Layer, Node.FileType) ? QStringLiteral("* ") : QString())
            + FormatNumber(std::round(double(Node.Size) / 1024), 0, false);
    case pcTime:
        return Node.IsTable() ? DateTimeToStr(Node.Time) : QString();
    case pcVersion:
        return Node.IsTable() ? QStringLiteral("%1.%2").arg(Node.Version.Major).arg(Node.Version.Minor)
                              : QString();
    case pcFileType:
        return Node.IsTable() ? CaptionText(IdaFileTypeDescriptions, Node.FileType) : QString();
    default:
        return QString();
    }
}

int TlxPortableModel::NodeImage(const TPortableNodeRec& Node)
{
    if (Node.IsTable() || Node.Layer != ltGrf || Node.Section.isEmpty())
        return -1;
    return Node.ReadOnly ? kReadOnlyImage : kWriteableImage;
}

int TlxPortableModel::NodeStateImage(const TPortableNodeRec& Node)
{
    if (Node.IsTable())
        return -1;
    return Node.Default ? kDefaultImage : kNotDefaultImage;
}

int TlxPortableModel::CompareNodes(const TPortableNodeRec& Left, const TPortableNodeRec& Right)
{
    if (Left.IsTable() != Right.IsTable())
        return Left.IsTable() ? -1 : 1;
    return AnsiCompareText(Left.Caption, Right.Caption);
}

QString TlxPortableModel::NodeName(const TPortableNodeRec& Node)
{
    if (Node.IsTable())
        return Node.TableName;
    if (!Node.Section.isEmpty())
        return Node.Key;
    return SignText(LayerSigns, Node.Layer);
}

std::vector<TVtNode> TlxPortableModel::Click(TVtNodeStore& Nodes, TVtNode Node, TPortableHit Hit)
{
    std::vector<TVtNode> Changed;
    TPortableNodeRec& Clicked = Rec(Nodes, Node);
    // A table's row has no flags of its own: sending it would clear its section's flags on the
    // server, so a press on it changes and sends nothing.
    if (Clicked.IsTable())
        return Changed;
    if (Hit == phImage) {
        Clicked.ReadOnly = !Clicked.ReadOnly;
    } else if (Hit == phStateImage) {
        Clicked.Default = !Clicked.Default;
        if (Clicked.Default) {
            for (TVtNode Up = Nodes.Parent(Node); Up && !Rec(Nodes, Up).Default;
                 Up = Nodes.Parent(Up)) {
                Rec(Nodes, Up).Default = true;
                Changed.push_back(Up);
            }
        } else {
            // Depth first; a child without Default is not descended into.
            std::vector<TVtNode> Stack;
            const auto PushDefaultChildren = [&](TVtNode Parent) {
                std::vector<TVtNode> Children;
                for (TVtNode Child = Nodes.GetFirstChild(Parent); Child;
                     Child = Nodes.GetNextSibling(Child))
                    if (Rec(Nodes, Child).Default)
                        Children.push_back(Child);
                Stack.insert(Stack.end(), Children.rbegin(), Children.rend());
            };
            PushDefaultChildren(Node);
            while (!Stack.empty()) {
                const TVtNode Down = Stack.back();
                Stack.pop_back();
                Rec(Nodes, Down).Default = false;
                Changed.push_back(Down);
                PushDefaultChildren(Down);
            }
        }
    }
    for (const TVtNode Each : Changed)
        Nodes.InvalidateNode(Each);
    Nodes.InvalidateNode(Node);
    Changed.push_back(Node);
    return Changed;
}

std::vector<TVtNode> TlxPortableModel::TakeChecks(
    TVtNodeStore& Nodes, TVtNode Node, const TPause& Pause)
{
    std::vector<TVtNode> Tables;
    TPacer Pacer(Pause);
    // The walk ends at the first node after Node's subtree in tree order.
    TVtNode End;
    for (TVtNode Up = Node; Up && !End; Up = Nodes.Parent(Up))
        End = Nodes.GetNextSibling(Up);
    for (TVtNode Each = Node; Each && Each != End; Each = Nodes.GetNext(Each)) {
        if (Pacer.Touched())
            Pacer.Pause();
        TPortableNodeRec& Table = Rec(Nodes, Each);
        if (!Table.IsTable())
            continue;
        const TVtCheckState Check = Nodes.CheckState(Each);
        const bool Checked = Check == csCheckedNormal || Check == csCheckedPressed;
        if (Table.Use == Checked)
            continue;
        Table.Use = Checked;
        Tables.push_back(Each);
    }
    return Tables;
}

void TlxPortableModel::RestoreChecks(
    TVtNodeStore& Nodes, const std::vector<TVtNode>& Tables, const TPause& Pause)
{
    // The views hear of the boxes set between two pauses at once.
    bool Updating = false;
    const auto Update = [&Nodes, &Updating](bool On) {
        if (On == Updating)
            return;
        Updating = On;
        if (On)
            Nodes.BeginUpdate();
        else
            Nodes.EndUpdate();
    };
    const auto Told = qScopeGuard([&Update] { Update(false); });
    TPacer Pacer(Pause);
    const auto Touched = [&](std::size_t Count) {
        if (!Pacer.Touched(Count))
            return;
        Update(false);
        Pacer.Pause();
    };
    Update(true);
    for (const TVtNode Table : Tables) {
        Touched(1);
        Update(true);
        TPortableNodeRec& Each = Rec(Nodes, Table);
        Each.Use = !Each.Use;
        Nodes.SetCheckStateDirect(Table, Each.Use ? csCheckedNormal : csUncheckedNormal);
    }
    // Each node above the tables takes its box from its children once, after every one of its
    // children that takes its box again. By node number: the nodes above, each with how many of
    // its children among them have yet to take their boxes.
    std::unordered_map<std::uint32_t, int> Above;
    const auto Note = [&Above](TVtNode Node) { return Above.try_emplace(Node.Id(), 0).second; };
    for (const TVtNode Table : Tables) {
        Touched(1);
        const TVtNode Up = Nodes.Parent(Table);
        // A node noted before has the nodes above it noted and counted.
        if (!Up || !Note(Up))
            continue;
        for (TVtNode Next = Nodes.Parent(Up); Next; Next = Nodes.Parent(Next)) {
            const bool New = Note(Next);
            ++Above[Next.Id()];
            if (!New)
                break;
        }
    }
    std::vector<TVtNode> Ready;
    for (const auto& [Id, Waiting] : Above)
        if (Waiting == 0)
            Ready.push_back(TVtNode(Id));
    while (!Ready.empty()) {
        const TVtNode Node = Ready.back();
        Ready.pop_back();
        Touched(1 + Nodes.CreatedChildCount(Node));
        Update(true);
        Nodes.SetCheckStateDirect(Node, StateOfChildren(Nodes, Node));
        if (const TVtNode Up = Nodes.Parent(Node); Up && --Above[Up.Id()] == 0)
            Ready.push_back(Up);
    }
}
