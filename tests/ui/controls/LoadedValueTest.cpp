/*
 * Checks that a value loaded into a field is given back exactly as it was stored until the user
 * changes the field. A number is kept even when its shown text rounds it or lies outside the
 * field's limits. A combo box ordinal with no matching item, and a radio ordinal with no matching
 * button, are likewise kept. Only a real choice of an item or a button replaces them.
 */
#include "ui/controls/LoadedValue.h"

#include "tests/ui/UiTestHelpers.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrRadioButton.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>

namespace {

// An interval in hours to two decimals, as a dialog shows seconds: 3601 seconds show as 1.00.
TEST(LoadedValue, ANumberGoesBackAsItCameUntilTheFieldIsChanged)
{
    TcrNumericEdit Edit;
    Edit.SetDecimal(2);
    Edit.SetDisplayFormat(ffFixed);
    Edit.SetMinValue(Variant(0.0));
    Edit.SetMaxValue(Variant(10.0));
    TLoadedNumber Loaded;
    // 3601 / 3600 is about 1.000278, which shows as "1.00" at two decimals; reading the text back
    // would lose the remainder, so Changed must stay false.
    Loaded.Load(Edit, Variant(3601.0 / 3600));
    EXPECT_EQ(Edit.text(), QStringLiteral("1.00"));
    EXPECT_FALSE(Loaded.Changed(Edit));
    // Leaving the field does not count as an edit.
    LeaveWidget(&Edit);
    EXPECT_FALSE(Loaded.Changed(Edit));

    Loaded.Load(Edit, Variant(42.0));  // beyond the field's limits: shown as it is
    EXPECT_EQ(Edit.text(), QStringLiteral("42.00"));
    EXPECT_FALSE(Loaded.Changed(Edit));
    Edit.selectAll();
    // The comma typed here is expected to be read as the decimal point, giving 2.5.
    QTest::keyClicks(&Edit, QStringLiteral("2,5"));
    LeaveWidget(&Edit);
    // Changed yields something empty or holding the new value; the ASSERT guards the dereference
    // on the next line.
    ASSERT_TRUE(Loaded.Changed(Edit));
    EXPECT_DOUBLE_EQ(Loaded.Changed(Edit)->AsDouble(), 2.5);
}

TEST(LoadedValue, AnOrdinalWithoutAnItemShowsAsItIsAndGoesBackWhileChosen)
{
    // Ordinals 7 and -2 have no item among A, B and C, so a fourth item naming them is added; -1
    // adds nothing and selects nothing.
    const struct
    {
        int Stored;
        int Count;  // items after the load
        QString Shown;
    } Cases[] = {
        {1, 3, QStringLiteral("B")},
        {7, 4, QStringLiteral("(7)")},
        {-2, 4, QStringLiteral("(-2)")},
        {-1, 3, QString()},  // no ordinal: no item chosen
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Stored);
        TcrComboBox Combo;
        Combo.addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        TLoadedChoice Loaded;
        Loaded.Load(Combo, Case.Stored);
        EXPECT_EQ(Combo.count(), Case.Count);
        EXPECT_EQ(Combo.currentText(), Case.Shown);
        EXPECT_EQ(Loaded.Value(Combo), Case.Stored);
        Combo.SetItemIndex(2);
        EXPECT_EQ(Loaded.Value(Combo), 2);
        Combo.SetItemIndex(Combo.count() - 1);
        // Choosing the added last item gives the stored ordinal back; with no added item, the last
        // item is the real index 2.
        EXPECT_EQ(Loaded.Value(Combo), Case.Count > 3 ? Case.Stored : 2);
    }
}

TEST(LoadedValue, AnOrdinalWithoutAButtonChecksNoneAndGoesBackWhileNoneIsChecked)
{
    QWidget Parent;
    // Both buttons are owned by Parent and deleted with it.
    const std::array<TcrRadioButton*, 2> Buttons
        = {new TcrRadioButton(QStringLiteral("Klient"), &Parent), new TcrRadioButton(QStringLiteral("Server"), &Parent)};
    TLoadedRadio Loaded;
    Loaded.Load(Buttons, 1);
    EXPECT_TRUE(Buttons[1]->Checked());
    EXPECT_EQ(Loaded.Value(Buttons), 1);

    // Ordinal 5 has no button, so every button is unchecked and 5 is kept until one is checked.
    Loaded.Load(Buttons, 5);
    EXPECT_FALSE(Buttons[0]->Checked());
    EXPECT_FALSE(Buttons[1]->Checked());
    EXPECT_EQ(Loaded.Value(Buttons), 5);
    Buttons[0]->SetChecked(true);
    EXPECT_EQ(Loaded.Value(Buttons), 0);
}

}  // namespace
