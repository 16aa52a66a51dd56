#pragma once
#include "ui/style/NotifyEvent.h"

#include <QAbstractButton>

// adUp draws a downward triangle and adDown an upward one: the value names the step the owner
// takes, not the picture.
enum TArrowDirection { adUp, adDown, adLeft, adRight };

// The small flat button that the spin edit and the edit with a button embed. It never takes the
// focus (the owning edit keeps it). A click reaches OnClick only while AllowClick is on; the owner
// switches it off while it is read-only.
class TcrInlineEditButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TcrInlineEditButton(QWidget* Parent = nullptr);

    TArrowDirection ArrowDirection() const { return FArrowDirection; }
    void SetArrowDirection(TArrowDirection Value);
    bool AllowClick() const { return FAllowClick; }
    void SetAllowClick(bool Value);

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    TArrowDirection FArrowDirection = adUp;
    bool FAllowClick = true;
};

// Paints a flat button face (pressed or not) with its frame into Rect.
void PaintFlatButtonFace(QPainter& Painter, const QRect& Rect, bool Pressed);
// The small filled triangle of a flat button, centred at Centre.
void PaintButtonArrow(QPainter& Painter, QPoint Centre, TArrowDirection Direction, bool Enabled);
