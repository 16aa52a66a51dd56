/*
 * Holds the time edit's clock glyph, its reading of the masked text and its popup clock. The mask
 * gives three two-digit fields, and every change of the text runs ValidTime, which reads the
 * fields at offsets 0, 3 and 6 and stores only a valid time of day in FTime. The clock is made on
 * demand. It is seeded from the text before it opens, and an accepted pick goes back through
 * SetTime.
 */
#include "ui/controls/TcrTimeEdit.h"

#include "foundation/TextRules.h"
#include "ui/controls/TcrPopupClock.h"
#include "ui/style/ResourceLookup.h"

#include <QPainter>

namespace {
// Two digits per field with colons between, which matches the input mask and the offsets that
// FieldAt reads.
const QString kTimeFormat = QStringLiteral("hh:nn:ss");

// The clock face of the drop button, the program's "TIMEEDIT" bitmap, loaded once and shared by
// every time edit; washed out while the edit is disabled.
void PaintClockGlyph(QPainter& Painter, const QRect& Rect, bool Enabled)
{
    static const QImage Glyph = [] {
        QImage Image;
        LoadResourceBitmap(QStringLiteral("TIMEEDIT"), Image);
        return Image;
    }();
    if (Glyph.isNull())
        return;
    Painter.save();
    if (!Enabled)
        Painter.setOpacity(0.4);
    Painter.drawImage(Rect.left() + (Rect.width() - Glyph.width()) / 2,
        Rect.top() + (Rect.height() - Glyph.height()) / 2, Glyph);
    Painter.restore();
}

// A field that does not parse, such as the mask's blanks, reads as 0, so "  :30:00" gives hour 0.
int FieldAt(const QString& Text, int Position)
{
    std::int32_t Value = 0;
    if (!ParseInt(TrimText(Text.mid(Position, 2)), Value))
        return 0;
    return Value;
}
}  // namespace

TcrCustomTimeEdit::TcrCustomTimeEdit(QWidget* Parent)
    : TcrDropDownEdit(Parent)
{
    setInputMask(QStringLiteral("00:00:00; "));
    DropButton()->PaintGlyph = PaintClockGlyph;
    SetTime(TDateTime());
}

void TcrCustomTimeEdit::Change()
{
    // The text is read before the base Change, so FTime is current when the change handlers run.
    ValidTime();
    TcrDropDownEdit::Change();
}

void TcrCustomTimeEdit::SetTime(TDateTime Value)
{
    FTime = Value;
    setText(FormatDateTime(kTimeFormat, Value));
    MarkInvalid(false);
}

bool TcrCustomTimeEdit::ValidTime()
{
    const QString Shown = displayText();
    const int Hour = FieldAt(Shown, 0);
    const int Minute = FieldAt(Shown, 3);
    const int Second = FieldAt(Shown, 6);
    TDateTime Parsed;
    // 24:00:00 fails on Hour > 23 and leaves FTime as it was.
    if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59
        || !TryEncodeTime(Hour, Minute, Second, 0, Parsed))
        return false;
    FTime = Parsed;
    return true;
}

TcrPopupClock* TcrCustomTimeEdit::Clock()
{
    // Opens the popup first; FClock stays null until CreatePopup has run.
    Popup();
    return FClock;
}

QFrame* TcrCustomTimeEdit::CreatePopup()
{
    FClock = new TcrPopupClock(this);
    FClock->OnAccept = [this] { ClosePopup(true); };
    return FClock;
}

void TcrCustomTimeEdit::SetPopupValue()
{
    // The text is read again so the clock opens at what is typed; an invalid text leaves the last
    // valid time.
    ValidTime();
    FClock->SetValue(FTime);
}

void TcrCustomTimeEdit::AcceptPopupValue()
{
    const QString Before = text();
    SetTime(FClock->Value());
    // An accepted pick is a change even when it shows the same text.
    if (text() == Before)
        FireEvent(OnChange, this);
}

