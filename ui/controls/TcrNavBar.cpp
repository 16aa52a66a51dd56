/*
 * Draws a vertical list of captioned items inside a one-pixel frame, with optional scroll strips
 * above and below, and tracks the hovered, pressed and active item from mouse events. FFirstItem
 * is the index of the item shown at the top of ItemArea. ItemBox takes positions relative to it,
 * and ItemAt adds it back to turn a point into an item index. Releasing the mouse over the item it
 * was pressed on makes that item active through SetActiveItem, which scrolls it into view and
 * fires OnChanged. Strip clicks, resizing and ClearItems keep FFirstItem within the item count.
 */
#include "ui/controls/TcrNavBar.h"

#include "foundation/Exception.h"
#include "foundation/FormatText.h"
#include "ui/style/ColorProfile.h"

#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {
// The scroll strips, as StripAt names them.
constexpr int kTopStripPart = -2;
// Both strip values are nonzero, so mousePressEvent can use StripAt's result as a condition; 0
// means no strip.
constexpr int kBottomStripPart = -3;

// Caption lines wrapped at word boundaries within Width; a word wider than the width ends in an
// ellipsis.
QStringList WrapCaption(const QString& Caption, const QFontMetrics& Metrics, int Width)
{
    // Greedy wrapping: a word joins the current line while the joined line fits, else it starts a
    // new one. A line's first word is always taken, and elidedText then cuts it if too wide. A
    // caption of only spaces gives no lines.
    QStringList Lines;
    QString Line;
    for (const QString& Word : Caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString Candidate = Line.isEmpty() ? Word : Line + QLatin1Char(' ') + Word;
        if (Metrics.horizontalAdvance(Candidate) <= Width || Line.isEmpty()) {
            Line = Candidate;
            continue;
        }
        Lines << Line;
        Line = Word;
    }
    if (!Line.isEmpty())
        Lines << Line;
    for (QString& Each : Lines)
        Each = Metrics.elidedText(Each, Qt::ElideRight, Width);
    return Lines;
}
}  // namespace

TcrCustomNavBar::TcrCustomNavBar(QWidget* Parent)
    : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(100, 200);
}

void TcrCustomNavBar::AddItem(const QString& Caption)
{
    FItems.push_back(TcrNavItem{Caption});
    update();
}

void TcrCustomNavBar::SetCaption(int Index, const QString& Caption)
{
    FItems.at(Index).Caption = Caption;
    update();
}

void TcrCustomNavBar::ClearItems()
{
    FItems.clear();
    // -1 means no item for all three indices. OnChanged is not fired here.
    FActiveItem = -1;
    FHoverItem = -1;
    FPressedItem = -1;
    FFirstItem = 0;
    update();
}

void TcrCustomNavBar::SetItemHeight(int Value)
{
    // At least 1, since VisibleCount divides by the item height.
    FItemHeight = std::max(1, Value);
    update();
}

void TcrCustomNavBar::SetScrollType(TnbScrollType Value)
{
    FScrollType = Value;
    update();
}

void TcrCustomNavBar::SetActiveItem(int Value)
{
    // Any value below -1 means no active item. The equality test comes before the bounds test, so
    // setting the current value again neither raises nor fires OnChanged.
    if (Value < -1)
        Value = -1;
    if (Value == FActiveItem)
        return;
    if (Value >= Count())
        RaiseError(FormatText(QStringLiteral("ActiveIndex out of bounds (%d)"), {Value}));
    FActiveItem = Value;
    // An item above the top becomes the first shown, and one below the bottom becomes the last.
    // For example, with 4 visible and FFirstItem 0, item 6 gives FFirstItem 3.
    if (Value >= 0) {
        if (Value < FFirstItem)
            FFirstItem = Value;
        else if (Value >= FFirstItem + VisibleCount())
            FFirstItem = std::max(0, Value - VisibleCount() + 1);
    }
    FireEvent(OnChanged, this);
    update();
}

bool TcrCustomNavBar::StripsShown() const
{
    switch (FScrollType) {
    case stAlways:
        return true;
    case stNone:
        return false;
    case stAutomatic:
        break;
    }
    // The strips show once all items together are taller than the inside of the frame (the height
    // less its two border rows). The product is computed in long long.
    return static_cast<long long>(FItemHeight) * Count() > height() - 2;
}

QRect TcrCustomNavBar::ItemArea() const
{
    const int Strip = StripsShown() ? kScrollBarHeight : 0;
    // One pixel of frame on every side, plus kScrollBarHeight at top and bottom while the strips
    // show.
    return rect().adjusted(1, 1 + Strip, -1, -1 - Strip);
}

int TcrCustomNavBar::VisibleCount() const
{
    // Only whole items count: an area 100 high with items 30 high shows 3.
    return std::max(0, ItemArea().height() / FItemHeight);
}

QRect TcrCustomNavBar::ItemBox(int Position) const
{
    const QRect Area = ItemArea();
    // Position counts from FFirstItem. Each box is inset by kItemMargin on every side, which
    // leaves a gap between neighbours.
    return QRect(Area.left(), Area.top() + Position * FItemHeight, Area.width(), FItemHeight)
        .adjusted(kItemMargin, kItemMargin, -kItemMargin, -kItemMargin);
}

int TcrCustomNavBar::ItemAt(QPoint Point) const
{
    const QRect Area = ItemArea();
    for (int Position = 0; Position < Count(); ++Position) {
        // Boxes are clipped to the item area, so a box hidden behind a strip or the frame takes no
        // hit. A position past the last item gives -1.
        const QRect Box = ItemBox(Position) & Area;
        if (Box.contains(Point)) {
            const int Index = Position + FFirstItem;
            return Index < Count() ? Index : -1;
        }
    }
    return -1;
}

int TcrCustomNavBar::CaptionItemHeight() const
{
    const QFontMetrics Metrics(font());
    // All boxes have the same width, so box 0 gives the text width for every caption.
    const int Width = ItemBox(0).adjusted(kTextInset, kTextInset, -kTextInset, -kTextInset).width();
    qsizetype Lines = 1;
    for (const TcrNavItem& Item : FItems)
        Lines = std::max(Lines, WrapCaption(Item.Caption, Metrics, Width).size());
    // The lines, the frame's two rows and one row for the pressed item's shift, the margins.
    return int(Lines) * Metrics.height() + 3 + 2 * kItemMargin;
}

int TcrCustomNavBar::StripAt(QPoint Point) const
{
    if (!StripsShown())
        return 0;
    // Only y is tested, so a click anywhere across a strip's rows counts.
    if (Point.y() < kScrollBarHeight)
        return kTopStripPart;
    if (Point.y() >= height() - kScrollBarHeight)
        return kBottomStripPart;
    return 0;
}

void TcrCustomNavBar::PaintArrow(QPainter& Painter, bool Up, bool Enabled)
{
    // Each arrow is 5 pixels wide and 3 high: the up arrow lies 4–6 pixels below the top edge, the
    // down arrow 5–7 pixels above the bottom.
    const int X = width() / 2;
    const int H = height();
    auto Triangle = [&](int Shift, const QColor& Color) {
        QPolygon Points;
        if (Up)
            Points << QPoint(X - 2 + Shift, 6 + Shift) << QPoint(X + 2 + Shift, 6 + Shift)
                   << QPoint(X + Shift, 4 + Shift);
        else
            Points << QPoint(X - 2 + Shift, H - 7 + Shift) << QPoint(X + 2 + Shift, H - 7 + Shift)
                   << QPoint(X + Shift, H - 5 + Shift);
        Painter.setPen(Color);
        Painter.setBrush(Color);
        Painter.drawPolygon(Points);
    };
    if (Enabled) {
        Triangle(0, Qt::black);
        return;
    }
    // A disabled arrow is a grey triangle over a white copy shifted one pixel right and down.
    Triangle(1, Qt::white);
    Triangle(0, QColor(128, 128, 128));
}

void TcrCustomNavBar::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    const QColor Frame = ProfileColor(ceOuterNormal);
    Painter.fillRect(rect(), ProfileColor(ceFillNormal));
    Painter.setPen(Frame);
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (StripsShown()) {
        const QRect Top(0, 0, width(), 12);
        const QRect Bottom(0, height() - 12, width(), 12);
        for (const QRect& Strip : {Top, Bottom}) {
            Painter.fillRect(Strip, ProfileColor(ceStripBackground));
            Painter.setPen(Frame);
            Painter.setBrush(Qt::NoBrush);
            Painter.drawRect(Strip.adjusted(0, 0, -1, -1));
        }
        PaintArrow(Painter, true, FFirstItem > 0 && isEnabled());
        PaintArrow(Painter, false, VisibleCount() + FFirstItem < Count() && isEnabled());
    }
    // Clipping to the item area keeps items off the strips and the frame.
    Painter.setClipRect(ItemArea());
    Painter.setFont(font());
    const QFontMetrics Metrics(font());
    for (int Index = FFirstItem; Index < Count(); ++Index) {
        QRect Box = ItemBox(Index - FFirstItem);
        if (Box.top() > height())
            break;
        const bool Active = Index == FActiveItem;
        const bool Lit = Index == FHoverItem || Index == FPressedItem;
        const QColor Fill = ProfileColor(Active ? ceNavItemFillActive : (Lit ? ceNavItemFillHot : ceNavItemFill));
        const QColor Border = ProfileColor(Active ? ceNavItemFrameActive : (Lit ? ceNavItemFrameHot : ceNavItemFrame));
        // The pressed item's box moves one pixel right and down, keeping its right and bottom
        // edges.
        if (Index == FPressedItem)
            Box.adjust(1, 1, 0, 0);
        // An invalid profile colour leaves that part undrawn.
        if (Fill.isValid())
            Painter.fillRect(Box, Fill);
        if (Border.isValid()) {
            Painter.setPen(Border);
            Painter.setBrush(Qt::NoBrush);
            Painter.drawRect(Box.adjusted(0, 0, -1, -1));
        }
        const QRect Text = Box.adjusted(kTextInset, kTextInset, -kTextInset, -kTextInset);
        Painter.setPen(isEnabled() ? palette().color(QPalette::WindowText)
                                   : palette().color(QPalette::Disabled, QPalette::WindowText));
        // The per-item clip set below is undone by restore, so the next item starts from the item
        // area's clip again.
        Painter.save();
        const QStringList Lines = WrapCaption(FItems[Index].Caption, Metrics, Text.width());
        // A caption that wraps past the inset may use the whole inside of the item's frame,
        // centred, so that its second line is not cut off; the frame stays clear of it.
        const int LinesHeight = int(Lines.size()) * Metrics.height();
        const bool Overflows = LinesHeight > Text.height();
        const QRect TextArea = Overflows ? Box.adjusted(1, 1, -1, -1) : Text;
        Painter.setClipRect(TextArea & ItemArea());
        // An overflowing caption is centred in the frame's inside: a 40-pixel area with 32 pixels
        // of lines starts 4 pixels down.
        int Top = Overflows ? TextArea.top() + std::max(0, (TextArea.height() - LinesHeight) / 2)
                            : Text.top();
        for (const QString& Line : Lines) {
            if (Top >= TextArea.bottom())
                break;
            // Lines keep the inset's left edge and width even when they overflow vertically.
            Painter.drawText(QRect(Text.left(), Top, Text.width(), Metrics.height()),
                Qt::AlignHCenter | Qt::AlignTop, Line);
            Top += Metrics.height();
        }
        Painter.restore();
    }
}

void TcrCustomNavBar::mousePressEvent(QMouseEvent* Event)
{
    const QPoint Point = Event->position().toPoint();
    const int Hit = ItemAt(Point);
    // Pressing the active item records no press, so its release changes nothing.
    FPressedItem = Hit == FActiveItem ? -1 : Hit;
    update();
    // ItemAt gives -1 inside a strip, because item boxes are clipped to the item area. A strip
    // click scrolls one item only while there is one to scroll to.
    if (const int Strip = StripAt(Point)) {
        if (Strip == kTopStripPart && FFirstItem > 0)
            --FFirstItem;
        else if (Strip == kBottomStripPart && VisibleCount() + FFirstItem < Count())
            ++FFirstItem;
        setFocus(Qt::MouseFocusReason);
        update();
    }
    QWidget::mousePressEvent(Event);
}

void TcrCustomNavBar::mouseReleaseEvent(QMouseEvent* Event)
{
    const int Pressed = FPressedItem;
    FPressedItem = -1;
    update();
    // The item becomes active only if the release is over the same item; moving off it before
    // release cancels.
    if (Pressed >= 0 && Pressed == ItemAt(Event->position().toPoint()))
        SetActiveItem(Pressed);
    QWidget::mouseReleaseEvent(Event);
}

void TcrCustomNavBar::mouseMoveEvent(QMouseEvent* Event)
{
    QWidget::mouseMoveEvent(Event);
    const int Hit = ItemAt(Event->position().toPoint());
    if (Hit != FHoverItem) {
        FHoverItem = Hit;
        update();
    }
}

void TcrCustomNavBar::leaveEvent(QEvent* Event)
{
    FHoverItem = -1;
    update();
    QWidget::leaveEvent(Event);
}

void TcrCustomNavBar::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    // A taller bar shows more items: it scrolls back as far as they leave room, to the first item
    // once all fit.
    const int Last = std::max(0, Count() - VisibleCount());
    // For example, with 10 items and 4 visible, FFirstItem is held at 6 or less.
    if (FFirstItem > Last) {
        FFirstItem = Last;
        update();
    }
}

void TcrCustomNavBar::wheelEvent(QWheelEvent* Event)
{
    // Accepting the wheel event keeps it from reaching the parent widget, and the bar does not
    // scroll on it.
    Event->accept();
}

void TcrCustomNavBar::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    // Repaints so the arrows and captions take their enabled or disabled colours.
    if (Event->type() == QEvent::EnabledChange)
        update();
}
