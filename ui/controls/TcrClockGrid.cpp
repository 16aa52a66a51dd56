/*
 * Draws a grid of equal cells with one selected cell and maps mouse presses to cells; subclasses
 * supply each cell's text and turn a picked cell into their value. TcrHourGrid lays out 24 hours
 * as 12 by 2, and TcrMinuteGrid shows either every minute as 5 by 12 or the twelve five-minute
 * marks as 6 by 2. A press selects the cell, then calls CellPicked. The setters clamp the value
 * and select its cell, so the value and the highlight stay in step.
 */
#include "ui/controls/TcrClockGrid.h"

#include "ui/style/ColorProfile.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

TcrClockGrid::TcrClockGrid(QColor FrameColor, QWidget* Parent)
    : QWidget(Parent)
    , FFrameColor(FrameColor)
{
    setFocusPolicy(Qt::NoFocus);
}

void TcrClockGrid::SetSize(int ColCount, int RowCount)
{
    FColCount = ColCount;
    FRowCount = RowCount;
    // Both counts must be at least 1, because ColumnWidth and RowHeight divide by them; here only
    // the upper end of the selection is pulled inside the new size.
    FCol = std::min(FCol, ColCount - 1);
    FRow = std::min(FRow, RowCount - 1);
    update();
}

void TcrClockGrid::Select(int Col, int Row)
{
    FCol = Col;
    FRow = Row;
    update();
}

int TcrClockGrid::ColumnWidth() const
{
    // The width left after the count-1 grid lines is split evenly, and the remainder stays unused
    // at the right. Example: width 100 with 12 columns gives (100-11)/12 = 7, so cells step by 8
    // and the last one ends at x 94.
    return std::max(1, (width() - kGridLineWidth * (FColCount - 1)) / FColCount);
}

int TcrClockGrid::RowHeight() const
{
    return std::max(1, (height() - kGridLineWidth * (FRowCount - 1)) / FRowCount);
}

bool TcrClockGrid::CellAt(QPoint Point, int& Col, int& Row) const
{
    // Dividing by the pitch (cell plus line) counts a point on a grid line as the cell to its left
    // or above. The sign test is still needed because integer division rounds toward zero, which
    // would map x -1..-7 to column 0.
    const int X = Point.x() / (ColumnWidth() + kGridLineWidth);
    const int Y = Point.y() / (RowHeight() + kGridLineWidth);
    if (Point.x() < 0 || Point.y() < 0 || X >= FColCount || Y >= FRowCount)
        return false;
    Col = X;
    Row = Y;
    return true;
}

void TcrClockGrid::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Painter.fillRect(rect(), ProfileColor(ceFillNormal));
    const int Width = ColumnWidth();
    const int Height = RowHeight();
    for (int Row = 0; Row < FRowCount; ++Row) {
        for (int Col = 0; Col < FColCount; ++Col) {
            // Each cell starts at its index times the pitch; right()+1 and bottom()+1 are the
            // one-pixel gaps where its grid lines go.
            const QRect Cell(Col * (Width + kGridLineWidth), Row * (Height + kGridLineWidth), Width, Height);
            const bool Selected = Col == FCol && Row == FRow;
            if (Selected)
                Painter.fillRect(Cell, palette().color(QPalette::Highlight));
            Painter.setPen(Selected ? palette().color(QPalette::HighlightedText)
                                    : palette().color(QPalette::Text));
            Painter.drawText(Cell, Qt::AlignCenter, CellText(Col, Row));
            Painter.setPen(palette().color(QPalette::Mid));
            // No inner line follows the last column or row; the frame drawn after the loop closes
            // the outer edge.
            if (Col + 1 < FColCount)
                Painter.drawLine(Cell.right() + 1, Cell.top(), Cell.right() + 1, Cell.bottom() + 1);
            if (Row + 1 < FRowCount)
                Painter.drawLine(Cell.left(), Cell.bottom() + 1, Cell.right() + 1, Cell.bottom() + 1);
        }
    }
    Painter.setPen(FFrameColor);
    Painter.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the one-pixel frame inside the widget.
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TcrClockGrid::mousePressEvent(QMouseEvent* Event)
{
    int Col = 0;
    int Row = 0;
    // Select updates the highlight and CellPicked updates the subclass value; a press outside
    // every cell changes nothing but is still accepted.
    if (CellAt(Event->position().toPoint(), Col, Row)) {
        Select(Col, Row);
        CellPicked(Col, Row);
    }
    Event->accept();
}

void TcrClockGrid::contextMenuEvent(QContextMenuEvent* Event)
{
    // Accepting the event without showing a menu keeps the right-click menu request from reaching
    // the parent.
    Event->accept();
}

TcrHourGrid::TcrHourGrid(QWidget* Parent)
    : TcrClockGrid(QColor(0, 0, 128), Parent)
{
    setObjectName(QStringLiteral("HourGrid"));
    SetSize(12, 2);
}

void TcrHourGrid::SetHour(int Value)
{
    // Out-of-range hours are clamped, e.g. 25 becomes 23.
    FHour = std::clamp(Value, 0, 23);
    // Hours 0 to 11 take the top row and 12 to 23 the second: 15 selects column 3, row 1.
    Select(FHour % 12, FHour > 11 ? 1 : 0);
}

QString TcrHourGrid::CellText(int Col, int Row) const
{
    return QString::number(Row * 12 + Col);
}

void TcrHourGrid::CellPicked(int Col, int Row)
{
    FHour = Col + 12 * Row;
}

void TcrHourGrid::mouseDoubleClickEvent(QMouseEvent* Event)
{
    Event->accept();
    // The press that begins a double click has already set the hour through CellPicked, so the
    // handler can read Hour.
    if (OnDoubleClick)
        OnDoubleClick();
}

TcrMinuteGrid::TcrMinuteGrid(QWidget* Parent)
    : TcrClockGrid(QColor(192, 192, 192), Parent)
{
    setObjectName(QStringLiteral("MinuteGrid"));
    SetGridFormat(gfUp5Minutes);
}

void TcrMinuteGrid::SetGridFormat(TMinuteGridFormat Value)
{
    FGridFormat = Value;
    // The grid is resized for the new form first, and then the kept minute is selected again in
    // that layout.
    if (Value == gfUp1Minutes)
        SetSize(5, 12);
    else
        SetSize(6, 2);
    SetMinute(FMinute);
}

void TcrMinuteGrid::SetMinute(int Value)
{
    FMinute = std::clamp(Value, 0, 59);
    if (FGridFormat == gfUp1Minutes) {
        // One minute per cell, five to a row: 37 selects column 2, row 7.
        Select(FMinute % 5, FMinute / 5);
        return;
    }
    // Only the highlight is rounded, and FMinute keeps the exact minute. Halves round up: 37 gives
    // 39/5 = 7, the :35 mark at column 1, row 1, while 58 gives 60/5 = 12, which %12 wraps to the
    // :00 mark.
    const int Mark = ((FMinute + 2) / 5) % 12;
    Select(Mark % 6, Mark / 6);
}

QString TcrMinuteGrid::CellText(int Col, int Row) const
{
    // In the five-minute form the cell number is multiplied by 5, so column 2, row 1 reads :40;
    // the text is always two digits after a colon.
    const int Minute = FGridFormat == gfUp1Minutes ? Row * 5 + Col : (Row * 6 + Col) * 5;
    return QStringLiteral(":%1").arg(Minute, 2, 10, QLatin1Char('0'));
}

void TcrMinuteGrid::CellPicked(int Col, int Row)
{
    // Picking in the five-minute form always sets an exact multiple of five.
    FMinute = FGridFormat == gfUp1Minutes ? Row * 5 + Col : (Row * 6 + Col) * 5;
}

void TcrMinuteGrid::mouseReleaseEvent(QMouseEvent* Event)
{
    Event->accept();
    const Qt::KeyboardModifiers Blocking = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    // The release is not tied to a cell hit, so OnPicked also fires after a press that fell
    // outside every cell; a release with another button or a blocking modifier is accepted
    // silently.
    if (Event->button() == Qt::LeftButton && !(Event->modifiers() & Blocking) && OnPicked)
        OnPicked();
}
