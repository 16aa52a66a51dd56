/*
 * Tests the log area: the byte layout of one packed record, the batches LogDownload returns from
 * the seeded file, and LogDelete together with a round trip of the settings. The helpers read a
 * batch's count and each record's number at their fixed offsets.
 */
#include "tests/server/areas/Log.h"

#include "tests/server/SampleServerTest.h"

#include <QtEndian>

namespace {

using LogSample = TSampleServerTest;

std::int32_t CountOf(const QByteArray& Batch)
{
    // The count follows the single lead byte.
    return qFromLittleEndian<std::int32_t>(Batch.constData() + 1);
}

std::int32_t NumberAt(const QByteArray& Batch, int Index)
{
    // Each record starts with its number; the records begin after the 5-byte header.
    return qFromLittleEndian<std::int32_t>(Batch.constData() + 5 + 172 * Index);
}

}  // namespace

TEST(LogArea, PacksAMessageAsTheServerDoes)
{
    TTestLogMessage Message;
    Message.Number = 1;
    Message.Module = 4;  // Sync
    Message.MsgType = 3;  // INF
    Message.Project = QStringLiteral("P1");
    Message.ThreadId = 0x1234;
    Message.Time = TDateTime(45000.5);
    Message.Msg = QStringLiteral("Start");
    const QByteArray Packed = PackLogMessage(Message);
    ASSERT_EQ(Packed.size(), 172);
    // Number 1 as four little-endian bytes, module 4, type 3, then the project's length byte 2 and
    // its two characters.
    EXPECT_EQ(Packed.left(9).toHex(' '), QByteArray("01 00 00 00 04 03 02 50 31"));
    // Offset 39 = 4 + 1 + 1 + 33: the thread id, the eight bytes of the time, then the text's
    // length byte 5 and Start. The 115 zeros after it pad the text to 120.
    EXPECT_EQ(Packed.mid(39, 18).toHex(' '), QByteArray("34 12 00 00 00 00 00 00 10 f9 e5 40 05 53 74 61 72 74"));
    EXPECT_EQ(Packed.mid(57), QByteArray(115, '\0'));
    // Czech text goes in Windows-1250; a longer text is cut to its field.
    Message.Project = QStringLiteral("Čistírny") + QString(40, u'x');
    const QByteArray Czech = PackLogMessage(Message);
    EXPECT_EQ(Czech.size(), 172);
    // Offset 6 is the project's length byte, 0x20 = 32, the full field; offset 7 holds the first
    // character as a single byte.
    EXPECT_EQ(Czech.mid(6, 2).toHex(' '), QByteArray("20 c8"));
}

TEST_F(LogSample, BatchesHoldTheConfiguredCountsFromTheAskedNumber)
{
    qint32 Mark = 0;
    qint32 Count = 0;
    FLumerix.LogFileInfo(FId, FAuth, Mark, Count);
    EXPECT_EQ(Mark, 20240304);
    EXPECT_EQ(Count, 2161);
    FServer.Edit([](TTestServerState& State) { State.Log.BatchSize = 300; });
    struct TCase
    {
        qint32 From;
        int Count;
        int First;
    };
    // Against Count 2161: 2000 leaves 161, 2160 is the last held message, 2161 gives an empty
    // batch, and -5 starts at First.
    const TCase Cases[] = {{1, 300, 1}, {2000, 161, 2000}, {2160, 1, 2160}, {2161, 0, 0}, {-5, 300, 1}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.From);
        const QByteArray Batch = FLumerix.LogDownload(FId, FAuth, Case.From);
        ASSERT_EQ(Batch.size(), 5 + 172 * Case.Count);
        EXPECT_EQ(CountOf(Batch), Case.Count);
        if (Case.Count > 0) {
            EXPECT_EQ(NumberAt(Batch, 0), Case.First);
            EXPECT_EQ(NumberAt(Batch, Case.Count - 1), Case.First + Case.Count - 1);
        }
    }
}

TEST_F(LogSample, DeleteStartsANewFileAndTheSettingsRoundTrip)
{
    FLumerix.LogDelete(FId, FAuth);
    qint32 Mark = 0;
    qint32 Count = 0;
    FLumerix.LogFileInfo(FId, FAuth, Mark, Count);
    // The mark moves up by one.
    EXPECT_EQ(Mark, 20240305);
    EXPECT_EQ(Count, 1);
    EXPECT_EQ(CountOf(FLumerix.LogDownload(FId, FAuth, 1)), 0);

    FLumerix.LogSetCfg(FId, FAuth,
        QStringLiteral("<?xml version=\"1.0\"?><LumerixLog><LogLevel>4</LogLevel><TextLogLevel>0</TextLogLevel></LumerixLog>"));
    EXPECT_EQ(Held().Log.LogLevel, 4);
    EXPECT_EQ(Held().Log.TextLogLevel, 0);
    EXPECT_TRUE(FLumerix.LogGetCfg(FId, FAuth).contains(QStringLiteral("<LogLevel>4</LogLevel>")));
    // Level 9 is outside 0 .. 4 and differs from the held 4, so the call is refused and LogLevel
    // stays 4.
    EXPECT_ANY_THROW(FLumerix.LogSetCfg(FId, FAuth, QStringLiteral("<LumerixLog><LogLevel>9</LogLevel></LumerixLog>")));
    EXPECT_EQ(Held().Log.LogLevel, 4);
}
