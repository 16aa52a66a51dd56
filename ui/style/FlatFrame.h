#pragma once
#include "ui/style/ColorProfile.h"

#include <QObject>

class QFont;
class QPainter;
class QRect;
class QWidget;

// Width in pixels of the flat frame: three one-pixel rings at the control's outer edge. Controls
// switch their own frame off and keep their content this far inside.
inline constexpr int kFlatFrameWidth = 3;

// Paints the three rings of a flat frame into Rect: the outer ring on Rect's edge, the middle ring
// inside it and the fill-coloured ring inside that, each in its colour for State. A ring whose
// colour is clNone is not painted.
void PaintFlatBorder(QPainter& Painter, const QRect& Rect, const TFlatState& State);

// Height of an edit-like flat control: the font's cell height on the screen plus 6 pixels.
int FlatEditHeight(const QFont& Font);

// Keeps a flat control's background and frame in step with its state. The control's background
// (the Base and Window roles of its palette) is set to FlatFillColor of its state when the frame is
// made, when it is shown, at the start of every paint, when the focus enters or leaves the control
// or a widget inside it, when the mouse enters or leaves it, when it is enabled or disabled, when
// its read-only state changes and when the application palette changes; every change but the
// paint repaints the control. The mouse makes the control hot only while the application has an
// active window. The read-only state follows the control's "readOnly" property when it has one
// (QLineEdit, QPlainTextEdit, ...); controls with a flag of their own, and the required state,
// are told with SetReadOnly and SetRequired. The control paints the rings itself at the end of its
// paintEvent with Paint. Main thread only.
class TFlatFrame : public QObject
{
    Q_OBJECT

public:
    // Control becomes the frame's parent and owner.
    explicit TFlatFrame(QWidget* Control);

    TFlatState State() const;
    bool MouseInControl() const { return FHot; }

    // Both refresh the control when the value changes.
    void SetReadOnly(bool ReadOnly);
    void SetRequired(bool Required);

    // Sets the control's background to the fill colour of its current state and repaints it.
    void Refresh();
    // Paints the rings around the whole control in the colours of its current state.
    void Paint(QPainter& Painter) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SetFillColor();
    void FocusChanged(QWidget* Old, QWidget* Now);
    bool Owns(const QWidget* Widget) const;

    QWidget* FControl;  // the parent
    bool FReadOnly = false;
    bool FRequired = false;
    bool FHot = false;
    bool FUpdating = false;  // guards against the palette change that SetFillColor itself causes
};
