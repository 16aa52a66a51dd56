/*
 * Turns a horizontal QHeaderView into a header whose sections are described by TVtColumn objects
 * addressed by logical index. Column setters store their value and either repaint the viewport or
 * push width, visibility and resize mode into the view through ApplyColumn. ApplyColumn raises
 * FApplying so that the view's own resizes are not written back into the column, while resizes the
 * user makes are kept in FWidth. SectionOption and SectionParts split a section into check box,
 * sort arrow, image and label; painting, caption measuring and the mouse handlers all rely on that
 * same layout. A press on a column's check box is consumed and toggles the box on release, while
 * other clicks reach OnHeaderClick with the button remembered at the press.
 */
#include "platform/vtree/VtHeader.h"

#include "foundation/PlainHint.h"
#include "platform/vtree/VtAlignment.h"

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

// The column holds a reference to its header and its logical index, so it must not outlive the
// header.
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
    // Negative widths clamp to 0. ApplyColumn then resizes the section, doing nothing while the
    // view has fewer sections than this index.
    FWidth = std::max(Width, 0);
    FHeader.ApplyColumn(FIndex);
}

void TVtColumn::SetDesignWidth(int Width)
{
    // Clearing the flag lets the next FitCaptions widen this newly designed width if its caption
    // does not fit.
    FCaptionFitted = false;
    SetWidth(Width);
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

// Before the view has a section for this column, visualIndex is -1 and the logical index stands in
// as the position.
int TVtColumn::Position() const
{
    const int Visual = FHeader.visualIndex(FIndex);
    return Visual < 0 ? FIndex : Visual;
}

void TVtColumn::SetPosition(int Position)
{
    // Out-of-range targets, a missing section and a move to the same place are ignored, so
    // moveSection runs only for a real move.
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
    // Goes through SetOptions so that ApplyColumn actually hides or shows the section.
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
    // Resizes made by ApplyColumn (FApplying) and by hidden sections are ignored. That way a
    // hidden column keeps the width it will return with, and only resizes from elsewhere, such as
    // a user's drag, are stored.
    connect(this, &QHeaderView::sectionResized, this, [this](int Logical, int, int NewSize) {
        if (!FApplying && IsValidColumn(Logical) && !isSectionHidden(Logical))
            Column(Logical).FWidth = NewSize;
    });
    // Sections added later by the view get their column's mode, visibility and width here.
    connect(this, &QHeaderView::sectionCountChanged, this, [this] { ApplyColumns(); });
    // Only columns with coAllowClick report clicks. When no press was recorded, the button is
    // reported as the left one.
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
    // The new column takes the index that Count() gives before it is added, which is its logical
    // section.
    FColumns.push_back(NewColumn(Count()));
    if (OnColumnsChanged)
        OnColumnsChanged();
    return *FColumns.back();
}

void TVtHeader::ClearColumns()
{
    // The sort column is reset because the old index no longer names any column.
    FColumns.clear();
    FSortColumn = -1;
    if (OnColumnsChanged)
        OnColumnsChanged();
}

// Visual order from left to right, skipping sections that have no column.
std::vector<int> TVtHeader::ColumnsInOrder() const
{
    std::vector<int> Result;
    for (int Visual = 0; Visual < count(); ++Visual)
        if (IsValidColumn(logicalIndex(Visual)))
            Result.push_back(logicalIndex(Visual));
    return Result;
}

// Every column is reapplied because hoAutoResize and hoColumnResize change each section's resize
// mode.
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
    // An index without a column means no sort. Setting the same column again returns without
    // calling OnSortChanged.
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
    // Sections the view does not have yet are skipped; the sectionCountChanged handler applies
    // them once they appear.
    if (!IsValidColumn(Index) || Index >= count())
        return;
    const TVtColumn& Each = Column(Index);
    FApplying = true;
    // The auto-size column stretches and ignores its stored width. Other columns are interactive
    // only when both the header and the column allow resizing, and fixed otherwise.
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

// The indicator is placed 4 pixels from the section's left edge and centred vertically, sized as
// the style draws it for a default button option.
QRect TVtHeader::CheckBoxRect(const QRect& SectionRect) const
{
    QStyleOptionButton Option;
    const QRect CheckRect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &Option, this);
    return QRect(SectionRect.left() + 4, SectionRect.center().y() - CheckRect.height() / 2, CheckRect.width(),
                 CheckRect.height());
}

// The base option is filled first. The column's caption and alignment then replace the view's, and
// the sort arrow is hidden everywhere except on the sort column while hoShowSortGlyphs is set.
QStyleOptionHeader TVtHeader::SectionOption(int LogicalIndex, const QRect& Rect) const
{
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
    return Option;
}

// The order matters. The check box takes the left of the label, the sort arrow trims its right,
// and the image is then carved from what remains, so each later part sees the label already
// narrowed.
TVtHeader::TSectionParts TVtHeader::SectionParts(int LogicalIndex, const QStyleOptionHeader& Option) const
{
    TSectionParts Parts;
    Parts.Label = style()->subElementRect(QStyle::SE_HeaderLabel, &Option, this);
    const bool HasColumn = IsValidColumn(LogicalIndex);
    if (HasColumn && Column(LogicalIndex).CheckBox()) {
        Parts.CheckBox = CheckBoxRect(Option.rect);
        Parts.Label.setLeft(Parts.CheckBox.right() + 4);
    }
    if (Option.sortIndicator != QStyleOptionHeader::None) {
        Parts.Arrow = style()->subElementRect(QStyle::SE_HeaderArrow, &Option, this);
        Parts.Label.setRight(std::min(Parts.Label.right(), Parts.Arrow.left() - 2));
    }
    if (HasColumn && FOptions.Contains(hoShowImages) && Images && Column(LogicalIndex).ImageIndex() >= 0) {
        // The image is at most 16 pixels square and never taller than the label. An image index
        // that yields a null icon leaves the label whole.
        const int Size = std::min(16, Parts.Label.height());
        if (Size > 0 && !Images(Column(LogicalIndex).ImageIndex()).isNull()) {
            // Beside the caption on its left or right; the top and bottom places have no room in
            // a one-line header and take the left.
            const bool Right = Column(LogicalIndex).Layout() == blGlyphRight;
            Parts.Image = QRect(Right ? Parts.Label.right() - Size + 1 : Parts.Label.left(),
                                Parts.Label.top() + (Parts.Label.height() - Size) / 2, Size, Size);
            if (Right)
                Parts.Label.setRight(Parts.Image.left() - 3);
            else
                Parts.Label.setLeft(Parts.Image.right() + 3);
        }
    }
    return Parts;
}

void TVtHeader::paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const
{
    // Sections with an empty or inverted rectangle are not drawn at all.
    if (!Rect.isValid())
        return;
    const QStyleOptionHeader Option = SectionOption(LogicalIndex, Rect);
    const TSectionParts Parts = SectionParts(LogicalIndex, Option);

    // Saving and restoring the painter keeps the font and pen changed below from leaking into the
    // painting of the next section.
    Painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &Option, Painter, this);
    if (!Parts.CheckBox.isNull()) {
        QStyleOptionButton BoxOption;
        BoxOption.rect = Parts.CheckBox;
        BoxOption.state = QStyle::State_Enabled;
        const TVtCheckState Checked = Column(LogicalIndex).CheckState();
        // A checked state draws as on, either mixed state draws as partly checked, and every other
        // state draws as off.
        BoxOption.state |= IsChecked(Checked) ? QStyle::State_On
                     : Checked == csMixedNormal || Checked == csMixedPressed ? QStyle::State_NoChange
                                                                               : QStyle::State_Off;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &BoxOption, Painter, this);
    }
    if (!Parts.Arrow.isNull()) {
        QStyleOptionHeader Arrow = Option;
        Arrow.rect = Parts.Arrow;
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &Arrow, Painter, this);
    }
    if (!Parts.Image.isNull())
        Images(Column(LogicalIndex).ImageIndex()).paint(Painter, Parts.Image);
    Painter->setFont(CaptionFont(LogicalIndex));
    Painter->setPen(palette().color(QPalette::ButtonText));
    // The caption is elided on the right to the label's width left after the check box, arrow and
    // image have taken their room.
    Painter->drawText(Parts.Label, static_cast<int>(Option.textAlignment),
                      Painter->fontMetrics().elidedText(Option.text, Qt::ElideRight, Parts.Label.width()));
    Painter->restore();
}

// Width needed for the whole caption: text advance plus everything that is not label. For example,
// if the parts and insets take 20 of the 1000-pixel probe, a 60-pixel caption needs 60 + 20 + 1 =
// 81.
int TVtHeader::CaptionWidth(int Index) const
{
    if (!IsValidColumn(Index) || Column(Index).Text().isEmpty())
        return 0;
    // The label's insets do not depend on the section's width: measure them on a wide one.
    const bool Sortable = FOptions.Contains(hoShowSortGlyphs)
                          && (Index == FSortColumn || Column(Index).Options().Contains(coAllowClick));
    const int Height = std::max(height(), sectionSizeFromContents(Index).height());
    const QRect Probe(0, 0, 1000, Height);
    QStyleOptionHeader Option = SectionOption(Index, Probe);
    // A column that may become the sort column gets a pretend arrow, so its width already holds
    // the glyph.
    if (Sortable && Option.sortIndicator == QStyleOptionHeader::None)
        Option.sortIndicator = QStyleOptionHeader::SortUp;
    const TSectionParts Parts = SectionParts(Index, Option);
    const int Text = QFontMetrics(CaptionFont(Index)).horizontalAdvance(Column(Index).Text());
    return Text + Probe.width() - Parts.Label.width() + 1;
}

// Each column is fitted once until SetDesignWidth clears its flag. For example, width 60 and
// needed 81 gives 81 ≤ 90, so it widens to 81. A need of 100 exceeds 90, so the column keeps 60.
// The stretching column is left alone.
void TVtHeader::FitCaptions()
{
    // The captions were laid out for an 8-point Tahoma or Verdana; the fonts here set the same
    // text at most this much wider, the bold of a sortable column and its sort glyph included. A
    // caption that needs more than that was cut in its design font too (an image column of 20
    // pixels under a word, a long remark in brackets): its column keeps its width.
    constexpr double kCaptionGrowth = 1.5;
    // Polishing first settles the style and font, so the widths are measured as they will be
    // painted.
    ensurePolished();
    for (int Index = 0; Index < Count(); ++Index) {
        TVtColumn& Each = Column(Index);
        if (Each.FCaptionFitted)
            continue;
        Each.FCaptionFitted = true;
        const bool Auto = FOptions.Contains(hoAutoResize) && Index == FAutoSizeIndex;
        const int Needed = CaptionWidth(Index);
        if (!Auto && Each.Width() < Needed && Needed <= Each.Width() * kCaptionGrowth)
            Each.SetWidth(Needed);
    }
}

void TVtHeader::showEvent(QShowEvent* Event)
{
    // Captions are fitted before the header first shows, so it never appears with cut captions
    // that would fit.
    FitCaptions();
    QHeaderView::showEvent(Event);
}

QSize TVtHeader::sectionSizeFromContents(int LogicalIndex) const
{
    QSize Result = QHeaderView::sectionSizeFromContents(LogicalIndex);
    if (IsValidColumn(LogicalIndex)) {
        const QFontMetrics Metrics(CaptionFont(LogicalIndex));
        // Each section is at least 6 pixels taller than a line of its caption font.
        Result.setHeight(std::max(Result.height(), Metrics.height() + 6));
    }
    return Result;
}

// The button is remembered for the sectionClicked handler. A press on a column's check box is
// handled here alone, so the base class starts no click or drag for it.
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
        // The box toggles only if the release falls on the same section, though not necessarily on
        // the box. A checked box becomes unchecked, and an unchecked or mixed one becomes checked.
        if (logicalIndexAt(Event->position().toPoint()) == Logical && IsValidColumn(Logical)) {
            TVtColumn& Each = Column(Logical);
            Each.SetCheckState(IsChecked(Each.CheckState()) ? csUncheckedNormal : csCheckedNormal);
            if (OnColumnChecked)
                OnColumnChecked(Logical);
        }
        Event->accept();
        return;
    }
    // The base class emits sectionClicked during this call, so the button is cleared only after it
    // has been reported.
    QHeaderView::mouseReleaseEvent(Event);
    FPressedButton = Qt::NoButton;
}

// Tooltips show the column's hint as plain text, bounded by the section's rectangle so the tip
// goes once the mouse leaves it. With no hint any shown tip is hidden. True is returned either
// way, so the base class shows no tip of its own.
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
        QToolTip::showText(Help->globalPos(), PlainHint(Hint), viewport(),
            QRect(sectionViewportPosition(Index), 0, sectionSize(Index), height()));
    return true;
}
