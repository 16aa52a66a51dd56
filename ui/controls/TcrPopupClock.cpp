/*
 * Builds the time picker popup: an hour grid above a minute grid on a shared panel, plus a small
 * button that toggles between the compact and full forms. The compact state is not stored on its
 * own; it is read back from the minute grid's format. SetCompact changes that format, the button's
 * glyph and the fixed height together. resizeEvent lays out every child from the current size, so
 * each height change made by SetCompact rearranges them. A pick in either grid calls the owner's
 * OnAccept when one is set.
 */
#include "ui/controls/TcrPopupClock.h"

#include "ui/controls/TcrClockGrid.h"
#include "ui/style/ColorProfile.h"
#include "ui/style/ResourceLookup.h"

#include <QAbstractButton>
#include <QPainter>

namespace {
constexpr int kWidth = 279;
constexpr int kCompactHeight = 99;
constexpr int kFullHeight = 243;
constexpr int kButtonBar = 19;

// The image is returned in whatever state LoadResourceBitmap leaves it; the button draws it
// unchecked.
QImage LoadGlyph(const QString& Name)
{
    QImage Image;
    LoadResourceBitmap(Name, Image);
    return Image;
}

// The flat button with the program's "MORE" or "LESS" bitmap (two stacked chevrons).
class TMoreLessButton : public QAbstractButton
{
public:
    explicit TMoreLessButton(QWidget* Parent)
        : QAbstractButton(Parent)
    {
        setFocusPolicy(Qt::NoFocus);
    }
    bool More = true;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter Painter(this);
        // The face and border appear only while the button is hovered or pressed; otherwise only
        // the glyph is drawn, which gives the flat look.
        if (isDown() || underMouse()) {
            Painter.fillRect(rect(), ProfileColor(isDown() ? ceButtonFacePressed : ceButtonFace));
            Painter.setPen(ProfileColor(ceOuterNormal));
            Painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        // Static locals load each glyph once, on the first paint of any such button, and share it
        // from then on.
        static const QImage MoreGlyph = LoadGlyph(QStringLiteral("MORE"));
        static const QImage LessGlyph = LoadGlyph(QStringLiteral("LESS"));
        const QImage& Glyph = More ? MoreGlyph : LessGlyph;
        // Centres the glyph; integer division rounds an odd leftover pixel towards the top left.
        Painter.drawImage((width() - Glyph.width()) / 2, (height() - Glyph.height()) / 2, Glyph);
    }
};
}  // namespace

TcrPopupClock::TcrPopupClock(QWidget* Parent)
    : QFrame(Parent, Qt::Popup)
    , FGridsPanel(new QWidget(this))
    , FHourGrid(new TcrHourGrid(FGridsPanel))
    , FMinuteGrid(new TcrMinuteGrid(FGridsPanel))
    , FMoreLessBtn(new TMoreLessButton(this))
{
    setObjectName(QStringLiteral("PopupClock"));
    QPalette Palette = palette();
    Palette.setColor(QPalette::Window, ProfileColor(ceFillNormal));
    setPalette(Palette);
    setAutoFillBackground(true);
    FMoreLessBtn->setObjectName(QStringLiteral("MoreLessButton"));
    // An hour accepts only on a double click, while the minute grid accepts on its single pick;
    // both do nothing while OnAccept is unset.
    FHourGrid->OnDoubleClick = [this] { if (OnAccept) OnAccept(); };
    FMinuteGrid->OnPicked = [this] { if (OnAccept) OnAccept(); };
    connect(FMoreLessBtn, &QAbstractButton::clicked, this, [this] { SetCompact(!Compact()); });
    // The popup starts compact, at the smaller of the two fixed heights that SetCompact switches
    // between.
    setFixedSize(kWidth, kCompactHeight);
}

bool TcrPopupClock::Compact() const
{
    // Compact means the minute grid offers only the five-minute marks.
    return FMinuteGrid->GridFormat() == gfUp5Minutes;
}

void TcrPopupClock::SetCompact(bool Value)
{
    FMinuteGrid->SetGridFormat(Value ? gfUp5Minutes : gfUp1Minutes);
    // The cast holds because the constructor always creates FMoreLessBtn as a TMoreLessButton.
    static_cast<TMoreLessButton*>(FMoreLessBtn)->More = Value;
    FMoreLessBtn->update();
    setFixedSize(kWidth, Value ? kCompactHeight : kFullHeight);
}

void TcrPopupClock::SetValue(TDateTime Value)
{
    FTime = Value;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int MSec = 0;
    DecodeTime(Value, Hour, Minute, Second, MSec);
    FHourGrid->SetHour(Hour);
    // The form is chosen before the minute is set, so the minute exists in the grid. Example:
    // 10:35 opens compact, while 10:37 opens the full grid where 37 can be selected.
    SetCompact(Minute % 5 == 0);
    FMinuteGrid->SetMinute(Minute);
}

TDateTime TcrPopupClock::Value()
{
    // Re-encodes from the grids on each call, so the result is the current selection with second
    // and millisecond 0, not the value passed to SetValue.
    FTime = EncodeTime(FHourGrid->Hour(), FMinuteGrid->Minute(), 0, 0);
    return FTime;
}

void TcrPopupClock::resizeEvent(QResizeEvent* Event)
{
    QFrame::resizeEvent(Event);
    // The hour grid keeps the height of the compact form; the minute grid takes the rest.
    const int CompactPanelHeight = kCompactHeight - kButtonBar;
    // Example: at the full height of 243 the grids panel is 224 high; the hour grid is 80 / 2 - 2
    // = 38 high at y 1, and the minute grid starts at y 40 and is 224 - 40 - 2 = 182 high. At the
    // compact height the minute grid is 38 high.
    FGridsPanel->setGeometry(0, 0, width(), height() - kButtonBar);
    FHourGrid->setGeometry(1, 1, width() - 4, CompactPanelHeight / 2 - 2);
    FMinuteGrid->setGeometry(
        1, CompactPanelHeight / 2, width() - 2, FGridsPanel->height() - CompactPanelHeight / 2 - 2);
    // The button is 17 by 17 pixels in the bottom right corner, with one pixel left between it and
    // the right edge.
    FMoreLessBtn->setGeometry(width() - 18, height() - kButtonBar, 17, kButtonBar - 2);
}
