/*
 * Tests TValueState, a 16-pixel lamp whose ButtonState combines its enabled, changed and
 * equivalent flags and whose left click toggles Changed and calls OnClick. The state tests set the
 * flags directly. TLampWindow shows the lamp in a real window so that clicks pass through Qt's
 * mouse handling. Paint grabs the lamp on a white parent and samples two pixels to check each
 * state's picture and that its magenta background stays hidden.
 */
#include "pages/shared/TValueState.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

// One row of the flag table: the three flags to set and the ButtonState expected from them.
struct TStateCase
{
    bool Enabled;
    bool Changed;
    bool Equivalent;
    TValueButtonState Expected;
};

TEST(TValueState, ButtonStateDisabledWinsOverChangedWhichWinsOverEquivalent)
{
    // A disabled lamp is bsDisabled whatever else is set; an enabled, changed lamp is bsChanged
    // even when also equivalent.
    const TStateCase Cases[] = {
        {true, false, false, bsDifferent},
        {true, false, true, bsEquivalent},
        {true, true, false, bsChanged},
        {true, true, true, bsChanged},
        {false, false, false, bsDisabled},
        {false, true, true, bsDisabled},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "enabled " << Case.Enabled << " changed " << Case.Changed
                                        << " equivalent " << Case.Equivalent);
        TValueState Lamp;
        Lamp.SetEnabled(Case.Enabled);
        Lamp.SetChanged(Case.Changed);
        Lamp.SetEquivalent(Case.Equivalent);
        EXPECT_EQ(Lamp.ButtonState(), Case.Expected);
    }
}

TEST(TValueState, NewLampIsSixteenPixelsEnabledVisibleAndDifferent)
{
    TValueState Lamp;
    EXPECT_EQ(Lamp.size(), QSize(16, 16));
    EXPECT_TRUE(Lamp.Visible());
    EXPECT_EQ(Lamp.ButtonState(), bsDifferent);
}

// A window holding one lamp at (10, 10), shown on the offscreen platform so that clicks pass
// through Qt's own mouse handling, double-click detection included.
class TLampWindow
{
public:
    TLampWindow()
    {
        FWindow.resize(40, 40);
        Lamp = new TValueState(&FWindow);
        Lamp->move(10, 10);
        // OnClick must receive the lamp as sender; each call adds one to Clicks.
        Lamp->OnClick = [this](QObject* Sender) {
            EXPECT_EQ(Sender, Lamp);
            ++Clicks;
        };
        FWindow.show();
        // Clicks sent before the window is exposed would miss the lamp.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&FWindow));
    }
    void Click() { QTest::mouseClick(FWindow.windowHandle(), Qt::LeftButton, {}, kCentre); }
    void DoubleClick() { QTest::mouseDClick(FWindow.windowHandle(), Qt::LeftButton, {}, kCentre); }
    void RightClick() { QTest::mouseClick(FWindow.windowHandle(), Qt::RightButton, {}, kCentre); }

    TValueState* Lamp = nullptr;
    int Clicks = 0;

private:
    // The lamp's centre in window coordinates: its position (10, 10) plus half of its 16 pixels
    // gives (18, 18).
    static constexpr QPoint kCentre {18, 18};
    QWidget FWindow;
};

TEST(TValueState, ClickTogglesChangedAndCallsOnClick)
{
    TLampWindow Window;
    Window.Click();
    EXPECT_TRUE(Window.Lamp->Changed());
    EXPECT_EQ(Window.Clicks, 1);
    Window.Click();
    EXPECT_FALSE(Window.Lamp->Changed());
    EXPECT_EQ(Window.Clicks, 2);
    // A right click neither toggles the lamp nor calls OnClick.
    Window.RightClick();
    EXPECT_FALSE(Window.Lamp->Changed());
    EXPECT_EQ(Window.Clicks, 2);
}

TEST(TValueState, DoubleClickCountsAsTwoClicks)
{
    TLampWindow Window;
    // The two clicks toggle twice, so the lamp ends unchanged.
    Window.DoubleClick();
    EXPECT_FALSE(Window.Lamp->Changed());
    EXPECT_EQ(Window.Clicks, 2);
}

TEST(TValueState, DisabledOrHiddenLampIgnoresClicks)
{
    for (const bool Disable : {true, false}) {
        SCOPED_TRACE(Disable ? "disabled" : "hidden");
        TLampWindow Window;
        // The same clicks are tried on a disabled and on a hidden lamp.
        if (Disable)
            Window.Lamp->SetEnabled(false);
        else
            Window.Lamp->SetVisible(false);
        Window.Click();
        Window.DoubleClick();
        EXPECT_FALSE(Window.Lamp->Changed());
        EXPECT_EQ(Window.Clicks, 0);
    }
}

TEST(TValueState, SettingChangedFromCodeDoesNotCallOnClick)
{
    TLampWindow Window;
    Window.Lamp->SetChanged(true);
    Window.Lamp->SetChanged(false);
    EXPECT_EQ(Window.Clicks, 0);
}

// The lamp painted on a white parent. The 8 by 8 picture is drawn from (4, 4): its centre is the
// lamp's pixel (7, 7), and its corner (4, 4) lies outside the round lamp, on the picture's magenta.
struct TPainted
{
    QColor Centre;
    QColor Corner;
};

// Parent is local, so it and the lamp it owns are destroyed on return; grab renders the widget
// without it being shown.
TPainted Paint(const std::function<void(TValueState&)>& Setup)
{
    QWidget Parent;
    Parent.setAutoFillBackground(true);
    QPalette Palette = Parent.palette();
    Palette.setColor(QPalette::Window, Qt::white);
    Parent.setPalette(Palette);
    // The parent has the lamp's own 16 by 16 size, and the lamp stays at (0, 0).
    Parent.resize(16, 16);
    auto* Lamp = new TValueState(&Parent);
    Setup(*Lamp);
    const QImage Image = Parent.grab().toImage();
    return {Image.pixelColor(7, 7), Image.pixelColor(4, 4)};
}

// Each colour channel may differ by up to 8 of 255.
bool Near(const QColor& Actual, const QColor& Expected)
{
    return std::abs(Actual.red() - Expected.red()) <= 8
        && std::abs(Actual.green() - Expected.green()) <= 8
        && std::abs(Actual.blue() - Expected.blue()) <= 8;
}

TEST(TValueState, PaintsThePictureOfEachStateCentredOnItsParent)
{
    struct TPaintCase
    {
        const char* Name;
        std::function<void(TValueState&)> Setup;
        QColor Centre;
    };
    // Expected centre colour of each state's picture.
    const TPaintCase Cases[] = {
        {"disabled", [](TValueState& Lamp) { Lamp.SetEnabled(false); }, QColor(0xd3, 0xd7, 0xcf)},
        {"different", [](TValueState&) {}, QColor(Qt::white)},
        {"equivalent", [](TValueState& Lamp) { Lamp.SetEquivalent(true); },
            QColor(0x55, 0x57, 0x53)},
        {"changed", [](TValueState& Lamp) { Lamp.SetChanged(true); }, QColor(0xef, 0x29, 0x29)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TPainted Painted = Paint(Case.Setup);
        EXPECT_TRUE(Near(Painted.Centre, Case.Centre)) << Painted.Centre.name().toStdString();
        // The magenta background of the picture never shows: the parent's white does.
        EXPECT_EQ(Painted.Corner, QColor(Qt::white)) << Painted.Corner.name().toStdString();
    }
}

TEST(TValueState, HiddenLampPaintsNothing)
{
    const TPainted Painted = Paint([](TValueState& Lamp) {
        Lamp.SetChanged(true);
        Lamp.SetVisible(false);
    });
    // With the lamp hidden, the parent's white shows at the centre even though Changed is set.
    EXPECT_EQ(Painted.Centre, QColor(Qt::white));
}

}  // namespace
