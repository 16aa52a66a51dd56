/*
 * Checks the static action table and the default settings records against fixed expectations. Each
 * action index from dbaNone to dbaApp32 is read straight from DBActionTable, and a few rows are
 * then checked column by column. The defaults come from DefaultGrfAppLevel and
 * DefaultSpecialFilter, and two text tables are probed at single indexes.
 */
#include "gis/GrfAppInterface.h"

#include <gtest/gtest.h>

namespace {

TEST(GrfAppInterface, ActionTableHasOneRowPerActionWithTheReservedRowsEmpty)
{
    int Named = 0;
    for (int Action = dbaNone; Action <= dbaApp32; ++Action) {
        SCOPED_TRACE(Action);
        const TDbActionRec& Rec = DBActionTable[Action];
        // Row dbaNone and every row from dbaApp1 upward must be blank in every column; all rows in
        // between must carry a name.
        const bool Empty = Action == dbaNone || Action >= dbaApp1;
        EXPECT_EQ(Rec.Name.isEmpty(), Empty);
        if (Empty) {
            EXPECT_TRUE(Rec.Caption.isEmpty() && Rec.ShortCut.isEmpty());
            EXPECT_EQ(Rec.Icon, 0);
            EXPECT_EQ(Rec.LevelTest, dalNone);
            EXPECT_EQ(Rec.FileAcces, dafReadOnly);
            EXPECT_TRUE(Rec.AddTo.IsEmpty());
        } else {
            ++Named;
            EXPECT_TRUE(Rec.Name.startsWith(QLatin1String("A_")));
        }
        // This holds for blank and named rows alike: no row in the table lists atMain or
        // atBrowserClose in its AddTo set.
        EXPECT_FALSE(Rec.AddTo.Contains(atMain) || Rec.AddTo.Contains(atBrowserClose));
        EXPECT_FALSE(Rec.DefaultForDblClick);
    }
    // Counts the named rows between dbaNone and dbaApp1, so adding or removing an action means
    // updating this number.
    EXPECT_EQ(Named, 61);
}

TEST(GrfAppInterface, ActionRowsCarryTheirColumns)
{
    const TDbActionRec& Create = DBActionTable[dbaCreate];
    EXPECT_EQ(Create.Caption, QStringLiteral("Tvorba objektu"));
    EXPECT_EQ(Create.ShortCut, QStringLiteral("Ctrl+O"));
    EXPECT_EQ(Create.IconCheck, 281);
    EXPECT_EQ(Create.LevelTest, dalActive);
    EXPECT_EQ(Create.AddTo, (TDbActionAddTo {atMenu, atObjects, atPopup}));
    EXPECT_TRUE(Create.Portable);

    EXPECT_EQ(DBActionTable[dbaReport].Mode, damSubMenu);
    EXPECT_EQ(DBActionTable[dbaAlign].CountTest, dacMoreThanOne);
    EXPECT_EQ(DBActionTable[dbaConvertTo2d].Kinds, (TDroKinds {10, 11, 12}));
    EXPECT_EQ(DBActionTable[dbaInfo].FileAcces, dafReadOnly);
    EXPECT_TRUE(DBActionTable[dbaInfo].Share);
    EXPECT_EQ(
        DBActionTable[dbaNavigate].Caption, QStringLiteral("Navigovat pomocí aplikace GoogleMap"));
    // Kept as the application has them: one shortcut twice, shared icons.
    EXPECT_EQ(DBActionTable[dbaRdnConnect].ShortCut, DBActionTable[dbaSituation].ShortCut);
    EXPECT_EQ(DBActionTable[dbaStnConnect].Icon, DBActionTable[dbaRdnConnect].Icon);
    EXPECT_EQ(DBActionTable[dbaAppPaste].Icon, DBActionTable[dbaGrfPaste].Icon);
}

TEST(GrfAppInterface, Defaults)
{
    // The sizes of the default sets are pinned exactly, so any change to them must also update the
    // 36 and 12 checked below.
    const TGrfAppLevelRec Level = DefaultGrfAppLevel();
    EXPECT_EQ(Level.PermitActions.Count(), 36u);
    EXPECT_TRUE(Level.PermitActions.Contains(dbaConvertTo2d));
    EXPECT_FALSE(Level.PermitActions.Contains(dbaJvfExport));
    EXPECT_EQ(Level.Kinds.Count(), 12u);
    EXPECT_FALSE(Level.Kinds.Contains(0));
    EXPECT_TRUE(Level.AllowEditAttributes && !Level.AllowEditParams);

    const TSpecialFilter Filter = DefaultSpecialFilter();
    EXPECT_EQ(Filter.Filter, QStringLiteral("%FDS%=%VDS%"));
    EXPECT_EQ(OperatingModeCaptions[58], QStringLiteral("Pentlogram"));
    EXPECT_EQ(GdiPlusStatusTexts[20], QStringLiteral("Property not supported"));
}

}  // namespace
