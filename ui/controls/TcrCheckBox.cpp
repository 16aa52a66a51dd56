/*
 * Implements a flat check box that paints its own indicator and tick and makes OnClick the single
 * notice of a state change, whether the user clicked or SetChecked changed the state. Read-only
 * mode refuses mouse hits and the Space key but still paints the box in its read-only state.
 */
#include "ui/controls/TcrCheckBox.h"

#include "ui/style/FlatFrame.h"

#include <QKeyEvent>
#include <QPainter>

TcrCheckBox::TcrCheckBox(QWidget* Parent)
    : TcrCheckBox(QString(), Parent)
{
}

TcrCheckBox::TcrCheckBox(const QString& Caption, QWidget* Parent)
    : QCheckBox(Caption, Parent)
{
    // QAbstractButton emits clicked only on user activation, not on setChecked, which is why
    // SetChecked fires OnClick itself.
    connect(this, &QAbstractButton::clicked, this, [this] { FireEvent(OnClick, this); });
}

void TcrCheckBox::SetChecked(bool Value)
{
    // Setting the state it already has fires nothing, so OnClick stays one per real change.
    if (Value == isChecked())
        return;
    setChecked(Value);
    FireEvent(OnClick, this);
}

void TcrCheckBox::SetReadOnly(bool Value)
{
    FReadOnly = Value;
    update();
}

QSize TcrCheckBox::sizeHint() const
{
    return ButtonCaptionSizeHint(this, kFlatIndicatorSize);
}

bool TcrCheckBox::hitButton(const QPoint& Pos) const
{
    // Refusing every hit in read-only mode stops a mouse press from toggling; the keyboard is
    // blocked separately below.
    return !FReadOnly && rect().contains(Pos);
}

void TcrCheckBox::keyPressEvent(QKeyEvent* Event)
{
    // Space is the key QCheckBox toggles on. Swallowing both its press and its release keeps a
    // read-only box unchanged, while other keys such as Tab still reach the base class.
    if (FReadOnly && Event->key() == Qt::Key_Space) {
        Event->accept();
        return;
    }
    QCheckBox::keyPressEvent(Event);
}

void TcrCheckBox::keyReleaseEvent(QKeyEvent* Event)
{
    if (FReadOnly && Event->key() == Qt::Key_Space) {
        Event->accept();
        return;
    }
    QCheckBox::keyReleaseEvent(Event);
}

void TcrCheckBox::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    const QRect Box = PaintButtonCaption(Painter, this, kFlatIndicatorSize);
    const TFlatState State = FlatStateOf(this, FReadOnly, false);
    PaintFlatBorder(Painter, Box, State);
    if (isChecked()) {
        Painter.setPen(QPen(isEnabled() ? QColor(Qt::black) : QColor(128, 128, 128), 2));
        // The tick is two two-pixel strokes through fixed offsets inside the indicator box: down
        // from (3,6) to (5,9), then up to (10,3).
        const QPoint Start(Box.left() + 3, Box.top() + 6);
        const QPoint Middle(Box.left() + 5, Box.top() + 9);
        const QPoint End(Box.left() + 10, Box.top() + 3);
        Painter.drawLine(Start, Middle);
        Painter.drawLine(Middle, End);
    }
}

