/*
 * Shows an IidaDataSource as a window of records read around one cursor position; each row keeps a
 * copy of its record and its bookmark. FillRows rebuilds the window, and ScrollLine and ScrollPage
 * slide it when focus passes an edge row. Cell texts, paint settings, images and check states are
 * prepared per row on first use; decoded texts are also shared across rows in FCache. A separate
 * three-position bar shows whether the focused record sits at the start, at the end or in between,
 * and turns its clicks into the navigation keys. The header layout, sort index and direction go to
 * an ini file and come back from it, and the focused record is saved there.
 */
#include "ui/browser/TidaBrowser.h"

#include "foundation/IniFile.h"
#include "foundation/Streams.h"
#include "ui/browser/TidaReadBracket.h"
#include "ui/style/WaitCursor.h"

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <map>

namespace {

// A freed row hands its record and bookmark buffers to FSpareRows, up to this many, and ReadInto
// takes them back instead of allocating new ones.
constexpr std::size_t kMaxSpareRows = 256;  // row buffers kept for reuse
constexpr QChar kTab = QLatin1Char('\t');
// Handed to HandleIncrementalSearch as the Backspace signal, as kTab stands for Tab.
constexpr QChar kBackspace = QChar(8);

// Column descriptors whose display text decodes a stored value (a code list, a user, ...).
bool IsDecodedKind(TWizardDataType Type)
{
    // Cells of these kinds take their text through CachedText; any other kind reads it straight
    // from the source.
    switch (Type) {
    case wtItems:
    case wtSet:
    case wtCodeBook:
    case wtCodeSet:
    case wtCodeText:
    case wtWard:
    case wtStreet:
    case wtCadaster:
    case wtDistrict:
    case wtSector:
    case wtCreationUser:
    case wtUpdateUser:
    case wtGrfKind:
    case wtGrfLevel:
    case wtLgtCodeFile:
    case wtTrafficDirection:
    case wtStnProvider:
    case wtStnCommunicationType:
    case wtStnStreetNetType:
    case wtStnAuthority:
    case wtStnDivision:
    case wtSdwProvider:
    case wtSdwComunicationType:
    case wtRdnRoadNumber:
    case wtRdnRoadClass:
    case wtSpecial:
    case wtIskn:
    case wtCompany:
    case wtRegion:
    case wtTownship:
    case wtVillage:
    case wtDSPSKindLocation:
    case wtUser:
    case wtStnBuildingType:
    case wtAddress:
    case wtCompanyText:
    case wtBsu:
    case wtTerLevel:
        return true;
    default:
        return false;
    }
}

// Column descriptors whose values read from the left whatever the field's type.
bool IsLeftAlignedKind(TWizardDataType Type)
{
    // The listed kinds return false, which leaves alignment to the field's type in
    // RestoreDefaultHeaderLayout. Every other kind is left-aligned.
    switch (Type) {
    case wtUnchanged:
    case wtStreetNumber:
    case wtCrossing1:
    case wtCrossing2:
    case wtJunction1:
    case wtJunction2:
    case wtGrfSpecif:
    case wtGrfNumber:
    case wtGid:
    case wtRectY1:
    case wtRectX1:
    case wtRectY2:
    case wtRectX2:
    case wtDocumentCount:
        return false;
    default:
        return true;
    }
}

bool IsLeftAlignedField(TidaFieldType Type)
{
    switch (Type) {
    case idaBoolean:
    case idaDate:
    case idaTime:
    case idaDateTime:
    case idaBlob:
    case idaPicture:
    case idaUniChar:
    case idaUniString:
    case idaUniText:
    case idaAnsiChar:
    case idaAnsiString:
    case idaAnsiText:
        return true;
    default:
        return false;
    }
}

class TUpdate
{
public:
    explicit TUpdate(TVtTreeView& Tree)
        : FTree(Tree)
    {
        FTree.BeginUpdate();
    }
    ~TUpdate() { FTree.EndUpdate(); }
    TUpdate(const TUpdate&) = delete;
    TUpdate& operator=(const TUpdate&) = delete;

private:
    TVtTreeView& FTree;
};

}  // namespace

TVtTreeOptions TidaBrowserOptions()
{
    TVtTreeOptions Result;
    Result.AnimationOptions = {};
    Result.AutoOptions = {toDisableAutoscrollOnFocus, toAutoChangeScale};
    Result.MiscOptions = {toFullRepaintOnResize, toToggleOnDblClick, toWheelPanning, toFullRowDrag};
    Result.PaintOptions = {toHideFocusRect, toPopupMode, toShowBackground, toUseBlendedImages,
        toFullVertGridLines, toUseBlendedSelection};
    Result.SelectionOptions
        = {toDisableDrawSelection, toExtendedFocus, toFullRowSelect, toLevelSelectConstraint,
            toRightClickSelect, toSiblingSelectConstraint, toSimpleDrawSelection};
    Result.StringOptions = {};
    return Result;
}

TidaBrowser::TidaBrowser(QWidget* Parent)
    : TcrCustomTreeView(Parent)
    , FScrollBar(new QScrollBar(Qt::Vertical, this))
{
    Store().SetNodeDataType<TTreeRec>();
    // Applies the fixed option set from TidaBrowserOptions.
    SetTreeOptions(TidaBrowserOptions());
    TVtHeaderOptions Options = Header().Options();
    Options.Include(hoVisible);
    Header().SetOptions(Options);
    Store().OnFreeNode = [this](TVtNode Node) {
        TTreeRec& Data = Row(Node);
        if (FDataSource && !Data.Rec.isEmpty()) {
            FDataSource->RecordNullDynFields(Data.Rec.data());
            // A buffer joins the pool only if it has the current record size and the pool holds
            // fewer than kMaxSpareRows. The moved-from members are reset along with the rest.
            if (Data.Rec.size() == FRecordSize && FSpareRows.size() < kMaxSpareRows)
                FSpareRows.push_back({std::move(Data.Rec), std::move(Data.Bookmark)});
        }
        Data = TTreeRec();
    };
    Header().OnHeaderClick = [this](int Column, Qt::MouseButton Button, Qt::KeyboardModifiers) {
        if (Button == Qt::LeftButton)
            HeaderClicked(Column);
    };
    Header().setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is created on the first Activate, so before that a right click on the header does
    // nothing.
    connect(&Header(), &QWidget::customContextMenuRequested, this, [this](const QPoint& Pos) {
        if (FHeaderMenu)
            FHeaderMenu->Popup(Header().mapToGlobal(Pos));
    });
    // The view scrolls only by re-reading its window: the bar beside it tells where the focused
    // record lies and turns its requests into the navigation keys.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScrollBar->setObjectName(QStringLiteral("PositionBar"));
    // Value 0 means the focused record is the source's first, 2 its last, and 1 anything else. The
    // bar shows place, not offset, and its steps become key presses in ScrollBarAction.
    FScrollBar->setRange(0, 2);
    FScrollBar->setPageStep(0);
    FScrollBar->setValue(1);
    // Stays hidden until a row has focus; UpdateVerticalScrollBar shows it.
    FScrollBar->hide();
    connect(FScrollBar, &QAbstractSlider::actionTriggered, this, &TidaBrowser::ScrollBarAction);
    // After the tree has taken the view's new current row as its focused node.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this] { UpdateVerticalScrollBar(); });
    SetUpSearch();
}

TidaBrowser::~TidaBrowser()
{
    // Clear runs while FDataSource and FSpareRows are still alive, so OnFreeNode can use both.
    Clear();
}

void TidaBrowser::Activate(
    const std::shared_ptr<IidaDataSource>& Source, const TWizardFields& Wizards)
{
    FUpdating = true;
    Clear();
    FDataSource = Source;
    FRecordSize = Source ? Source->GetRecordSize() : 0;
    FWizards = Wizards;
    {
        TUpdate Update(*this);
        Header().ClearColumns();
        // Kept because IsFieldColumn, PrepareCell and RestoreDefaultHeaderLayout index fields by
        // column.
        FFields = Source ? Source->GetFieldDefs() : TidaFields {};
        for (std::size_t I = 0; I < FFields.size(); ++I) {
            const TidaField& Field = FFields[I];
            TcrTreeViewColumn& Column = Header().AddColumn();
            Column.SetName(Field.Name);
            const QString Text = Field.Caption.isEmpty() ? Field.Name : Field.Caption;
            Column.SetText(Text);
            Column.SetHint(Text);
            Column.SetSortable(I < Wizards.size() && !Wizards[I].LinkIndex.isEmpty());
            Column.SetHumble(Field.Mode == fmCalculated);
            switch (Field.DataType) {
            case idaDate:
            case idaTime:
            case idaDateTime:
            case idaUniString:
            case idaAnsiString:
                Column.SetIncSearchMode(ismText);
                break;
            default:
                Column.SetIncSearchMode(Field.DataType == idaAutoInc
                            || (Field.DataType >= idaByte && Field.DataType <= idaExtended)
                        ? ismNumber
                        : ismNone);
            }
        }
    }
    // Created once and reused for every later source.
    if (!FHeaderMenu) {
        FHeaderMenu = new TidaBrowserHeaderMenu(*this);
    }
    FUpdating = false;
}

void TidaBrowser::Deactivate()
{
    FUpdating = true;
    Clear();
    if (FDataSource && FDataSource->HasFilters())
        FDataSource->FilterRemove(QStringLiteral("*"));
    FDataSource.reset();
    FRecordSize = 0;
    // Spare buffers carry the old record size and cached texts carry the old source's values, so
    // both are dropped.
    FSpareRows.clear();
    FWizards.clear();
    FFields.clear();
    Header().ClearColumns();
    FUpdating = false;
    FCache.clear();
    // With no source the bar hides and its right margin is given back.
    UpdateVerticalScrollBar();
}

bool TidaBrowser::StepUp()
{
    return FFlipDirection ? FDataSource->Next() : FDataSource->Prior();
}

bool TidaBrowser::StepDown()
{
    return FFlipDirection ? FDataSource->Prior() : FDataSource->Next();
}

void TidaBrowser::GoTop()
{
    FFlipDirection ? FDataSource->Last() : FDataSource->First();
}

void TidaBrowser::GoBottom()
{
    FFlipDirection ? FDataSource->First() : FDataSource->Last();
}

bool TidaBrowser::ReadInto(TVtNode Node)
{
    TTreeRec& Data = Row(Node);
    // A reused buffer is zero-filled so nothing of its former record remains. Its bookmark buffer
    // is overwritten by GetBookmark only when the read succeeds.
    if (!FSpareRows.empty() && FSpareRows.back().Rec.size() == FRecordSize) {
        Data.Rec = std::move(FSpareRows.back().Rec);
        Data.Bookmark = std::move(FSpareRows.back().Bookmark);
        FSpareRows.pop_back();
        Data.Rec.fill('\0');
    } else {
        Data.Rec = QByteArray(FRecordSize, '\0');
    }
    if (!FDataSource->RecordRead(Data.Rec.data(), FWithBlobs))
        return false;
    FDataSource->GetBookmark(Data.Bookmark);
    return true;
}

TVtNode TidaBrowser::AddRow(bool AtTop)
{
    TVtNode First = GetFirst();
    TVtNode Node = AtTop && First ? Store().InsertNode(First, amInsertBefore) : AddChild(TVtNode());
    ReadInto(Node);
    return Node;
}

int TidaBrowser::TotalHeight()
{
    return (static_cast<int>(RootNodeCount()) + 1) * DefaultNodeHeight();
}

void TidaBrowser::FillWindow()
{
    if (!FDataSource)
        return;
    // Taken before the fill, because a failed read may keep the old rows, and their focus comes
    // back only if that node still exists.
    const TVtNode Focused = FocusedNode();
    TVtNode Current;
    {
        // The read bracket opens before the update bracket and closes after it.
        TReadBracket Reading(FDataSource.get());
        TUpdate Update(*this);
        bool Kept = false;
        Current = FillRows(Kept);
        if (Kept)
            Current = Focused && Store().IsValid(Focused) ? Focused : TVtNode();
    }
    // Focus after the update bracket: ending it resets the view's current row.
    if (Current)
        SetFocusedNode(Current);
    UpdateVerticalScrollBar();
}

TVtNode TidaBrowser::FillRows(bool& Kept)
{
    // The record the window starts from is read before the rows it replaces go, so that a source
    // that cannot be read now keeps what the list shows.
    TVtNode Current = AddChild(TVtNode());
    // Current is appended behind the old rows and read before any of them go. On failure only
    // Current is deleted. OnReadFailed then decides: true keeps the old rows, while false or no
    // handler empties the list.
    if (!ReadInto(Current)) {
        DeleteNode(Current);
        if (OnReadFailed && OnReadFailed()) {
            Kept = true;
            return TVtNode();
        }
        Clear();
        return TVtNode();
    }
    // Current was appended last, so every row before it is old and gets deleted. Each node's next
    // sibling is fetched before the node goes.
    for (TVtNode Node = GetFirst(); Node && Node != Current;) {
        const TVtNode Next = Store().GetNextSibling(Node);
        DeleteNode(Node);
        Node = Next;
    }
    Row(Current).HasPrior = StepUp();
    const int Client = viewport()->height();
    // Example with a 300-pixel viewport and rows of height 20: the limit is (300 + 20) / 2 = 160,
    // so rows go above until there are 7, six above the current one. The next loop then fills to
    // 14 rows, seven below.
    while (Row(GetFirst()).HasPrior && (Client + DefaultNodeHeight()) / 2.0 > TotalHeight())
        AddEdgeRow(true);
    FDataSource->SetToBookmark(Row(Current).Bookmark);
    Row(Current).HasNext = StepDown();
    while (Row(Store().GetLast()).HasNext && TotalHeight() < Client)
        AddEdgeRow(false);
    TVtNode Top = GetFirst();
    // The cursor now stands below the last row. The top row's bookmark brings it back so the final
    // loop can use the leftover space above when the source ended early below.
    FDataSource->SetToBookmark(Row(Top).Bookmark);
    Row(Top).HasPrior = StepUp();
    while (Row(GetFirst()).HasPrior && TotalHeight() < Client)
        AddEdgeRow(true);
    return Current;
}

TVtNode TidaBrowser::EdgeRow(bool Top)
{
    return Top ? GetFirst() : Store().GetLast();
}

bool TidaBrowser::Step(bool Up)
{
    return Up ? StepUp() : StepDown();
}

TVtNode TidaBrowser::AddEdgeRow(bool Top)
{
    TVtNode Node = AddRow(Top);
    // The step after the read sets the new row's outer flag. Its inner flag stays true, because
    // other rows lie on that side.
    const bool More = Step(Top);
    Row(Node).HasPrior = Top ? More : true;
    Row(Node).HasNext = Top ? true : More;
    return Node;
}

bool TidaBrowser::StepBeyond(bool Up)
{
    TVtNode Edge = EdgeRow(Up);
    // Returns false with no rows or when the edge row says the source ends there. Otherwise the
    // cursor lands on the record past it.
    if (!Edge || !(Up ? Row(Edge).HasPrior : Row(Edge).HasNext))
        return false;
    FDataSource->SetToBookmark(Row(Edge).Bookmark);
    return Step(Up);
}

void TidaBrowser::ScrollLine(bool Up)
{
    TWaitCursor Wait;
    // Both the step beyond the edge and the new row's read happen inside the read bracket.
    TReadBracket Reading(FDataSource.get());
    if (!StepBeyond(Up))
        return;
    TVtNode Focused = FocusedNode();
    {
        TUpdate Update(*this);
        // The new edge row comes before the opposite edge row is deleted, so the window keeps its
        // size. Focus returns only if the focused row wasn't the deleted one.
        AddEdgeRow(Up);
        DeleteNode(EdgeRow(!Up));
    }
    if (Focused && Store().IsValid(Focused))
        SetFocusedNode(Focused);
    UpdateVerticalScrollBar();
}

void TidaBrowser::ScrollPage(bool Up)
{
    TWaitCursor Wait;
    TReadBracket Reading(FDataSource.get());
    if (!StepBeyond(Up))
        return;
    {
        TUpdate Update(*this);
        const std::uint32_t Rows = RootNodeCount();
        // At most one window's worth of rows moves, one add and one delete each. The loop stops
        // once the new edge row says the source ends.
        for (std::uint32_t I = 0; I < Rows; ++I) {
            TVtNode Node = AddEdgeRow(Up);
            DeleteNode(EdgeRow(!Up));
            if (!(Up ? Row(Node).HasPrior : Row(Node).HasNext))
                break;
        }
    }
    SetFocusedNode(EdgeRow(Up));
    UpdateVerticalScrollBar();
}

void TidaBrowser::GoFirstRow()
{
    TVtNode First = GetFirst();
    if (!First)
        return;
    SetFocusedNode(First);
    // If the first row is already the source's first record, moving focus is enough. Otherwise the
    // window is refilled from the top, and FillWindow focuses that record.
    if (Row(First).HasPrior) {
        TWaitCursor Wait;
        GoTop();
        FillWindow();
    }
}

void TidaBrowser::GoLastRow()
{
    TVtNode Last = Store().GetLast();
    if (!Last)
        return;
    SetFocusedNode(Last);
    if (Row(Last).HasNext) {
        TWaitCursor Wait;
        GoBottom();
        FillWindow();
    }
}

void TidaBrowser::Reread(const void* Rec)
{
    TWaitCursor Wait;
    TReadBracket Reading(FDataSource.get());
    if (Rec) {
        // If the forward seek for the kept record returns false, a backward seek follows.
        // FillWindow starts wherever the cursor then stands.
        if (!FDataSource->Seek(Rec, false, 0, rdForward))
            FDataSource->Seek(Rec, false, 0, rdBackward);
    } else {
        GoTop();
    }
    FillWindow();
}

void TidaBrowser::RereadRecords()
{
    if (!FDataSource)
        return;
    TVtNode Focused = FocusedNode();
    // The kept record outlives the rows that the fill replaces.
    const QByteArray Kept = Focused ? Row(Focused).Rec : QByteArray();
    Reread(Focused ? Kept.constData() : nullptr);
}

void TidaBrowser::RereadFromRecord(const void* Rec)
{
    if (FDataSource)
        Reread(Rec);
}

bool TidaBrowser::GetRecord(TVtNode Node, void* Rec)
{
    // Zeroed before the checks, so a false result leaves zeros. Rec must hold FRecordSize bytes.
    std::memset(Rec, 0, FRecordSize);
    if (!FDataSource || !Node)
        return false;
    FDataSource->RecordCopy(Row(Node).Rec.constData(), Rec, true);
    return true;
}

const void* TidaBrowser::GetRecordPointer(TVtNode Node)
{
    return FDataSource && Node ? Row(Node).Rec.constData() : nullptr;
}

QString TidaBrowser::GetText(TVtNode Node, const QString& FieldName)
{
    const int Field = FDataSource ? FDataSource->FieldIndex(FieldName) : -1;
    if (Field < 0 || !Node)
        return QStringLiteral("x");
    return DoGetText(Node, Field, ttNormal);
}

bool TidaBrowser::IsFieldColumn(int Column) const
{
    // A column counts only when it is in the header and also has a field; all others go to the
    // base class handlers.
    return FDataSource && Column >= 0 && Column < Header().Count()
        && static_cast<std::size_t>(Column) < FFields.size();
}

QString TidaBrowser::CachedText(const TTreeRec& Data, int Column)
{
    // Entries are keyed by column and by the source's true value, so rows that store the same
    // value share one decoded text. The search runs linearly over every entry.
    const TidaValue Value = FDataSource->GetTrueValue(Data.Rec.constData(), Column);
    for (const TCacheEntry& Entry : FCache) {
        if (Entry.Column == Column && Entry.Value == Value)
            return Entry.Text;
    }
    const QString Text = FDataSource->GetValueAsString(Data.Rec.constData(), Column);
    // Capacity doubles, starting at 16. Example: a full vector of capacity 16 reserves 32.
    if (FCache.size() == FCache.capacity())
        FCache.reserve(std::max<std::size_t>(16, 2 * FCache.capacity()));
    FCache.push_back({Column, Value, Text});
    return Text;
}

TTreeRec::TCell& TidaBrowser::PrepareCell(TVtNode Node, int Column)
{
    TTreeRec& Data = Row(Node);
    // Sized to the header's column count on first use, and resized whenever the count no longer
    // matches.
    if (Data.Cells.size() != static_cast<std::size_t>(Header().Count()))
        Data.Cells.resize(Header().Count());
    TTreeRec::TCell& Cell = Data.Cells[Column];
    if (!Cell.Init) {
        const TidaField& Field = FFields[Column];
        // Calculated fields and columns without a descriptor never go through the cache.
        const bool Decoded = Field.Mode != fmCalculated
            && static_cast<std::size_t>(Column) < FWizards.size()
            && IsDecodedKind(FWizards[Column].DataType);
        // When OnUncoded answers true for a column, the stored value shows as it is, ahead of any
        // decoding.
        if (OnUncoded && OnUncoded(Column))
            Cell.Text = FDataSource->GetTrueValue(Data.Rec.constData(), Column).AsString();
        else if (Decoded)
            Cell.Text = CachedText(Data, Column);
        else
            Cell.Text = FDataSource->GetValueAsString(Data.Rec.constData(), Column);
        // With an image-index handler an empty text stays empty, so a cell may show only its
        // image. Without one it becomes a single space.
        if (Cell.Text.isEmpty() && !OnGetFieldImageIndex)
            Cell.Text = QStringLiteral(" ");
        // Both handlers run once per cell and get the record, the column, the field name and the
        // final text.
        Cell.Settings = OnGetFieldSettings
            ? OnGetFieldSettings(Data.Rec.constData(), Column, Field.Name, Cell.Text)
            : TFieldSettings();
        Cell.ImageIndex = OnGetFieldImageIndex
            ? OnGetFieldImageIndex(Data.Rec.constData(), Column, Field.Name, Cell.Text)
            : -1;
        Cell.Init = true;
    }
    // The check state is set once per row, and only on checkbox nodes while OnGetFieldChecked is
    // set.
    if (!Data.CheckDone) {
        if (OnGetFieldChecked && Store().CheckType(Node) == ctCheckBox)
            Store().SetCheckStateDirect(Node,
                OnGetFieldChecked(Data.Rec.constData()) ? csCheckedNormal : csUncheckedNormal);
        Data.CheckDone = true;
    }
    return Cell;
}

QString TidaBrowser::DoGetText(TVtNode Node, int Column, TVtTextType TextType)
{
    if (!IsFieldColumn(Column))
        return TcrCustomTreeView::DoGetText(Node, Column, TextType);
    QString Text = PrepareCell(Node, Column).Text;
    if (OnGetText)
        OnGetText(Node, Column, TextType, Text);
    return Text;
}

void TidaBrowser::DoPaintText(TVtNode Node, int Column, TVtTextType TextType, TVtCellLook& Look)
{
    if (IsFieldColumn(Column)) {
        const TFieldSettings& Settings = PrepareCell(Node, Column).Settings;
        // The settings come from the prepared cell, so painting and text share one
        // OnGetFieldSettings call per cell.
        Look.Color = ColorToRGB(Settings.Color);
        Look.Font.setBold(Settings.Style.Contains(fsBold));
        Look.Font.setItalic(Settings.Style.Contains(fsItalic));
        Look.Font.setUnderline(Settings.Style.Contains(fsUnderline));
        Look.Font.setStrikeOut(Settings.Style.Contains(fsStrikeOut));
    }
    TcrCustomTreeView::DoPaintText(Node, Column, TextType, Look);
}

int TidaBrowser::DoGetImageIndex(TVtNode Node, TVtImageKind Kind, int Column, bool& Ghosted)
{
    if (!IsFieldColumn(Column))
        return TcrCustomTreeView::DoGetImageIndex(Node, Kind, Column, Ghosted);
    int Index = PrepareCell(Node, Column).ImageIndex;
    // Reset to false so the handler changes it only when it means to.
    Ghosted = false;
    if (OnGetImageIndex)
        OnGetImageIndex(Node, Kind, Column, Ghosted, Index);
    return Index;
}

void TidaBrowser::RereadNode(TVtNode Node)
{
    if (!FDataSource || !Node)
        return;
    {
        TReadBracket Reading(FDataSource.get());
        TUpdate Update(*this);
        TTreeRec& Data = Row(Node);
        // Reads the record again into the row's own buffer from its bookmark. The bookmark stays
        // as it was, and a failed read leaves the buffer zeroed.
        FDataSource->SetToBookmark(Data.Bookmark);
        FDataSource->RecordNullDynFields(Data.Rec.data());
        Data.Rec.fill('\0');
        FDataSource->RecordRead(Data.Rec.data(), FWithBlobs);
    }
    RefreshNode(Node);
}

void TidaBrowser::RefreshNode(TVtNode Node)
{
    if (!Node)
        return;
    TTreeRec& Data = Row(Node);
    // Dropping the cells and the CheckDone flag makes the next paint call every handler again.
    Data.Cells.clear();
    Data.CheckDone = false;
    InvalidateNode(Node);
}

void TidaBrowser::RefreshRecords()
{
    TUpdate Update(*this);
    for (TVtNode Node = GetFirst(); Node; Node = GetNext(Node))
        RefreshNode(Node);
}

bool TidaBrowser::GetSelectedBookmark(QByteArray& Bookmark)
{
    // Cleared first, so the caller gets an empty bookmark whenever the result is false.
    Bookmark.clear();
    TVtNode Focused = FocusedNode();
    if (!FDataSource || !Focused)
        return false;
    Bookmark = Row(Focused).Bookmark;
    return true;
}

int TidaBrowser::RecordCount()
{
    TVtNode First = GetFirst();
    if (!First)
        return 0;
    if (Row(First).HasPrior || Row(Store().GetLast()).HasNext)
        return -1;
    return static_cast<int>(RootNodeCount());
}

QString TidaBrowser::GetDefaultIndex()
{
    for (const TWizardField& Wizard : FWizards) {
        if (Wizard.DefaultIndex)
            return Wizard.LinkIndex;
    }
    return FDataSource ? FDataSource->GetPrimaryIndexName() : QString();
}

void TidaBrowser::ChangeIndex(const QString& NewIndex)
{
    if (!FDataSource)
        return;
    QString Name = FDataSource->IndexIndex(NewIndex) < 0 ? QString() : NewIndex;
    if (Name.isEmpty())
        Name = GetDefaultIndex();
    FDataSource->SetActiveIndex(Name);
    if (OnChangeIndex)
        OnChangeIndex(Name);
    RereadRecords();
    const int Index = FDataSource->IndexIndex(Name);
    for (std::size_t I = 0; I < FWizards.size(); ++I) {
        if (FWizards[I].LinkIndex.compare(Name, Qt::CaseInsensitive) != 0 || Index < 0)
            continue;
        Header().SetSortColumn(static_cast<int>(I));
        const bool Descending = FDataSource->GetIndices(Index).Descending;
        Header().SetSortDirection(FFlipDirection != Descending ? sdDescending : sdAscending);
        SetFocusedColumn(static_cast<int>(I));
    }
}

void TidaBrowser::HeaderClicked(int Column)
{
    if (!FDataSource || Column < 0 || static_cast<std::size_t>(Column) >= FWizards.size())
        return;
    const QString& Link = FWizards[Column].LinkIndex;
    if (Link.isEmpty())
        return;
    if (FDataSource->GetActiveIndex().compare(Link, Qt::CaseInsensitive) == 0)
        FFlipDirection = !FFlipDirection;
    else
        FFlipDirection = false;
    ChangeIndex(Link);
}

bool TidaBrowser::FilterApply(const QString& Name, const QString& Condition)
{
    if (!FDataSource)
        return false;
    // The source may go through every record before it answers (a filter that matches none).
    const TWaitCursor Wait;
    const bool Result = FDataSource->FilterApply(Name, Condition);
    RereadRecords();
    return Result;
}

bool TidaBrowser::event(QEvent* Event)
{
    // A search takes Tab as the step to the next key field, before focus chaining sees it.
    if (Event->type() == QEvent::KeyPress && IsSearching()) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        // Tab without Ctrl or Alt during a search goes straight to keyPressEvent and is consumed.
        // Left to QWidget::event, Tab would move focus away.
        if (Key->key() == Qt::Key_Tab
            && !(Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(Key);
            return true;
        }
    }
    return TcrCustomTreeView::event(Event);
}

void TidaBrowser::keyPressEvent(QKeyEvent* Event)
{
    // Search keys count only without Ctrl or Alt and with incremental search on. Tab counts only
    // during a search, Backspace at any time, and a single printable character adds to the search.
    const bool Typing = !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (Typing && IncrementalSearch != isNone) {
        const QString Text = Event->text();
        if (Event->key() == Qt::Key_Tab && IsSearching()) {
            HandleIncrementalSearch(kTab);
            Event->accept();
            return;
        }
        if (Event->key() == Qt::Key_Backspace) {
            HandleIncrementalSearch(kBackspace);
            Event->accept();
            return;
        }
        if (Text.size() == 1 && Text[0].isPrint()) {
            HandleIncrementalSearch(Text[0]);
            Event->accept();
            return;
        }
    }
    // Escape and Tab stop the pending search delay.
    if (Event->key() == Qt::Key_Escape || Event->key() == Qt::Key_Tab)
        FSearchDelay.stop();
    TVtNode Focused = FocusedNode();
    if (FDataSource && Focused) {
        const bool Ctrl = Event->modifiers() & Qt::ControlModifier;
        switch (Event->key()) {
        case Qt::Key_Up:
            if (Focused == GetFirst())
                ScrollLineUp();
            break;
        case Qt::Key_Down:
            if (Focused == Store().GetLast())
                ScrollLineDown();
            break;
        case Qt::Key_PageUp:
            if (Focused == GetFirst())
                ScrollPageUp();
            break;
        case Qt::Key_PageDown:
            if (Focused == Store().GetLast())
                ScrollPageDown();
            break;
        case Qt::Key_Home:
            if (!Ctrl) {
                // Home and End end any search before the window moves.
                StopSearching();
                GoFirstRow();
                Event->accept();
                return;
            }
            break;
        case Qt::Key_End:
            if (!Ctrl) {
                StopSearching();
                GoLastRow();
                Event->accept();
                return;
            }
            break;
        default:
            break;
        }
    }
    TcrCustomTreeView::keyPressEvent(Event);
}

void TidaBrowser::UpdateVerticalScrollBar()
{
    TVtNode Focused = FocusedNode();
    const bool Show = Focused && FDataSource;
    if (Show) {
        // Only the edge rows can say that the source ends at them.
        const TTreeRec& Data = Row(Focused);
        const bool Prior = Data.HasPrior;
        const bool Next = Data.HasNext;
        const QSignalBlocker Block(FScrollBar);
        // Example: a focused row where the source ends above but goes on below gives 0, and the
        // reverse gives 2. Inner rows keep both flags true and give 1. A row with both flags
        // false, the whole source in one row, also gives 1.
        FScrollBar->setValue(!Prior && Next ? 0 : Prior && !Next ? 2 : 1);
    }
    // Visibility and margins change only when Show does.
    if (Show != FScrollBarShown) {
        FScrollBarShown = Show;
        FScrollBar->setVisible(Show);
        PlaceScrollBar();
    }
}

void TidaBrowser::PlaceScrollBar()
{
    const QMargins Margins = viewportMargins();
    const int Width = FScrollBarShown ? FScrollBar->sizeHint().width() : 0;
    // Reserves the bar's width as the right viewport margin. The header then spans the viewport's
    // width over the top margin, and the bar runs from the header's top to the viewport's bottom.
    if (Margins.right() != Width)
        setViewportMargins(Margins.left(), Margins.top(), Width, Margins.bottom());
    const QRect Area = viewport()->geometry();
    if (!Header().isHidden())
        Header().setGeometry(Area.left(), Area.top() - Margins.top(), Area.width(), Margins.top());
    if (FScrollBarShown)
        FScrollBar->setGeometry(
            Area.right() + 1, Area.top() - Margins.top(), Width, Area.height() + Margins.top());
}

void TidaBrowser::updateGeometries()
{
    TcrCustomTreeView::updateGeometries();
    // Runs after the base layout, so the header and the bar keep the places PlaceScrollBar gives
    // them.
    PlaceScrollBar();
}

void TidaBrowser::ScrollBarAction(int Action)
{
    int Key = 0;
    switch (Action) {
    case QAbstractSlider::SliderSingleStepSub:
        Key = Qt::Key_Up;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        Key = Qt::Key_Down;
        break;
    case QAbstractSlider::SliderPageStepSub:
        Key = Qt::Key_PageUp;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        Key = Qt::Key_PageDown;
        break;
    case QAbstractSlider::SliderToMinimum:
        Key = Qt::Key_Home;
        break;
    case QAbstractSlider::SliderToMaximum:
        Key = Qt::Key_End;
        break;
    default:
        break;
    }
    if (Key != 0) {
        // The synthetic key press follows the same edge rules as the keyboard. Other actions, such
        // as a drag, produce no key.
        QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
        keyPressEvent(&Press);
    }
    // The bar stays where the focused record puts it, not where the request moved it.
    UpdateVerticalScrollBar();
    // Qt has already moved the slider position for the action. Setting it back to the value undoes
    // that.
    FScrollBar->setSliderPosition(FScrollBar->value());
}

void TidaBrowser::resizeEvent(QResizeEvent* Event)
{
    TcrCustomTreeView::resizeEvent(Event);
    // The rows depend on the height only; a width change (the position bar coming or going)
    // may arrive in the middle of a focus change and must not replace the rows under it.
    if (Event->size().height() == Event->oldSize().height())
        return;
    const QWidget* Form = window();
    // A modal window that isn't active doesn't re-read on resize.
    if (Form->isModal() && !Form->isActiveWindow())
        return;
    if (!FUpdating && FDataSource && !IsUpdating())
        RereadRecords();
}

void TidaBrowser::RestoreDefaultHeaderLayout()
{
    if (FWizards.empty())
        return;
    TcrTreeViewHeader& Columns = Header();
    // Only columns that have both a header column and a descriptor are set.
    const int Count = std::min(Columns.Count(), static_cast<int>(FWizards.size()));
    for (int Index = 0; Index < Count; ++Index) {
        const TWizardField& Wizard = FWizards[Index];
        TcrTreeViewColumn& Column = Columns.Column(Index);
        const TidaField Field = FDataSource ? FDataSource->GetFields(Index) : TidaField();
        // Every Visible value other than wvShow hides the column.
        Column.SetVisible(Wizard.Visible == wvShow);
        switch (Wizard.Alignment) {
        case waLeftJustify:
            Column.SetAlignment(taLeftJustify);
            break;
        case waRightJustify:
            Column.SetAlignment(taRightJustify);
            break;
        case waCenter:
            Column.SetAlignment(taCenter);
            break;
        default:
            Column.SetAlignment(
                IsLeftAlignedKind(Wizard.DataType) || IsLeftAlignedField(Field.DataType)
                    ? taLeftJustify
                    : taRightJustify);
        }
        // With no designed width, a string field gets 10 pixels per character, capped at 200 (a
        // size of 12 gives 120, a size of 30 gives 200). Any other field gets 60.
        if (Wizard.Width != 0)
            Column.SetDesignWidth(Wizard.Width);
        else if (Field.DataType == idaUniString || Field.DataType == idaAnsiString)
            Column.SetDesignWidth(std::min(10 * Field.DataSize, 200));
        else
            Column.SetDesignWidth(60);
        // Positions first return to index order, and the descriptors' own places are applied
        // afterwards.
        Column.SetPosition(Index);
    }
    // The widths were designed for the original fonts; the header's caption rule widens those
    // that cut their caption only because the fonts here are wider.
    Columns.FitCaptions();
    // Descriptors that name a place go there, lowest place first; of two with the same place
    // only the later one moves.
    std::map<int, int> Places;  // place -> column
    // Later columns overwrite earlier ones with the same place in the map.
    for (int Index = 0; Index < Count; ++Index) {
        if (FWizards[Index].Position > 0)
            Places[FWizards[Index].Position] = Index;
    }
    // Places count from 1: place 3 goes to position 2, capped at the last column.
    for (const auto& [Place, Index] : Places)
        Columns.Column(Index).SetPosition(std::min(Place - 1, Columns.Count() - 1));
}

void TidaBrowser::LoadHeaderLayout(TCustomIniFile& Ini, const QString& Section)
{
    TcrCustomTreeView::LoadHeaderLayout(Ini, Section);
    for (std::size_t Index = 0;
         Index < FWizards.size() && static_cast<int>(Index) < Header().Count(); ++Index) {
        // Hides wvNever columns even when the saved layout shows them.
        if (FWizards[Index].Visible == wvNever)
            Header().Column(static_cast<int>(Index)).SetVisible(false);
    }
    // Read before ChangeIndex, so the sort direction shown matches. A missing ActiveIndex falls
    // back to the default index.
    FFlipDirection = Ini.ReadBool(Section, QStringLiteral("FlipDirection"), false);
    if (FDataSource)
        ChangeIndex(Ini.ReadString(Section, QStringLiteral("ActiveIndex"), GetDefaultIndex()));
}

void TidaBrowser::SaveHeaderLayout(TCustomIniFile& Ini, const QString& Section)
{
    TcrCustomTreeView::SaveHeaderLayout(Ini, Section);
    if (FDataSource)
        Ini.WriteString(Section, QStringLiteral("ActiveIndex"), FDataSource->GetActiveIndex());
    Ini.WriteBool(Section, QStringLiteral("FlipDirection"), FFlipDirection);
}

void TidaBrowser::LoadBodyLayout(TCustomIniFile&, const QString&, bool) { }

void TidaBrowser::SaveBodyLayout(TCustomIniFile& Ini, const QString& Section, bool)
{
    TVtNode Focused = FocusedNode();
    if (!FDataSource || !Focused) {
        // RecordPos false marks that no record was saved.
        Ini.WriteBool(Section, QStringLiteral("RecordPos"), false);
        return;
    }
    QByteArray Buffer(FRecordSize, '\0');
    // Dynamic fields are nulled in this copy only; the row's own record stays intact.
    FDataSource->RecordCopy(Row(Focused).Rec.constData(), Buffer.data(), false);
    FDataSource->RecordNullDynFields(Buffer.data());
    TMemoryStream Data(Buffer);
    Ini.WriteBool(Section, QStringLiteral("RecordPos"), true);
    Ini.WriteInteger(
        Section, QStringLiteral("RecordSize"), static_cast<std::int32_t>(Buffer.size()));
    Ini.WriteBinaryStream(Section, QStringLiteral("RecordData"), Data);
}
