/*
 * Helpers for the check boxes and radio buttons that paint themselves. FlatStateOf collects the
 * widget state that the flat colours depend on. PaintButtonCaption lays out the indicator square
 * and the caption, draws the caption and the focus frame, and returns the indicator rectangle for
 * the caller to paint. ButtonCaptionSizeHint gives the size that matches this layout.
 */
#include "ui/controls/FlatControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>

#include <algorithm>

TFlatState FlatStateOf(const QWidget* Control, bool ReadOnly, bool Required)
{
    TFlatState State;
    State.Focused = Control->hasFocus();
    // Hot also requires an active window, so a button under the mouse while the application is
    // inactive is not highlighted.
    State.Hot = Control->underMouse() && QApplication::activeWindow() != nullptr;
    State.Enabled = Control->isEnabled();
    State.ReadOnly = ReadOnly;
    State.Required = Required;
    return State;
}

QRect PaintButtonCaption(QPainter& Painter, const QAbstractButton* Button, int IndicatorSize)
{
    // Right to left the indicator stands at the right edge and the caption ends left of it.
    const bool Mirrored = Button->isRightToLeft();
    // For example, a button 19 high with a 13-pixel indicator gives Top 3; left to right the
    // indicator spans x 1 to 13 and the text starts at x 18.
    const int Top = (Button->height() - IndicatorSize) / 2;
    const QRect Indicator(Mirrored ? Button->width() - 1 - IndicatorSize : 1, Top, IndicatorSize,
        IndicatorSize);
    const int TextWidth = Button->width() - IndicatorSize - 6;
    const QRect Text(Mirrored ? 0 : Indicator.right() + 5, 0, TextWidth, Button->height());
    Painter.setFont(Button->font());
    Painter.setPen(Button->palette().color(
        Button->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    QRect Used;
    Painter.drawText(Text,
        (Mirrored ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextShowMnemonic,
        Button->text(), &Used);
    if (Button->hasFocus() && !Button->text().isEmpty()) {
        Painter.setPen(QPen(Button->palette().color(QPalette::WindowText), 1, Qt::DotLine));
        Painter.setBrush(Qt::NoBrush);
        // The frame is drawn around the bounds of the text actually drawn, not around the whole
        // text rectangle.
        Painter.drawRect(Used.adjusted(-1, 0, 0, -1));
    }
    return Indicator;
}

QSize ButtonCaptionSizeHint(const QAbstractButton* Button, int IndicatorSize)
{
    const QFontMetrics Metrics(Button->font());
    return QSize(IndicatorSize + 8 + Metrics.horizontalAdvance(Button->text()),
        std::max(IndicatorSize, Metrics.height()) + 4);
}
