/*
 * Checks the transfer module against the sample projects: counting driven by the clock, refusals
 * and configuration round trips.
 */
#include "tests/server/areas/Transfer.h"

#include "tests/server/SampleServerTest.h"

namespace {

class TransferSample : public TSampleServerTest
{
protected:
    // Fetches the configuration document of the named project.
    QString Cfg(const QString& Name) { return FLumerix.TransferProjectGetCfg(FId, FAuth, Name); }
};

}  // namespace

TEST_F(TransferSample, ARunningProjectCountsWithTheClock)
{
    // A fixed second makes the elapsed time exact; the first TransferInfo brings the projects to
    // second 100.
    FServer.Edit([](TTestServerState& State) { State.Transfer.FixedSecond = 100; });
    FLumerix.TransferInfo(FId, FAuth, 1);
    const TTestTransferProject Before = *Held().Transfer.Find(QStringLiteral("Mesto_Pobocka"));
    FServer.Edit([](TTestServerState& State) { State.Transfer.FixedSecond = 104; });
    // Four seconds later the message count grows by 4 * Growth, and the income by four times the
    // rate of second 104, which is why After.Income is used.
    const QString Info = FLumerix.TransferInfo(FId, FAuth, 4);
    const TTestTransferProject After = *Held().Transfer.Find(QStringLiteral("Mesto_Pobocka"));
    EXPECT_EQ(After.Stat.MsgCount, Before.Stat.MsgCount + 4 * Before.Growth);
    EXPECT_EQ(After.Stat.Income, Before.Stat.Income + 4 * After.Income);
    // A stopped project stands still; the log is sent from the line asked for.
    EXPECT_EQ(Held().Transfer.Find(QStringLiteral("Archiv_Mesto"))->Stat.MsgCount, 0);
    EXPECT_FALSE(Info.contains(QStringLiteral("Modul přenosu dat spuštěn")));
    EXPECT_TRUE(Info.contains(QStringLiteral("<logline>3</logline>")));
}

TEST_F(TransferSample, RefusesWhatTheModuleCannotDo)
{
    const QString Branch = Cfg(QStringLiteral("Mesto_Pobocka"));
    // Adding a copy of an existing project's document hits the name check.
    EXPECT_TRUE(FaultOf([&] { FLumerix.TransferProjectAdd(FId, FAuth, Branch); }).contains("již existuje"));
    // A document that does not load is refused with an XML fault.
    EXPECT_TRUE(FaultOf([&] { FLumerix.TransferProjectAdd(FId, FAuth, QStringLiteral("<a")); }).contains("XML"));
    EXPECT_TRUE(FaultOf([&] {
        // Giving Archiv_Mesto the document of Mesto_Pobocka would rename it to a taken name.
        FLumerix.TransferProjectSetCfg(FId, FAuth, QStringLiteral("Archiv_Mesto"), Branch);
    }).contains("již existuje"));
    EXPECT_TRUE(FaultOf([&] {
        FLumerix.TransferProjectAccomplish(FId, FAuth, QStringLiteral("Voda_Centrala"));
    }).contains("není klient"));
    EXPECT_TRUE(FaultOf([&] {
        FLumerix.TransferProjectAccomplish(FId, FAuth, QStringLiteral("Archiv_Mesto"));
    }).contains("není aktivní"));
    EXPECT_TRUE(FaultOf([&] { FLumerix.TransferProjectRemove(FId, FAuth, QStringLiteral("Nic")); }).contains("neexistuje"));
    // None of the refusals changed the three projects.
    EXPECT_EQ(Held().Transfer.Projects.size(), 3);
}

TEST_F(TransferSample, AConfigurationComesBackAsSent)
{
    // The lowercase name still finds the project.
    const QString Branch = Cfg(QStringLiteral("mesto_pobocka"));
    FLumerix.TransferProjectSetCfg(FId, FAuth, QStringLiteral("Mesto_Pobocka"), Branch);
    const TTransferProjectCfg Kept = Held().Transfer.Find(QStringLiteral("Mesto_Pobocka"))->Cfg;
    // Setting the fetched document and fetching again gives the same text.
    EXPECT_EQ(Cfg(QStringLiteral("Mesto_Pobocka")), Branch);
    EXPECT_EQ(Kept.Tables, (QStringList {"Parcely", "Budovy"}));
    EXPECT_EQ(Kept.ConnectInterval, 5400);
    EXPECT_EQ(Kept.ConnectDays, TCzDays::All());
}
