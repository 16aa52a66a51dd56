#include "platform/vtree/VtHeader.h"

#include <QApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QToolTip>

#include <algorithm>

namespace {

Qt::Alignment QtAlignment(TVtAlignment Alignment)
{
    switch (Alignment) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

TVtColumn::TVtColumn(TVtHeader& Header, int Index)
    : FHeader(Header)
    , FIndex(Index)
{
}

void TVtColumn::SetText(const QString& Text)
{
    FText = Text;
    FHeader.viewport()->update();
}

void TVtColumn::SetWidth(int Width)
{
    FWidth = std::max(Width, 0);
    FHeader.ApplyColumn(FIndex);
}

void TVtColumn::SetAlignment(TVtAlignment Alignment)
{
    FAlignment = Alignment;
    FHeader.viewport()->update();
    if (auto* View = FHeader.parentWidget())
        View->update();
}

void TVtColumn::SetImageIndex(int ImageIndex)
{
    FImageIndex = ImageIndex;
    FHeader.viewport()->update();
}

void TVtColumn::SetLayout(TVtGlyphLayout Layout)
{
    FLayout = Layout;
    FHeader.viewport()->update();
}

int TVtColumn::Position() const
{
    const int Visual = FHeader.visualIndex(FIndex);
    return Visual < 0 ? FIndex : Visual;
}

void TVtColumn::SetPosition(int Position)
{
    const int From = FHeader.visualIndex(FIndex);
    if (From < 0 || Position < 0 || Position >= FHeader.count() || From == Position)
        return;
    FHeader.moveSection(From, Position);
}

void TVtColumn::SetOptions(TVtColumnOptions Options)
{
    FOptions = Options;
    FHeader.ApplyColumn(FIndex);
}

void TVtColumn::SetVisible(bool Visible)
{
    TVtColumnOptions Options = FOptions;
    if (Visible)
        Options.Include(coVisible);
    else
        Options.Exclude(coVisible);
    SetOptions(Options);
}

void TVtColumn::SetCheckBox(bool Value)
{
    FCheckBox = Value;
    FHeader.viewport()->update();
}

void TVtColumn::SetCheckState(TVtCheckState State)
{
    FCheckState = State;
    FHeader.viewport()->update();
}

TVtHeader::TVtHeader(QWidget* Parent)
    : QHeaderView(Qt::Horizontal, Parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QHeaderView::sectionResized, this, [this](int Logical, int, int NewSize) {
        if (!FApplying && IsValidColumn(Logical) && !isSectionHidden(Logical))
            Column(Logical).FWidth = NewSize;
    });
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { ApplyColumns(); });
    connect(this, &QHeaderView::sectionClicked, this, [this](int Logical) {
        if (OnHeaderClick && IsValidColumn(Logical) && Column(Logical).Options().Contains(coAllowClick))
            OnHeaderClick(Logical, FPressedButton == Qt::NoButton ? Qt::LeftButton : FPressedButton,
                          QApplication::keyboardModifiers());
    });
}

TVtHeader::~TVtHeader() = default;

std::unique_ptr<TVtColumn> TVtHeader::NewColumn(int Index)
{
    return std::make_unique<TVtColumn>(*this, Index);
}

TVtColumn& TVtHeader::AddColumn()
{
    FColumns.push_back(NewColumn(Count()));
    if (OnColumnsChanged)
        OnColumnsChanged();
    return *FColumns.back();
}

void TVtHeader::ClearColumns()
{
    FColumns.clear();
    FSortColumn = -1;
    if (OnColumnsChanged)
        OnColumnsChanged();
}

std::vector<int> TVtHeader::ColumnsInOrder() const
{
    std::vector<int> Result;
    for (int Visual = 0; Visual < count(); ++Visual)
        if (IsValidColumn(logicalIndex(Visual)))
            Result.push_back(logicalIndex(Visual));
    return Result;
}

void TVtHeader::SetOptions(TVtHeaderOptions Options)
{
    FOptions = Options;
    setSectionsMovable(Options.Contains(hoDrag));
    setVisible(Options.Contains(hoVisible));
    setSortIndicatorShown(Options.Contains(hoShowSortGlyphs) && FSortColumn >= 0);
    ApplyColumns();
}

void TVtHeader::SetSortColumn(int Column)
{
    if (!IsValidColumn(Column))
        Column = -1;
    if (Column == FSortColumn)
        return;
    FSortColumn = Column;
    setSortIndicatorShown(FOptions.Contains(hoShowSortGlyphs) && Column >= 0);
    setSortIndicator(Column, FSortDirection == sdAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (OnSortChanged)
        OnSortChanged();
}

void TVtHeader::SetSortDirection(TVtSortDirection Direction)
{
    if (Direction == FSortDirection)
        return;
    FSortDirection = Direction;
    setSortIndicator(FSortColumn, Direction == sdAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (OnSortChanged)
        OnSortChanged();
}

void TVtHeader::SetAutoSizeIndex(int Column)
{
    FAutoSizeIndex = Column;
    ApplyColumns();
}

void TVtHeader::ApplyColumns()
{
    for (int Index = 0; Index < Count(); ++Index)
        ApplyColumn(Index);
}

void TVtHeader::ApplyColumn(int Index)
{
    if (!IsValidColumn(Index) || Index >= count())
        return;
    const TVtColumn& Each = Column(Index);
    FApplying = true;
    const bool Auto = FOptions.Contains(hoAutoResize) && Index == FAutoSizeIndex;
    const bool Resizable = FOptions.Contains(hoColumnResize) && Each.Options().Contains(coResizable);
    setSectionResizeMode(Index, Auto        ? QHeaderView::Stretch
                                : Resizable ? QHeaderView::Interactive
                                            : QHeaderView::Fixed);
    setSectionHidden(Index, !Each.Visible());
    if (Each.Visible() && !Auto)
        resizeSection(Index, Each.Width());
    FApplying = false;
}

QFont TVtHeader::CaptionFont(int) const
{
    return font();
}

QRect TVtHeader::CheckBoxRect(const QRect& SectionRect) const
{
    QStyleOptionButton Option;
    const QRect CheckRect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &Option, this);
    return QRect(SectionRect.left() + 4, SectionRect.center().y() - CheckRect.height() / 2, CheckRect.width(),
                 CheckRect.height());
}

void TVtHeader::paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const
{
    if (!Rect.isValid())
        return;
    QStyleOptionHeader Option;
    initStyleOption(&Option);
    initStyleOptionForIndex(&Option, LogicalIndex);
    Option.rect = Rect;
    const bool HasColumn = IsValidColumn(LogicalIndex);
    Option.text = HasColumn ? Column(LogicalIndex).Text() : QString();
    Option.textAlignment = HasColumn ? QtAlignment(Column(LogicalIndex).Alignment())
                                     : Qt::AlignLeft | Qt::AlignVCenter;
    if (!FOptions.Contains(hoShowSortGlyphs) || LogicalIndex != FSortColumn)
        Option.sortIndicator = QStyleOptionHeader::None;

    Painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &Option, Painter, this);
    QRect Label = style()->subElementRect(QStyle::SE_HeaderLabel, &Option, this);
    if (HasColumn && Column(LogicalIndex).CheckBox()) {
        QStyleOptionButton BoxOption;
        BoxOption.rect = CheckBoxRect(Rect);
        BoxOption.state = QStyle::State_Enabled;
        const TVtCheckState Checked = Column(LogicalIndex).CheckState();
        BoxOption.state |= IsChecked(Checked) ? QStyle::State_On
                     : Checked == csMixedNormal || Checked == csMixedPressed ? QStyle::State_NoChange
                                                                               : QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &BoxOption, Painter, this);
        Label.setLeft(BoxOption.rect.right() + 4);
    }
    if (Option.sortIndicator != QStyleOptionHeader::None) {
        QStyleOptionHeader Arrow = Option;
        Arrow.rect = style()->subElementRect(QStyle::SE_HeaderArrow, &Option, this);
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &Arrow, Painter, this);
        Label.setRight(std::min(Label.right(), Arrow.rect.left() - 2));
    }
    if (HasColumn && FOptions.Contains(hoShowImages) && Images && Column(LogicalIndex).ImageIndex() >= 0) {
        const QIcon Icon = Images(Column(LogicalIndex).ImageIndex());
        const int Size = std::min(16, Label.height());
        if (!Icon.isNull() && Size > 0) {
            // Beside the caption on its left or right; the top and bottom places have no room in
            // a one-line header and take the left.
            const bool Right = Column(LogicalIndex).Layout() == blGlyphRight;
            const QRect Place(Right ? Label.right() - Size + 1 : Label.left(),
                              Label.top() + (Label.height() - Size) / 2, Size, Size);
            Icon.paint(Painter, Place);
            if (Right)
                Label.setRight(Place.left() - 3);
            else
                Label.setLeft(Place.right() + 3);
        }
    }
    Painter->setFont(CaptionFont(LogicalIndex));
    Painter->setPen(palette().color(QPalette::ButtonText));
    Painter->drawText(Label, static_cast<int>(Option.textAlignment),
                      Painter->fontMetrics().elidedText(Option.text, Qt::ElideRight, Label.width()));
    Painter->restore();
}

QSize TVtHeader::sectionSizeFromContents(int LogicalIndex) const
{
    QSize Result = QHeaderView::sectionSizeFromContents(LogicalIndex);
    if (IsValidColumn(LogicalIndex)) {
        const QFontMetrics Metrics(CaptionFont(LogicalIndex));
        Result.setHeight(std::max(Result.height(), Metrics.height() + 6));
    }
    return Result;
}

void TVtHeader::mousePressEvent(QMouseEvent* Event)
{
    FPressedButton = Event->button();
    FPressedCheck = -1;
    const int Logical = logicalIndexAt(Event->position().toPoint());
    if (IsValidColumn(Logical) && Column(Logical).CheckBox()) {
        const QRect Section(sectionViewportPosition(Logical), 0, sectionSize(Logical), height());
        if (CheckBoxRect(Section).contains(Event->position().toPoint())) {
            FPressedCheck = Logical;
            Event->accept();
            return;
        }
    }
    QHeaderView::mousePressEvent(Event);
}

void TVtHeader::mouseReleaseEvent(QMouseEvent* Event)
{
    if (FPressedCheck >= 0) {
        const int Logical = FPressedCheck;
        FPressedCheck = -1;
        if (logicalIndexAt(Event->position().toPoint()) == Logical && IsValidColumn(Logical)) {
            TVtColumn& Each = Column(Logical);
            Each.SetCheckState(IsChecked(Each.CheckState()) ? csUncheckedNormal : csCheckedNormal);
            if (OnColumnChecked)
                OnColumnChecked(Logical);
        }
        Event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(Event);
    FPressedButton = Qt::NoButton;
}

bool TVtHeader::viewportEvent(QEvent* Event)
{
    if (Event->type() != QEvent::ToolTip)
        return QHeaderView::viewportEvent(Event);
    const auto* Help = static_cast<QHelpEvent*>(Event);
    const int Index = logicalIndexAt(Help->pos());
    const QString Hint = IsValidColumn(Index) ? Column(Index).Hint() : QString();
    if (Hint.isEmpty()) {
        QToolTip::hideText();
        Event->ignore();
    } else
        QToolTip::showText(Help->globalPos(), Hint, viewport(),
                           QRect(sectionViewportPosition(Index), 0, sectionSize(Index), height()));
    return true;
}
