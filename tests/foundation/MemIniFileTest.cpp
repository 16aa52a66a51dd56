/*
 * Checks that TMemIniFile matches section and key names regardless of case. A write under another
 * spelling changes the value but keeps the first spelling and the insertion order.
 */
#include "foundation/MemIniFile.h"

#include <gtest/gtest.h>

TEST(MemIniFile, FindsNamesIgnoringCaseAndKeepsOrderAndFirstSpelling)
{
    TMemIniFile Ini;
    Ini.WriteString("Tree\\Columns\\Name", "Width", "80");
    // Updates the value written above instead of adding a second key.
    Ini.WriteString("tree\\columns\\NAME", "width", "90");
    Ini.WriteString("Tree\\Columns\\Name", "Position", "1");
    Ini.WriteInteger("Other", "Count", 3);
    EXPECT_EQ(Ini.ReadInteger("TREE\\COLUMNS\\NAME", "WIDTH", -1), 90);
    QStringList Values;
    Ini.ReadSectionValues("Tree\\Columns\\Name", Values);
    // The first spelling and the write order are kept.
    EXPECT_EQ(Values, (QStringList{"Width=90", "Position=1"}));
    QStringList Sections;
    Ini.ReadSections(Sections);
    EXPECT_EQ(Sections, (QStringList{"Tree\\Columns\\Name", "Other"}));

    Ini.DeleteKey("tree\\columns\\name", "width");
    EXPECT_EQ(Ini.ReadString("Tree\\Columns\\Name", "Width", "none"), QString("none"));
    Ini.EraseSection("OTHER");
    EXPECT_FALSE(Ini.SectionExists("Other"));
}
