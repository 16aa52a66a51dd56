#pragma once
#include "platform/vtree/VtTreeView.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class TCustomIniFile;
class TFlatFrame;
class TMemIniFile;

// What typed characters search for in a column.
enum TcrIncSearchMode { ismNone, ismText, ismNumber };

// Whether and over which nodes a tree searches incrementally.
enum TVtIncrementalSearch { isNone, isAll, isInitializedOnly, isVisibleOnly };
// Where a new search starts.
enum TVtSearchStart { ssAlwaysStartOver, ssFocusedNode, ssLastHit };
enum TVtSearchDirection { sdForward, sdBackward };

// A column of the console's tree view: its Name keys the column in saved layouts. A sortable
// column always allows clicking and focusing; its caption is bold, a humble column's italic.
class TcrTreeViewColumn : public TVtColumn
{
public:
    TcrTreeViewColumn(TVtHeader& Header, int Index);

    const QString& Name() const { return FName; }
    void SetName(const QString& Name) { FName = Name; }
    TcrIncSearchMode IncSearchMode() const { return FIncSearchMode; }
    void SetIncSearchMode(TcrIncSearchMode Mode) { FIncSearchMode = Mode; }
    bool Sortable() const { return FSortable; }
    void SetSortable(bool Value);
    bool Humble() const { return FHumble; }
    void SetHumble(bool Value);
    void SetOptions(TVtColumnOptions Options) override;
    // The name in layout keys: Name, or "Col" and the index when Name is empty.
    QString KeyName() const;

private:
    QString FName;
    TcrIncSearchMode FIncSearchMode = ismNone;
    bool FSortable = false;
    bool FHumble = false;
};

// The header of the console's tree view: its columns are TcrTreeViewColumn, captions in the
// header font ("Tahoma"), bold when sortable, italic when humble. Hidden until hoVisible is set.
class TcrTreeViewHeader : public TVtHeader
{
    Q_OBJECT

public:
    explicit TcrTreeViewHeader(QWidget* Parent = nullptr);

    TcrTreeViewColumn& Column(int Index) const
    {
        return static_cast<TcrTreeViewColumn&>(TVtHeader::Column(Index));
    }
    TcrTreeViewColumn& AddColumn() { return static_cast<TcrTreeViewColumn&>(TVtHeader::AddColumn()); }

protected:
    std::unique_ptr<TVtColumn> NewColumn(int Index) override;
    QFont CaptionFont(int Column) const override;
};

// The option sets of the console's trees as a new tree has them.
TVtTreeOptions DefaultcrTreeViewOptions();

// The console's tree and grid control: a TVtTreeView with the console's columns and header, the
// flat controls' background colours (Required included), an incremental search over the focused
// column with a hint box showing what was typed, paging mouse wheel, header and body layouts
// saved under keys that begin with the tree's objectName, and node helpers for the pages.
// Owns its hint box, timer and stored header layout. Main thread only.
class TcrCustomTreeView : public TVtTreeView
{
    Q_OBJECT

public:
    explicit TcrCustomTreeView(QWidget* Parent = nullptr);
    ~TcrCustomTreeView() override;

    TcrTreeViewHeader& Header() const { return static_cast<TcrTreeViewHeader&>(TVtTreeView::Header()); }

    bool Required() const { return FRequired; }
    void SetRequired(bool Value);
    void SetTreeOptions(const TVtTreeOptions& Options) override;
    bool IncrementalSearchShowHint() const { return FIncSearchShowHint; }
    void SetIncrementalSearchShowHint(bool Value) { FIncSearchShowHint = Value; }

    TVtIncrementalSearch IncrementalSearch = isNone;
    TVtSearchStart IncrementalSearchStart = ssAlwaysStartOver;
    TVtSearchDirection IncrementalSearchDirection = sdForward;
    void SetIncrementalSearchTimeout(int Milliseconds) { FSearchTimer.setInterval(Milliseconds); }

    // A node's name in saved layouts (empty without a handler).
    std::function<void(TVtNode Node, QString& NodeName)> OnGetNodeName;
    // Decides whether a node matches the search text in place of the column's search mode.
    std::function<bool(TVtNode Node, const QString& SearchText)> OnIncrementalSearch;

    // The incremental search's state, as the hint shows it.
    bool IsSearching() const { return FSearching; }
    const QString& SearchText() const { return FSearchText; }
    QLabel* SearchHintBox() const { return FHintBox; }

    // Ends an incremental search: the state, the text and the timer.
    void StopSearching();
    // Places the hint box at the bottom left of the tree, sized to its text.
    virtual void PlaceSearchHint();

    QString DoGetNodeName(TVtNode Node);
    // The names of the node's ancestors and its own, joined by "\" (empty names add no "\").
    QString GetNodePath(TVtNode Node);
    // Visit for every node in tree order with its GetNodePath, each path made from its parent's.
    // The walk takes the next node after Visit returns, without initialising it, so that the
    // children that Visit expands are walked too. With Wanted, a node that cannot have children
    // is visited (and its path made) only when Wanted(its parent's path) holds.
    void ForEachNodePath(const std::function<void(TVtNode Node, const QString& Path)>& Visit,
        const std::function<bool(const QString& ParentPath)>& Wanted = nullptr);
    // The same over Nodes, whose node names NameOf gives. Any thread, for a store of its own.
    static void ForEachNodePath(TVtNodeStore& Nodes, const std::function<QString(TVtNode Node)>& NameOf,
        const std::function<void(TVtNode Node, const QString& Path)>& Visit,
        const std::function<bool(const QString& ParentPath)>& Wanted = nullptr);

    // A body layout as stored, read by ReadBodyLayout on the window's thread. ApplyBodyLayout
    // reads its lists and sets it in a store of the tree's own, on any thread, so that a large
    // tree built off the window's thread comes with its layout; the tree takes the nodes
    // (TVtNodeStore::TakeNodes) and ShowBodyLayout then focuses and scrolls as LoadBodyLayout
    // does.
    struct TBodyLayout
    {
        QString FocusedPath;
        QString TopPath;
        QString ExpandedNodes;  // the comma text of the expanded paths
        bool Checks = false;  // the check states are set
        QString CheckStates;  // the comma text of "path=state"
    };
    // The focused and top nodes of a layout applied to a store.
    struct TAppliedBodyLayout
    {
        TVtNode Focused;
        TVtNode Top;
    };
    TBodyLayout ReadBodyLayout(TCustomIniFile& Ini, const QString& Section, bool LoadCheckState) const;
    static TAppliedBodyLayout ApplyBodyLayout(
        TVtNodeStore& Nodes, const TBodyLayout& Layout, const std::function<QString(TVtNode Node)>& NameOf);
    void ShowBodyLayout(const TAppliedBodyLayout& Applied);

    // Layouts in Ini under Section; every key begins with the tree's objectName. Loading a
    // header layout first widens the columns to their captions (TVtHeader::FitCaptions), so that
    // the stored widths are the last word.
    virtual void LoadLayout(TCustomIniFile& Ini, const QString& Section, bool LoadCheckState);
    virtual void SaveLayout(TCustomIniFile& Ini, const QString& Section, bool SaveCheckState);
    virtual void LoadHeaderLayout(TCustomIniFile& Ini, const QString& Section);
    // Writes the focused and sort column and the sort direction always, a column's values only
    // when they differ from those the last LoadHeaderLayout applied.
    virtual void SaveHeaderLayout(TCustomIniFile& Ini, const QString& Section);
    virtual void RestoreDefaultHeaderLayout();
    virtual void LoadBodyLayout(TCustomIniFile& Ini, const QString& Section, bool LoadCheckState);
    // Makes the path of a node only where it is written. Without check states it costs the
    // expanded nodes and their ancestors (the store lists them), not a walk of the tree.
    virtual void SaveBodyLayout(TCustomIniFile& Ini, const QString& Section, bool SaveCheckState);
    // The tree's own body layout in two steps: what SaveBodyLayout writes, taken from the tree on
    // the window's thread (the focused and top paths, the expanded nodes with their ancestors and
    // names, the check states as written), and the writing, which orders the expanded nodes and
    // makes their paths, on any thread and whatever the tree has become meanwhile. A large tree's
    // expanded paths are made off the window's thread so.
    struct TBodyLayoutSnapshot
    {
        QString KeyPrefix;  // the tree's objectName
        std::optional<QString> FocusedPath;
        std::optional<QString> TopPath;
        std::vector<TVtNodeStore::TExpandedLink> Expanded;  // with their ancestors
        std::vector<QString> Names;                         // of Expanded, by position
        std::optional<QString> CheckStates;                 // the comma text
    };
    TBodyLayoutSnapshot SnapshotBodyLayout(bool SaveCheckState);
    static void WriteBodyLayout(
        const TBodyLayoutSnapshot& Layout, TCustomIniFile& Ini, const QString& Section);

    // Iterators: Proc for Node and every node below it, in tree order (every node for nil); the
    // same for the selected ones; and for every selected node of the subtree, the node and
    // everything below it.
    void ForSubtree(TVtNode Node, const std::function<void(TVtNode)>& Proc);
    void ForSelected(TVtNode Node, const std::function<void(TVtNode)>& Proc);
    void ForSelectedAdnSubtree(TVtNode Node, const std::function<void(TVtNode)>& Proc);
    // The node after Node in tree order while it lies below Parent, else nil.
    TVtNode GetNextDescendant(TVtNode Parent, TVtNode Node);
    TVtNode GetRootParentNode(TVtNode Node) const;
    int GetNodeImageIndex(TVtNode Node, int Column, TVtImageKind Kind);
    // The font and colour the paint-text event gives a cell, starting from the tree's own.
    TVtCellLook GetNodePaitText(TVtNode Node, int Column, TVtTextType TextType);
    // Moves the selected nodes relative to Target (nothing when Target is selected), in the
    // order of their place in the tree.
    using TDropMode = TVtDropMode;
    using enum TVtDropMode;
    void MoveSelection(TVtNode Target, TDropMode Mode, bool ChildrenOnly);

protected:
    // For a control with a search of its own: enters or stays in the searching state (showing
    // the hint box when the hint is on and the box is hidden), sets the text, and starts or stops
    // the time-out that hides the hint.
    void EnterSearching();
    void SetSearchText(const QString& Text) { FSearchText = Text; }
    void StartSearchTimeout() { FSearchTimer.start(); }
    void StopSearchTimeout() { FSearchTimer.stop(); }
    // Whether Node matches Text: the event, else the focused column's mode.
    virtual bool DoIncrementalSearch(TVtNode Node, const QString& Text);
    // A typed character (or Backspace) with the search running or starting.
    virtual void HandleIncrementalSearchChar(QChar Char, bool Backspace);
    void FocusedColumnChanged(int Column) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    TcrIncSearchMode FocusedSearchMode() const;
    QString HeaderKey(const QString& Part) const;
    QString ColumnKey(int Column) const;
    TVtNode SearchStep(TVtNode Node, bool Forward);
    TVtNode SearchEnd(bool Forward);
    void SetHintColor(const QColor& Color);

    bool FIncSearchShowHint = true;
    QLabel* FHintBox;              // child, hidden until a search begins
    TFlatFrame* FFrame;            // child: background colour for the state
    bool FRequired = false;
    std::unique_ptr<TMemIniFile> FStoreCfg;  // column values applied by the last header load
    QTimer FSearchTimer;
    bool FSearching = false;
    QString FSearchText;
    TVtNode FLastHit;
    int FWheelDelta = 0;           // wheel turn not yet paged
};

// The console's tree view as forms place it.
class TcrTreeView : public TcrCustomTreeView
{
    Q_OBJECT

public:
    using TcrCustomTreeView::TcrCustomTreeView;
};
