/*
 * Provides the drop button and the popup machinery shared by the date and time edits. The popup is
 * built lazily by CreatePopup and watched by the edit's event filter. DropDown pushes the value
 * in, places the popup and shows it, while ClosePopup hides it and may pull the value back. The
 * button's checked state mirrors popup visibility and is kept in step by DropDown, ClosePopup and
 * the Hide filter. Focus changes show or clear the red invalid mark.
 */
#include "ui/controls/TcrDropDownEdit.h"

#include "ui/controls/TcrInlineEditButton.h"
#include "ui/style/ColorProfile.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

TcrDropButton::TcrDropButton(QWidget* Parent)
    : QAbstractButton(Parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TcrDropButton::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    // The face shows pressed while held or while the popup is open, but never while disabled.
    PaintFlatButtonFace(Painter, rect(), (isDown() || isChecked()) && isEnabled());
    if (PaintGlyph)
        PaintGlyph(Painter, rect(), isEnabled());
}

TcrDropDownEdit::TcrDropDownEdit(QWidget* Parent)
    : TcrCustomEdit(Parent)
    , FButton(new TcrDropButton(this))
{
    FButton->setObjectName(QStringLiteral("DropButton"));
    FButton->setCheckable(true);
    // A click outside the open popup closes it and must not open it again.
    FButton->setAttribute(Qt::WA_NoMouseReplay);
    connect(FButton, &QAbstractButton::clicked, this, [this] {
        // The checkable button has already toggled itself by now, and DropDown or ClosePopup then
        // sets its state to match the popup.
        if (PopupVisible())
            ClosePopup(false);
        else
            DropDown();
    });
    LayoutButton();
}

QFrame* TcrDropDownEdit::Popup()
{
    if (!FPopup) {
        FPopup = CreatePopup();
        // The filter lets eventFilter see Escape and the popup's hiding.
        FPopup->installEventFilter(this);
    }
    return FPopup;
}

bool TcrDropDownEdit::PopupVisible() const
{
    return FPopup && FPopup->isVisible();
}

void TcrDropDownEdit::DropDown()
{
    if (isReadOnly() || !isEnabled() || PopupVisible()) {
        // A click in a blocked state toggled the button, so it is set back to match the popup.
        FButton->setChecked(PopupVisible());
        return;
    }
    QFrame* Frame = Popup();
    // The value goes in before adjustSize, so the frame fits the calendar's content.
    SetPopupValue();
    Frame->adjustSize();
    // Below the edit, or above it when the screen ends; within the screen horizontally.
    QPoint Position = mapToGlobal(QPoint(0, height()));
    if (const QScreen* Screen = screen()) {
        const QRect Available = Screen->availableGeometry();
        // For example, an edit bottom at global y 900 with a 200-high popup and an available
        // bottom of 1039 overflows, so the popup goes to the edit's top minus 200.
        if (Position.y() + Frame->height() > Available.bottom())
            Position.setY(mapToGlobal(QPoint(0, 0)).y() - Frame->height());
        // The max keeps the upper bound at or above the lower for a popup wider than the screen,
        // as std::clamp requires. An edit at x 1800 with a 250-wide popup on a screen ending at
        // 1919 moves it to 1669.
        Position.setX(std::clamp(
            Position.x(), Available.left(), std::max(Available.left(), Available.right() - Frame->width())));
    }
    Frame->move(Position);
    Frame->show();
    FButton->setChecked(true);
}

void TcrDropDownEdit::ClosePopup(bool Accept)
{
    if (!PopupVisible())
        return;
    // FClosing tells the Hide filter that this hide is ClosePopup's own.
    FClosing = true;
    FPopup->hide();
    FClosing = false;
    FButton->setChecked(false);
    // The value is taken after hiding, and a read-only edit never takes it.
    if (Accept && !isReadOnly())
        AcceptPopupValue();
}

bool TcrDropDownEdit::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FPopup) {
        if (Event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
            ClosePopup(false);
            return true;
        }
        // Hidden by a click outside: closed without accepting.
        if (Event->type() == QEvent::Hide && !FClosing)
            FButton->setChecked(false);
    }
    return TcrCustomEdit::eventFilter(Watched, Event);
}

void TcrDropDownEdit::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Down && (Event->modifiers() & Qt::AltModifier)) {
        DropDown();
        Event->accept();
        return;
    }
    TcrCustomEdit::keyPressEvent(Event);
}

void TcrDropDownEdit::resizeEvent(QResizeEvent* Event)
{
    TcrCustomEdit::resizeEvent(Event);
    LayoutButton();
}

void TcrDropDownEdit::changeEvent(QEvent* Event)
{
    TcrCustomEdit::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange)
        FButton->setEnabled(isEnabled());
}

void TcrDropDownEdit::LayoutButton()
{
    const QRect Client = rect().adjusted(2, 2, -2, -2);
    // For example, height 21 gives Client 17 and a 17-wide button, while height 16 gives Client 12
    // but a 15-wide button.
    const int Width = std::max(Client.height(), 15);
    FButton->setGeometry(Client.right() + 1 - Width, Client.top(), Width, Client.height());
    SetButtonSpace(Width + 1);
}

void TcrDropDownEdit::MarkInvalid(bool Invalid)
{
    if (Invalid == FMarked)
        return;
    QPalette Palette = palette();
    // The old colour is stored only on the change to red, and the FMarked check keeps red from
    // ever being stored as the old colour.
    if (Invalid)
        FFontColor = Palette.color(QPalette::Active, QPalette::Text);
    const QColor Color = Invalid ? QColor(255, 0, 0) : FFontColor;
    Palette.setColor(QPalette::Active, QPalette::Text, Color);
    Palette.setColor(QPalette::Inactive, QPalette::Text, Color);
    setPalette(Palette);
    FMarked = Invalid;
}

void TcrDropDownEdit::focusInEvent(QFocusEvent* Event)
{
    // The user edits in the normal colour.
    MarkInvalid(false);
    TcrCustomEdit::focusInEvent(Event);
}

void TcrDropDownEdit::focusOutEvent(QFocusEvent* Event)
{
    TcrCustomEdit::focusOutEvent(Event);
    // Focus lost to the open popup does not mark the text, and the value is checked once the popup
    // closes and focus leaves again.
    if (!PopupVisible())
        MarkInvalid(!ValueValid());
}
