/*
 * Tests TFlatFrame, which paints rings round a control and sets its background from the control's
 * state and the working colour profile. A minimal line edit paints its own content and then the
 * frame on top of it. Pixels grabs the widget and reads one pixel on each ring and one inside. The
 * state tests clear the active window first, so that focus and hot state come only from what each
 * test does.
 */
#include "ui/style/FlatFrame.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The smallest flat control: a line edit with its own frame off and the rings painted on top.
class TFlatTestEdit : public QLineEdit
{
public:
    // The edit's own frame is off and its text sits kFlatFrameWidth in from each edge, so the
    // painted rings do not cover it; the height comes from FlatEditHeight for the font.
    TFlatTestEdit()
        : Frame(new TFlatFrame(this))
    {
        setFrame(false);
        setTextMargins(kFlatFrameWidth, kFlatFrameWidth, kFlatFrameWidth, kFlatFrameWidth);
        resize(120, FlatEditHeight(font()));
    }

    TFlatFrame* Frame;

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        QLineEdit::paintEvent(Event);
        QPainter Painter(this);
        // Painting after the base class puts the rings over the edit's content.
        Frame->Paint(Painter);
    }
};

struct TPixels
{
    QColor Outer, Middle, Inner, Inside;
};

// Reads the outer, middle and inner rings at (0,0), (1,1) and (2,2), and the fill six pixels in
// from the right edge at mid height.
TPixels Pixels(QWidget& Widget)
{
    const QImage Image = Widget.grab().toImage();
    return {Image.pixelColor(0, 0), Image.pixelColor(1, 1), Image.pixelColor(2, 2),
        Image.pixelColor(Image.width() - 6, Image.height() / 2)};
}

// The window is made active first, since a widget reports focus only while its window is active.
void Focus(QWidget& Widget)
{
    QApplication::setActiveWindow(&Widget);
    Widget.setFocus();
}

void SendEnter(QWidget& Widget)
{
    // An enter event at (5, 5), inside the edit, as the mouse would send it.
    QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&Widget, &Enter);
}

}  // namespace

TEST(FlatFrame, PaintsRingsAndBackgroundOfTheControlsState)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TFlatTestEdit&)> Setup;
        QColor Outer, Middle, Fill;
    };
    const QColor Window = QApplication::palette().color(QPalette::Base);
    const QColor ButtonFace = QApplication::palette().color(QPalette::Button);
    // The outer ring keeps the profile's frame colour in every case here.
    const QColor Frame(160, 150, 131);
    const TCase Cases[] = {
        {"normal", [](TFlatTestEdit&) {}, Frame, Window, Window},
        {"focused", [](TFlatTestEdit& Edit) { Focus(Edit); }, Frame, QColor(224, 224, 224),
            Window},
        {"focused required",
            [](TFlatTestEdit& Edit) {
                Edit.Frame->SetRequired(true);
                Focus(Edit);
            },
            Frame, QColor(224, 224, 224), QColor(255, 255, 231)},
        {"focused read-only",
            [](TFlatTestEdit& Edit) {
                Edit.setReadOnly(true);
                Focus(Edit);
            },
            Frame, QColor(240, 240, 240), QColor(243, 243, 245)},
        {"disabled read-only",
            [](TFlatTestEdit& Edit) {
                Edit.setReadOnly(true);
                Edit.setEnabled(false);
            },
            Frame, ButtonFace, QColor(228, 225, 220)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TFlatTestEdit Edit;
        Edit.show();
        // No window is active, so focus and hot state come only from Setup.
        QApplication::setActiveWindow(nullptr);
        Case.Setup(Edit);
        const TPixels Seen = Pixels(Edit);
        EXPECT_EQ(Seen.Outer, Case.Outer);
        EXPECT_EQ(Seen.Middle, Case.Middle);
        EXPECT_EQ(Seen.Inner, Case.Fill);
        EXPECT_EQ(Seen.Inside, Case.Fill);
    }
}

TEST(FlatFrame, MouseMakesTheControlHotOnlyWhileTheApplicationIsActive)
{
    TFlatTestEdit Edit;
    Edit.show();
    QApplication::setActiveWindow(nullptr);
    SendEnter(Edit);
    // With no active window the enter is ignored and the middle ring keeps the Base colour.
    EXPECT_FALSE(Edit.Frame->MouseInControl());
    EXPECT_EQ(Pixels(Edit).Middle, QApplication::palette().color(QPalette::Base));

    QApplication::setActiveWindow(&Edit);
    SendEnter(Edit);
    EXPECT_TRUE(Edit.Frame->MouseInControl());
    EXPECT_EQ(Pixels(Edit).Middle, QColor(224, 224, 224));

    QEvent Leave(QEvent::Leave);
    // Leaving clears the hot state.
    QApplication::sendEvent(&Edit, &Leave);
    EXPECT_FALSE(Edit.Frame->MouseInControl());
}

TEST(FlatFrame, BackgroundFollowsReadOnlyAndRequiredChanges)
{
    TFlatTestEdit Edit;
    Edit.show();
    Edit.Frame->SetRequired(true);
    EXPECT_EQ(Edit.palette().color(QPalette::Base), QColor(255, 255, 231));
    Edit.setReadOnly(true);
    // Read-only wins over required: the base turns (243, 243, 245) while required is still set.
    EXPECT_EQ(Edit.palette().color(QPalette::Base), QColor(243, 243, 245));
    Edit.setReadOnly(false);
    Edit.Frame->SetRequired(false);
    EXPECT_EQ(Edit.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
}

TEST(FlatFrame, ClNoneRingIsLeftUnpainted)
{
    ActiveColorProfile()[ceOuterNormal] = clNone;
    TFlatTestEdit Edit;
    Edit.show();
    const QColor Outer = Pixels(Edit).Outer;
    // The profile is restored before the check, so a failure does not leave clNone for later
    // tests.
    ActiveColorProfile() = DefaultColorProfile;
    // Left unpainted, the pixel shows what lies under it and not the frame colour.
    EXPECT_NE(Outer, QColor(160, 150, 131));
}

TEST(FlatFrame, SystemColourChangeShowsInTheBackground)
{
    TFlatTestEdit Edit;
    Edit.show();
    const QPalette Original = QApplication::palette();
    QPalette Changed = Original;
    Changed.setColor(QPalette::Base, QColor(10, 20, 30));
    QApplication::setPalette(Changed);
    QApplication::processEvents();  // the palette change reaches the widgets as posted events
    const QColor Seen = Edit.palette().color(QPalette::Base);
    // Restored before the check, so a failure leaves the palette unchanged.
    QApplication::setPalette(Original);
    QApplication::processEvents();
    EXPECT_EQ(Seen, QColor(10, 20, 30));
}
