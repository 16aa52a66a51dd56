/*
 * Tests TReplicationPoll. On each Tick it asks a state query from the line after the log line it
 * holds, reads the answer with ReadReplicationState and turns it into a TReplicationTick that the
 * page shows. TStateDocument builds the answers, and the fixture's queries record the line each
 * ask started from. Tests can then trace how LogLine moves across ticks, failures, disconnects and
 * Reset. The fixture pins the clock so counter texts stay the same. Further tests cover the rate
 * text and picture, the stored log height and each page's settings.
 */
#include "pages/shared/ReplicationPoll.h"

#include "console/soap/AnswerFields.h"
#include "foundation/DateTime.h"
#include "foundation/Exception.h"
#include "foundation/LogCount.h"
#include "foundation/MemIniFile.h"
#include "foundation/XmlDocument.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A state document built element by element.
class TStateDocument
{
public:
    // Every document has the root "SyncInfo"; the builder methods append children to it in call
    // order and return the builder for chaining.
    TStateDocument()
        : FDocument(TXmlDocument::Create(QStringLiteral("SyncInfo")))
    {
    }
    TStateDocument& Project(const QString& Name)
    {
        // Each call adds a new Project element with its ProjectName child.
        Root().Write(QStringLiteral("Project"), Variant())
            ->WriteStr(QStringLiteral("ProjectName"), Name);
        return *this;
    }
    TStateDocument& Log(const QString& Line)
    {
        Root().WriteStr(QStringLiteral("log"), Line);
        return *this;
    }
    TStateDocument& LogLine(const QString& Number)
    {
        Root().WriteStr(QStringLiteral("logline"), Number);
        return *this;
    }
    // Counts messages of Type in the current week.
    TStateDocument& Count(TMsgType Type, std::int32_t Messages)
    {
        // All counters share one logcount element, made on first use and reused by later calls.
        auto LogCount = Root().Find(QStringLiteral("logcount"), 0);
        if (LogCount == nullptr)
            LogCount = Root().Write(QStringLiteral("logcount"), Variant());
        // The counter is cleared, given Messages at the fixed current time and written under the
        // sign of Type.
        TLogCount Counter;
        Counter.Null();
        Counter.Add(Messages);
        Counter.Write(*LogCount, MsgTypeSigns[Type]);
        return *this;
    }
    QString Text() const { return FDocument->GetText(); }

private:
    IXmlNode& Root() { return *FDocument->GetDocumentElement(); }
    std::shared_ptr<IXmlDocument> FDocument;
};

// The text a counter of Messages shows at the test's clock.
QString CounterText(TMsgType Type, std::int32_t Messages)
{
    // Built as in Count, so the expected text matches what the poll reads back.
    TLogCount Counter;
    Counter.Null();
    Counter.Add(Messages);
    return MsgTypeCaptions[Type] + QLatin1Char(' ') + Counter.AsString();
}

// The tick's project names in order; a project without ProjectName gives an empty name.
QStringList ProjectNames(const TReplicationTick& Tick)
{
    QStringList Names;
    for (const auto& Project : Tick.Projects)
        Names.append(Project->ReadStr(QStringLiteral("ProjectName"), 0, QString()));
    return Names;
}

class ReplicationPoll : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed clock keeps the week the counters fall in, and so their texts, the same in every
        // run.
        SetNowFunction([] { return TDateTime(46000.5); });
    }
    // Restores the default clock so that later tests don't see the fixed one.
    void TearDown() override { SetNowFunction(nullptr); }

    // A query that answers Text and records the line it was asked from.
    TReplicationPoll::TStateQuery Answer(const QString& Text)
    {
        // Captures this so that every ask appends its line to AskedFrom; every call returns the
        // same text.
        return [this, Text](int LogFromLine) {
            AskedFrom.push_back(LogFromLine);
            return Text;
        };
    }
    static TReplicationPoll::TStateQuery Fail(const QString& Message)
    {
        // A query that throws Exception, as a failed request does.
        return [Message](int) -> QString { throw Exception(Message); };
    }

    std::vector<int> AskedFrom;
};

// The parts come in the order debug, info, warning, error, security, whatever order they were
// written in. The colour is the most severe kind with a nonzero count, or mtDbg when there is
// none.
TEST_F(ReplicationPoll, CounterLabelListsNonZeroCountersFromDebugToSecurityInTheMostSevereColour)
{
    struct TCase
    {
        std::vector<std::pair<TMsgType, int>> Counts;
        QStringList Parts;
        TMsgType Color;
    };
    const QString Wrn = CounterText(mtWrn, 2);
    const QString Inf = CounterText(mtInf, 7);
    // The second row shows that a zero count is left out; the third shows that info comes before
    // warning although it was written after it.
    const TCase Cases[] = {
        {{}, {}, mtDbg},
        {{{mtWrn, 0}}, {}, mtDbg},
        {{{mtWrn, 2}, {mtInf, 7}}, {Inf, Wrn}, mtWrn},
        {{{mtSec, 1}}, {CounterText(mtSec, 1)}, mtSec},
        {{{mtSec, 1}, {mtErr, 3}, {mtWrn, 2}, {mtInf, 7}, {mtDbg, 4}},
            {CounterText(mtDbg, 4), Inf, Wrn, CounterText(mtErr, 3), CounterText(mtSec, 1)},
            mtSec},
    };
    for (const TCase& Case : Cases) {
        TStateDocument Document;
        for (const auto& [Type, Messages] : Case.Counts)
            Document.Count(Type, Messages);
        const TReplicationState State = ReadReplicationState(Document.Text(), QStringLiteral("SyncInfo"));
        EXPECT_EQ(State.Counters.Text, Case.Parts.join(QStringLiteral(", ")));
        EXPECT_EQ(State.Counters.Color, Case.Color) << Case.Parts.join(QStringLiteral(", ")).toStdString();
    }
    // Without a logcount element the text is empty and the colour is debug.
    EXPECT_EQ(ReplicationCounters(nullptr), (TReplicationCounters {QString(), mtDbg}));
}

// The first tick asks from 1, and the answer's LogLine 2 makes the next ask start from 3. That
// answer has no logline, which reads as 0, so the following ask starts from 1. LogLine 9 is then
// dropped by Reset, so the last ask is from 1 again.
TEST_F(ReplicationPoll, LogLineFollowsTheServerAndAMissingOneAsksFromTheFirstLineAgain)
{
    TReplicationPoll Poll(rfpEndTick, QStringLiteral("SyncInfo"));
    TReplicationTick Tick = Poll.Tick(true,
        Answer(TStateDocument().Project(QStringLiteral("A")).Log(QStringLiteral("první"))
                   .Log(QStringLiteral("druhý")).LogLine(QStringLiteral("2")).Text()));
    EXPECT_EQ(ProjectNames(Tick), QStringList {QStringLiteral("A")});
    EXPECT_EQ(Tick.AppendLines, (QStringList {QStringLiteral("první"), QStringLiteral("druhý")}));
    EXPECT_FALSE(Tick.ClearMemo);
    EXPECT_EQ(Tick.TreeEnabled, true);
    EXPECT_EQ(Tick.MemoEnabled, true);
    // LogLine holds the last line received; the next ask starts one above it.
    EXPECT_EQ(Poll.LogLine(), 2);

    // No projects: the tree empties, the log lines still come.
    Tick = Poll.Tick(true, Answer(TStateDocument().Log(QStringLiteral("třetí")).Text()));
    EXPECT_TRUE(Tick.Projects.empty());
    EXPECT_EQ(Tick.AppendLines, QStringList {QStringLiteral("třetí")});
    // An answer without logline sets LogLine to 0; it does not leave it at 2.
    EXPECT_EQ(Poll.LogLine(), 0);

    Poll.Tick(true, Answer(TStateDocument().LogLine(QStringLiteral("9")).Text()));
    Poll.Reset();
    Poll.Tick(true, Answer(QString()));
    EXPECT_EQ(AskedFrom, (std::vector<int> {1, 3, 1, 1}));
}

// A tick while disconnected must not call the query and must forget the log line.
TEST_F(ReplicationPoll, DisconnectEmptiesThePageWithoutAskingAndTheNextTickReadsTheWholeLog)
{
    TReplicationPoll Poll(rfpEndTick, QStringLiteral("SyncInfo"));
    Poll.Tick(true, Answer(TStateDocument().LogLine(QStringLiteral("40")).Text()));
    const TReplicationTick Tick = Poll.Tick(false, Answer(QString()));
    EXPECT_TRUE(Tick.Projects.empty());
    EXPECT_EQ(Tick.TreeEnabled, false);
    EXPECT_FALSE(Tick.MemoEnabled.has_value());
    EXPECT_TRUE(Tick.ClearMemo);
    EXPECT_TRUE(Tick.AppendLines.isEmpty());
    EXPECT_EQ(Tick.CounterText, QString());
    EXPECT_FALSE(Tick.CounterColor.has_value());
    Poll.Tick(true, Answer(QString()));
    EXPECT_EQ(AskedFrom, (std::vector<int> {1, 1}));
}

TEST_F(ReplicationPoll, FailedQueryShowsItsMessageAndFollowsThePagesPolicy)
{
    const QString Answered = TStateDocument()
                                 .Project(QStringLiteral("A"))
                                 .LogLine(QStringLiteral("5"))
                                 .Count(mtErr, 1)
                                 .Text();
    // Each policy runs on a fresh poll with AskedFrom cleared, so AskedFrom.back() belongs to that
    // policy.
    for (const TReplicationFailurePolicy Policy : {rfpEndTick, rfpContinueEmpty}) {
        SCOPED_TRACE(int(Policy));
        AskedFrom.clear();
        TReplicationPoll Poll(Policy, QStringLiteral("SyncInfo"));
        Poll.Tick(true, Answer(Answered));
        const TReplicationTick Tick = Poll.Tick(true, Fail(QStringLiteral("Server neodpovídá")));
        EXPECT_TRUE(Tick.Projects.empty());
        EXPECT_TRUE(Tick.ClearMemo);
        EXPECT_EQ(Tick.AppendLines, QStringList {QStringLiteral("Server neodpovídá")});
        // rfpEndTick disables tree and memo, leaves the counter as it was and keeps LogLine 5, so
        // the next ask starts from 6.
        if (Policy == rfpEndTick) {
            EXPECT_EQ(Tick.TreeEnabled, false);
            EXPECT_EQ(Tick.MemoEnabled, false);
            EXPECT_FALSE(Tick.CounterText.has_value());
            EXPECT_FALSE(Tick.CounterColor.has_value());
            EXPECT_EQ(Poll.LogLine(), 5);
        } else {
            // rfpContinueEmpty keeps the page enabled, shows empty counters in the debug colour
            // and sets LogLine to 0, so the next ask starts from 1.
            EXPECT_EQ(Tick.TreeEnabled, true);
            EXPECT_EQ(Tick.MemoEnabled, true);
            EXPECT_EQ(Tick.CounterText, QString());
            EXPECT_EQ(Tick.CounterColor, mtDbg);
            EXPECT_EQ(Poll.LogLine(), 0);
        }
        // The next good answer appends below the message, without clearing it.
        const TReplicationTick Next
            = Poll.Tick(true, Answer(TStateDocument().Log(QStringLiteral("nový")).Text()));
        EXPECT_FALSE(Next.ClearMemo);
        EXPECT_EQ(Next.AppendLines, QStringList {QStringLiteral("nový")});
        EXPECT_EQ(AskedFrom.back(), Policy == rfpEndTick ? 6 : 1);
    }
}

// An answer that cannot be parsed and a foreign exception each become a single memo line.
TEST_F(ReplicationPoll, BrokenAnswersAndForeignExceptionsBecomeTheMemosLine)
{
    TReplicationPoll Poll(rfpEndTick, QStringLiteral("SyncInfo"));
    TReplicationTick Tick = Poll.Tick(true, Answer(QStringLiteral("<SyncInfo><Project>")));
    ASSERT_EQ(Tick.AppendLines.size(), 1);
    EXPECT_TRUE(Tick.AppendLines[0].contains(QStringLiteral("není platný dokument XML")));
    // The message must not quote the text of the answer.
    EXPECT_FALSE(Tick.AppendLines[0].contains(QStringLiteral("<Project>")));

    // The what() text of a std::runtime_error becomes the line.
    Tick = Poll.Tick(true, [](int) -> QString { throw std::runtime_error("spojení přerušeno"); });
    EXPECT_EQ(Tick.AppendLines, QStringList {QStringLiteral("spojení přerušeno")});
}

// -3 and INT_MAX read as 0 while 2147483646 is kept, so one above the kept value, where the next
// ask starts, still fits in int.
TEST_F(ReplicationPoll, LogLineOutsideTheLineNumbersReadsAsNone)
{
    const QString Max = QString::number(std::numeric_limits<int>::max());
    for (const QString& Text : {QStringLiteral("-3"), Max}) {
        TStateDocument Document;
        EXPECT_EQ(ReadReplicationState(Document.LogLine(Text).Text(), QStringLiteral("SyncInfo")).LogLine, 0) << Text.toStdString();
    }
    EXPECT_EQ(ReadReplicationState(TStateDocument().LogLine(QStringLiteral("2147483646")).Text(), QStringLiteral("SyncInfo"))
                  .LogLine,
        2147483646);
    // A line number that is no 32-bit integer fails the answer.
    for (const QString& Text : {QStringLiteral("abc"), QStringLiteral("99999999999"), QString()}) {
        TStateDocument Document;
        // Non-numbers, values beyond 32 bits and the empty text throw EAnswerField; they do not
        // read as 0.
        EXPECT_THROW(ReadReplicationState(Document.LogLine(Text).Text(), QStringLiteral("SyncInfo")), EAnswerField)
            << Text.toStdString();
    }
}

// A row the page cannot read fails the answer as a broken document does: the memo tells it, no
// project is shown, and the log line stays, so that the next answer brings the lines again.
TEST_F(ReplicationPoll, ARowThatCannotBeReadFailsTheAnswerAndKeepsTheLogLine)
{
    TReplicationPoll Poll(rfpEndTick, QStringLiteral("SyncInfo"));
    Poll.Tick(true, Answer(TStateDocument().Log(QStringLiteral("a")).Log(QStringLiteral("b")).LogLine(QStringLiteral("2")).Text()));
    ASSERT_EQ(Poll.LogLine(), 2);
    // The third argument checks the answer's rows; this one refuses a field with
    // RefuseAnswerField, so the whole answer fails.
    const TReplicationTick Tick = Poll.Tick(true,
        Answer(TStateDocument().Project(QStringLiteral("A")).Log(QStringLiteral("c")).LogLine(QStringLiteral("3")).Text()),
        [](const auto&) { RefuseAnswerField(QStringLiteral("State"), QStringLiteral("abc"), ExpectedType(QStringLiteral("Byte"))); });
    EXPECT_EQ(Tick.AppendLines,
        QStringList {QStringLiteral("Odpověď serveru na SyncInfo, pole State: Neplatná hodnota „abc“ typu Byte.")});
    EXPECT_TRUE(Tick.Projects.empty());
    EXPECT_EQ(Tick.TreeEnabled, false);
    // LogLine stays 2 despite the answer's 3, so the next ask brings line "c" again.
    EXPECT_EQ(Poll.LogLine(), 2);
}

TEST_F(ReplicationPoll, OneAnswerWithMoreLinesThanTheMemoKeepsTheNewest)
{
    TStateDocument Document;
    // Three lines more than the memo keeps, so exactly the three oldest must be dropped.
    const int Count = TReplicationPoll::kMaxLogLines + 3;
    for (int Line = 1; Line <= Count; ++Line)
        Document.Log(QString::number(Line));
    // The older lines are not even read.
    EXPECT_EQ(
        ReadReplicationState(Document.Text(), QStringLiteral("SyncInfo")).LogLines.size(), TReplicationPoll::kMaxLogLines);
    TReplicationPoll Poll(rfpEndTick, QStringLiteral("SyncInfo"));
    const TReplicationTick Tick = Poll.Tick(true, Answer(Document.Text()));
    ASSERT_EQ(Tick.AppendLines.size(), TReplicationPoll::kMaxLogLines);
    EXPECT_EQ(Tick.AppendLines.front(), QStringLiteral("4"));
    EXPECT_EQ(Tick.AppendLines.back(), QString::number(Count));
}

TEST_F(ReplicationPoll, ElementNamesAreMatchedIgnoringCase)
{
    // PROJECT and LOG differ in case from the usual names, and the root is read although its name
    // is not the one passed in.
    const QString Text = QStringLiteral(
        "<?xml version=\"1.0\"?><Anything><PROJECT><ProjectName>A</ProjectName></PROJECT>"
        "<LOG>řádek</LOG><LogLine>7</LogLine></Anything>");
    const TReplicationState State = ReadReplicationState(Text, QStringLiteral("SyncInfo"));
    EXPECT_EQ(State.Projects.size(), 1U);
    EXPECT_EQ(State.LogLines, QStringList {QStringLiteral("řádek")});
    EXPECT_EQ(State.LogLine, 7);
}

TEST(ReplicationRate, KilobytesWithOneDecimalAndNothingForNoTraffic)
{
    EXPECT_EQ(ReplicationRateText(0), QString());
    EXPECT_EQ(ReplicationRateText(-1024), QString());
    // 1536 bytes divided by 1024 gives 1.5. Zero and negative rates give empty text.
    EXPECT_EQ(ReplicationRateText(1536), QStringLiteral("1.5 KB/s"));
    EXPECT_EQ(ReplicationRateText(2048), QStringLiteral("2.0 KB/s"));
}

TEST(ReplicationRate, PictureByDirectionAndModeOnlyWhileBytesFlow)
{
    // The second argument takes only 0 or 1, and the third picks between two pictures, so there
    // are four picture numbers. A byte count that is not positive, or any other second argument,
    // gives -1.
    EXPECT_EQ(ReplicationRateImage(1, 0, true), 599);
    EXPECT_EQ(ReplicationRateImage(1, 1, true), 597);
    EXPECT_EQ(ReplicationRateImage(1, 0, false), 598);
    EXPECT_EQ(ReplicationRateImage(1, 1, false), 596);
    EXPECT_EQ(ReplicationRateImage(0, 0, true), -1);
    EXPECT_EQ(ReplicationRateImage(-5, 1, false), -1);
    EXPECT_EQ(ReplicationRateImage(1, 2, true), -1);
}

// A missing value, or one that is negative, too large or not a number, keeps the height passed in.
TEST(ReplicationSettings, LogHeightKeepsTheCurrentOneForMissingOrNonsenseValues)
{
    TMemIniFile Ini;
    const QString Section = SyncReplicationPage.ClassName;
    EXPECT_EQ(ReadLogEdiHeight(Ini, Section, 120), 120);
    WriteLogEdiHeight(Ini, Section, 240);
    EXPECT_EQ(Ini.ReadString(Section, QStringLiteral("LogEdiHeight"), QString()),
        QStringLiteral("240"));
    EXPECT_EQ(ReadLogEdiHeight(Ini, Section, 120), 240);
    for (const char* Bad : {"-5", "99999999", "vysoko"}) {
        Ini.WriteString(Section, QStringLiteral("LogEdiHeight"), QString::fromLatin1(Bad));
        EXPECT_EQ(ReadLogEdiHeight(Ini, Section, 120), 120) << Bad;
    }
}

// Each page's ClassName is its ini section, as the log-height test uses it.
TEST(ReplicationPages, EachPageHasItsSectionAndFailurePolicy)
{
    EXPECT_EQ(SyncReplicationPage.ClassName, QStringLiteral("TlxSetupSynchronization"));
    EXPECT_EQ(SyncReplicationPage.AfterFailedQuery, rfpEndTick);
    EXPECT_TRUE(SyncReplicationPage.UpdateOnShow);
    EXPECT_EQ(TransferReplicationPage.AfterFailedQuery, rfpContinueEmpty);
    EXPECT_EQ(UpdateReplicationPage.AfterFailedQuery, rfpEndTick);
}

}  // namespace
