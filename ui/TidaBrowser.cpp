/*
 * Shows an IidaDataSource as a list without loading it. The rows hold copies of the records read
 * around one cursor position, each with its bookmark, and only the outer rows' HasPrior and
 * HasNext tell whether the source goes on. FillRows builds the window from wherever the cursor
 * stands. ScrollLine and ScrollPage slide it by reading past one edge row and deleting rows at the
 * other edge, and key presses reach them only when focus sits on an edge row. FFlipDirection swaps
 * every cursor move, so the same code can list an index backwards.
 */
#include "ui/TidaBrowser.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollBar>

namespace {

// The hourglass while the window is repositioned; the previous cursor comes back in any case.
class TWaitCursor
{
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

class TUpdate
{
public:
    // Brackets a batch of row changes with BeginUpdate and EndUpdate. The update ends however the
    // scope is left.
    explicit TUpdate(TVtTreeView& Tree) : FTree(Tree) { FTree.BeginUpdate(); }
    ~TUpdate() { FTree.EndUpdate(); }
    TUpdate(const TUpdate&) = delete;
    TUpdate& operator=(const TUpdate&) = delete;

private:
    TVtTreeView& FTree;
};

}  // namespace

TidaBrowser::TidaBrowser(QWidget* Parent)
    : TcrCustomTreeView(Parent)
{
    Store().SetNodeDataType<TTreeRec>();
    TVtHeaderOptions Options = Header().Options();
    Options.Include(hoVisible);
    Header().SetOptions(Options);
    Store().OnFreeNode = [this](TVtNode Node) {
        // Runs for every freed row, Clear included. The source first releases the record's dynamic
        // fields, then the row's data goes back to defaults.
        TTreeRec& Data = Row(Node);
        if (FDataSource && !Data.Rec.isEmpty())
            FDataSource->RecordNullDynFields(Data.Rec.data());
        Data = TTreeRec();
    };
    Header().OnHeaderClick = [this](int Column, Qt::MouseButton Button, Qt::KeyboardModifiers) {
        if (Button == Qt::LeftButton)
            HeaderClicked(Column);
    };
    // The list never scrolls on its own: FillRows sizes the rows to the viewport, and moving past
    // them re-reads the window.
    verticalScrollBar()->setEnabled(false);
}

TidaBrowser::~TidaBrowser()
{
    // Clear runs while FDataSource is still set, so OnFreeNode can still release each record's
    // dynamic fields.
    Clear();
}

void TidaBrowser::Activate(const std::shared_ptr<IidaDataSource>& Source, const TWizardFields& Wizards)
{
    // While FUpdating is set, resizeEvent won't re-read as the columns are rebuilt.
    FUpdating = true;
    Clear();
    FDataSource = Source;
    FRecordSize = Source ? Source->GetRecordSize() : 0;
    FWizards = Wizards;
    {
        TUpdate Update(*this);
        Header().ClearColumns();
        const TidaFields Fields = Source ? Source->GetFieldDefs() : TidaFields {};
        for (std::size_t I = 0; I < Fields.size(); ++I) {
            const TidaField& Field = Fields[I];
            TcrTreeViewColumn& Column = Header().AddColumn();
            Column.SetName(Field.Name);
            const QString Text = Field.Caption.isEmpty() ? Field.Name : Field.Caption;
            Column.SetText(Text);
            // A column can sort only if its descriptor names an index. Columns past the end of
            // Wizards never sort.
            Column.SetSortable(I < Wizards.size() && !Wizards[I].LinkIndex.isEmpty());
            Column.SetHumble(Field.Mode == fmCalculated);
            switch (Field.DataType) {
            case idaDate: case idaTime: case idaDateTime: case idaUniString: case idaAnsiString:
                Column.SetIncSearchMode(ismText);
                break;
            default:
                // idaAutoInc and every type from idaByte to idaExtended in enum order search as
                // numbers. Any other type gets no incremental search.
                Column.SetIncSearchMode(Field.DataType == idaAutoInc
                        || (Field.DataType >= idaByte && Field.DataType <= idaExtended)
                    ? ismNumber : ismNone);
            }
        }
    }
    FUpdating = false;
}

void TidaBrowser::Deactivate()
{
    FUpdating = true;
    Clear();
    // Filters are removed through the source before the browser lets go of it.
    if (FDataSource && FDataSource->HasFilters())
        FDataSource->FilterRemove(QStringLiteral("*"));
    FDataSource.reset();
    FRecordSize = 0;
    FWizards.clear();
    Header().ClearColumns();
    FUpdating = false;
}

bool TidaBrowser::StepUp()
{
    // With FFlipDirection the list runs against the source's order, so a step up in the list is
    // Next in the source.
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
    // Each read gets a fresh zeroed buffer. If the read fails, the buffer stays zeroed and the
    // bookmark keeps its old value.
    Data.Rec = QByteArray(FRecordSize, '\0');
    if (!FDataSource->RecordRead(Data.Rec.data(), FWithBlobs))
        return false;
    FDataSource->GetBookmark(Data.Bookmark);
    return true;
}

TVtNode TidaBrowser::AddRow(bool AtTop)
{
    TVtNode First = GetFirst();
    // A row added at the top goes before the first row. With no rows yet, both cases append.
    TVtNode Node = AtTop && First ? Store().InsertNode(First, amInsertBefore) : AddChild(TVtNode());
    ReadInto(Node);
    return Node;
}

int TidaBrowser::TotalHeight()
{
    // Counts one row more than exist, so the fill loops leave room for a partly shown row.
    // Example: 9 rows of height 20 give 200.
    return (static_cast<int>(RootNodeCount()) + 1) * DefaultNodeHeight();
}

void TidaBrowser::FillWindow()
{
    if (!FDataSource)
        return;
    TVtNode Current;
    {
        TUpdate Update(*this);
        Current = FillRows();
    }
    // Focus after the update bracket: ending it resets the view's current row.
    if (Current)
        SetFocusedNode(Current);
}

TVtNode TidaBrowser::FillRows()
{
    // The old rows go first. The cursor stays where the caller put it, and it names the window's
    // current record.
    Clear();
    TVtNode Current = AddChild(TVtNode());
    // If the current record can't be read, the list is left empty and a null node comes back, so
    // FillWindow sets no focus.
    if (!ReadInto(Current)) {
        Clear();
        return TVtNode();
    }
    Row(Current).HasPrior = StepUp();
    const int Client = viewport()->height();
    // Example with a 200-pixel viewport and rows of height 20: the limit is (200 + 20) / 2 = 110.
    // Rows go above while (rows + 1) * 20 stays under 110, so four rows end up above the current
    // one.
    while (Row(GetFirst()).HasPrior && (Client + DefaultNodeHeight()) / 2.0 > TotalHeight())
        AddEdgeRow(true);
    // Back at the current record, the loop below adds rows until (rows + 1) * 20 reaches 200. That
    // makes nine rows, four of them below.
    FDataSource->SetToBookmark(Row(Current).Bookmark);
    Row(Current).HasNext = StepDown();
    while (Row(Store().GetLast()).HasNext && TotalHeight() < Client)
        AddEdgeRow(false);
    // The cursor now stands below the last row. The top row's bookmark brings it back, so the last
    // loop can add rows above when the source ran out below before the viewport was full.
    TVtNode Top = GetFirst();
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
    // Returns false with no rows, or when the edge row says the source ends there. Otherwise the
    // cursor lands on the record just past that row.
    if (!Edge || !(Up ? Row(Edge).HasPrior : Row(Edge).HasNext))
        return false;
    FDataSource->SetToBookmark(Row(Edge).Bookmark);
    return Step(Up);
}

void TidaBrowser::ScrollLine(bool Up)
{
    TWaitCursor Wait;
    if (!StepBeyond(Up))
        return;
    TVtNode Focused = FocusedNode();
    {
        TUpdate Update(*this);
        // The new edge row is added before the opposite one is deleted, so the window keeps its
        // size. The focused row is restored only if it wasn't the deleted one.
        AddEdgeRow(Up);
        DeleteNode(EdgeRow(!Up));
    }
    if (Focused && Store().IsValid(Focused))
        SetFocusedNode(Focused);
}

void TidaBrowser::ScrollPage(bool Up)
{
    TWaitCursor Wait;
    if (!StepBeyond(Up))
        return;
    {
        TUpdate Update(*this);
        const std::uint32_t Rows = RootNodeCount();
        // Slides by at most as many rows as the window holds, one add and one delete per step. It
        // stops as soon as the new edge row says the source ends.
        for (std::uint32_t I = 0; I < Rows; ++I) {
            TVtNode Node = AddEdgeRow(Up);
            DeleteNode(EdgeRow(!Up));
            if (!(Up ? Row(Node).HasPrior : Row(Node).HasNext))
                break;
        }
    }
    SetFocusedNode(EdgeRow(Up));
}

void TidaBrowser::GoFirstRow()
{
    TVtNode First = GetFirst();
    if (!First)
        return;
    SetFocusedNode(First);
    // If the first row is already the source's first record, moving focus is enough. Otherwise the
    // window is rebuilt from the source's top, and FillWindow focuses that record.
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
    if (Rec) {
        // If the forward seek for the kept record returns false, a backward seek is tried. Either
        // way FillWindow starts from wherever the cursor then stands.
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
    // Rec is zeroed before the checks, so a false result leaves zeros in the caller's buffer. The
    // buffer must hold FRecordSize bytes.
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
    // "x" answers both an unknown field name and a null row.
    if (Field < 0 || !Node)
        return QStringLiteral("x");
    return DoGetText(Node, Field, ttNormal);
}

QString TidaBrowser::DoGetText(TVtNode Node, int Column, TVtTextType TextType)
{
    if (!FDataSource || Column < 0 || Column >= Header().Count())
        return TcrCustomTreeView::DoGetText(Node, Column, TextType);
    TTreeRec& Data = Row(Node);
    if (Data.Cells.size() != static_cast<std::size_t>(Header().Count()))
        Data.Cells.resize(Header().Count());
    TTreeRec::TCell& Cell = Data.Cells[Column];
    // Each cell's text is computed once and kept until the row is freed, with an empty value
    // stored as one space. OnGetText changes only the returned copy, so the kept text stays as the
    // source gave it.
    if (!Cell.Init) {
        Cell.Text = FDataSource->GetValueAsString(Data.Rec.constData(), Column);
        if (Cell.Text.isEmpty())
            Cell.Text = QStringLiteral(" ");
        Cell.Init = true;
    }
    QString Text = Cell.Text;
    if (OnGetText)
        OnGetText(Node, Column, TextType, Text);
    return Text;
}

int TidaBrowser::RecordCount()
{
    TVtNode First = GetFirst();
    if (!First)
        return 0;
    // When either edge flag says the source goes on, the window holds only part of it. Only
    // otherwise is the row count the record count.
    if (Row(First).HasPrior || Row(Store().GetLast()).HasNext)
        return -1;
    return static_cast<int>(RootNodeCount());
}

QString TidaBrowser::GetDefaultIndex()
{
    // The first descriptor marked DefaultIndex wins, even when its LinkIndex is empty.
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
    // A name the source doesn't know counts as no name, and both fall back to the default index.
    QString Name = FDataSource->IndexIndex(NewIndex) < 0 ? QString() : NewIndex;
    if (Name.isEmpty())
        Name = GetDefaultIndex();
    FDataSource->SetActiveIndex(Name);
    if (OnChangeIndex)
        OnChangeIndex(Name);
    RereadRecords();
    const int Index = FDataSource->IndexIndex(Name);
    // Every descriptor linked to the index marks its column. When there are several, the last one
    // ends up as both the sort column and the focused column.
    for (std::size_t I = 0; I < FWizards.size(); ++I) {
        if (FWizards[I].LinkIndex.compare(Name, Qt::CaseInsensitive) != 0 || Index < 0)
            continue;
        Header().SetSortColumn(static_cast<int>(I));
        const bool Descending = FDataSource->GetIndices(Index).Descending;
        // The shown direction combines the flip with the index's own order. Example: a descending
        // index viewed flipped shows as ascending.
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
    // Clicking the active index's column reverses the direction. Clicking any other column starts
    // unflipped.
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
    const bool Result = FDataSource->FilterApply(Name, Condition);
    // The re-read happens even when the source reports failure, so the rows match whatever the
    // source now filters.
    RereadRecords();
    return Result;
}

void TidaBrowser::keyPressEvent(QKeyEvent* Event)
{
    TVtNode Focused = FocusedNode();
    if (FDataSource && Focused) {
        const bool Ctrl = Event->modifiers() & Qt::ControlModifier;
        switch (Event->key()) {
        // Up, Down, PageUp and PageDown move the window only from an edge row, and then the base
        // handler moves focus within the new rows. Home and End without Ctrl are handled here
        // alone.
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
                GoFirstRow();
                Event->accept();
                return;
            }
            break;
        case Qt::Key_End:
            if (!Ctrl) {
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

void TidaBrowser::resizeEvent(QResizeEvent* Event)
{
    TcrCustomTreeView::resizeEvent(Event);
    // A resize refills around the focused record only when neither Activate or Deactivate nor the
    // view itself is updating.
    if (!FUpdating && FDataSource && !IsUpdating())
        RereadRecords();
}
