/*
 * Checks the rules behind the transfer project form: converting the connect interval between hours
 * and whole seconds, validating the entries in a fixed order, and turning the tables memo into
 * names and into the lists of names to add and to remove.
 */
#include "pages/transfer/TransferProjectCfgRules.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TransferProjectCfgRules, IntervalHoursBecomeWholeSeconds)
{
    // Hours become seconds rounded to the nearest whole one: 1.5 h is 5400 s, 0.004 h is 14.4 s
    // and gives 14; zero, negatives and NaN give 0, and huge values stop at the 32-bit maximum.
    EXPECT_EQ(TransferIntervalSeconds(1.5), 5400);
    EXPECT_EQ(TransferIntervalSeconds(0.004), 14);
    EXPECT_EQ(TransferIntervalSeconds(0), 0);
    EXPECT_EQ(TransferIntervalSeconds(-2), 0);
    EXPECT_EQ(TransferIntervalSeconds(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(TransferIntervalSeconds(1e12), std::numeric_limits<std::int32_t>::max());
    EXPECT_DOUBLE_EQ(TransferIntervalHours(5400), 1.5);
}

TEST(TransferProjectCfgRules, ChecksInOrder)
{
    TTransferCfgEntries Entries;
    Entries.ProjectName = QStringLiteral("P1");
    Entries.DatabaseName = QStringLiteral("Parcely");
    EXPECT_FALSE(CheckTransferProjectEntries(Entries));
    // An interval of less than half a second is none.
    Entries.ConnectMode = TTransferConnectMode::cmInterval;
    Entries.IntervalHours = 0.0001;
    // 0.0001 h is 0.36 s, which rounds to 0, so interval mode fails on the interval entry.
    EXPECT_EQ(CheckTransferProjectEntries(Entries)->Entry, tceInterval);
    Entries.ConnectMode = TTransferConnectMode::cmAtTime;
    Entries.ConnectTime = TDateTime(0.5);
    // With a time set, the at-time mode still needs at least one day.
    EXPECT_EQ(CheckTransferProjectEntries(Entries)->Entry, tceDays);
    Entries.ConnectDays = {Sunday};
    EXPECT_FALSE(CheckTransferProjectEntries(Entries));
    Entries.DatabaseName.clear();
    Entries.ProjectName.clear();
    // With both names empty, the project name is reported, since it is checked before the database
    // name.
    EXPECT_EQ(CheckTransferProjectEntries(Entries)->Entry, tceProjectName);
}

TEST(TransferProjectCfgRules, TablesOfTheMemo)
{
    // Lines and commas both separate names; each name is trimmed and blank ones are dropped.
    EXPECT_EQ(TransferTablesOfText(QStringLiteral(" A \n\nB, C\n ")), (QStringList {"A", "B", "C"}));
    EXPECT_EQ(TransferTablesAdded({"A", "B"}, {"b", "C"}), (QStringList {"A", "B", "C"}));
    // Added names match ignoring letter case, the first of a name is added; removed ones match
    // as they stand.
    EXPECT_EQ(TransferTablesAdded({"řeky"}, {"ŘEKY", "Čtvrť", "čtvrť", "Ctvrt"}),
        (QStringList {"řeky", "Čtvrť", "Ctvrt"}));
    EXPECT_EQ(TransferTablesRemoved({"A", "B", "C"}, {"B", "X"}), (QStringList {"A", "C"}));
    EXPECT_EQ(TransferTablesRemoved({"A", "a", "B", "A"}, {"A"}), (QStringList {"a", "B"}));
}
