/*
 * Checks the server page area against the sample server on a clock the fixture controls. It covers
 * counters that grow and reset, a log that grows a line a second up to its bound, and a session
 * count that follows the client table.
 */
#include "tests/server/areas/Server.h"

#include "foundation/XmlDocument.h"
#include "tests/server/SampleServerTest.h"

namespace {

class ServerArea : public TSampleServerTest
{
protected:
    // Replaces Now() with FNow and puts both marks at that instant, so every elapsed second in the
    // tests comes only from Advance.
    ServerArea()
    {
        SetNowFunction([this] { return FNow; });
        FServer.Edit([](TTestServerState& State) {
            State.ServerPage.CountingSince = TDateTime(45000);
            State.ServerPage.LogShownAt = TDateTime(45000);
        });
    }
    // Restores the default clock so that later tests do not see this fixture's clock.
    ~ServerArea() override { SetNowFunction({}); }

    // TDateTime counts days, so Seconds is divided by kSecondsPerDay; Advance(3) moves the clock
    // by exactly three whole seconds.
    void Advance(int Seconds) { FNow = TDateTime(FNow.Value + double(Seconds) / kSecondsPerDay); }

    TDateTime FNow {45000};
};

}  // namespace

TEST_F(ServerArea, CountersGrowWithTheClockAndLogClearSetsThemBack)
{
    auto Uptime = [this] {
        const auto Document = TXmlDocument::CreateFromXml(FLumerix.GetStatistics(FId, FAuth), false);
        const auto Server = Document->GetDocumentElement()->Find(QStringLiteral("server"));
        EXPECT_EQ(Server->GetCaption(), QStringLiteral("Server"));
        return Server->ReadInteger(QStringLiteral("uptime"), 0, -1);
    };
    const std::int64_t Start = Uptime();
    Advance(3);
    EXPECT_EQ(Uptime(), Start + 3);
    FLumerix.LogClear(FId, FAuth);
    // LogClear zeroes Value and restarts counting, so uptime reads 0 and then only the seconds
    // advanced since.
    EXPECT_EQ(Uptime(), 0);
    Advance(2);
    EXPECT_EQ(Uptime(), 2);
}

TEST_F(ServerArea, LogGrowsALineASecondUpToItsBound)
{
    const int Lines = int(Held().ServerPage.Log.size());
    EXPECT_EQ(FLumerix.LogShow(FId, FAuth).count(QStringLiteral("\r\n")), Lines);
    Advance(2);
    EXPECT_EQ(FLumerix.LogShow(FId, FAuth).count(QStringLiteral("\r\n")), Lines + 2);
    // Far more seconds than the bound, so the log grows by exactly kMaxLogGrowth.
    Advance(100000);
    EXPECT_EQ(FLumerix.LogShow(FId, FAuth).count(QStringLiteral("\r\n")),
        Lines + 2 + TTestServerPageArea::kMaxLogGrowth);
    FLumerix.LogClear(FId, FAuth);
    EXPECT_TRUE(FLumerix.LogShow(FId, FAuth).isEmpty());
}

TEST_F(ServerArea, TheCountOfConnectedClientsIsThatOfTheClientTable)
{
    auto Sessions = [this] {
        const auto Document = TXmlDocument::CreateFromXml(FLumerix.GetStatistics(FId, FAuth), false);
        return Document->GetDocumentElement()
            ->Find(QStringLiteral("server"))
            ->ReadInteger(QStringLiteral("sessions"), 0, -1);
    };
    EXPECT_EQ(Sessions(), Held().Clients.Connected.size());
    FLumerix.ClientKick(FId, FAuth, Held().Clients.Connected.first().Data.CID);
    FLumerix.LogClear(FId, FAuth);
    // After the kick and the reset the count still matches the table, so LogClear leaves followed
    // counters alone. The last check needs a client to remain after the kick.
    EXPECT_EQ(Sessions(), Held().Clients.Connected.size());
    EXPECT_GT(Sessions(), 0);
}
