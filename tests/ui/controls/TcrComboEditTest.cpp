/*
 * Tests TcrComboEdit. Its inline button raises OnButtonClick with the edit as sender unless the
 * edit is read-only, and the button follows the edit's enabled state. Typed text is kept out
 * unless user input is allowed, and a context menu opens only when input is allowed or a menu has
 * been assigned.
 */
#include "ui/controls/TcrComboEdit.h"

#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestHelpers.h"
#include "ui/controls/TcrInlineEditButton.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TcrComboEdit, ButtonCallsOnButtonClickUnlessReadOnly)
{
    TcrComboEdit Edit;
    int Clicks = 0;
    Edit.OnButtonClick = [&](QObject* Sender) {
        EXPECT_EQ(Sender, &Edit);
        ++Clicks;
    };
    QTest::mouseClick(Edit.Button(), Qt::LeftButton);
    EXPECT_EQ(Clicks, 1);
    // Read-only stops the button click from reaching OnButtonClick.
    Edit.setReadOnly(true);
    QTest::mouseClick(Edit.Button(), Qt::LeftButton);
    EXPECT_EQ(Clicks, 1);
}

TEST(TcrComboEdit, EnablingTheEditEnablesItsButton)
{
    TcrComboEdit Edit;
    Edit.SetEnabledButton(false);
    EXPECT_FALSE(Edit.Button()->isEnabled());
    Edit.setEnabled(false);
    EXPECT_FALSE(Edit.Button()->isEnabled());
    // Enabling the edit again enables its button, even though SetEnabledButton(false) came first.
    Edit.setEnabled(true);
    EXPECT_TRUE(Edit.EnabledButton());
}

TEST(TcrComboEdit, DisplayFieldUnlessUserInputIsAllowed)
{
    TcrComboEdit Edit;
    Edit.setText(QStringLiteral("a"));
    Edit.end(false);
    // Without SetAllowUserInput the field only displays text, so typed characters are dropped.
    QTest::keyClicks(&Edit, QStringLiteral("bc"));
    EXPECT_EQ(Edit.text(), QStringLiteral("a"));
    Edit.SetAllowUserInput(true);
    Edit.SetKeyboardFilter(kfAtoZ);
    // kfAtoZ then lets "b" through and drops "1".
    QTest::keyClicks(&Edit, QStringLiteral("b1"));
    EXPECT_EQ(Edit.text(), QStringLiteral("ab"));
}

TEST(TcrComboEdit, ContextMenuOnlyWithUserInputOrAnAssignedMenu)
{
    TcrComboEdit Edit;
    // With user input not allowed and no menu assigned, no context menu opens.
    EXPECT_EQ(ContextMenuOpened(&Edit), nullptr);
    QMenu Assigned;
    Assigned.addAction(QStringLiteral("Vybrat"));
    Edit.SetPopupMenu(&Assigned);
    // Also a read-only display field shows the menu that the program gave it.
    Edit.setReadOnly(true);
    EXPECT_EQ(ContextMenuOpened(&Edit), &Assigned);
}

}  // namespace
