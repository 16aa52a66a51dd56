/*
 * Tests the helpers behind the applications page. These cover version text against its stored
 * major * 256 + minor value, archive durabilities in months of 30 days, module and layer cell
 * texts, and the database choice list.
 */
#include "pages/applications/ApplicationsModel.h"

#include <gtest/gtest.h>

TEST(ApplicationsModel, VersionsShowMajorThenMinorAndReadBackAsTheirWord)
{
    // 527 = 2 * 256 + 15, so the text is 2.15.
    EXPECT_EQ(AppVersionText(527), "2.15");
    EXPECT_EQ(AppVersionText(0), "0.0");
    const struct
    {
        const char* Text;
        int Value;
    } Cases[] = {
        {"2.15", 527},
        {"3", 768},
        {"abc", 0},
        {"", 0},
        {"2.", 512},
        {"4.10", 0x040A},
    };
    // Text without a number reads as 0, and a missing minor counts as 0, so "2." gives 512.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(AppVersionValue(QString::fromUtf8(Case.Text)), Case.Value);
    }
}

TEST(ApplicationsModel, DurabilitiesAreMonthsOfThirtyDaysWithinTheEditsRange)
{
    const struct
    {
        int Days;
        int Maximum;
        int Months;
    } Cases[] = {
        {45, kMaxDurabilityMonths, 1},
        {60, kMaxDurabilityMonths, 2},
        {20, kMaxDurabilityMonths, 1},  // the edit's minimum
        {0, kMaxDurabilityMonths, 1},
        {400000, kMaxDurabilityMonths, kMaxDurabilityMonths},
        {150, 2, 2},  // the documentation within the action's months
    };
    // Months are whole months of the days, kept between 1 and Maximum. So 45 days give 1, 20 days
    // rise to 1, and 400000 fall to kMaxDurabilityMonths.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Days);
        EXPECT_EQ(DurabilityMonths(Case.Days, Case.Maximum), Case.Months);
    }
    EXPECT_EQ(DurabilityDays(2), 60);
    // Fractional months convert as well: 1.5 months give 45 days.
    EXPECT_EQ(DurabilityDays(1.5), 45);
}

TEST(ApplicationsModel, ModuleCellsTellTheApplicationsOwnDatabaseAndTheLayersTheModuleWorksOn)
{
    EXPECT_EQ(ModuleCellText({amWCE, QString(), true}, 1), "aplikační");
    EXPECT_EQ(ModuleCellText({amWCE, QStringLiteral("Vodovody"), true}, 1), "Vodovody");
    // kNoOwnProxy shows as a dash, while an empty database for amWCE shows the application's own.
    EXPECT_EQ(ModuleCellText({amArchive, QString::fromLatin1(kNoOwnProxy), true}, 1), " - ");
    EXPECT_EQ(ModuleCellText({amArchive, QString(), true}, 0), ModuleCaptions[amArchive]);
    EXPECT_FALSE(ModuleCellText({amStnEdit, QString(), true}, 2).contains(' '));
    EXPECT_EQ(LayerCellText({ltPar, QStringLiteral("Parcely"), true}, 1), "Parcely");
    EXPECT_TRUE(LayerHasProxy(ltPar));
    EXPECT_FALSE(LayerHasProxy(ltSgfX));
    EXPECT_FALSE(ModuleHasProxy(amArchive));
}

TEST(ApplicationsModel, TheDatabaseChoiceStartsOnTheRowsDatabaseOrTheEmptyEntry)
{
    // The choices start with an empty entry. A search ignores case, takes the last match and
    // otherwise falls back to that entry.
    const QStringList Choices = ProxyChoices({"Parcely", "Budovy", "BUDOVY"});
    ASSERT_EQ(Choices.first(), "");
    EXPECT_EQ(ProxyChoiceIndex(Choices, "parcely"), 1);
    EXPECT_EQ(ProxyChoiceIndex(Choices, "budovy"), 3);  // the last match
    EXPECT_EQ(ProxyChoiceIndex(Choices, "Nikde"), 0);
    EXPECT_EQ(ProxyChoiceIndex(Choices, " - "), 0);
}
