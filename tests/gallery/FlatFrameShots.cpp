/*
 * Builds one gallery picture of the flat frame in six states, each row a line edit that lets Qt
 * draw the text with no frame of its own and then paints a TFlatFrame over it. The states differ
 * only in the edit's own settings (required, read-only, disabled) or in what is done after the
 * window is shown: focus for one row, a mouse enter event for another.
 */
#include "tests/gallery/Gallery.h"
#include "tests/gallery/GallerySupport.h"

#include "ui/style/FlatFrame.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {

// A line edit in the flat frame, as the flat edit controls paint themselves.
class TFlatSampleEdit : public QLineEdit
{
public:
    // The Qt frame is switched off and margins of kFlatFrameWidth on both sides keep the text
    // clear of the frame painted on top; the height comes from FlatEditHeight for the widget's
    // current font.
    explicit TFlatSampleEdit(const QString& Text, bool Required = false)
        : QLineEdit(Text)
        , FFrame(new TFlatFrame(this))
    {
        FFrame->SetRequired(Required);
        setFrame(false);
        setTextMargins(kFlatFrameWidth, 0, kFlatFrameWidth, 0);
        setFixedSize(180, FlatEditHeight(font()));
    }

protected:
    // Order matters: the base class paints background, text and caret first, so the frame drawn
    // afterwards stays on top of them.
    void paintEvent(QPaintEvent* Event) override
    {
        QLineEdit::paintEvent(Event);
        QPainter Painter(this);
        FFrame->Paint(Painter);
    }

private:
    TFlatFrame* FFrame;
};

QWidget* MakeFlatFrameStates()
{
    auto* Window = new QWidget;
    Window->setWindowTitle(QStringLiteral("Flat frame states"));
    auto* Layout = new QFormLayout(Window);
    // Normal, Hot and Focused are built alike; only the calls after show tell them apart.
    auto* Normal = new TFlatSampleEdit(QStringLiteral("Normální"));
    auto* Hot = new TFlatSampleEdit(QStringLiteral("Pod myší"));
    auto* Focused = new TFlatSampleEdit(QStringLiteral("Se zaměřením"));
    auto* Required = new TFlatSampleEdit(QStringLiteral("Povinná hodnota"), true);
    auto* ReadOnly = new TFlatSampleEdit(QStringLiteral("Jen pro čtení"));
    ReadOnly->setReadOnly(true);
    auto* Disabled = new TFlatSampleEdit(QStringLiteral("Zakázáno"));
    Disabled->setEnabled(false);
    Layout->addRow(QStringLiteral("normal"), Normal);
    Layout->addRow(QStringLiteral("hot"), Hot);
    Layout->addRow(QStringLiteral("focused"), Focused);
    Layout->addRow(QStringLiteral("required"), Required);
    Layout->addRow(QStringLiteral("read-only"), ReadOnly);
    Layout->addRow(QStringLiteral("disabled"), Disabled);
    // Shown before GalleryFocus and GalleryHover, so the focus and the enter event reach a window
    // that is already visible.
    Window->show();
    GalleryFocus(Focused);
    GalleryHover(Hot);
    return Window;
}

}  // namespace

GALLERY_SHOT("FlatFrameStates", [] { return MakeFlatFrameStates(); });
