#include "foundation/Log.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/DateTime.h"
#include "tests/support/LockHolderProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class LogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        DropLostLogLinesNote();
        LogFileName = FScratch.File(QStringLiteral("console.log"));
        SetNowFunction([] { return EncodeDateTime(2026, 12, 12, 9, 5, 7, 0); });
    }
    void TearDown() override
    {
        LogFileName.clear();
        SetNowFunction(nullptr);
    }
    QByteArray Contents() const
    {
        QFile File(LogFileName);
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
    }

    TScratchDir FScratch;
};

// The log is in the locale's character set (UTF-8), whatever the ANSI code page of the wire and
// the stored files is: Czech letters and characters that Windows-1250 lacks come through whole.
TEST_F(LogTest, WritesOneUtf8LinePerMessage)
{
    ASSERT_EQ(AnsiCodePage(), kCodePage1250);
    WriteLog(mtErr, QStringLiteral("TXmlNode.WriteData: uncorrect tag name"));
    WriteLog(mtInf, QStringLiteral("Název modulu pluginu – ✓ 日本"));
    WriteLog(mtWrn, QString());
    WriteLog(mtSec, QStringLiteral("a\r\nb"));
    EXPECT_EQ(Contents(),
        QByteArray("12.12.2026 9:05:07 ERR: TXmlNode.WriteData: uncorrect tag name\r\n"
                   "12.12.2026 9:05:07 INF: N\xc3\xa1zev modulu pluginu \xe2\x80\x93 \xe2\x9c\x93 "
                   "\xe6\x97\xa5\xe6\x9c\xac\r\n"
                   "\r\n"
                   "12.12.2026 9:05:07 SEC: a\r\nb\r\n"));
}

TEST_F(LogTest, DebugAndNoFileNameWriteNothing)
{
    WriteLog(mtDbg, QStringLiteral("never"));
    EXPECT_FALSE(QFileInfo::exists(LogFileName));
    const QString Path = LogFileName;
    LogFileName.clear();
    WriteLog(mtErr, QStringLiteral("nowhere"));
    EXPECT_FALSE(QFileInfo::exists(Path));
}

TEST_F(LogTest, AppendsToAnExistingLogAndCreatesPrivately)
{
    {
        QFile File(LogFileName);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("old line\r\n");
    }
    WriteLogFmt(mtWrn, QStringLiteral("%s: %d"), {QStringLiteral("count"), 3});
    EXPECT_EQ(Contents(), QByteArray("old line\r\n12.12.2026 9:05:07 WRN: count: 3\r\n"));

    const QString Fresh = FScratch.File(QStringLiteral("fresh.log"));
    LogFileName = Fresh;
    WriteLog(mtInf, QStringLiteral("x"));
    EXPECT_EQ(QFileInfo(Fresh).permissions() & 0x0077, 0);  // no group or other bits
}

TEST_F(LogTest, FormatMismatchLogsTheFormatAndUnwritableFileIsIgnored)
{
    WriteLogFmt(mtErr, QStringLiteral("%d items"), {QStringLiteral("x")});
    EXPECT_EQ(Contents(), QByteArray("12.12.2026 9:05:07 ERR: %d items\r\n"));
    LogFileName = FScratch.File(QStringLiteral("missing/dir/x.log"));
    WriteLog(mtErr, QStringLiteral("lost"));  // must not throw
}

TEST_F(LogTest, ConcurrentWritersKeepLinesWhole)
{
    std::vector<std::thread> Threads;
    for (int Writer = 0; Writer < 4; ++Writer) {
        Threads.emplace_back([Writer] {
            for (int Line = 0; Line < 50; ++Line)
                WriteLog(mtInf, QString(100, QChar('a' + Writer)));
        });
    }
    for (std::thread& Thread : Threads)
        Thread.join();
    const QList<QByteArray> Lines = Contents().split('\n');
    ASSERT_EQ(Lines.size(), 201);
    for (qsizetype Index = 0; Index < 200; ++Index) {
        const QByteArray Text = Lines[Index].mid(Lines[Index].indexOf("INF: ") + 5).chopped(1);
        EXPECT_EQ(Text, QByteArray(100, Text.at(0)));
    }
}

// Whatever is in the log's place and is not a regular file is neither written nor waited for: a
// FIFO that someone reads, a FIFO that nobody reads (opening it to write would block for good) and
// a link to a regular file.
TEST_F(LogTest, WritesOnlyARegularFileAndNeverWaits)
{
    const QByteArray Fifo = LogFileName.toLocal8Bit();
    ASSERT_EQ(::mkfifo(Fifo.constData(), 0600), 0);
    const int Reader = ::open(Fifo.constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(Reader, 0);
    WriteLog(mtErr, QStringLiteral("read by someone"));
    char Byte = 0;
    EXPECT_LE(::read(Reader, &Byte, 1), 0);
    ::close(Reader);
    WriteLog(mtErr, QStringLiteral("read by nobody"));

    const QString Target = FScratch.File(QStringLiteral("target.txt"));
    QFile(Target).open(QIODevice::WriteOnly);
    LogFileName = FScratch.File(QStringLiteral("link.log"));
    ASSERT_TRUE(QFile::link(Target, LogFileName));
    WriteLog(mtErr, QStringLiteral("through a link"));
    EXPECT_EQ(QFileInfo(Target).size(), 0);
}

// A write cut short (here by a file size limit, as a full disk cuts it) leaves no part of its
// line: the lines before and after it stand whole, each on its own.
TEST_F(LogTest, ALineCutShortByAFullDiskIsNotLeftInPart)
{
    WriteLog(mtInf, QStringLiteral("první"));
    const QByteArray Before = Contents();
    {
        const TFileSizeLimit Limit(Before.size() + 10);  // room for a part of the next line only
        WriteLog(mtInf, QStringLiteral("druhá, která se nevejde"));
    }
    EXPECT_EQ(Contents(), Before);
    WriteLog(mtInf, QStringLiteral("třetí"));
    EXPECT_EQ(Contents(),
        QByteArray("12.12.2026 9:05:07 INF: první\r\n"
                   "12.12.2026 9:05:07 WRN: Do protokolu se nezapsal 1 řádek: zápis se nevešel "
                   "(plný disk, kvóta nebo limit velikosti souboru).\r\n"
                   "12.12.2026 9:05:07 INF: třetí\r\n"));
}

// Lines lost because the log could not be opened (here its folder is missing) are counted, and the
// first line written afterwards is preceded by one that says how many, in the number's form.
TEST_F(LogTest, LinesThatCouldNotBeWrittenAreCountedInTheNumbersForm)
{
    const struct
    {
        int Lost;
        const char* Said;
    } Cases[] = {
        {1, "nezapsal 1 řádek"},
        {2, "nezapsaly 2 řádky"},
        {4, "nezapsaly 4 řádky"},
        {5, "nezapsalo 5 řádků"},
        {22, "nezapsalo 22 řádků"},
    };
    const QString Folder = FScratch.File(QStringLiteral("logs"));
    LogFileName = Folder + QStringLiteral("/console.log");
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Lost);
        QDir(Folder).removeRecursively();
        for (int Line = 0; Line < Case.Lost; ++Line)
            WriteLog(mtErr, QStringLiteral("ztracený"));
        ASSERT_TRUE(QDir().mkpath(Folder));
        WriteLog(mtErr, QStringLiteral("zapsaný"));
        WriteLog(mtErr, QStringLiteral("další"));
        EXPECT_EQ(Contents(),
            QStringLiteral("12.12.2026 9:05:07 WRN: Do protokolu se %1: složka neexistuje.\r\n"
                           "12.12.2026 9:05:07 ERR: zapsaný\r\n"
                           "12.12.2026 9:05:07 ERR: další\r\n")
                .arg(QString::fromUtf8(Case.Said))
                .toUtf8());
    }
}

TEST(LogTables, KindsAndSilentMode)
{
    EXPECT_EQ(MsgTypeSigns[mtWrn], QStringLiteral("WRN"));
    EXPECT_EQ(MsgTypeCaptions[mtInf], QStringLiteral("Upozornění"));
    EXPECT_EQ(MsgTypeColors[mtErr], (TRgbColor {128, 0, 0}));
    SilentMode = true;
    bool OtherThread = true;
    std::thread([&OtherThread] { OtherThread = SilentMode; }).join();
    EXPECT_FALSE(OtherThread);
    SilentMode = false;
}

// A server's text of megabytes (a fault at every tick) gives one line of a few kilobytes: its
// beginning, whole characters, and the length of the whole text.
TEST_F(LogTest, ALongTextIsCutAtACharacterWithItsLengthSaid)
{
    const QString Long = QStringLiteral("ž") + QString(1 << 20, QLatin1Char('<'));
    WriteLog(mtErr, Long);
    WriteLog(mtErr, QString(kMaxLogLineBytes / 2, QChar(0x010D)));  // "č", two bytes each
    const QList<QByteArray> Lines = Contents().split('\n');
    ASSERT_EQ(Lines.size(), 3);
    for (const QByteArray& Line : Lines.mid(0, 2)) {
        EXPECT_LE(Line.size() + 1, kMaxLogLineBytes);
        EXPECT_FALSE(QString::fromUtf8(Line).contains(QChar::ReplacementCharacter));
    }
    EXPECT_TRUE(Lines[0].startsWith("12.12.2026 9:05:07 ERR: \xc5\xbe<<<<"));
    EXPECT_TRUE(Lines[0].endsWith(" … [zkráceno, celý text má 1048577 znaků]\r"))
        << Lines[0].right(80).toStdString();
    EXPECT_TRUE(Lines[1].endsWith(
        QStringLiteral("[zkráceno, celý text má %1 znaků]\r").arg(kMaxLogLineBytes / 2).toUtf8()));
}

// Past its size the log becomes the older log (one is kept) and a new one begins; whatever
// writes, every line stays whole and each file within its bound (writers at once may each add
// the line they were writing), also with several writers at once (threads here; processes alike,
// the rotation locks the file).
TEST_F(LogTest, IsRotatedPastItsSizeKeepingOneOlderLog)
{
    const QString Older = OlderLogFileName(LogFileName);
    EXPECT_EQ(Older, LogFileName + QStringLiteral(".1"));
    const QString Line(kMaxLogLineBytes - 100, QLatin1Char('x'));
    for (const int Writers : {1, 4}) {
        SCOPED_TRACE(Writers);
        std::vector<std::thread> Threads;
        for (int Writer = 0; Writer < Writers; ++Writer) {
            Threads.emplace_back([&Line, Writers] {
                // Two and a half files' worth in all.
                const qint64 Lines = kMaxLogFileBytes * 5 / 2 / kMaxLogLineBytes / Writers;
                for (qint64 Number = 0; Number < Lines; ++Number)
                    WriteLog(mtInf, Line);
            });
        }
        for (std::thread& Thread : Threads)
            Thread.join();
        for (const QString& Name : {LogFileName, Older}) {
            QFile File(Name);
            ASSERT_TRUE(File.open(QIODevice::ReadOnly)) << Name.toStdString();
            const QByteArray Bytes = File.readAll();
            EXPECT_LE(Bytes.size(), kMaxLogFileBytes + (Writers - 1) * kMaxLogLineBytes);
            EXPECT_GT(Bytes.size(), 0);
            for (const QByteArray& Written : Bytes.split('\n').mid(0, Bytes.count('\n')))
                ASSERT_TRUE(Written.endsWith(Line.toUtf8() + '\r'));
        }
        EXPECT_FALSE(QFileInfo::exists(LogFileName + QStringLiteral(".2")));
    }

    // The full log's lines are kept in the older log: a rotation empties nothing.
    QFile::remove(Older);
    {
        QFile File(LogFileName);
        ASSERT_TRUE(File.resize(kMaxLogFileBytes - 10));
    }
    WriteLog(mtErr, QStringLiteral("next"));
    EXPECT_EQ(QFileInfo(Older).size(), kMaxLogFileBytes - 10);
    EXPECT_EQ(Contents(), QByteArray("12.12.2026 9:05:07 ERR: next\r\n"));
}

// Another process that holds the lock of the full log's rotation (a console stopped while it
// rotated) is never waited for: each line goes on to the full log at once, up to the slack, and
// past the slack a line is lost and counted, and the next one written says how many. Once the
// lock is free the next line rotates the log. (The bound on the time a line takes is the code's,
// far above what a busy machine needs for one write.)
TEST_F(LogTest, ARotationThatAnotherProcessHoldsIsNeverWaitedFor)
{
    {
        QFile File(LogFileName);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        ASSERT_TRUE(File.resize(kMaxLogFileBytes - 10));
    }
    TLockHolderProcess Holder(LogFileName);
    ASSERT_TRUE(Holder.Held());
    TLongestBlocked Longest;
    for (int Line = 0; Line < 5; ++Line)
        Longest.Run([Line] { WriteLog(mtErr, QStringLiteral("řádek %1").arg(Line)); });
    EXPECT_LT(Longest.Ms(), 100);
    EXPECT_TRUE(Contents().endsWith("12.12.2026 9:05:07 ERR: řádek 4\r\n"));
    EXPECT_EQ(Contents().count("ERR: řádek"), 5);

    // Past the slack the lines are counted, not written.
    {
        QFile File(LogFileName);
        ASSERT_TRUE(File.resize(kMaxLogFileBytes + kLogRotationSlackBytes - 10));
    }
    WriteLog(mtErr, QStringLiteral("ztracený 1"));
    WriteLog(mtErr, QStringLiteral("ztracený 2"));
    EXPECT_EQ(QFileInfo(LogFileName).size(), kMaxLogFileBytes + kLogRotationSlackBytes - 10);

    Holder.Release();
    WriteLog(mtErr, QStringLiteral("další"));
    EXPECT_EQ(QFileInfo(OlderLogFileName(LogFileName)).size(), kMaxLogFileBytes + kLogRotationSlackBytes - 10);
    EXPECT_EQ(Contents(),
        QByteArray("12.12.2026 9:05:07 WRN: Do protokolu se nezapsaly 2 řádky: byl plný a jeho "
                   "výměnu držel jiný program.\r\n"
                   "12.12.2026 9:05:07 ERR: další\r\n"));
}

// A failure that lasts is written once per distinct text, its repeats counted and summed up in one
// line when it ends; then the next failure is written again.
TEST_F(LogTest, ALastingFailureIsWrittenOnceAndCountedUntilItEnds)
{
    {
        TLastingFailureLog Failure;
        EXPECT_TRUE(Failure.Write(mtErr, QStringLiteral("Server neodpovídá")));
        EXPECT_TRUE(Failure.Write(mtErr, QStringLiteral("Chyba HTTP 500")));
        for (int Tick = 0; Tick < 5; ++Tick) {
            EXPECT_FALSE(Failure.Write(mtErr, QStringLiteral("Server neodpovídá")));
            EXPECT_FALSE(Failure.Write(mtErr, QStringLiteral("Chyba HTTP 500")));
        }
        EXPECT_EQ(Failure.Count(), 10);
        Failure.Ended();
        EXPECT_EQ(Failure.Count(), 0);
        Failure.Ended();  // nothing more to say
        EXPECT_TRUE(Failure.Write(mtErr, QStringLiteral("Server neodpovídá")));
        // Distinct texts past the bound are counted too; the object's end ends the failure.
        for (int Text = 0; Text < 2 * TLastingFailureLog::kMaxDistinct; ++Text)
            Failure.Write(mtWrn, QString::number(Text));
    }
    const QList<QByteArray> Lines = Contents().split('\n');
    ASSERT_EQ(Lines.size(), 3 + 1 + (TLastingFailureLog::kMaxDistinct - 1) + 1 + 1);
    EXPECT_EQ(Lines[2],
        QStringLiteral("12.12.2026 9:05:07 ERR: Chyba se opakovala ještě 10× bez "
                       "zápisu do protokolu: Server neodpovídá\r")
            .toUtf8());
    EXPECT_EQ(Lines[3], QStringLiteral("12.12.2026 9:05:07 ERR: Server neodpovídá\r").toUtf8());
    EXPECT_TRUE(Lines[Lines.size() - 2].contains("ještě 9×"))
        << Lines[Lines.size() - 2].toStdString();
}
