/*
 * Tests the full table name type: adding, removing, cutting and changing suffixes, names in angle
 * brackets whose brackets stay outermost, equality and its text form, and the 16-bit packing of
 * table open options.
 */
#include "data/IdaTypes.h"

#include <gtest/gtest.h>

namespace {

// Every name shares database db and password pw, which each operation must carry through
// unchanged.
TIdaFullName Table(const char* Name)
{
    return TIdaFullName::Make(QStringLiteral("db"), QString::fromUtf8(Name), QStringLiteral("pw"));
}

}  // namespace

TEST(TIdaFullName, SuffixRules)
{
    struct TCase
    {
        const char* Operation;
        TIdaFullName Result;
        const char* Expected;
    };
    // A suffix goes inside a closing bracket and a prefix inside an opening one, while an unclosed
    // < is plain text. Minus removes a suffix only at the very end, so one before > stays.
    // ExcludeSuffix cuts from the first underscore, inside brackets too, and a name starting with
    // _ becomes empty.
    const TCase Cases[] = {
        {"<a> + _b", Table("<a>") + QStringLiteral("_b"), "<a_b>"},
        {"a + _b", Table("a") + QStringLiteral("_b"), "a_b"},
        {"< + x", Table("<") + QStringLiteral("x"), "<x"},
        {"<> + x", Table("<>") + QStringLiteral("x"), "<x>"},
        {"p + <a>", QStringLiteral("p") + Table("<a>"), "<pa>"},
        {"x_ + abc", QStringLiteral("x_") + Table("abc"), "x_abc"},
        {"A_B - _b", Table("A_B") - QStringLiteral("_b"), "A"},
        {"A_B - _c", Table("A_B") - QStringLiteral("_c"), "A_B"},
        {"<abc_x> - _x", Table("<abc_x>") - QStringLiteral("_x"), "<abc_x>"},
        {"a - abc", Table("a") - QStringLiteral("abc"), "a"},
        {"ExcludeSuffix <a_b_c>", Table("<a_b_c>").ExcludeSuffix(), "<a>"},
        {"ExcludeSuffix abc_def_1", Table("abc_def_1").ExcludeSuffix(), "abc"},
        {"ExcludeSuffix abc", Table("abc").ExcludeSuffix(), "abc"},
        {"ExcludeSuffix _x", Table("_x").ExcludeSuffix(), ""},
        {"ChangeSuffix abc_old", Table("abc_old").ChangeSuffix(QStringLiteral("_new")), "abc_new"},
        {"ChangeSuffix <abc_old>", Table("<abc_old>").ChangeSuffix(QStringLiteral("_new")),
            "<abc_new>"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Operation);
        EXPECT_EQ(Case.Result.TableName, QString::fromUtf8(Case.Expected));
        EXPECT_EQ(Case.Result.DatabaseName, QStringLiteral("db"));
        EXPECT_EQ(Case.Result.Password, QStringLiteral("pw"));
    }
}

TEST(TIdaFullName, EqualityIgnoresLetterCaseAndPassword)
{
    // Letter case of database and table is ignored and the password takes no part; the text form
    // leaves the password out.
    EXPECT_TRUE(TIdaFullName::Make("DB", "Log", "a") == TIdaFullName::Make("db", "LOG", "b"));
    EXPECT_FALSE(TIdaFullName::Make("db", "Log", "") == TIdaFullName::Make("db", "Log_1", ""));
    EXPECT_TRUE(TIdaFullName::Make("db", "Log", "") != TIdaFullName::Make("db2", "Log", ""));
    EXPECT_EQ(IdaFullNameText(TIdaFullName::Make("db", "Log", "pw")), QStringLiteral("db->Log"));
}

TEST(TidaTableOpenOptions, SixteenBitForm)
{
    const TidaTableOpenOptions Options = TableOpenOptionsFromWord(3800);
    const TidaTableOpenOptions Expected {ooCanCreate, ooCanRestructure, ooTestType, ooTestVersion,
        ooTestRecordSize, ooTestFields, ooTestIndices};
    EXPECT_TRUE(Options == Expected);
    EXPECT_EQ(TableOpenOptionsToWord(Expected), 3800);
    // Bit 15 maps to no option, so all ones come back as 0x7FFF.
    EXPECT_EQ(TableOpenOptionsToWord(TableOpenOptionsFromWord(0xFFFF)), 0x7FFF);
}
