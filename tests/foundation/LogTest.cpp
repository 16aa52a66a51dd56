#include "foundation/Log.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/DateTime.h"
#include "tests/support/TestSupport.h"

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
