/*
 * Tests the rules that turn a flat control's state (focused, hot, enabled, read-only, required)
 * into entries of the working colour profile and then into colours. The entry rules are checked
 * against a table of all 32 flag combinations. The colour functions read the working profile,
 * which a test may edit, and system colours resolve through the application palette each time they
 * are evaluated. The fixture puts both the palette and the working profile back after each test.
 */
#include "ui/style/ColorProfile.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// One row of the table: the five flags and the fill, outer and middle entry numbers expected for
// them.
struct TRuleCase
{
    bool Focused, Hot, Enabled, ReadOnly, Required;
    int Fill, Outer, Middle;
};

// Every combination of the five flags with the entries of the fill, outer and middle rules.
const TRuleCase RuleCases[] = {
    // F  H  E  RO Req  fill outer middle
    {0, 0, 1, 0, 0, 0, 8, 12},
    {1, 0, 1, 0, 0, 1, 9, 13},
    {0, 1, 1, 0, 0, 2, 10, 14},
    {1, 1, 1, 0, 0, 1, 9, 13},
    {0, 0, 1, 0, 1, 4, 8, 12},
    {1, 0, 1, 0, 1, 4, 9, 13},
    {0, 1, 1, 0, 1, 4, 10, 14},
    {1, 1, 1, 0, 1, 4, 9, 13},
    {0, 0, 1, 1, 0, 5, 8, 16},
    {1, 0, 1, 1, 0, 5, 8, 16},
    {0, 1, 1, 1, 0, 5, 8, 16},
    {1, 1, 1, 1, 0, 5, 8, 16},
    {0, 0, 1, 1, 1, 5, 8, 16},
    {1, 0, 1, 1, 1, 5, 8, 16},
    {0, 1, 1, 1, 1, 5, 8, 16},
    {1, 1, 1, 1, 1, 5, 8, 16},
    {0, 0, 0, 0, 0, 3, 11, 15},
    {1, 0, 0, 0, 0, 3, 11, 15},
    {0, 1, 0, 0, 0, 3, 11, 15},
    {1, 1, 0, 0, 0, 3, 11, 15},
    {0, 0, 0, 0, 1, 3, 11, 15},
    {1, 0, 0, 0, 1, 3, 11, 15},
    {0, 1, 0, 0, 1, 3, 11, 15},
    {1, 1, 0, 0, 1, 3, 11, 15},
    {0, 0, 0, 1, 0, 3, 11, 15},
    {1, 0, 0, 1, 0, 3, 11, 15},
    {0, 1, 0, 1, 0, 3, 11, 15},
    {1, 1, 0, 1, 0, 3, 11, 15},
    {0, 0, 0, 1, 1, 3, 11, 15},
    {1, 0, 0, 1, 1, 3, 11, 15},
    {0, 1, 0, 1, 1, 3, 11, 15},
    {1, 1, 0, 1, 1, 3, 11, 15},
};

// Restores the application palette and the working profile after a test that changes them.
class TColorProfileTest : public testing::Test
{
protected:
    void TearDown() override
    {
        QApplication::setPalette(FPalette);
        // Copies the default profile back over the working one that a test has edited.
        ActiveColorProfile() = DefaultColorProfile;
    }

    // Captured when the fixture is built, before the test body changes the palette.
    QPalette FPalette = QApplication::palette();
};

}  // namespace

TEST_F(TColorProfileTest, RulesPickTheEntryOfEveryStateCombination)
{
    for (const auto& Case : RuleCases) {
        const TFlatState State {Case.Focused, Case.Hot, Case.Enabled, Case.ReadOnly, Case.Required};
        SCOPED_TRACE(testing::Message() << "focused " << Case.Focused << " hot " << Case.Hot
                                        << " enabled " << Case.Enabled << " read-only "
                                        << Case.ReadOnly << " required " << Case.Required);
        // The table shows the order of the rules: disabled wins over everything (3, 11, 15);
        // read-only comes next (5, 8, 16); required then sets fill 4; focus beats hot, so focused
        // and hot give 9 and 13, as focused alone does.
        EXPECT_EQ(FlatFillEntry(State), Case.Fill);
        EXPECT_EQ(FlatOuterEntry(State), Case.Outer);
        EXPECT_EQ(FlatMiddleEntry(State), Case.Middle);
    }
}

TEST_F(TColorProfileTest, RulesReturnTheWorkingProfilesColoursAsRgb)
{
    const TFlatState Required {true, false, true, false, true};
    EXPECT_EQ(FlatFillColor(Required), QColor(255, 255, 231));
    const TFlatState Disabled {false, false, false, true, false};
    EXPECT_EQ(FlatOuterColor(Disabled), QColor(160, 150, 131));

    // An edit to the working profile shows in the next evaluation.
    ActiveColorProfile()[ceFillRequired] = clRed;
    EXPECT_EQ(FlatFillColor(Required), QColor(255, 0, 0));
}

TEST_F(TColorProfileTest, SystemColoursFollowTheApplicationPaletteWhenEvaluated)
{
    const TFlatState Normal;
    QPalette Changed = QApplication::palette();
    Changed.setColor(QPalette::Base, QColor(1, 2, 3));
    Changed.setColor(QPalette::Button, QColor(4, 5, 6));
    // The rules read the palette when they are called, so the new Base and Button colours show
    // without anything being rebuilt.
    QApplication::setPalette(Changed);

    EXPECT_EQ(FlatFillColor(Normal), QColor(1, 2, 3));  // clWindow
    const TFlatState Disabled {false, false, false, false, false};
    EXPECT_EQ(FlatMiddleColor(Disabled), QColor(4, 5, 6));  // clBtnFace
}

TEST_F(TColorProfileTest, NoneEntriesGiveNothingToPaint)
{
    // Entries set to none give an invalid colour, so nothing is painted, while a set entry gives
    // its RGB.
    EXPECT_FALSE(ProfileColor(ceNavItemFill).isValid());
    EXPECT_FALSE(ProfileColor(ceNavItemFrame).isValid());
    EXPECT_EQ(ProfileColor(ceNavItemFrameActive), QColor(49, 106, 197));
}

TEST(Colors, IdentToColorReadsColourNamesOnly)
{
    struct TCase
    {
        const char* Name;
        std::optional<TColor> Color;
    };
    const TCase Cases[] = {
        {"clRed", clRed},
        {"CLNAVY", clNavy},
        {"clBtnFace", clBtnFace},
        {"clInfoBk", clInfoBk},
        {"clNone", clNone},
        {"red", std::nullopt},
        {"", std::nullopt},
        {"$0000FF", std::nullopt},
        {"255", std::nullopt},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Names match in any case, as CLNAVY shows; plain colour words, hex and numbers give no
        // value.
        EXPECT_EQ(IdentToColor(QString::fromUtf8(Case.Name)), Case.Color);
    }
}
