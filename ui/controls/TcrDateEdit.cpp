/*
 * Makes a date edit on the drop-down edit base, where a mask shapes typed text and a
 * QCalendarWidget popup picks dates. FDate caches the last text that parsed. ValidDate parses the
 * fixed mask positions and updates FDate only on success, while Date re-reads the text on each
 * call. SetDate writes both text and FDate, and values move into the calendar through
 * SetPopupValue and back out through AcceptPopupValue.
 */
#include "ui/controls/TcrDateEdit.h"

#include "foundation/TextRules.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The calendar glyph of the drop button: a small page with a header bar and day dots.
void PaintCalendarGlyph(QPainter& Painter, const QRect& Rect, bool Enabled)
{
    const QColor Ink = Enabled ? QColor(Qt::black) : QColor(128, 128, 128);
    const QRect Page(Rect.center().x() - 5, Rect.center().y() - 4, 11, 9);
    Painter.setPen(Ink);
    Painter.setBrush(Qt::white);
    // A pen-drawn rectangle covers one pixel more in each direction, so shrinking it keeps the
    // outline at 11 by 9.
    Painter.drawRect(Page.adjusted(0, 0, -1, -1));
    Painter.fillRect(Page.left(), Page.top(), Page.width(), 2, Ink);
    // Two rows of three one-pixel dots, 3 pixels apart, at x offsets 2, 5 and 8 and y offsets 3
    // and 6 below the 2-pixel header.
    for (int Row = 0; Row < 2; ++Row)
        for (int Column = 0; Column < 3; ++Column)
            Painter.fillRect(Page.left() + 2 + 3 * Column, Page.top() + 3 + 3 * Row, 1, 1, Ink);
}
}  // namespace

TcrDateEdit::TcrDateEdit(QWidget* Parent)
    : TcrDropDownEdit(Parent)
{
    // In Qt's mask a 0 is an optional digit and the blank is a space, so an untouched field shows
    // only dots and spaces, which ValidDate takes as empty.
    setInputMask(QStringLiteral("00.00.0000; "));
    DropButton()->PaintGlyph = PaintCalendarGlyph;
    SetDate(TDateTime());
}

bool TcrDateEdit::ValidDate()
{
    const QString Shown = displayText();
    if (TrimText(QString(Shown).remove(QLatin1Char('.'))).isEmpty()) {
        FDate = TDateTime();
        return true;
    }
    std::int32_t Day = 0;
    std::int32_t Month = 0;
    std::int32_t Year = 0;
    TDateTime Parsed;
    // The mask fixes day at 0–1, month at 3–4 and year at 6–9. A half-typed "3 " trims to "3", and
    // TryEncodeDate rejects 31.02.2025, so FDate keeps its old value.
    if (!ParseInt(TrimText(Shown.mid(0, 2)), Day) || !ParseInt(TrimText(Shown.mid(3, 2)), Month)
        || !ParseInt(TrimText(Shown.mid(6, 4)), Year) || !TryEncodeDate(Year, Month, Day, Parsed))
        return false;
    FDate = Parsed;
    return true;
}

TDateTime TcrDateEdit::Date()
{
    // The result is ignored, so an invalid text returns the last valid FDate.
    ValidDate();
    return FDate;
}

void TcrDateEdit::SetDate(TDateTime Value)
{
    FDate = DateOf(Value);
    setText(FDate.Value == 0 ? QString() : FormatDateTime(QStringLiteral("dd.mm.yyyy"), FDate));
    // A text set by the program is a valid date or empty, so any red mark goes.
    MarkInvalid(false);
}

QCalendarWidget* TcrDateEdit::Calendar()
{
    // Popup builds the frame on its first call, which is the only place FCalendar gets set.
    Popup();
    return FCalendar;
}

QFrame* TcrDateEdit::CreatePopup()
{
    auto* Frame = new QFrame(this, Qt::Popup);
    Frame->setObjectName(QStringLiteral("CalendarPopup"));
    Frame->setFrameShape(QFrame::Box);
    auto* Layout = new QVBoxLayout(Frame);
    Layout->setContentsMargins(1, 1, 1, 1);
    FCalendar = new QCalendarWidget(Frame);
    FCalendar->setObjectName(QStringLiteral("Calendar"));
    FCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    FCalendar->setFirstDayOfWeek(Qt::Monday);
    Layout->addWidget(FCalendar);
    // A double click sends both signals, and the second ClosePopup returns at once because the
    // popup is already hidden.
    connect(FCalendar, &QCalendarWidget::activated, this, [this] { ClosePopup(true); });
    connect(FCalendar, &QCalendarWidget::clicked, this, [this] { ClosePopup(true); });
    return Frame;
}

void TcrDateEdit::SetPopupValue()
{
    const TDateTime Current = Date();
    // With no date the calendar opens on today.
    FCalendar->setSelectedDate(
        Current.Value == 0 ? QDate::currentDate() : ToQDateTime(Current).date());
}

void TcrDateEdit::AcceptPopupValue()
{
    SetDate(FromQDateTime(QDateTime(FCalendar->selectedDate(), QTime(0, 0))));
}

