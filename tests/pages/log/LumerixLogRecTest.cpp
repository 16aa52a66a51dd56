/*
 * Tests ReadLogBatch and the module set TLumerixLogModules. ReadLogBatch decodes a download batch
 * into log records: a 5-byte header that holds the record count, then fixed 172-byte little-endian
 * records. TWireLog describes one record, and LogRecord packs it as the server does. DownloadBatch
 * from the shared test support prepends the header, so each case can vary one field and compare
 * what comes out. Refusals are checked as errors for the whole batch, with exact messages.
 */
#include "pages/log/LumerixLogRec.h"

#include "tests/pages/shared/DownloadBatchWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <optional>

namespace {

// One message as the server packs it. A short string's length byte is its text's length unless
// the case gives another.
struct TWireLog
{
    // The explicit length overrides stay unset here, so each short string's length byte defaults
    // to its text's size.
    TWireLog(std::int32_t aNumber, std::uint8_t aModule, std::uint8_t aMsgType, QByteArray aProject,
        std::uint32_t aThreadId, double aTime, QByteArray aMsg)
        : Number(aNumber)
        , Module(aModule)
        , MsgType(aMsgType)
        , Project(std::move(aProject))
        , ThreadId(aThreadId)
        , Time(aTime)
        , Msg(std::move(aMsg))
    {
    }

    std::int32_t Number = 1;
    std::uint8_t Module = mmData;
    std::uint8_t MsgType = mtInf;
    QByteArray Project;  // bytes in Windows-1250
    std::uint32_t ThreadId = 0;
    double Time = 45000.5;
    QByteArray Msg;
    // When set, these are written as the length byte in place of the text's size, letting a case
    // claim more or fewer characters than the field holds.
    std::optional<std::uint8_t> ProjectLength;
    std::optional<std::uint8_t> MsgLength;
};

// Writes a length byte followed by exactly Capacity bytes: the text cut to Capacity, then zero
// padding. For example, "P1" with capacity 32 gives the byte 2, the two letters and 30 zeros.
void WriteShortString(TLittleEndianWriter& Out, const QByteArray& Text, int Capacity,
    std::optional<std::uint8_t> Length)
{
    Out << Length.value_or(static_cast<std::uint8_t>(Text.size()));
    QByteArray Field = Text.left(Capacity);
    Field.append(Capacity - Field.size(), '\0');
    Out.WriteRaw(Field);
}

// The field order and widths give 4 + 1 + 1 + (1 + 32) + 4 + 8 + (1 + 120) = 172 bytes per record,
// the size the refusal messages below use.
QByteArray LogRecord(const TWireLog& Rec)
{
    TLittleEndianWriter Out;
    Out << Rec.Number << Rec.Module << Rec.MsgType;
    WriteShortString(Out, Rec.Project, 32, Rec.ProjectLength);
    Out << Rec.ThreadId << Rec.Time;
    WriteShortString(Out, Rec.Msg, 120, Rec.MsgLength);
    return Out.Bytes();
}
}  // namespace

TEST(LogBatch, ReadsTheServersPackedBytes)
{
    // Number 1, Sync, INF, project "P1", thread 0x1234, time 45000.5, message "Start".
    QByteArray Bytes = QByteArray::fromHex("0001000000010000000403025031") + QByteArray(30, '\0')
        + QByteArray::fromHex("3412000000000000 10f9e540055374617274") + QByteArray(115, '\0');
    // The hand-written bytes are exactly one record after the 5-byte header.
    ASSERT_EQ(Bytes.size(), 5 + TLumerixLogLXL::kSize);
    // The leading byte is the server's own: the test writer puts another there.
    ASSERT_EQ(Bytes.mid(1),
        DownloadBatch(1, LogRecord({1, mmSync, mtInf, "P1", 0x1234, 45000.5, "Start"})).mid(1));

    const TLumerixLogRecs1 Recs = ReadLogBatch(Bytes);
    ASSERT_EQ(Recs.size(), 1u);
    EXPECT_EQ(Recs[0].Number, 1);
    EXPECT_EQ(Recs[0].Module, mmSync);
    EXPECT_EQ(Recs[0].MsgType, mtInf);
    EXPECT_EQ(Recs[0].Project, QStringLiteral("P1"));
    EXPECT_EQ(Recs[0].ThreadId, 0x1234u);
    EXPECT_EQ(Recs[0].Time.Value, 45000.5);
    EXPECT_EQ(Recs[0].Msg, QStringLiteral("Start"));
}

TEST(LogBatch, ReadsEveryRecordWithItsTextsInTheAnsiCodePage)
{
    const QByteArray Project32(32, 'p');
    // Both texts fill their whole fields, 32 and 120 bytes, so no padding byte is read as text.
    const QByteArray Msg120 = QByteArray(119, 'm') + '\x9e';  // "ž" in Windows-1250
    // -657434.0 is one above the -657435.0 refused below as before the year 100, so it is
    // accepted.
    TWireLog Full {7, mmWeb, mtDbg, Project32, 0xFFFFFFFF, -657434.0, Msg120};
    TWireLog Czech {8, mmData, mtSec, "Plze\xf2", 1, 45000.25, "Chyba \xe8ten\xed"};
    // Module 12 and type 7 are ordinals the reader has no name for.
    TWireLog Empty {9, 12, 7, "", 0, 0, ""};
    // Bytes beyond a string's length are not part of it.
    Empty.Project = "zbytek";
    // A zero length byte makes the stored "zbytek" mere padding, not text.
    Empty.ProjectLength = 0;
    // Bytes after the three counted records are ignored.
    const QByteArray Trailing("not counted");

    const TLumerixLogRecs1 Recs = ReadLogBatch(
        DownloadBatch(3, LogRecord(Full) + LogRecord(Czech) + LogRecord(Empty) + Trailing));

    ASSERT_EQ(Recs.size(), 3u);
    EXPECT_EQ(Recs[0].Number, 7);
    EXPECT_EQ(Recs[0].Module, mmWeb);
    EXPECT_EQ(Recs[0].MsgType, mtDbg);
    EXPECT_EQ(Recs[0].Project, QString(32, QLatin1Char('p')));
    EXPECT_EQ(Recs[0].ThreadId, 0xFFFFFFFFu);
    EXPECT_EQ(Recs[0].Time.Value, -657434.0);
    EXPECT_EQ(Recs[0].Msg, QString(119, QLatin1Char('m')) + QStringLiteral("ž"));
    EXPECT_EQ(Recs[1].Project, QStringLiteral("Plzeň"));
    EXPECT_EQ(Recs[1].Msg, QStringLiteral("Chyba čtení"));
    EXPECT_EQ(Recs[1].Time.Value, 45000.25);
    EXPECT_EQ(Recs[2].Project, QString());
    EXPECT_EQ(Recs[2].Msg, QString());
    // A newer server's module and type keep their ordinals and show them as numbers.
    EXPECT_EQ(LogModuleName(Recs[2].Module), QStringLiteral("12"));
    EXPECT_EQ(LogMsgTypeSign(Recs[2].MsgType), QStringLiteral("7"));
    EXPECT_EQ(LogModuleName(Recs[0].Module), QStringLiteral("Web"));
    EXPECT_EQ(LogMsgTypeSign(Recs[0].MsgType), QStringLiteral("DBG"));
}

TEST(LogBatch, CountZeroGivesNoRecords)
{
    EXPECT_TRUE(ReadLogBatch(DownloadBatch(0)).empty());
    // Extra bytes after a zero count do not make an error.
    EXPECT_TRUE(ReadLogBatch(DownloadBatch(0, "rest")).empty());
}

TEST(LogBatch, RefusesADamagedBatchAsAWhole)
{
    // Good is a valid first record, so each damaged case puts its fault in record 2, and the
    // messages number records from 1.
    const QByteArray Good = LogRecord({1, mmApp, mtErr, "P", 2, 45000, "M"});
    TWireLog LongProject {2, mmApp, mtErr, "P", 2, 45000, "M"};
    LongProject.ProjectLength = 33;
    TWireLog LongMsg {2, mmApp, mtErr, "P", 2, 45000, "M"};
    LongMsg.MsgLength = 255;
    auto WithTime = [](double Time) { return LogRecord({2, mmApp, mtErr, "P", 2, Time, "M"}); };
    // Truncated: 2 records need 344 bytes, but only 172 + 171 = 343 follow. Huge count: 2147483647
    // × 172 does not fit in 32 bits, yet the message shows the full count rather than a wrapped
    // product. Every case must end in an error, never in a partial list.
    ExpectBatchRefusals(ReadLogBatch,
        {
            {"empty", QByteArray(),
                "ReadLogBatch: the batch has 0 bytes, fewer than the 5 bytes of its header"},
            {"no whole count", DownloadBatch(0).left(4),
                "ReadLogBatch: the batch has 4 bytes, fewer than the 5 bytes of its header"},
            {"negative count", DownloadBatch(-1, Good),
                "ReadLogBatch: the record count -1 is negative"},
            {"truncated", DownloadBatch(2, Good + Good.left(171)),
                "ReadLogBatch: the batch counts 2 records of 172 bytes, but only 343 bytes follow "
                "its header"},
            {"huge count", DownloadBatch(std::numeric_limits<std::int32_t>::max(), Good),
                "ReadLogBatch: the batch counts 2147483647 records of 172 bytes, but only 172 "
                "bytes follow its header"},
            {"project length past its field", DownloadBatch(2, Good + LogRecord(LongProject)),
                "ReadLogBatch: record 2: Project: the length 33 exceeds the field's 32 characters"},
            {"message length past its field", DownloadBatch(2, Good + LogRecord(LongMsg)),
                "ReadLogBatch: record 2: Msg: the length 255 exceeds the field's 120 characters"},
            {"time not a number",
                DownloadBatch(2, Good + WithTime(std::numeric_limits<double>::quiet_NaN())),
                "ReadLogBatch: record 2: Time: the date-time is not a number"},
            {"time infinite",
                DownloadBatch(2, Good + WithTime(std::numeric_limits<double>::infinity())),
                "ReadLogBatch: record 2: Time: the date-time is not a number"},
            {"time after 9999", DownloadBatch(2, Good + WithTime(2958466.0)),
                "ReadLogBatch: record 2: Time: the date-time 2958466 lies outside the years 100 to "
                "9999"},
            {"time before 100", DownloadBatch(2, Good + WithTime(-657435.0)),
                "ReadLogBatch: record 2: Time: the date-time -657435 lies outside the years 100 to "
                "9999"},
        });
}

TEST(LogModules, TheSetOfAllIsTheTenLowBits)
{
    // All holds the ten modules counted by Count; removing one and adding it back must give an
    // equal set again.
    TLumerixLogModules Nine = TLumerixLogModules::All();
    EXPECT_EQ(Nine.Count(), 10u);
    Nine.Exclude(mmWeb);
    EXPECT_FALSE(Nine == TLumerixLogModules::All());
    Nine.Include(mmWeb);
    EXPECT_TRUE(Nine == TLumerixLogModules::All());
}
