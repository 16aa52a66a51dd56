#include "platform/registry/Registry.h"

#include "foundation/FileLock.h"
#include "foundation/WholeFile.h"
#include "platform/registry/RegistryFileReads.h"
#include "tests/support/LockHolderProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kChildFile = "LUMERIX_REGISTRY_CHILD_FILE";

QByteArray AllBytes()
{
    QByteArray Bytes(256, '\0');
    for (int Index = 0; Index < 256; ++Index)
        Bytes[Index] = static_cast<char>(Index);
    return Bytes;
}

const QString kAwkward
    = QStringLiteral(" Příliš \"žluťoučký\", kůň; #úpěl = ďábelské\r\nódy\t[x] @ ");

}  // namespace

class RegistryTest : public testing::Test
{
protected:
    QString File() const { return FScratch.File(QStringLiteral("reg/registry.ini")); }
    // Makes the file's folder, private, without a registry looking at the file: the file's first
    // look is then that of the test's registry, as a console's start is.
    void MakeFolder() const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(File()).absolutePath()));
        ASSERT_TRUE(QFile::setPermissions(QFileInfo(File()).absolutePath(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    // The values the file holds now, as the file says, whatever this process keeps to write.
    TRegistryValues Stored() const
    {
        return ParseRegistryText(FScratch.Bytes(QStringLiteral("reg/registry.ini")));
    }
    TScratchDir FScratch;
};

// Runs the child half of the restart test in a process of its own.
TEST_F(RegistryTest, ValuesSurviveAProgramRestart)
{
    {
        TRegistry Registry(File());
        ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\Pelkor\\Cfg"), true));
        Registry.WriteInteger(QStringLiteral("Count"), 2);
        Registry.WriteInteger(QStringLiteral("ActiveIndex"), -1);
        ASSERT_TRUE(Registry.OpenKey(QStringLiteral("Connection0"), true));
        Registry.WriteString(QStringLiteral("Caption"), kAwkward);
        Registry.WriteBool(QStringLiteral("Https"), true);
        Registry.WriteBinaryData(QStringLiteral("Blob"), AllBytes());
        Registry.WriteDateTime(QStringLiteral("When"), EncodeDateTime(2026, 2, 28, 23, 59, 58, 7));
        ASSERT_TRUE(Registry.CreateKey(QStringLiteral("\\Software\\Orvinel\\Pelkor\\Cfg\\Empty")));
    }
    QProcess Child;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert(QString::fromLatin1(kChildFile), File());
    Child.setProcessEnvironment(Environment);
    Child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
            QStringLiteral("--gtest_filter=RegistryChild.DISABLED_ReadsAndWrites")});
    ASSERT_TRUE(Child.waitForFinished(60000));
    const QByteArray Output = Child.readAllStandardOutput();
    ASSERT_EQ(Child.exitCode(), 0) << Output.toStdString();
    ASSERT_TRUE(Output.contains("[  PASSED  ] 1 test.")) << Output.toStdString();

    TRegistry Registry(File());
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\Pelkor\\Cfg"), false));
    EXPECT_EQ(Registry.ReadString(QStringLiteral("FromChild")), QStringLiteral("ano"));
}

TEST(RegistryChild, DISABLED_ReadsAndWrites)
{
    TRegistry Registry(QString::fromLocal8Bit(qgetenv(kChildFile)));
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\Pelkor\\Cfg"), false));
    EXPECT_EQ(Registry.ReadInteger(QStringLiteral("Count")), 2);
    EXPECT_EQ(Registry.ReadInteger(QStringLiteral("ActiveIndex")), -1);
    EXPECT_EQ(Registry.GetKeyNames(),
        (QStringList {QStringLiteral("Connection0"), QStringLiteral("Empty")}));
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("Connection0"), false));
    EXPECT_EQ(Registry.ReadString(QStringLiteral("Caption")), kAwkward);
    EXPECT_TRUE(Registry.ReadBool(QStringLiteral("Https")));
    EXPECT_EQ(Registry.ReadBinaryData(QStringLiteral("Blob")), AllBytes());
    EXPECT_EQ(
        Registry.ReadDateTime(QStringLiteral("When")), EncodeDateTime(2026, 2, 28, 23, 59, 58, 7));
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\Pelkor\\Cfg"), false));
    Registry.WriteString(QStringLiteral("FromChild"), QStringLiteral("ano"));
}

TEST_F(RegistryTest, KeysByPathIgnoringCase)
{
    TRegistry Registry(File());
    EXPECT_FALSE(Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\Pelkor"), false));
    EXPECT_FALSE(Registry.KeyExists(QStringLiteral("\\Software")));
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\Pelkor"), true));
    EXPECT_EQ(Registry.CurrentPath(), QStringLiteral("Software\\Orvinel\\Pelkor"));
    EXPECT_TRUE(Registry.KeyExists(QStringLiteral("\\Software\\Orvinel")));
    EXPECT_TRUE(Registry.KeyExists(QStringLiteral("\\software\\ORVINEL\\pelkor")));
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("Cfg"), true));
    EXPECT_EQ(Registry.CurrentPath(), QStringLiteral("Software\\Orvinel\\Pelkor\\Cfg"));
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\SOFTWARE\\orvinel\\PELKOR\\cfg\\"), false));
    EXPECT_EQ(Registry.CurrentPath(), QStringLiteral("Software\\Orvinel\\Pelkor\\Cfg"));
    Registry.WriteString(QStringLiteral("Name"), QStringLiteral("a"));
    Registry.WriteString(QStringLiteral("NAME"), QStringLiteral("b"));
    EXPECT_EQ(Registry.GetValueNames(), QStringList {QStringLiteral("Name")});
    EXPECT_EQ(Registry.ReadString(QStringLiteral("name")), QStringLiteral("b"));

    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Orvinel"), false));
    EXPECT_EQ(Registry.GetKeyNames(), QStringList {QStringLiteral("Pelkor")});
    EXPECT_TRUE(Registry.GetValueNames().isEmpty());
    Registry.CloseKey();
    EXPECT_EQ(Registry.CurrentPath(), QString());
}

TEST_F(RegistryTest, RefusesNamesThatLeaveTheirKey)
{
    TRegistry Registry(File());
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\Pelkor"), true));
    const QString Paths[] = {
        QStringLiteral("..\\Other"),
        QStringLiteral("\\Software\\..\\..\\Escape"),
        QStringLiteral("\\Software\\\\Orvinel"),
        QStringLiteral("\\\\Software"),
        QStringLiteral("\\"),
        QStringLiteral("a\\.\\b"),
        QStringLiteral("a/b"),
        QStringLiteral("\\Software/Escape"),
        QString::fromUtf16(u"a\0b", 3),
        QStringLiteral("line\nbreak"),
        QString(256, QLatin1Char('k')),
    };
    for (const QString& Path : Paths) {
        SCOPED_TRACE(Path.toStdString());
        EXPECT_FALSE(Registry.OpenKey(Path, true));
        EXPECT_FALSE(Registry.CreateKey(Path));
        EXPECT_FALSE(Registry.KeyExists(Path));
        EXPECT_FALSE(Registry.DeleteKey(Path));
        EXPECT_EQ(Registry.CurrentPath(), QStringLiteral("Software\\Orvinel\\Pelkor"));
    }
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\"), false) == false);
    EXPECT_TRUE(Registry.OpenKey(QStringLiteral("\\Software"), false));
    EXPECT_EQ(Registry.GetKeyNames(), QStringList {QStringLiteral("Orvinel")});

    for (const QString& Name :
        {QString(), QStringLiteral("@"), QStringLiteral("a/b"), QStringLiteral("a\rb")}) {
        SCOPED_TRACE(Name.toStdString());
        EXPECT_THROW(Registry.WriteString(Name, QStringLiteral("x")), ERegistryException);
        EXPECT_FALSE(Registry.ValueExists(Name));
    }
    EXPECT_TRUE(Registry.GetValueNames().isEmpty());
}

TEST_F(RegistryTest, ValueNamesMayHoldBackslashes)
{
    const QString Name = QStringLiteral("DbTree\\Columns\\Name\\Width");
    {
        TRegistry Registry(File());
        ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\Pelkor"), true));
        Registry.WriteInteger(Name, 120);
        Registry.WriteString(QStringLiteral("DbTree\\FocusedColumn"), QStringLiteral("0"));
    }
    TRegistry Registry(File());
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\Pelkor"), false));
    EXPECT_EQ(Registry.ReadInteger(QStringLiteral("dbtree\\columns\\name\\width")), 120);
    QStringList Names = Registry.GetValueNames();
    Names.sort();
    EXPECT_EQ(Names, (QStringList {QStringLiteral("DbTree\\Columns\\Name\\Width"),
                         QStringLiteral("DbTree\\FocusedColumn")}));
    EXPECT_TRUE(Registry.GetKeyNames().isEmpty());
    EXPECT_FALSE(Registry.KeyExists(QStringLiteral("DbTree")));
    EXPECT_TRUE(Registry.DeleteValue(Name));
    EXPECT_FALSE(Registry.ValueExists(Name));
}

TEST_F(RegistryTest, MissingAndMistypedValues)
{
    TRegistry Registry(File());
    EXPECT_THROW(Registry.WriteInteger(QStringLiteral("NoKey"), 1), ERegistryException);
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Test"), true));
    Registry.WriteString(QStringLiteral("Text"), QStringLiteral("12"));
    Registry.WriteInteger(QStringLiteral("Number"), 0);
    EXPECT_EQ(Registry.ReadString(QStringLiteral("Missing")), QString());
    EXPECT_FALSE(Registry.ReadBool(QStringLiteral("Number")));
    const struct
    {
        const char* Title;
        std::function<void()> Read;
        const char* Message;
    } Cases[] = {
        {"missing integer", [&] { Registry.ReadInteger(QStringLiteral("Missing")); },
            "Failed to get data for 'Missing'"},
        {"missing Boolean", [&] { Registry.ReadBool(QStringLiteral("Missing")); },
            "Failed to get data for 'Missing'"},
        {"integer of a string", [&] { Registry.ReadInteger(QStringLiteral("Text")); },
            "Invalid data type for 'Text'"},
        {"string of an integer", [&] { Registry.ReadString(QStringLiteral("Number")); },
            "Invalid data type for 'Number'"},
        {"date of an integer", [&] { Registry.ReadDateTime(QStringLiteral("Number")); },
            "Invalid data type for 'Number'"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        try {
            Case.Read();
            ADD_FAILURE() << "no exception";
        } catch (const ERegistryException& Error) {
            EXPECT_STREQ(Error.what(), Case.Message);
        }
    }
}

TEST_F(RegistryTest, DeletesKeysWithEverythingBelowAndValues)
{
    TRegistry Registry(File());
    ASSERT_TRUE(
        Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\Pelkor\\Cfg\\Connection0"), true));
    Registry.WriteString(QStringLiteral("Caption"), QStringLiteral("Server"));
    Registry.WriteString(QStringLiteral("Address"), QStringLiteral("host"));
    EXPECT_TRUE(Registry.DeleteValue(QStringLiteral("caption")));
    EXPECT_FALSE(Registry.DeleteValue(QStringLiteral("caption")));
    EXPECT_EQ(Registry.GetValueNames(), QStringList {QStringLiteral("Address")});

    ASSERT_TRUE(Registry.CreateKey(QStringLiteral("\\Software\\Orvinel\\Other")));
    EXPECT_TRUE(Registry.DeleteKey(QStringLiteral("\\Software\\Orvinel\\Pelkor\\Cfg")));
    // The open key was inside the deleted one.
    EXPECT_EQ(Registry.CurrentPath(), QString());
    EXPECT_THROW(
        Registry.WriteString(QStringLiteral("Caption"), QStringLiteral("x")), ERegistryException);
    EXPECT_FALSE(
        Registry.KeyExists(QStringLiteral("\\Software\\Orvinel\\Pelkor\\Cfg\\Connection0")));
    EXPECT_TRUE(Registry.KeyExists(QStringLiteral("\\Software\\Orvinel\\Pelkor")));
    EXPECT_FALSE(Registry.DeleteKey(QStringLiteral("\\Software\\Orvinel\\Pelkor\\Cfg")));

    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Orvinel"), false));
    EXPECT_EQ(
        Registry.GetKeyNames(), (QStringList {QStringLiteral("Other"), QStringLiteral("Pelkor")}));
}

// A link in place of the file at its first look is neither read through nor written through; the
// keys are empty, as without a file, and the link and its target stay as they are.
TEST_F(RegistryTest, AFileThatIsASymbolicLinkIsNeitherReadNorWritten)
{
    const QString Target = FScratch.File(QStringLiteral("elsewhere.ini"));
    {
        TRegistry Elsewhere(Target);
        ASSERT_TRUE(Elsewhere.OpenKey(QStringLiteral("\\Software\\Elsewhere"), true));
        Elsewhere.WriteString(QStringLiteral("Secret"), QStringLiteral("s"));
    }
    const QByteArray Before = FScratch.Bytes(QStringLiteral("elsewhere.ini"));
    ASSERT_TRUE(QFile::setPermissions(Target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    MakeFolder();
    ASSERT_TRUE(QFile::link(Target, File()));
    {
        TRegistry Registry(File());
        EXPECT_EQ(Registry.ReadError(),
            QStringLiteral("Soubor „%1“ není obyčejný soubor, ale symbolický odkaz.")
                .arg(File()));
        EXPECT_FALSE(Registry.KeyExists(QStringLiteral("\\Software\\Elsewhere")));
        EXPECT_FALSE(Registry.OpenKey(QStringLiteral("\\Software\\X"), true));
        EXPECT_FALSE(Registry.CreateKey(QStringLiteral("\\Software\\Y")));
        EXPECT_FALSE(Registry.KeyExists(QStringLiteral("\\Software")));
    }
    EXPECT_EQ(FScratch.Bytes(QStringLiteral("elsewhere.ini")), Before);
    EXPECT_EQ(QFile::permissions(Target) & QFileDevice::ReadOther, QFileDevice::ReadOther);
    EXPECT_TRUE(QFileInfo(File()).isSymLink());
}

// A pipe in place of the file is not waited on: the registry opens at once with no keys, writes
// nothing and says why in Czech. (A wait longer than the bound means the registry waits on the
// pipe for a writer, that is for ever; the test then writes to it to end the wait.)
TEST_F(RegistryTest, AFileThatIsAPipeIsNotWaitedOnAndStaysAsItIs)
{
    MakeFolder();
    const QByteArray Pipe = QFile::encodeName(File());
    ASSERT_EQ(::mkfifo(Pipe.constData(), 0600), 0);
    std::unique_ptr<TRegistry> Registry;
    auto Opened
        = std::async(std::launch::async, [&] { Registry = std::make_unique<TRegistry>(File()); });
    if (Opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        const int Writer = ::open(Pipe.constData(), O_WRONLY | O_NONBLOCK);
        ::close(Writer);
        Opened.wait();
        FAIL() << "the registry waited on the pipe";
    }
    EXPECT_EQ(Registry->ReadError(),
        QStringLiteral("Soubor „%1“ není obyčejný soubor, ale roura.").arg(File()));
    EXPECT_FALSE(Registry->OpenKey(QStringLiteral("\\Software\\X"), true));
    // An update that changes nothing (a window closing on the default settings) writes nothing
    // and does not fail.
    {
        TRegistryUpdate Update(*Registry);
        EXPECT_TRUE(Update.Commit());
    }
    struct stat Status
    {
    };
    ASSERT_EQ(::lstat(Pipe.constData(), &Status), 0);
    EXPECT_TRUE(S_ISFIFO(Status.st_mode));

    // Once a regular file takes the pipe's place, the registry reads and writes it again.
    ASSERT_EQ(::unlink(Pipe.constData()), 0);
    ASSERT_TRUE(Registry->OpenKey(QStringLiteral("\\Software\\X"), true));
    EXPECT_TRUE(Registry->ReadError().isEmpty());
}

TEST_F(RegistryTest, FileIsPrivate)
{
    {
        TRegistry Registry(File());
        ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\X"), true));
        Registry.WriteString(QStringLiteral("Secret"), QStringLiteral("s"));
    }
    EXPECT_EQ(QFile::permissions(File()),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser);
    SetRegistryFileName(File());
    EXPECT_EQ(RegistryFileName(), File());
    TRegistry Default;
    EXPECT_TRUE(Default.KeyExists(QStringLiteral("\\Software\\X")));
    SetRegistryFileName(QString());
    EXPECT_TRUE(RegistryFileName().endsWith(QStringLiteral("/Orvinel/registry.ini")));
}

TEST_F(RegistryTest, AnUpdateWritesItsChangesOnceOverWhatTheFileThenHolds)
{
    TRegistry Registry(File());
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Test"), true));
    Registry.WriteString(QStringLiteral("Kept"), QStringLiteral("k"));
    const auto Read = [this](const QString& Name) {
        TRegistry Reader(File());
        return Reader.OpenKey(QStringLiteral("\\Software\\Test"), false) && Reader.ValueExists(Name)
            ? Reader.ReadString(Name)
            : QStringLiteral("(none)");
    };
    {
        TRegistryUpdate Update(Registry);
        Registry.WriteString(QStringLiteral("A"), QStringLiteral("1"));
        Registry.DeleteValue(QStringLiteral("Kept"));
        EXPECT_EQ(Registry.ReadString(QStringLiteral("A")), QStringLiteral("1"));
        EXPECT_EQ(Read(QStringLiteral("A")), QStringLiteral("(none)"));
        // Another registry of the process writes meanwhile: its value stays.
        TRegistry Other(File());
        ASSERT_TRUE(Other.OpenKey(QStringLiteral("\\Software\\Test"), false));
        Other.WriteString(QStringLiteral("B"), QStringLiteral("2"));
        EXPECT_TRUE(Update.Commit());
    }
    EXPECT_EQ(Read(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(Read(QStringLiteral("B")), QStringLiteral("2"));
    EXPECT_EQ(Read(QStringLiteral("Kept")), QStringLiteral("(none)"));

    // An update not committed changes nothing.
    {
        TRegistryUpdate Update(Registry);
        Registry.WriteString(QStringLiteral("A"), QStringLiteral("x"));
        Registry.DeleteValue(QStringLiteral("B"));
    }
    EXPECT_EQ(Registry.ReadString(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(Read(QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(Read(QStringLiteral("B")), QStringLiteral("2"));
}

// Registries of the process on two threads (a settings write awaited off the window's thread
// beside the window's own) write at once: each write goes over what the other wrote, and no
// change is lost. Every other write is an update committed on a thread of its own, as an awaited
// write is.
TEST_F(RegistryTest, WritesFromTwoThreadsAtOnceLoseNoChange)
{
    constexpr int kWrites = 40;
    const QString Key = QStringLiteral("\\Software\\Test");
    {
        TRegistry First(File());
        ASSERT_TRUE(First.OpenKey(Key, true));
    }
    const auto Writer = [&](QChar Name) {
        for (int Each = 0; Each < kWrites; ++Each) {
            TRegistry Registry(File());
            if (!Registry.OpenKey(Key, false))
                return false;
            if (Each % 2 == 0) {
                Registry.WriteInteger(QString(Name) + QString::number(Each), Each);
                continue;
            }
            auto Update = std::make_unique<TRegistryUpdate>(Registry);
            Registry.WriteInteger(QString(Name) + QString::number(Each), Each);
            if (!std::async(std::launch::async, [&Update] { return Update->Commit(); }).get())
                return false;
        }
        return true;
    };
    auto A = std::async(std::launch::async, Writer, QLatin1Char('a'));
    auto B = std::async(std::launch::async, Writer, QLatin1Char('b'));
    ASSERT_TRUE(A.get());
    ASSERT_TRUE(B.get());
    const TRegistryValues Values = Stored();
    for (const QChar Name : {QLatin1Char('a'), QLatin1Char('b')})
        for (int Each = 0; Each < kWrites; ++Each)
            EXPECT_TRUE(Values.contains(QStringLiteral("Software/Test/") + Name + QString::number(Each)))
                << Name.toLatin1() << Each;
}

// A registry opened on a version of the file that this process has read or written takes the
// values kept from then: the file is read and parsed once per change, by this process or another.
TEST_F(RegistryTest, TheFileIsReadAndParsedOncePerChange)
{
    const QString Key = QStringLiteral("\\Software\\Test");
    const auto Read = [&] {
        TRegistry Registry(File());
        return Registry.OpenKey(Key, false) ? Registry.ReadString(QStringLiteral("A")) : QString();
    };
    {
        TRegistry Writer(File());
        ASSERT_TRUE(Writer.OpenKey(Key, true));
        Writer.WriteString(QStringLiteral("A"), QStringLiteral("1"));
    }
    const int Reads = RegistryFileReads();
    for (int Round = 0; Round < 3; ++Round)
        EXPECT_EQ(Read(), QStringLiteral("1"));
    EXPECT_EQ(RegistryFileReads(), Reads);

    // Another program replaces the file: it is read once more, and registries already open see
    // the change at their next key.
    TRegistry Open(File());
    TRegistryValues Values = ParseRegistryText(FScratch.Bytes(QStringLiteral("reg/registry.ini")));
    Values.insert(QStringLiteral("Software/Test/A"), QStringLiteral("sz:2"));
    ASSERT_TRUE(WriteFileWhole(File(), RegistryText(Values)));
    for (int Round = 0; Round < 3; ++Round)
        EXPECT_EQ(Read(), QStringLiteral("2"));
    ASSERT_TRUE(Open.OpenKey(Key, false));
    EXPECT_EQ(Open.ReadString(QStringLiteral("A")), QStringLiteral("2"));
    EXPECT_EQ(RegistryFileReads(), Reads + 1);
}

// The file's size is bounded both ways: a larger file is not read (no key opens and it stays as
// it is), and a change that would make the file larger is not written.
TEST_F(RegistryTest, AFileLargerThanTheBoundIsNeitherReadNorWritten)
{
    const qint64 Limit = RegistryFileLimit();
    EXPECT_EQ(Limit, 4 * 1024 * 1024);
    TRegistry Registry(File());
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Test"), true));
    Registry.WriteString(QStringLiteral("Kept"), QStringLiteral("k"));
    const QByteArray Before = FScratch.Bytes(QStringLiteral("reg/registry.ini"));
    // Three bytes a character in the file.
    try {
        Registry.WriteString(QStringLiteral("Big"), QString(Limit / 3 + 1, QChar(0x20AC)));
        ADD_FAILURE() << "a value too large for the file was taken";
    } catch (const ERegistryValueTooLarge& Error) {
        EXPECT_EQ(Error.Message(),
            QStringLiteral("Hodnotu „\\Software\\Test\\Big“ nelze uložit: soubor nastavení „%1“ by s "
                           "ní byl příliš velký (nejvýše %2 bajtů).")
                .arg(File())
                .arg(Limit));
    }
    EXPECT_EQ(FScratch.Bytes(QStringLiteral("reg/registry.ini")), Before);
    EXPECT_FALSE(Registry.ValueExists(QStringLiteral("Big")));
    EXPECT_EQ(Registry.ReadString(QStringLiteral("Kept")), QStringLiteral("k"));

    // A file larger than the bound at its first look (another program's, or one made larger
    // while no console ran).
    const QString Other = FScratch.File(QStringLiteral("jiný/registry.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Other).absolutePath()));
    const QByteArray Large = Before + "\n;" + QByteArray(Limit, ' ');
    ASSERT_TRUE(WriteFileWhole(Other, Large));
    TRegistry Reader(Other);
    EXPECT_EQ(Reader.ReadError(),
        QStringLiteral("Soubor „%1“ je příliš velký (%2 bajtů, nejvýše %3).")
            .arg(Other)
            .arg(Large.size())
            .arg(Limit));
    EXPECT_FALSE(Reader.OpenKey(QStringLiteral("\\Software\\Test"), true));
    EXPECT_EQ(Reader.OpenKeyError(), Reader.ReadError());
    EXPECT_EQ(QFileInfo(Other).size(), Large.size());
}

// A file that this process used and that another program spoiled later (a link in its place, a
// size past the bound, a folder) is not written over: the registries go on with the values the
// process had, every write is refused saying in Czech which file and why, and what was refused
// stays in memory; once the file can be read again, the next change writes it too.
TEST_F(RegistryTest, AFileSpoiledAfterItWasUsedRefusesWritesSayingWhyAndLosesNothing)
{
    const QString Key = QStringLiteral("\\Software\\Test");
    const QString Target = FScratch.File(QStringLiteral("jinde.ini"));
    const QByteArray Path = QFile::encodeName(File());
    const struct
    {
        const char* Name;
        std::function<void()> Spoil;
        const char* Why;  // after the file's name
    } Cases[] = {
        {"link", [&] { ASSERT_TRUE(QFile::link(Target, File())); },
            "není obyčejný soubor, ale symbolický odkaz"},
        {"too large",
            [&] {
                ASSERT_TRUE(WriteFileWhole(File(), QByteArray(RegistryFileLimit() + 1, ';')));
            },
            "je příliš velký (4194305 bajtů, nejvýše 4194304)"},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(File())); }, "není obyčejný soubor, ale složka"},
    };
    ASSERT_TRUE(WriteFileWhole(Target, "[jinde]\n"));
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QFile::remove(File());
        TRegistry Registry(File());
        ASSERT_TRUE(Registry.OpenKey(Key, true));
        Registry.WriteString(QStringLiteral("Kept"), QStringLiteral("k"));
        const QByteArray Before = FScratch.Bytes(QStringLiteral("reg/registry.ini"));
        ASSERT_EQ(::unlink(Path.constData()), 0);
        Case.Spoil();
        struct stat Spoiled
        {
        };
        ASSERT_EQ(::lstat(Path.constData(), &Spoiled), 0);

        const QString Why = QStringLiteral("Soubor nastavení „%1“ nelze uložit: %2.")
                                .arg(File(), QString::fromUtf8(Case.Why));
        try {
            Registry.WriteString(QStringLiteral("Added"), QStringLiteral("a"));
            ADD_FAILURE() << "a write to the spoiled file was taken as done";
        } catch (const ERegistryException& Error) {
            EXPECT_EQ(Error.Message(), QStringLiteral("Hodnotu „Added“ nelze uložit: ") + Why);
        }
        EXPECT_EQ(Registry.LastWriteError(), Why);
        EXPECT_FALSE(Registry.OpenKey(Key + QStringLiteral("\\Nový"), true));
        EXPECT_EQ(Registry.OpenKeyError(),
            QStringLiteral("Klíč %1\\Nový nelze vytvořit: ").arg(Key) + Why);
        {
            // The update of a window's close is refused alike.
            ASSERT_TRUE(Registry.OpenKey(Key, false));
            TRegistryUpdate Update(Registry);
            Registry.WriteString(QStringLiteral("Closed"), QStringLiteral("c"));
            EXPECT_FALSE(Update.Commit());
            EXPECT_EQ(Registry.LastWriteError(), Why);
        }

        // Nothing was written over what stands in the file's place.
        struct stat After
        {
        };
        ASSERT_EQ(::lstat(Path.constData(), &After), 0);
        EXPECT_EQ(After.st_ino, Spoiled.st_ino);
        EXPECT_EQ(After.st_size, Spoiled.st_size);
        EXPECT_EQ(FScratch.Bytes(QStringLiteral("jinde.ini")), QByteArray("[jinde]\n"));

        // Every registry of the process shows what it had and what was refused.
        TRegistry Other(File());
        EXPECT_TRUE(Other.ReadError().isEmpty());
        ASSERT_TRUE(Other.OpenKey(Key, false));
        EXPECT_EQ(Other.ReadString(QStringLiteral("Kept")), QStringLiteral("k"));
        EXPECT_EQ(Other.ReadString(QStringLiteral("Added")), QStringLiteral("a"));
        EXPECT_EQ(Other.ReadString(QStringLiteral("Closed")), QStringLiteral("c"));

        // The file is put right: the next change writes what was refused with it.
        QDir().rmdir(File());
        QFile::remove(File());
        ASSERT_TRUE(WriteFileWhole(File(), Before));
        Other.WriteString(QStringLiteral("Later"), QStringLiteral("l"));
        const TRegistryValues Written = Stored();
        for (const char* Name : {"Kept", "Added", "Closed", "Later"})
            EXPECT_TRUE(Written.contains(QStringLiteral("Software/Test/") + QString::fromLatin1(Name))) << Name;
    }
}

// Another process that holds the settings file's lock (a console stopped while it wrote) is never
// waited for: each change returns at once, every registry of this process shows it, and it is
// written over what the file then holds once the lock is free; meanwhile the file stays as it was.
// (The bound on the time a change takes is the code's, which waits for no lock.)
TEST_F(RegistryTest, AChangeNeverWaitsForAnotherProcesssLockAndIsWrittenOnceItIsFree)
{
    const QString Key = QStringLiteral("\\Software\\Test");
    TRegistry Registry(File());
    ASSERT_TRUE(Registry.OpenKey(Key, true));
    Registry.WriteString(QStringLiteral("Kept"), QStringLiteral("k"));
    Registry.WriteString(QStringLiteral("Gone"), QStringLiteral("g"));
    const QByteArray Before = FScratch.Bytes(QStringLiteral("reg/registry.ini"));

    TLockHolderProcess Holder(QFileInfo(File()).absolutePath());
    ASSERT_TRUE(Holder.Held());
    TLongestBlocked Longest;
    Longest.Run([&] { ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Test\\Sub"), true)); });
    Longest.Run([&] { Registry.WriteString(QStringLiteral("A"), QStringLiteral("1")); });
    Longest.Run([&] { ASSERT_TRUE(Registry.OpenKey(Key, false)); });
    Longest.Run([&] { EXPECT_TRUE(Registry.DeleteValue(QStringLiteral("Gone"))); });
    Longest.Run([&] {
        TRegistryUpdate Update(Registry);
        Registry.WriteInteger(QStringLiteral("B"), 2);
        EXPECT_TRUE(Update.Commit());
    });
    EXPECT_LT(Longest.Ms(), 100);
    EXPECT_EQ(FScratch.Bytes(QStringLiteral("reg/registry.ini")), Before);
    EXPECT_TRUE(LockedWritesPending());
    {
        TRegistry Other(File());
        ASSERT_TRUE(Other.OpenKey(QStringLiteral("\\Software\\Test\\Sub"), false));
        EXPECT_EQ(Other.ReadString(QStringLiteral("A")), QStringLiteral("1"));
        ASSERT_TRUE(Other.OpenKey(Key, false));
        EXPECT_EQ(Other.ReadInteger(QStringLiteral("B")), 2);
        EXPECT_FALSE(Other.ValueExists(QStringLiteral("Gone")));
    }

    // Another program changes the file once it has the lock; then it lets go.
    TRegistryValues Changed = Stored();
    Changed.insert(QStringLiteral("Software/Test/Theirs"), QStringLiteral("sz:t"));
    ASSERT_TRUE(WriteFileWhole(File(), RegistryText(Changed)));
    Holder.Release();
    ASSERT_TRUE(RunEventsUntil([] { return !LockedWritesPending(); }));
    const TRegistryValues After = Stored();
    EXPECT_EQ(After.value(QStringLiteral("Software/Test/Sub/A")), QStringLiteral("sz:1"));
    EXPECT_EQ(After.value(QStringLiteral("Software/Test/B")), QStringLiteral("dword:2"));
    EXPECT_EQ(After.value(QStringLiteral("Software/Test/Kept")), QStringLiteral("sz:k"));
    EXPECT_EQ(After.value(QStringLiteral("Software/Test/Theirs")), QStringLiteral("sz:t"));
    EXPECT_FALSE(After.contains(QStringLiteral("Software/Test/Gone")));
}

// A change kept for a lock held past the end (the window closes meanwhile) is said, once, and
// the file stays as it was.
TEST_F(RegistryTest, AChangeStillWaitingForTheLockAtTheEndIsToldOnce)
{
    TRegistry Registry(File());
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Test"), true));
    const QByteArray Before = FScratch.Bytes(QStringLiteral("reg/registry.ini"));
    TLockHolderProcess Holder(QFileInfo(File()).absolutePath());
    ASSERT_TRUE(Holder.Held());
    Registry.WriteString(QStringLiteral("A"), QStringLiteral("1"));
    Registry.WriteString(QStringLiteral("B"), QStringLiteral("2"));
    EXPECT_EQ(FinishLockedWrites(0),
        QStringList({QStringLiteral("Soubor nastavení „%1“ nelze uložit: soubor právě mění jiný "
                                    "program.")
                         .arg(File())}));
    EXPECT_FALSE(LockedWritesPending());
    EXPECT_TRUE(FinishLockedWrites(0).isEmpty());
    EXPECT_EQ(FScratch.Bytes(QStringLiteral("reg/registry.ini")), Before);
}

// One value too large for the settings file never costs the others: an update's other changes
// are written, the value is refused alone and said in Czech (logged, and kept for whoever tells
// the user); of several that do not fit together, the largest go.
TEST_F(RegistryTest, AnOversizedValueIsRefusedAloneAndTheOtherChangesAreWritten)
{
    const qint64 Limit = RegistryFileLimit();
    TLogCapture Log;
    TRegistry Registry(File());
    ASSERT_TRUE(Registry.OpenKey(QStringLiteral("\\Software\\Test"), true));
    {
        TRegistryUpdate Update(Registry);
        Registry.WriteString(QStringLiteral("A"), QStringLiteral("1"));
        // Three bytes a character in the file: each alone fits, both together do not.
        Registry.WriteString(QStringLiteral("Half"), QString(Limit / 3 / 2, QChar(0x20AC)));
        Registry.WriteString(QStringLiteral("Big"), QString(Limit / 3 - 1000, QChar(0x20AC)));
        EXPECT_THROW(Registry.WriteString(QStringLiteral("Huge"), QString(Limit + 1, QLatin1Char('x'))),
            ERegistryValueTooLarge);
        Registry.WriteString(QStringLiteral("Z"), QStringLiteral("26"));
        EXPECT_TRUE(Update.Commit());
    }
    const QString Refused = QStringLiteral("Hodnotu „\\Software\\Test\\Big“ nelze uložit: soubor nastavení "
                                           "„%1“ by s ní byl příliš velký (nejvýše %2 bajtů).")
                                .arg(File())
                                .arg(Limit);
    EXPECT_EQ(Registry.TakeRefused(), QStringList({Refused}));
    EXPECT_EQ(Log.Lines(), QStringList({QStringLiteral("ERR: ") + Refused}));
    const TRegistryValues After = Stored();
    EXPECT_EQ(After.value(QStringLiteral("Software/Test/A")), QStringLiteral("sz:1"));
    EXPECT_EQ(After.value(QStringLiteral("Software/Test/Z")), QStringLiteral("sz:26"));
    EXPECT_TRUE(After.contains(QStringLiteral("Software/Test/Half")));
    EXPECT_FALSE(After.contains(QStringLiteral("Software/Test/Big")));
    EXPECT_FALSE(Registry.ValueExists(QStringLiteral("Big")));
}
