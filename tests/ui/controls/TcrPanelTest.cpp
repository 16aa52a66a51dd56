/*
 * Tests how the panel places its bold caption and frame: the frame's top edge runs through the
 * caption's vertical middle, and the caption is inset from the sides. The test also checks that
 * the caption hides the frame line behind it, and that changing the caption font moves the frame.
 * With an empty caption, the frame fills the whole widget.
 */
#include "ui/controls/TcrPanel.h"

#include "tests/support/TestSupport.h"
#include "ui/style/ColorProfile.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(TcrPanel, FrameRunsThroughTheMiddleOfTheCaption)
{
    QWidget Parent;
    TcrPanel Panel(QStringLiteral("Správa archivu"), &Parent);
    Panel.resize(200, 60);
    const int TextHeight = QFontMetrics(Panel.CaptionFont()).height();
    EXPECT_TRUE(Panel.CaptionFont().bold());
    // The frame's top is half the caption's line height minus one. A 16-pixel line puts it at row
    // 7.
    EXPECT_EQ(Panel.FrameRect().top(), TextHeight / 2 - 1);
    // The caption is inset 10 pixels on each side of the 200-pixel panel, which leaves 180, and it
    // starts one row above the widget.
    EXPECT_EQ(Panel.CaptionRect(), QRect(10, -1, 180, TextHeight));

    const QImage Picture = Panel.grab().toImage();
    const QColor Frame = ProfileColor(ceOuterNormal);
    const int Top = Panel.FrameRect().top();
    // The frame line left of the caption, hidden behind it, and on the right side.
    EXPECT_EQ(Picture.pixelColor(5, Top), Frame);
    EXPECT_NE(Picture.pixelColor(12, Top), Frame);
    EXPECT_EQ(Picture.pixelColor(0, 40), Frame);
    EXPECT_EQ(Picture.pixelColor(199, 40), Frame);

    // With no caption there is nothing to centre on, so the frame takes the panel's full
    // rectangle.
    Panel.SetCaption(QString());
    EXPECT_EQ(Panel.FrameRect(), Panel.rect());
}

TEST(TcrPanel, CaptionFontChangeMovesTheFrame)
{
    TcrPanel Panel(QStringLiteral("Test verze"));
    QFont Large = Panel.CaptionFont();
    Large.setPixelSize(30);
    Panel.SetCaptionFont(Large);
    // The frame follows the new font at once, by the same half-height-minus-one rule.
    EXPECT_EQ(Panel.FrameRect().top(), QFontMetrics(Large).height() / 2 - 1);
}

}  // namespace
