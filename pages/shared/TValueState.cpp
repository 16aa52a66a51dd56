#include "pages/shared/TValueState.h"

#include "ui/style/ResourceLookup.h"

#include <QMouseEvent>
#include <QPainter>

#include <array>

namespace {

constexpr int kLampSize = 16;

// The picture of State from the program's bitmaps, its magenta background made transparent. A
// missing bitmap gives a null image, and nothing is drawn.
QImage LoadLampPicture(TValueButtonState State)
{
    static const char* const Names[] = {"DISABLED", "DIFFERENT", "EQUIVALENT", "CHANGED"};
    QImage Bitmap;
    if (!LoadResourceBitmap(QString::fromLatin1(Names[State]), Bitmap))
        return {};
    Bitmap = Bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb Magenta = qRgb(255, 0, 255);
    for (int Y = 0; Y < Bitmap.height(); ++Y) {
        auto* Line = reinterpret_cast<QRgb*>(Bitmap.scanLine(Y));
        for (int X = 0; X < Bitmap.width(); ++X) {
            if (qAlpha(Line[X]) == 255 && (Line[X] & 0xFFFFFF) == (Magenta & 0xFFFFFF))
                Line[X] = qRgba(0, 0, 0, 0);
        }
    }
    return Bitmap;
}

// The four pictures, loaded once on first use (main thread).
const QImage& LampPicture(TValueButtonState State)
{
    static const std::array<QImage, 4> Pictures = {LoadLampPicture(bsDisabled),
        LoadLampPicture(bsDifferent), LoadLampPicture(bsEquivalent), LoadLampPicture(bsChanged)};
    return Pictures[State];
}

}  // namespace

TValueState::TValueState(QWidget* Parent)
    : QWidget(Parent)
{
    resize(kLampSize, kLampSize);
}

void TValueState::Store(bool& Field, bool Value)
{
    Field = Value;
    update();
}

void TValueState::SetChanged(bool Value)
{
    Store(FChanged, Value);
}

void TValueState::SetEquivalent(bool Value)
{
    Store(FEquivalent, Value);
}

void TValueState::SetVisible(bool Value)
{
    Store(FVisible, Value);
}

void TValueState::SetEnabled(bool Value)
{
    Store(FEnabled, Value);
}

TValueButtonState TValueState::ButtonState() const
{
    if (!FEnabled)
        return bsDisabled;
    if (FChanged)
        return bsChanged;
    if (FEquivalent)
        return bsEquivalent;
    return bsDifferent;
}

QSize TValueState::sizeHint() const
{
    return {kLampSize, kLampSize};
}

void TValueState::paintEvent(QPaintEvent*)
{
    if (!FVisible)
        return;
    const QImage& Picture = LampPicture(ButtonState());
    if (Picture.isNull())
        return;
    QPainter Painter(this);
    // Integer halves, truncating, as the lamp has always been placed.
    Painter.drawImage((width() - Picture.width()) / 2, (height() - Picture.height()) / 2, Picture);
}

void TValueState::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton || !FVisible || !FEnabled) {
        QWidget::mousePressEvent(Event);
        return;
    }
    Event->accept();
    SetChanged(!FChanged);
    FireEvent(OnClick, this);
}

// A double-click reaches the widget as a press, then a double-click in place of the second press:
// each toggles, so a double-click counts as two clicks.
void TValueState::mouseDoubleClickEvent(QMouseEvent* Event)
{
    mousePressEvent(Event);
}
