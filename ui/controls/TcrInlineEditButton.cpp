/*
 * Wires and paints the small embedded button. Clicks reach OnClick through QAbstractButton's
 * clicked signal, but only while FAllowClick is set. Painting draws a flat face with a small
 * triangle centred in it. The face and arrow painters are free functions declared in the header,
 * so any QPainter user can draw the same parts.
 */
#include "ui/controls/TcrInlineEditButton.h"

#include "ui/style/ColorProfile.h"

#include <QPainter>
#include <QPolygon>

TcrInlineEditButton::TcrInlineEditButton(QWidget* Parent)
    : QAbstractButton(Parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(25, 25);
    // AllowClick is read at click time, so switching it off takes effect at once. clicked is still
    // emitted, and only OnClick is held back.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (FAllowClick)
            FireEvent(OnClick, this);
    });
}

void TcrInlineEditButton::SetArrowDirection(TArrowDirection Value)
{
    FArrowDirection = Value;
    update();
}

void TcrInlineEditButton::SetAllowClick(bool Value)
{
    FAllowClick = Value;
    update();
}

void PaintFlatButtonFace(QPainter& Painter, const QRect& Rect, bool Pressed)
{
    Painter.fillRect(Rect, ProfileColor(Pressed ? ceButtonFacePressed : ceButtonFace));
    Painter.setPen(ProfileColor(ceOuterNormal));
    Painter.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the one-pixel outline inside Rect: a 25×25 button draws its
    // frame on columns and rows 0 to 24.
    Painter.drawRect(Rect.adjusted(0, 0, -1, -1));
}

void PaintButtonArrow(QPainter& Painter, QPoint Centre, TArrowDirection Direction, bool Enabled)
{
    const int X = Centre.x();
    const int Y = Centre.y();
    QPolygon Points;
    switch (Direction) {
    case adUp:
        // Each triangle is 5 pixels across and 3 deep. For example, centre (12,12) gives (10,11),
        // (14,11) and (12,13).
        Points << QPoint(X - 2, Y - 1) << QPoint(X + 2, Y - 1) << QPoint(X, Y + 1);
        break;
    case adDown:
        Points << QPoint(X - 2, Y + 1) << QPoint(X + 2, Y + 1) << QPoint(X, Y - 1);
        break;
    case adLeft:
        Points << QPoint(X + 1, Y - 2) << QPoint(X - 1, Y) << QPoint(X + 1, Y + 2);
        break;
    case adRight:
        Points << QPoint(X - 1, Y - 2) << QPoint(X + 1, Y) << QPoint(X - 1, Y + 2);
        break;
    }
    Painter.setPen(Enabled ? QColor(Qt::black) : QColor(128, 128, 128));
    Painter.setBrush(ProfileColor(ceOuterNormal));
    Painter.drawPolygon(Points);
}

void TcrInlineEditButton::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    // A disabled or non-clickable button is drawn unpressed, even while the mouse holds it down.
    PaintFlatButtonFace(Painter, rect(), isDown() && isEnabled() && FAllowClick);
    PaintButtonArrow(Painter, QPoint(width() / 2, height() / 2), FArrowDirection, isEnabled());
}
