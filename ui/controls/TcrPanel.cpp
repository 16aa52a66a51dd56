/*
 * Paints a framed group box whose optional caption is set into the frame's top line. FrameRect
 * lowers the frame's top to about half the caption font's height, so the top line runs through the
 * middle of the caption. CaptionRect places the caption 10 pixels in from each side. paintEvent
 * draws the frame, then covers the line under the caption with the fill colour before drawing the
 * text. Setters store the value and schedule a repaint; font, palette and enabled changes repaint
 * too, because the derived font and colours follow them.
 */
#include "ui/controls/TcrPanel.h"

#include "ui/style/ColorProfile.h"

#include <QEvent>
#include <QPainter>

TcrPanel::TcrPanel(QWidget* Parent)
    : TcrPanel(QString(), Parent)
{
}

TcrPanel::TcrPanel(const QString& Caption, QWidget* Parent)
    : QWidget(Parent)
    , FCaption(Caption)
{
    // paintEvent fills the whole rectangle first, so Qt need not erase the background before each
    // paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(185, 41);
}

void TcrPanel::SetCaption(const QString& Value)
{
    FCaption = Value;
    update();
}

QFont TcrPanel::CaptionFont() const
{
    // A flag marks the caption font as set; until then the bold variant is derived afresh on each
    // call, so it follows later changes to the panel's font.
    if (FCaptionFontSet)
        return FCaptionFont;
    QFont Bold = font();
    Bold.setBold(true);
    return Bold;
}

void TcrPanel::SetCaptionFont(const QFont& Value)
{
    FCaptionFont = Value;
    FCaptionFontSet = true;
    update();
}

QColor TcrPanel::Color() const
{
    if (FColor.isValid())
        return FColor;
    // With no fill colour set, the panel takes its parent's window colour so it blends in; without
    // a parent it uses its own palette.
    return parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                          : palette().color(QPalette::Window);
}

void TcrPanel::SetColor(const QColor& Value)
{
    FColor = Value;
    update();
}

QRect TcrPanel::FrameRect() const
{
    QRect Frame = rect();
    // Example: a caption font 16 pixels high puts the frame's top at 16 / 2 - 1 = 7, so the top
    // line passes behind the caption's middle.
    if (!FCaption.isEmpty())
        Frame.setTop(QFontMetrics(CaptionFont()).height() / 2 - 1);
    return Frame;
}

QRect TcrPanel::CaptionRect() const
{
    const int TextHeight = QFontMetrics(CaptionFont()).height();
    // The width loses 10 pixels on each side and is clamped at 0 for very narrow panels; y -1
    // lifts the text one pixel.
    return QRect(10, -1, std::max(0, width() - 20), TextHeight);
}

void TcrPanel::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Painter.fillRect(rect(), Color());
    Painter.setPen(ProfileColor(ceOuterNormal));
    Painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen, drawRect covers one extra pixel to the right and below, so shrinking
    // by one keeps the frame inside the widget.
    Painter.drawRect(FrameRect().adjusted(0, 0, -1, -1));
    if (FCaption.isEmpty())
        return;
    Painter.setFont(CaptionFont());
    const QFontMetrics Metrics(CaptionFont());
    const QRect Target = CaptionRect();
    // The spaces on both sides widen the filled area, leaving a gap between the text and the frame
    // line; text too wide for CaptionRect is cut with an ellipsis.
    const QString Text = Metrics.elidedText(
        QLatin1Char(' ') + FCaption + QLatin1Char(' '), Qt::ElideRight, Target.width());
    // The opaque text background hides the frame's top line behind the caption.
    const QRect Used(Target.left(), Target.top(), Metrics.horizontalAdvance(Text), Target.height());
    Painter.fillRect(Used, Color());
    Painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    Painter.drawText(Target, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
}

void TcrPanel::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    // The caption font, fill colour and text colour are derived from the font, palette and enabled
    // state, so each of these changes needs a repaint.
    if (Event->type() == QEvent::FontChange || Event->type() == QEvent::PaletteChange
        || Event->type() == QEvent::EnabledChange)
        update();
}
