/*
 * Paints the three-ring flat frame and keeps a control's palette background matched to its flat
 * state. TFlatFrame builds a TFlatState from its control's events and the application's focus
 * changes, and SetFillColor writes that state's fill into the palette. The control's paintEvent
 * then draws the background and calls Paint, which passes the same state to PaintFlatBorder.
 */
#include "ui/style/FlatFrame.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

namespace {

// A one-pixel rectangle outline inside Rect.
void FrameRect(QPainter& Painter, const QRect& Rect, const QColor& Color)
{
    // A clNone entry arrives here as an invalid colour. Such a ring, or an empty rectangle, draws
    // nothing.
    if (!Color.isValid() || Rect.width() <= 0 || Rect.height() <= 0) {
        return;
    }
    Painter.fillRect(QRect(Rect.left(), Rect.top(), Rect.width(), 1), Color);
    // QRect::bottom and right are inclusive, so all four strips lie inside Rect.
    Painter.fillRect(QRect(Rect.left(), Rect.bottom(), Rect.width(), 1), Color);
    Painter.fillRect(QRect(Rect.left(), Rect.top(), 1, Rect.height()), Color);
    Painter.fillRect(QRect(Rect.right(), Rect.top(), 1, Rect.height()), Color);
}

}  // namespace

void PaintFlatBorder(QPainter& Painter, const QRect& Rect, const TFlatState& State)
{
    Painter.save();
    QRect Ring = Rect;
    FrameRect(Painter, Ring, FlatOuterColor(State));
    // Each ring moves one pixel in on every side. A 100x22 rect gives rings of 100x22, then 98x20
    // at (1,1), then 96x18 at (2,2).
    Ring.adjust(1, 1, -1, -1);
    FrameRect(Painter, Ring, FlatMiddleColor(State));
    Ring.adjust(1, 1, -1, -1);
    FrameRect(Painter, Ring, FlatFillColor(State));
    Painter.restore();
}

// A 16-pixel font cell gives 22.
int FlatEditHeight(const QFont& Font) { return QFontMetrics(Font).height() + 6; }

TFlatFrame::TFlatFrame(QWidget* Control)
    : QObject(Control)
    , FControl(Control)
    , FReadOnly(Control->property("readOnly").toBool())
{
    FControl->installEventFilter(this);
    // Focus moving into or out of a child widget never reaches the control's own filter, so the
    // application-wide signal is watched instead.
    connect(qApp, &QApplication::focusChanged, this, &TFlatFrame::FocusChanged);
    SetFillColor();
}

bool TFlatFrame::Owns(const QWidget* Widget) const
{
    return Widget != nullptr && (Widget == FControl || FControl->isAncestorOf(Widget));
}

TFlatState TFlatFrame::State() const
{
    TFlatState State;
    // Focus held by a child of the control, such as an inner editor, counts as focus on the
    // control.
    State.Focused = FControl->hasFocus() || Owns(QApplication::focusWidget());
    State.Hot = FHot;
    State.Enabled = FControl->isEnabled();
    State.ReadOnly = FReadOnly;
    State.Required = FRequired;
    return State;
}

void TFlatFrame::SetReadOnly(bool ReadOnly)
{
    if (FReadOnly != ReadOnly) {
        FReadOnly = ReadOnly;
        Refresh();
    }
}

void TFlatFrame::SetRequired(bool Required)
{
    if (FRequired != Required) {
        FRequired = Required;
        Refresh();
    }
}

void TFlatFrame::Refresh()
{
    SetFillColor();
    FControl->update();
}

void TFlatFrame::SetFillColor()
{
    // Entered again through the PaletteChange that setPalette sends, which the filter turns into
    // Refresh.
    if (FUpdating) {
        return;
    }
    const QColor Fill = FlatFillColor(State());
    QPalette Palette = FControl->palette();
    bool Changed = false;
    // All three groups get the fill, so the colour holds while the window is inactive or the
    // control is disabled.
    for (const auto Group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto Role : {QPalette::Base, QPalette::Window}) {
            if (Palette.color(Group, Role) != Fill) {
                Palette.setColor(Group, Role, Fill);
                Changed = true;
            }
        }
    }
    // This runs on every paint, and setting an unchanged palette would only trigger another
    // repaint.
    if (!Changed) {
        return;
    }
    FUpdating = true;
    FControl->setPalette(Palette);
    FUpdating = false;
}

void TFlatFrame::Paint(QPainter& Painter) const
{
    PaintFlatBorder(Painter, FControl->rect(), State());
}

bool TFlatFrame::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FControl) {
        switch (Event->type()) {
        case QEvent::Enter:
            // A control of an inactive application does not light up under the mouse.
            if (QApplication::activeWindow() != nullptr) {
                FHot = true;
                Refresh();
            }
            break;
        case QEvent::Leave:
            FHot = false;
            Refresh();
            break;
        // The filter runs before the control's paintEvent, so the background painted next already
        // has the current fill.
        case QEvent::Paint: SetFillColor(); break;
        case QEvent::ReadOnlyChange:
            // Read through the meta-object: safe also while the control is being destroyed.
            SetReadOnly(FControl->property("readOnly").toBool());
            break;
        case QEvent::Show:
        case QEvent::EnabledChange:
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange: Refresh(); break;
        default: break;
        }
    }
    // No event is swallowed; the control still handles each one.
    return QObject::eventFilter(Watched, Event);
}

void TFlatFrame::FocusChanged(QWidget* Old, QWidget* Now)
{
    // Both sides are checked, so focus arriving and focus leaving each refresh the control.
    if (Owns(Old) || Owns(Now)) {
        Refresh();
    }
}
