/*
 * Implements the flat radio button with its own grouping: checking a button turns off its direct
 * siblings under the same parent that share its GroupIndex, then fires OnClick. The program path
 * (SetChecked) and the user path (nextCheckState) both end in these same two steps.
 */
#include "ui/controls/TcrRadioButton.h"

#include <QPainter>

TcrRadioButton::TcrRadioButton(QWidget* Parent)
    : TcrRadioButton(QString(), Parent)
{
}

TcrRadioButton::TcrRadioButton(const QString& Caption, QWidget* Parent)
    : QRadioButton(Caption, Parent)
{
    // Groups are kept by GroupIndex, not by Qt's one group per parent.
    setAutoExclusive(false);
}

void TcrRadioButton::SetChecked(bool Value)
{
    // Setting the current state does nothing and fires nothing; unchecking never touches siblings
    // and never fires OnClick.
    if (Value == isChecked())
        return;
    setChecked(Value);
    if (Value) {
        TurnSiblingsOff();
        FireEvent(OnClick, this);
    }
}

bool TcrRadioButton::hitButton(const QPoint& Pos) const
{
    // A click anywhere in the widget counts, not only one on the indicator or the caption.
    return rect().contains(Pos);
}

void TcrRadioButton::nextCheckState()
{
    // A click on a checked button leaves it checked and fires nothing.
    if (isChecked())
        return;
    setChecked(true);
    TurnSiblingsOff();
    FireEvent(OnClick, this);
}

void TcrRadioButton::TurnSiblingsOff()
{
    if (!parentWidget())
        return;
    // Only direct children are searched, so buttons in nested containers form separate groups even
    // when their GroupIndex is the same.
    const auto Siblings =
        parentWidget()->findChildren<TcrRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (TcrRadioButton* Sibling : Siblings)
        if (Sibling != this && Sibling->FGroupIndex == FGroupIndex)
            Sibling->setChecked(false);
}

QSize TcrRadioButton::sizeHint() const
{
    return ButtonCaptionSizeHint(this, kFlatIndicatorSize);
}

void TcrRadioButton::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    const QRect Box = PaintButtonCaption(Painter, this, kFlatIndicatorSize);
    const TFlatState State = FlatStateOf(this, false, false);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(ProfileColor(ceOuterNormal));
    Painter.setBrush(FlatFillColor(State));
    Painter.drawEllipse(QRectF(Box).adjusted(0.5, 0.5, -0.5, -0.5));
    if (isChecked()) {
        Painter.setPen(Qt::NoPen);
        Painter.setBrush(isEnabled() ? QColor(Qt::black) : QColor(128, 128, 128));
        Painter.drawEllipse(QRectF(Box).adjusted(4, 4, -4, -4));
    }
}

