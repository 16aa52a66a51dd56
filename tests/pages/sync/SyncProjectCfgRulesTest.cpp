/*
 * Checks the rules of the project settings page: the cap on the ping interval, the conversion
 * between seconds and a time value, and the order in which the name, work database and licence
 * entries are checked.
 */
#include "pages/sync/SyncProjectCfgRules.h"

#include <gtest/gtest.h>

TEST(SyncProjectCfgRules, PingIntervalIsAtMostFiveMinutes)
{
    // Anything above 300 seconds is lowered to 300, and 300 or less passes unchanged.
    EXPECT_EQ(SyncPingIntervalLimit(600), 300);
    EXPECT_EQ(SyncPingIntervalLimit(300), 300);
    EXPECT_EQ(SyncPingIntervalLimit(45), 45);
    // 3725 s is 1 h 2 min 5 s, and it survives the round trip.
    EXPECT_EQ(SecondsOfTime(TimeOfSeconds(3725)), 3725);
    // A day or more wraps in the time field.
    EXPECT_EQ(SecondsOfTime(TimeOfSeconds(86400 + 5)), 5);
}

TEST(SyncProjectCfgRules, EntriesAreCheckedInOrder)
{
    struct TCase
    {
        const char* Name;
        const char* Database;
        const char* Licence;
        std::optional<TSyncCfgEntry> Refused;
    };
    // CheckSyncProjectEntries reports only the first refused entry, in the order name, database,
    // licence, and reports nothing once all three are valid.
    const TCase Cases[] = {
        {"", "", "", sceProjectName},
        {"a b/c", "", "", sceProjectName},  // refused by name before the missing database
        {"Projekt", "", "", sceWorkDatabase},
        {"Projekt", "Parcely", "", sceLicence},
        {"Projekt", "Parcely", "MESTO", std::nullopt},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const auto Refusal = CheckSyncProjectEntries(QString::fromUtf8(Case.Name),
            QString::fromUtf8(Case.Database), QString::fromUtf8(Case.Licence));
        // ASSERT ensures that *Case.Refused is only read when a refusal was expected.
        ASSERT_EQ(Refusal.has_value(), Case.Refused.has_value());
        if (Refusal) {
            EXPECT_EQ(Refusal->Entry, *Case.Refused);
        }
    }
}
