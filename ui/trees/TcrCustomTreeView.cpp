/*
 * Extends TVtTreeView with type-ahead search in the focused column, whole-page wheel scrolling,
 * layout saving and loading, subtree walks and moving the selection. The search state (FSearching,
 * FSearchText, FLastHit, the hint box and its timer) is fed by the key handler through
 * HandleIncrementalSearchChar and ended by mouse presses, navigation keys and column changes.
 * Header layout is loaded before it is saved: loading records the values read in FStoreCfg, and
 * saving writes only what differs from them. Body layout goes through node paths, which are names
 * joined by backslashes, in steps a caller can split: snapshot then write, or read then apply then
 * show.
 */
#include "ui/trees/TcrCustomTreeView.h"

#include "foundation/IniFile.h"
#include "foundation/MemIniFile.h"
#include "foundation/StringListText.h"
#include "foundation/TextRules.h"
#include "ui/style/FlatFrame.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The characters a text column's search accepts, upper case: the Czech capital letters in
// alphabetical order, the digits, the blank and sixteen punctuation characters.
const QString kTextSearchCharacters =
    QStringLiteral("AÁBCČDĎEÉĚFGHIÍJKLMNŇOÓPQRŘSŠTŤUÚŮVWXYÝZŽ1234567890 .,;:&()/[]{}-+\"_");

constexpr int kDefaultNodeHeight = 19;
constexpr int kSearchTimeout = 5000;
// Gap in pixels between the hint box and the viewport's left and bottom edges.
constexpr int kHintMargin = 10;
// The hint box's frame line width; the box's size adds four times this.
constexpr int kHintBorder = 1;
constexpr int kWheelStep = 120;  // one notch of a mouse wheel

// A node's path from its parent's: the names joined by a backslash, an empty parent's path
// adding none.
QString JoinedPath(QString ParentPath, const QString& Name)
{
    // An empty parent path is the top level: "" and "A" give "A", while "A" and "B" give "A\B".
    if (!ParentPath.isEmpty())
        ParentPath += QLatin1Char('\\');
    return ParentPath + Name;
}

bool EndsSearch(int Key)
{
    // Tab, Escape and the navigation keys end a search; keyPressEvent still passes them on to the
    // base view.
    switch (Key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// A number in the program's format, or Default when the text is none.
double NumberOr(const QString& Text, double Default)
{
    // The program's decimal separator is turned into a point first, so with a comma separator
    // "3,5" gives 3.5. A text that ParseFloat refuses gives Default.
    QString Plain = Text;
    Plain.replace(FormatSettings().DecimalSeparator, QLatin1Char('.'));
    double Value = 0;
    return ParseFloat(Plain, Value) ? Value : Default;
}

}  // namespace

TcrTreeViewColumn::TcrTreeViewColumn(TVtHeader& Header, int Index)
    : TVtColumn(Header, Index)
{
}

void TcrTreeViewColumn::SetSortable(bool Value)
{
    // Re-applying the current options lets SetOptions add the click and focus options a sortable
    // column needs.
    FSortable = Value;
    SetOptions(Options());
}

void TcrTreeViewColumn::SetHumble(bool Value)
{
    FHumble = Value;
    // Only repaints the header, whose caption font shows humble columns in italics.
    FHeader.viewport()->update();
}

void TcrTreeViewColumn::SetOptions(TVtColumnOptions Options)
{
    if (FSortable) {
        Options.Include(coAllowClick);
        Options.Include(coAllowFocus);
    }
    TVtColumn::SetOptions(Options);
}

QString TcrTreeViewColumn::KeyName() const
{
    // An unnamed column is keyed by its index, e.g. "Col3" for column 3, so its stored layout
    // follows its index rather than a name.
    return FName.isEmpty() ? QStringLiteral("Col") + QString::number(Index()) : FName;
}

TcrTreeViewHeader::TcrTreeViewHeader(QWidget* Parent)
    : TVtHeader(Parent)
{
    // CaptionFont derives each caption's font from the header font set here.
    setFont(QFont(QStringLiteral("Tahoma")));
    SetOptions({hoColumnResize, hoDrag, hoShowImages, hoShowSortGlyphs});
}

std::unique_ptr<TVtColumn> TcrTreeViewHeader::NewColumn(int Index)
{
    // The header's columns are made here, so each one is a TcrTreeViewColumn.
    return std::make_unique<TcrTreeViewColumn>(*this, Index);
}

QFont TcrTreeViewHeader::CaptionFont(int Index) const
{
    // Bold marks a sortable column and italic a humble one; an invalid index gets the plain header
    // font.
    QFont Result = font();
    if (IsValidColumn(Index)) {
        Result.setBold(Column(Index).Sortable());
        Result.setItalic(Column(Index).Humble());
    }
    return Result;
}

TVtTreeOptions DefaultcrTreeViewOptions()
{
    TVtTreeOptions Result;
    Result.AnimationOptions = {toAnimatedToggle};
    Result.AutoOptions = {toAutoDropExpand, toAutoScroll, toAutoScrollOnExpand,
                          toAutoTristateTracking, toAutoDeleteMovedNodes};
    Result.MiscOptions = {toAcceptOLEDrop, toFullRepaintOnResize, toInitOnSave,
                          toToggleOnDblClick, toWheelPanning, toEditOnClick};
    Result.PaintOptions = {toShowButtons, toShowDropmark, toShowTreeLines, toUseBlendedImages,
                           toUseBlendedSelection};
    Result.SelectionOptions = {};
    Result.StringOptions = {toSaveCaptions, toAutoAcceptEditChange};
    return Result;
}

TcrCustomTreeView::TcrCustomTreeView(QWidget* Parent)
    : TVtTreeView(Parent)
    , FHintBox(new QLabel(this))
    , FFrame(new TFlatFrame(this))
    , FStoreCfg(std::make_unique<TMemIniFile>())
{
    // The header is replaced first, so the column methods used later work on TcrTreeViewHeader
    // columns.
    SetHeader(new TcrTreeViewHeader(this));
    setFrameShape(QFrame::StyledPanel);
    SetDefaultNodeHeight(kDefaultNodeHeight);
    setFont(QFont(QStringLiteral("Verdana")));
    // The options go through this class's SetTreeOptions, so the frame's read-only look is set
    // from the start.
    SetTreeOptions(DefaultcrTreeViewOptions());

    // The hint box is a child label over the view: plain bold text, coloured as tool tips, and
    // hidden until a search shows it.
    FHintBox->setObjectName(QStringLiteral("IncSearchHintBox"));
    FHintBox->setTextFormat(Qt::PlainText);
    FHintBox->setFrameShape(QFrame::Box);
    FHintBox->setLineWidth(kHintBorder);
    FHintBox->setAutoFillBackground(true);
    QFont HintFont(QStringLiteral("Verdana"));
    HintFont.setBold(true);
    FHintBox->setFont(HintFont);
    QPalette HintPalette = FHintBox->palette();
    HintPalette.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    HintPalette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    FHintBox->setPalette(HintPalette);
    FHintBox->hide();

    FSearchTimer.setSingleShot(true);
    // Restarted by each search key, so the hint hides five seconds after the last one.
    FSearchTimer.setInterval(kSearchTimeout);
    // The time-out hides the hint but keeps the search: the next character extends the text.
    connect(&FSearchTimer, &QTimer::timeout, this, [this] {
        FHintBox->hide();
        FSearchTimer.stop();
    });
    // The user's scrolling (bars, wheel) hides the hint; the view's own scroll to a found node
    // does not.
    for (QScrollBar* Bar : {horizontalScrollBar(), verticalScrollBar()})
        connect(Bar, &QAbstractSlider::actionTriggered, FHintBox, &QWidget::hide);
}

TcrCustomTreeView::~TcrCustomTreeView() = default;

void TcrCustomTreeView::SetRequired(bool Value)
{
    FRequired = Value;
    FFrame->SetRequired(Value);
}

void TcrCustomTreeView::SetTreeOptions(const TVtTreeOptions& Options)
{
    TVtTreeView::SetTreeOptions(Options);
    // The frame's read-only look follows toReadOnly among the misc options.
    FFrame->SetReadOnly(Options.MiscOptions.Contains(toReadOnly));
}

TcrIncSearchMode TcrCustomTreeView::FocusedSearchMode() const
{
    // Without a valid focused column the mode is ismNone, so typing goes to the base view.
    const int Column = FocusedColumn();
    return Header().IsValidColumn(Column) ? Header().Column(Column).IncSearchMode() : ismNone;
}

void TcrCustomTreeView::EnterSearching()
{
    // The hint follows the search: a character that the search takes shows it again after a
    // time-out or a scroll by the user hid it.
    const bool Entering = !FSearching;
    FSearching = true;
    if (FIncSearchShowHint && FHintBox->isHidden()) {
        if (Entering)
            FHintBox->clear();
        FHintBox->show();
        FHintBox->raise();
    }
}

void TcrCustomTreeView::StopSearching()
{
    // Ends the search fully. Unlike the time-out, it clears the text, so the next character starts
    // a new search.
    FSearching = false;
    FSearchText.clear();
    FSearchTimer.stop();
    FHintBox->hide();
}

void TcrCustomTreeView::SetHintColor(const QColor& Color)
{
    // Changes only the text colour: red marks a search that is still missing, and the view's text
    // colour marks a hit.
    QPalette HintPalette = FHintBox->palette();
    HintPalette.setColor(QPalette::WindowText, Color);
    FHintBox->setPalette(HintPalette);
}

TVtNode TcrCustomTreeView::SearchStep(TVtNode Node, bool Forward)
{
    TVtNodeStore& Nodes = Store();
    // The step follows IncrementalSearch: visible nodes only; initialized nodes only, stepped
    // without initializing and skipping those not yet initialized; or every node.
    switch (IncrementalSearch) {
    case isVisibleOnly:
        return Forward ? Nodes.GetNextVisible(Node) : Nodes.GetPreviousVisible(Node);
    case isInitializedOnly:
        do
            Node = Forward ? Nodes.GetNextNoInit(Node) : Nodes.GetPreviousNoInit(Node);
        while (Node && !Nodes.IsInitialized(Node));
        return Node;
    default:
        return Forward ? Nodes.GetNext(Node) : Nodes.GetPrevious(Node);
    }
}

TVtNode TcrCustomTreeView::SearchEnd(bool Forward)
{
    TVtNodeStore& Nodes = Store();
    switch (IncrementalSearch) {
    case isVisibleOnly:
        return Forward ? Nodes.GetFirstVisible() : Nodes.GetLastVisible();
    case isInitializedOnly: {
        // The first root child or the last node, reached without initializing. When that node is
        // not initialized, the walk goes on in the same direction to the first one that is, or to
        // none.
        TVtNode Node = Forward ? Nodes.Child(TVtNode(), 0) : Nodes.GetLastNoInit();
        if (Node && !Nodes.IsInitialized(Node))
            Node = SearchStep(Node, Forward);
        return Node;
    }
    default:
        return Forward ? Nodes.GetFirst() : Nodes.GetLast();
    }
}

void TcrCustomTreeView::HandleIncrementalSearchChar(QChar Char, bool Backspace)
{
    const TcrIncSearchMode Mode = FocusedSearchMode();
    FSearchTimer.stop();
    // The search ends when it is switched off, on Escape, when the focused column has no search
    // mode, or on a Tab while no search runs.
    if (IncrementalSearch == isNone || Char == QChar(0x1B) || Mode == ismNone
        || (Char == QLatin1Char('\t') && !FSearching)) {
        StopSearching();
        return;
    }
    // A text column takes the listed characters, compared in upper case so that lower-case letters
    // pass too. A number column takes the minus, the digits and the decimal separator. Any other
    // character keeps the text and only places the hint and restarts the timer.
    const QString Accepted = Mode == ismText
                                 ? kTextSearchCharacters
                                 : QStringLiteral("-0123456789") + FormatSettings().DecimalSeparator;
    if (Backspace || Accepted.contains(Char.toUpper())) {
        EnterSearching();
        if (Backspace)
            FSearchText.chop(1);
        else
            FSearchText.append(Char);

        if (FIncSearchShowHint) {
            if (FSearchText.isEmpty())
                FHintBox->clear();
            else {
                // Without a sort column the hint names the column being searched.
                const int Named = Header().IsValidColumn(Header().SortColumn()) ? Header().SortColumn()
                                                                                : FocusedColumn();
                const QString Caption =
                    Header().IsValidColumn(Named) ? Header().Column(Named).Text() : QString();
                // E.g. "Name: „ab“" for a text column, "Price: 12" for a number column.
                FHintBox->setText(Mode == ismText ? Caption + QStringLiteral(": „") + FSearchText
                                                        + QStringLiteral("“")
                                                  : Caption + QStringLiteral(": ") + FSearchText);
            }
        }

        if (!FSearchText.isEmpty()) {
            const bool Forward = IncrementalSearchDirection == sdForward;
            TVtNode Start;
            // Start is the focused node, or the last hit while it is still valid, or none for any
            // other start setting. A start outside the nodes being searched counts as none.
            if (IncrementalSearchStart == ssFocusedNode)
                Start = FocusedNode();
            else if (IncrementalSearchStart == ssLastHit)
                Start = Store().IsValid(FLastHit) ? FLastHit : TVtNode();
            if (Start && IncrementalSearch == isInitializedOnly && !Store().IsInitialized(Start))
                Start = TVtNode();
            if (Start && IncrementalSearch == isVisibleOnly && !Store().IsVisible(Start))
                Start = TVtNode();
            const TVtNode Stop = Start;
            TVtNode Node = Start;
            // Typing more tests Start itself first, so a hit that still matches stays. A backspace
            // begins one step past Start; no Start begins at the first node in the search
            // direction.
            if (!Start || Backspace) {
                Node = Start ? SearchStep(Start, Forward) : TVtNode();
                if (!Node)
                    Node = SearchEnd(Forward);
            }
            bool Found = false;
            while (Node) {
                if (DoIncrementalSearch(Node, FSearchText)) {
                    Found = true;
                    break;
                }
                SetHintColor(Qt::red);
                TVtNode Next = SearchStep(Node, Forward);
                // With a start, the walk wraps at the end and stops on coming back to it. Without
                // one, it ends at the last node in the search direction.
                if (!Next && Stop)
                    Next = SearchEnd(Forward);
                if (Next == Stop)
                    break;
                Node = Next;
            }
            // A hit becomes the only selected node and the focused one, and a later search may
            // start from it. A full circle without a hit beeps; a search without a start does not.
            if (Found) {
                SetHintColor(palette().color(QPalette::WindowText));
                Store().ClearSelection();
                SetFocusedNode(Node);
                Store().SetSelected(Node, true);
                FLastHit = Node;
            } else if (Stop)
                QApplication::beep();
        }
    }
    // The hint is placed and the timer restarted after every key, even for a refused character.
    if (FIncSearchShowHint)
        PlaceSearchHint();
    FSearchTimer.start();
}

bool TcrCustomTreeView::DoIncrementalSearch(TVtNode Node, const QString& Text)
{
    // OnIncrementalSearch, when set, decides alone.
    if (OnIncrementalSearch)
        return OnIncrementalSearch(Node, Text);
    const int Column = FocusedColumn();
    switch (FocusedSearchMode()) {
    case ismText:
        // A prefix test: the node's text is cut to the typed length and compared by AnsiSameText,
        // e.g. "Prague" becomes "Pra" for the typed "pra".
        return AnsiSameText(DoGetText(Node, Column, ttNormal).left(Text.size()), Text);
    case ismNumber:
        // A number matches only as a whole value, so "12" does not find "123". The different
        // defaults keep two unreadable texts from matching each other.
        return NumberOr(DoGetText(Node, Column, ttNormal), -1) == NumberOr(Text, -2);
    default:
        return false;
    }
}

void TcrCustomTreeView::PlaceSearchHint()
{
    // A hidden hint is neither measured nor moved.
    if (FHintBox->isHidden())
        return;
    const QFontMetrics Metrics(FHintBox->font());
    int Width = 0;
    int Height = 0;
    // E.g. "Name: „ab“" splits into "Name: „ab“" and "", so one line is measured. An empty inner
    // line is measured as a blank for its width.
    const QStringList Lines = (FHintBox->text() + QLatin1Char('\n')).split(QLatin1Char('\n'));
    // The text plus a line break: the last piece is the break's empty remainder.
    for (qsizetype N = 0; N + 1 < Lines.size(); ++N) {
        const QString Line = Lines[N].isEmpty() ? QStringLiteral(" ") : Lines[N];
        Width = std::max(Width, Metrics.horizontalAdvance(Line));
        Height += Metrics.height();
    }
    // Four border widths are added to each size. The box sits kHintMargin in from the viewport's
    // left edge, with its bottom kHintMargin above the viewport's bottom: a viewport reaching y =
    // 199 and a 20-pixel box give y = 170.
    Width += 4 * kHintBorder;
    Height += 4 * kHintBorder;
    const QRect Client = viewport()->geometry();
    FHintBox->setGeometry(kHintMargin, Client.bottom() + 1 - kHintMargin - Height, Width, Height);
}

void TcrCustomTreeView::FocusedColumnChanged(int)
{
    // The new column may search in another mode and over other text, so the search ends.
    StopSearching();
}

void TcrCustomTreeView::keyPressEvent(QKeyEvent* Event)
{
    // These keys end the search and still reach the base view below.
    if (EndsSearch(Event->key()))
        StopSearching();
    // Shift still types; Ctrl or Alt combinations go to the base view.
    const bool Typing = !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (Typing && IncrementalSearch != isNone && FocusedSearchMode() != ismNone) {
        if (Event->key() == Qt::Key_Backspace) {
            HandleIncrementalSearchChar(QChar(), true);
            Event->accept();
            return;
        }
        const QString Text = Event->text();
        // Only a single printable character goes to the search. Accepted or not, it is consumed
        // and never reaches the base view.
        if (Text.size() == 1 && Text[0].isPrint()) {
            HandleIncrementalSearchChar(Text[0], false);
            Event->accept();
            return;
        }
    }
    TVtTreeView::keyPressEvent(Event);
}

void TcrCustomTreeView::mousePressEvent(QMouseEvent* Event)
{
    // A click ends the search before the base view handles the press.
    StopSearching();
    TVtTreeView::mousePressEvent(Event);
}

void TcrCustomTreeView::wheelEvent(QWheelEvent* Event)
{
    // Wheel notches add up to whole pages, so that a touchpad's small steps do not page each.
    const QPoint Delta = Event->angleDelta();
    const bool Horizontal = (Event->modifiers() & Qt::ShiftModifier) != 0;
    // Vertical movement counts, or the horizontal movement when there is none; Shift sends it to
    // the horizontal bar. Positive values page back: e.g. three touchpad steps of 40 add up to
    // 120, which is one page back. The remainder carries over to the next event.
    FWheelDelta += Delta.y() != 0 ? Delta.y() : Delta.x();
    QScrollBar* Bar = Horizontal ? horizontalScrollBar() : verticalScrollBar();
    while (FWheelDelta >= kWheelStep) {
        Bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        FWheelDelta -= kWheelStep;
    }
    while (FWheelDelta <= -kWheelStep) {
        Bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        FWheelDelta += kWheelStep;
    }
    // The base view's wheel handling is never called.
    Event->accept();
}


void TcrCustomTreeView::resizeEvent(QResizeEvent* Event)
{
    TVtTreeView::resizeEvent(Event);
    // The hint keeps its place at the viewport's bottom left as the view resizes.
    PlaceSearchHint();
}

QString TcrCustomTreeView::DoGetNodeName(TVtNode Node)
{
    QString Name;
    // The node is initialized before OnGetNodeName is asked. Without that handler the name is
    // empty.
    Store().InitNode(Node);
    if (OnGetNodeName)
        OnGetNodeName(Node, Name);
    return Name;
}

QString TcrCustomTreeView::GetNodePath(TVtNode Node)
{
    if (!Store().IsValid(Node))
        return QString();
    // Recursion up the parents builds e.g. "A\B\C" for C under B under A; an invalid node has an
    // empty path.
    QString ParentPath = Store().Parent(Node) ? GetNodePath(Store().Parent(Node)) : QString();
    return JoinedPath(std::move(ParentPath), DoGetNodeName(Node));
}

QString TcrCustomTreeView::HeaderKey(const QString& Part) const
{
    // Keys for the whole view are the object name followed by Part, e.g. "Tree\FocusedColumn".
    return objectName() + Part;
}

QString TcrCustomTreeView::ColumnKey(int Column) const
{
    // E.g. "Tree\Columns\Code", or "Tree\Columns\Col2" for an unnamed column 2.
    return objectName() + QStringLiteral("\\Columns\\") + Header().Column(Column).KeyName();
}

void TcrCustomTreeView::LoadLayout(TCustomIniFile& Ini, const QString& Section, bool LoadCheckState)
{
    LoadHeaderLayout(Ini, Section);
    LoadBodyLayout(Ini, Section, LoadCheckState);
}

void TcrCustomTreeView::SaveLayout(TCustomIniFile& Ini, const QString& Section, bool SaveCheckState)
{
    SaveHeaderLayout(Ini, Section);
    SaveBodyLayout(Ini, Section, SaveCheckState);
}

void TcrCustomTreeView::RestoreDefaultHeaderLayout()
{
    // Column 0 gets the focus, and each column gets its own index as its position.
    if (Header().Count() > 0)
        SetFocusedColumn(0);
    for (int Index = 0; Index < Header().Count(); ++Index)
        Header().Column(Index).SetPosition(Index);
}

void TcrCustomTreeView::LoadHeaderLayout(TCustomIniFile& Ini, const QString& Section)
{
    TcrTreeViewHeader& Columns = Header();
    BeginUpdate();
    // Captions first, so that a stored width wins over a caption's.
    Columns.FitCaptions();
    RestoreDefaultHeaderLayout();
    // Each ReadInteger falls back to the state just reset, so anything the file lacks keeps the
    // default.
    const int Focused = Ini.ReadInteger(Section, HeaderKey(QStringLiteral("\\FocusedColumn")), FocusedColumn());
    if (Columns.IsValidColumn(Focused))
        SetFocusedColumn(Focused);
    const int Sort = Ini.ReadInteger(Section, HeaderKey(QStringLiteral("\\SortColumn")), Columns.SortColumn());
    const int Direction =
        Ini.ReadInteger(Section, HeaderKey(QStringLiteral("\\SortDirection")), Columns.SortDirection());
    // Out-of-range directions, and columns that are invalid or not sortable, are ignored. The
    // direction is set before the column.
    if (Direction == sdAscending || Direction == sdDescending)
        Columns.SetSortDirection(static_cast<TVtSortDirection>(Direction));
    if (Columns.IsValidColumn(Sort) && Columns.Column(Sort).Sortable())
        Columns.SetSortColumn(Sort);

    // Positions go in last, from the leftmost place on, so that a stored order comes back whole.
    std::vector<std::pair<int, int>> Positions;  // (place, column)
    for (int Index = 0; Index < Columns.Count(); ++Index) {
        TcrTreeViewColumn& Each = Columns.Column(Index);
        const QString Key = ColumnKey(Index);
        const int Alignment = Ini.ReadInteger(Section, Key + QStringLiteral("\\Alignment"), Each.Alignment());
        // Each value is taken only within its range: alignment taLeftJustify to taCenter, position
        // 0 to Count - 1, width 0 or more, check state csUncheckedNormal to csMixedPressed.
        if (Alignment >= taLeftJustify && Alignment <= taCenter)
            Each.SetAlignment(static_cast<TVtAlignment>(Alignment));
        const int Position = Ini.ReadInteger(Section, Key + QStringLiteral("\\Position"), Each.Position());
        if (Position >= 0 && Position < Columns.Count())
            Positions.emplace_back(Position, Index);
        Each.SetVisible(Ini.ReadBool(Section, Key + QStringLiteral("\\Visible"), Each.Visible()));
        // The width is read only for a resizable column, and not for the header's auto-size column
        // while hoAutoResize is on.
        const bool AutoSized = Columns.Options().Contains(hoAutoResize) && Columns.AutoSizeIndex() == Index;
        if (Each.Options().Contains(coResizable) && !AutoSized) {
            const int Width = Ini.ReadInteger(Section, Key + QStringLiteral("\\Width"), Each.Width());
            if (Width >= 0)
                Each.SetWidth(Width);
        }
        if (Each.CheckBox()) {
            const int Stored = Ini.ReadInteger(Section, Key + QStringLiteral("\\CheckState"), Each.CheckState());
            if (Stored >= csUncheckedNormal && Stored <= csMixedPressed)
                Each.SetCheckState(static_cast<TVtCheckState>(Stored));
        }
    }
    // A stable sort by place, so columns stored at the same place keep their index order. E.g.
    // stored (2, col 0), (0, col 1), (2, col 2) are set as col 1 at 0, then col 0 at 2 and col 2
    // at 2.
    std::stable_sort(Positions.begin(), Positions.end(),
                     [](const auto& Left, const auto& Right) { return Left.first < Right.first; });
    for (const auto& [Position, Index] : Positions)
        Columns.Column(Index).SetPosition(Position);

    // FStoreCfg is rebuilt from what the columns hold after loading, one section per column key;
    // SaveHeaderLayout compares against it.
    FStoreCfg->Clear();
    for (int Index = 0; Index < Columns.Count(); ++Index) {
        const TcrTreeViewColumn& Each = Columns.Column(Index);
        const QString Key = ColumnKey(Index);
        FStoreCfg->WriteInteger(Key, QStringLiteral("Alignment"), Each.Alignment());
        FStoreCfg->WriteInteger(Key, QStringLiteral("Position"), Each.Position());
        FStoreCfg->WriteBool(Key, QStringLiteral("Visible"), Each.Visible());
        FStoreCfg->WriteInteger(Key, QStringLiteral("Width"), Each.Width());
        FStoreCfg->WriteInteger(Key, QStringLiteral("CheckState"), Each.CheckState());
    }
    EndUpdate();
}

void TcrCustomTreeView::SaveHeaderLayout(TCustomIniFile& Ini, const QString& Section)
{
    const TcrTreeViewHeader& Columns = Header();
    // The focused column and the sort settings are written every time.
    Ini.WriteInteger(Section, HeaderKey(QStringLiteral("\\FocusedColumn")), FocusedColumn());
    Ini.WriteInteger(Section, HeaderKey(QStringLiteral("\\SortColumn")), Columns.SortColumn());
    Ini.WriteInteger(Section, HeaderKey(QStringLiteral("\\SortDirection")), Columns.SortDirection());
    for (int Index = 0; Index < Columns.Count(); ++Index) {
        const TcrTreeViewColumn& Each = Columns.Column(Index);
        const QString Key = ColumnKey(Index);
        // A value equal to what loading recorded is not written, so the file keeps its own entry.
        // Without a record, Kept is used instead: -1 makes alignment, position and width be
        // written, while a check state of 0 is not.
        auto SaveInteger = [&](const QString& Name, int Value, int Kept) {
            if (FStoreCfg->ReadInteger(Key, Name, Kept) != Value)
                Ini.WriteInteger(Section, Key + QLatin1Char('\\') + Name, Value);
        };
        SaveInteger(QStringLiteral("Alignment"), Each.Alignment(), -1);
        SaveInteger(QStringLiteral("Position"), Each.Position(), -1);
        // Without a record, visibility reads as false, so a visible column is written and a hidden
        // one is not.
        if (FStoreCfg->ReadBool(Key, QStringLiteral("Visible"), false) != Each.Visible())
            Ini.WriteBool(Section, Key + QStringLiteral("\\Visible"), Each.Visible());
        SaveInteger(QStringLiteral("Width"), Each.Width(), -1);
        if (Each.CheckBox())
            SaveInteger(QStringLiteral("CheckState"), Each.CheckState(), 0);
    }
}

void TcrCustomTreeView::ForEachNodePath(const std::function<void(TVtNode Node, const QString& Path)>& Visit,
    const std::function<bool(const QString& ParentPath)>& Wanted)
{
    // Names come from DoGetNodeName, which initializes each node it names.
    ForEachNodePath(Store(), [this](TVtNode Node) { return DoGetNodeName(Node); }, Visit, Wanted);
}

void TcrCustomTreeView::ForEachNodePath(TVtNodeStore& Nodes, const std::function<QString(TVtNode Node)>& NameOf,
    const std::function<void(TVtNode Node, const QString& Path)>& Visit,
    const std::function<bool(const QString& ParentPath)>& Wanted)
{
    // The node last visited and its ancestors with their paths, the root's children first: the
    // walk goes in tree order, so a node's parent is among them (a node skipped has no children).
    std::vector<std::pair<TVtNode, QString>> Chain;
    // Walks with GetNextNoInit from the first root child. E.g. for A with children B and C, then
    // D: B pushes A\B after A, C replaces it with A\C, and D clears the chain down to D.
    for (TVtNode Node = Nodes.Child(TVtNode(), 0); Node; Node = Nodes.GetNextNoInit(Node)) {
        const TVtNode Parent = Nodes.Parent(Node);
        while (!Chain.empty() && Chain.back().first != Parent)
            Chain.pop_back();
        // Wanted is asked only for nodes that cannot have children, with the parent's path (empty
        // at the top level). A node it refuses is neither named nor visited.
        if (Wanted && !Nodes.MayHaveChildren(Node) && !Wanted(Chain.empty() ? QString() : Chain.back().second))
            continue;
        Chain.emplace_back(
            Node, JoinedPath(Chain.empty() ? QString() : Chain.back().second, NameOf(Node)));
        Visit(Node, Chain.back().second);
    }
}

void TcrCustomTreeView::SaveBodyLayout(TCustomIniFile& Ini, const QString& Section, bool SaveCheckState)
{
    WriteBodyLayout(SnapshotBodyLayout(SaveCheckState), Ini, Section);
}

TcrCustomTreeView::TBodyLayoutSnapshot TcrCustomTreeView::SnapshotBodyLayout(bool SaveCheckState)
{
    TVtNodeStore& Nodes = Store();
    TBodyLayoutSnapshot Layout;
    // The keys carry the object name as their prefix, as HeaderKey's do when reading.
    Layout.KeyPrefix = objectName();
    if (FocusedNode())
        Layout.FocusedPath = GetNodePath(FocusedNode());
    if (const TVtNode Top = TopNode())
        Layout.TopPath = GetNodePath(Top);
    // The store lists its expanded nodes (below collapsed ones too, which open again as they
    // were): the layout costs them and their ancestors here, not a walk of a tree of half a
    // million nodes; their order and paths are WriteBodyLayout's.
    Layout.Expanded =
        Nodes.ExpandedLinks([&Nodes](TVtNode Node) { return Nodes.CreatedChildCount(Node) > 0; });
    // Names[i] is the name of Expanded[i]; WriteBodyLayout pairs them by index.
    Layout.Names.reserve(Layout.Expanded.size());
    for (const TVtNodeStore::TExpandedLink& Link : Layout.Expanded)
        Layout.Names.push_back(DoGetNodeName(Link.Node));
    // Check states are snapshotted only when asked for and the tree supports them. Otherwise
    // CheckStates stays unset and nothing is written for it.
    if (!SaveCheckState || !TreeOptions().MiscOptions.Contains(toCheckSupport))
        return Layout;
    // The paths are made only for the nodes written, each from its parent's: the nodes asked
    // for last and their ancestors, the top level first, keep theirs.
    std::vector<std::pair<TVtNode, QString>> Chain;
    std::vector<TVtNode> Line;  // the node asked for and its ancestors, upwards
    const auto PathOf = [&](TVtNode Node) -> const QString& {
        Line.clear();
        for (TVtNode Up = Node; Up; Up = Nodes.Parent(Up))
            Line.push_back(Up);
        std::size_t Kept = 0;
        // Kept counts how much of Chain, from the top, matches the node's own line of ancestors.
        // E.g. after A\B\C, asking for E under B keeps A and B and adds only A\B\E, naming just E.
        while (Kept < Chain.size() && Kept < Line.size() && Chain[Kept].first == Line[Line.size() - 1 - Kept])
            ++Kept;
        Chain.resize(Kept);
        for (std::size_t Index = Line.size() - Kept; Index-- > 0;)
            Chain.emplace_back(Line[Index],
                JoinedPath(Chain.empty() ? QString() : Chain.back().second, DoGetNodeName(Line[Index])));
        return Chain.back().second;
    };
    QStringList CheckStates;
    // Every node with a check type is written as "path=state", e.g. "A\B=1", and the list is
    // joined by GetCommaText.
    for (TVtNode Node = Nodes.Child(TVtNode(), 0); Node; Node = Nodes.GetNextNoInit(Node))
        if (Nodes.CheckType(Node) != ctNone)
            CheckStates.append(PathOf(Node) + QLatin1Char('=') + QString::number(Nodes.CheckState(Node)));
    Layout.CheckStates = GetCommaText(CheckStates);
    return Layout;
}

void TcrCustomTreeView::WriteBodyLayout(
    const TBodyLayoutSnapshot& Layout, TCustomIniFile& Ini, const QString& Section)
{
    const auto Key = [&Layout](const char* Part) { return Layout.KeyPrefix + QLatin1String(Part); };
    // The focused and top nodes are written only when the snapshot holds them.
    if (Layout.FocusedPath)
        Ini.WriteString(Section, Key("\\FocusedNode"), *Layout.FocusedPath);
    if (Layout.TopPath)
        Ini.WriteString(Section, Key("\\TopNode"), *Layout.TopPath);
    // Each path from its parent's, which tree order makes first.
    const std::vector<TVtNodeStore::TExpandedLink>& Links = Layout.Expanded;
    // Maps each link's node id to its index, so a parent's path can be found in Paths.
    QHash<std::uint32_t, std::size_t> Position;
    Position.reserve(qsizetype(Links.size()));
    for (std::size_t Each = 0; Each < Links.size(); ++Each)
        Position.insert(Links[Each].Node.Id(), Each);
    std::vector<QString> Paths(Links.size());
    QStringList Expanded;
    // TreeOrder puts a parent's link before its children's, so the parent's entry in Paths is
    // filled when a child needs it. A null parent is the top level.
    for (const std::size_t Each : TVtNodeStore::TreeOrder(Links)) {
        const TVtNode Parent = Links[Each].Parent;
        Paths[Each] =
            JoinedPath(Parent ? Paths[Position.value(Parent.Id())] : QString(), Layout.Names[Each]);
        // Links not marked Listed only lend their paths to their children; they are not written as
        // expanded.
        if (Links[Each].Listed)
            Expanded.append(Paths[Each]);
    }
    // ExpandedNodes is always written, empty when nothing is listed.
    Ini.WriteString(Section, Key("\\ExpandedNodes"), GetCommaText(Expanded));
    if (Layout.CheckStates)
        Ini.WriteString(Section, Key("\\CheckStates"), *Layout.CheckStates);
}

TcrCustomTreeView::TBodyLayout TcrCustomTreeView::ReadBodyLayout(
    TCustomIniFile& Ini, const QString& Section, bool LoadCheckState) const
{
    TBodyLayout Layout;
    // Missing keys read as empty strings.
    Layout.FocusedPath = Ini.ReadString(Section, HeaderKey(QStringLiteral("\\FocusedNode")), QString());
    Layout.TopPath = Ini.ReadString(Section, HeaderKey(QStringLiteral("\\TopNode")), QString());
    Layout.ExpandedNodes = Ini.ReadString(Section, HeaderKey(QStringLiteral("\\ExpandedNodes")), QString());
    // Check states are read only when asked for and the tree supports them.
    Layout.Checks = LoadCheckState && TreeOptions().MiscOptions.Contains(toCheckSupport);
    if (Layout.Checks)
        Layout.CheckStates = Ini.ReadString(Section, HeaderKey(QStringLiteral("\\CheckStates")), QString());
    return Layout;
}

TcrCustomTreeView::TAppliedBodyLayout TcrCustomTreeView::ApplyBodyLayout(
    TVtNodeStore& Nodes, const TBodyLayout& Layout, const std::function<QString(TVtNode Node)>& NameOf)
{
    TAppliedBodyLayout Applied;
    // Paths match ignoring letter case: one hashed look-up per node, by the path's NameKey.
    QSet<QString> Expanded;
    QStringList List;
    SetCommaText(List, Layout.ExpandedNodes);
    Expanded.reserve(List.size());
    for (const QString& Path : List)
        Expanded.insert(NameKey(Path));
    // The first entry of a path gives its state.
    QHash<QString, TVtCheckState> CheckStates;
    if (Layout.Checks) {
        SetCommaText(List, Layout.CheckStates);
        CheckStates.reserve(List.size());
        for (const QString& Entry : List) {
            const qsizetype Equals = Entry.indexOf(QLatin1Char('='));
            if (Equals < 0)
                continue;
            // The key is the NameKey of the part before the first '='. Entries without '=' are
            // skipped, and for a repeated path only the first entry counts.
            const QString Key = NameKey(QStringView(Entry).left(Equals));
            if (CheckStates.contains(Key))
                continue;
            // The state after '=' defaults to 0 when unreadable, and a value outside
            // csUncheckedNormal to csMixedPressed loads as csUncheckedNormal.
            const int Stored = IntOrDefault(Entry.mid(Equals + 1), 0);
            CheckStates.insert(Key,
                Stored >= csUncheckedNormal && Stored <= csMixedPressed
                    ? static_cast<TVtCheckState>(Stored)
                    : csUncheckedNormal);
        }
    }
    // Expanding a node counts its children, which the walk then visits.
    QString Key;
    // A node that cannot have children stays collapsed: without check states to load, it needs its
    // path only where the focused or top node's path goes through its parent, so that a tree of a
    // few hundred thousand leaves loads at once.
    const auto Below = [](const QString& Path, const QString& ParentPath) {
        // Path lies below ParentPath when it starts with it and the next character is a backslash,
        // so "A\BC" starts with "A\B" but is not below it. Every path lies below the empty
        // top-level path.
        return Path.startsWith(ParentPath) && (ParentPath.isEmpty() || Path.mid(ParentPath.size(), 1) == QStringLiteral("\\"));
    };
    ForEachNodePath(
        Nodes, NameOf,
        [&](TVtNode Node, const QString& Path) {
            // Key is reused for each node, with NameKeyInto filling it in place.
            NameKeyInto(Path, Key);
            // Every visited node is set: listed nodes expand and all others collapse.
            Nodes.SetExpanded(Node, Expanded.contains(Key));
            if (Layout.Checks && Nodes.CheckType(Node) != ctNone)
                Nodes.SetCheckStateDirect(Node, CheckStates.value(Key, csUncheckedNormal));
            // The focused and top nodes match the stored path exactly, letter case included, and
            // the first match counts.
            if (!Applied.Focused && Path == Layout.FocusedPath)
                Applied.Focused = Node;
            if (!Applied.Top && Path == Layout.TopPath)
                Applied.Top = Node;
        },
        [&](const QString& ParentPath) {
            // A leaf is visited when check states load, or when the focused or top path, still
            // unmatched, lies below its parent.
            return Layout.Checks || (!Applied.Focused && Below(Layout.FocusedPath, ParentPath))
                || (!Applied.Top && Below(Layout.TopPath, ParentPath));
        });
    return Applied;
}

void TcrCustomTreeView::ShowBodyLayout(const TAppliedBodyLayout& Applied)
{
    // Selection and focus change inside one update; the top node is set after it closes.
    if (Applied.Focused) {
        BeginUpdate();
        TVtNodeStore& Nodes = Store();
        Nodes.ClearSelection();
        Nodes.SetFocusedNode(Applied.Focused);
        Nodes.SetSelected(Applied.Focused, true);
        EndUpdate();
    }
    if (Applied.Top)
        SetTopNode(Applied.Top);
}

void TcrCustomTreeView::LoadBodyLayout(TCustomIniFile& Ini, const QString& Section, bool LoadCheckState)
{
    // Read, then apply inside one update, then show: the focus and scroll position are set only
    // after the expansions are done.
    const TBodyLayout Layout = ReadBodyLayout(Ini, Section, LoadCheckState);
    BeginUpdate();
    const TAppliedBodyLayout Applied
        = ApplyBodyLayout(Store(), Layout, [this](TVtNode Node) { return DoGetNodeName(Node); });
    EndUpdate();
    ShowBodyLayout(Applied);
}

void TcrCustomTreeView::ForSubtree(TVtNode Node, const std::function<void(TVtNode)>& Proc)
{
    // No node means the whole tree, in GetFirst/GetNext order.
    if (!Node) {
        for (TVtNode Each = GetFirst(); Each; Each = GetNext(Each))
            Proc(Each);
        return;
    }
    if (!Store().IsValid(Node))
        return;
    // Node itself first, then its descendants in tree order. An invalid node visits nothing.
    Proc(Node);
    for (TVtNode Each = GetNextDescendant(Node, Node); Each; Each = GetNextDescendant(Node, Each))
        Proc(Each);
}

void TcrCustomTreeView::ForSelected(TVtNode Node, const std::function<void(TVtNode)>& Proc)
{
    ForSubtree(Node, [&](TVtNode Each) {
        // Only the selected nodes of the subtree reach Proc.
        if (Store().Selected(Each))
            Proc(Each);
    });
}

void TcrCustomTreeView::ForSelectedAdnSubtree(TVtNode Node, const std::function<void(TVtNode)>& Proc)
{
    // The selection is collected before any Proc runs, so Proc may change the selection without
    // changing what is visited. A selected node inside another selected node's subtree reaches
    // Proc once for each.
    std::vector<TVtNode> Selected;
    ForSelected(Node, [&](TVtNode Each) { Selected.push_back(Each); });
    for (const TVtNode Each : Selected)
        ForSubtree(Each, Proc);
}

TVtNode TcrCustomTreeView::GetNextDescendant(TVtNode Parent, TVtNode Node)
{
    TVtNodeStore& Nodes = Store();
    if (!Nodes.IsValid(Node))
        return TVtNode();
    // A node with children steps to its first child. Otherwise the walk climbs to the nearest
    // ancestor with a next sibling, never past Parent. E.g. under P holding X (with child Y) and
    // Z: P gives X, X gives Y, Y gives Z, and Z gives none.
    if (Nodes.ChildCount(Node) > 0)
        return Nodes.Child(Node, 0);
    for (TVtNode Up = Node; Up && Up != Parent; Up = Nodes.Parent(Up))
        if (const TVtNode Sibling = Nodes.GetNextSibling(Up))
            return Sibling;
    return TVtNode();
}

TVtNode TcrCustomTreeView::GetRootParentNode(TVtNode Node) const
{
    // Climbs to the top-level ancestor; a top-level node is its own, and an invalid node gives
    // none.
    if (!Store().IsValid(Node))
        return TVtNode();
    while (const TVtNode Up = Store().Parent(Node))
        Node = Up;
    return Node;
}

int TcrCustomTreeView::GetNodeImageIndex(TVtNode Node, int Column, TVtImageKind Kind)
{
    // The ghosted flag that DoGetImageIndex reports is dropped.
    bool Ghosted = false;
    return DoGetImageIndex(Node, Kind, Column, Ghosted);
}

TVtCellLook TcrCustomTreeView::GetNodePaitText(TVtNode Node, int Column, TVtTextType TextType)
{
    // Starts from the view's font and text colour, which DoPaintText may change for this cell.
    TVtCellLook Look{font(), palette().color(QPalette::Text)};
    DoPaintText(Node, Column, TextType, Look);
    return Look;
}

void TcrCustomTreeView::MoveSelection(TVtNode Target, TDropMode Mode, bool ChildrenOnly)
{
    TVtNodeStore& Nodes = Store();
    // Nothing moves onto an invalid target or onto a selected one.
    if ((Target && !Nodes.IsValid(Target)) || Nodes.Selected(Target))
        return;
    // Each node's place is decided before anything moves. Nodes going before a node keep their
    // order in tree order; nodes going after one go in from the last, for the same result.
    const std::uint32_t TargetIndex = Nodes.Index(Target);
    std::vector<std::pair<TVtNode, TVtAttachMode>> Before;
    std::vector<std::pair<TVtNode, TVtAttachMode>> After;
    // E.g. with selected a before b: Above puts a before T, then b before T, giving a, b, T.
    // Below, after the reversal, puts b after T, then a, giving T, a, b. Nowhere puts a after the
    // last node, then b after a.
    for (const TVtNode Node : Nodes.GetSortedSelection()) {
        switch (Mode) {
        case dmNowhere:
            Before.emplace_back(Node, amInsertAfter);
            break;
        case dmAbove:
            Before.emplace_back(Node, amInsertBefore);
            break;
        case dmBelow:
            After.emplace_back(Node, amInsertAfter);
            break;
        case dmOnNode:
            // On a node, nodes whose Index exceeds the target's go before it, and the others go
            // after it.
            if (TargetIndex < Nodes.Index(Node))
                Before.emplace_back(Node, amInsertBefore);
            else
                After.emplace_back(Node, amInsertAfter);
            break;
        }
    }
    std::reverse(After.begin(), After.end());
    // One update: the view takes the moves as one change, not one per node.
    BeginUpdate();
    // All nodes going before are moved first, then those going after.
    for (const auto* Group : {&Before, &After})
        for (const auto& [Node, Attach] : *Group)
            // With dmNowhere every node goes after the node that is last at the time.
            Nodes.MoveTo(Node, Mode == dmNowhere ? Nodes.GetLast() : Target, Attach, ChildrenOnly);
    EndUpdate();
}
