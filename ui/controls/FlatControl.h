#pragma once
#include "ui/style/ColorProfile.h"

#include <QRect>
#include <QSize>

class QAbstractButton;
class QPainter;
class QWidget;

// The state of a flat control that paints only a small part of itself in the flat colours (the
// check box and radio button indicators): focus, the mouse over it while the application is
// active, enabled.
TFlatState FlatStateOf(const QWidget* Control, bool ReadOnly, bool Required);

// The caption of a check box or radio button right of its indicator, with a focus frame around
// the text while the button has the focus. Returns the rectangle of the indicator, a square of
// IndicatorSize centred vertically at the left; right to left (the button's layout direction)
// the indicator stands at the right and the caption, aligned right, left of it.
QRect PaintButtonCaption(QPainter& Painter, const QAbstractButton* Button, int IndicatorSize);
// The size of a check box or radio button: its indicator and its caption beside it.
QSize ButtonCaptionSizeHint(const QAbstractButton* Button, int IndicatorSize);
// The indicator of the flat check box and radio button.
inline constexpr int kFlatIndicatorSize = 13;
