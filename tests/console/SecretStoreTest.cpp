#include "console/SecretStore.h"

#include "foundation/Log.h"
#include "tests/support/LockHolderProcess.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

QByteArray Contents(const QString& FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

mode_t ModeOf(const QString& FileName)
{
    struct stat Info
    {
    };
    return ::stat(QFile::encodeName(FileName).constData(), &Info) == 0 ? (Info.st_mode & 07777) : 0;
}

}  // namespace

TEST(SecretStore, SecretsReadBackAndAMissingFileHoldsNone)
{
    TScratchDir Scratch;
    TFileSecretStore Store(Scratch.File(QStringLiteral("secrets")));
    // A secret that is not kept is not read (never taken for an empty one); an empty one is kept.
    QString Secret = QStringLiteral("x");
    EXPECT_FALSE(Store.Read(QStringLiteral("a"), Secret));
    EXPECT_EQ(Secret, QStringLiteral("x"));
    EXPECT_TRUE(Store.Write(QStringLiteral("e"), QString()));
    EXPECT_TRUE(Store.Read(QStringLiteral("e"), Secret));
    EXPECT_TRUE(Secret.isEmpty());
    EXPECT_TRUE(Store.Write(QStringLiteral("a"), QStringLiteral("žluťoučký kůň")));
    EXPECT_TRUE(Store.Write(QStringLiteral("b"), QStringLiteral("druhé")));
    EXPECT_TRUE(Store.Read(QStringLiteral("a"), Secret));
    EXPECT_EQ(Secret, QStringLiteral("žluťoučký kůň"));
    EXPECT_EQ(ModeOf(Scratch.File(QStringLiteral("secrets"))), 0600u);
    EXPECT_TRUE(Store.Remove(QStringLiteral("a")));
    EXPECT_FALSE(Store.Read(QStringLiteral("a"), Secret));
    EXPECT_TRUE(Store.Read(QStringLiteral("b"), Secret));
    EXPECT_EQ(Secret, QStringLiteral("druhé"));
    QHash<QString, QString> Many;
    EXPECT_TRUE(Store.ReadMany({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("e")}, Many));
    EXPECT_EQ(Many, (QHash<QString, QString> {{QStringLiteral("b"), QStringLiteral("druhé")}, {QStringLiteral("e"), QString()}}));
}

// A change that cannot be written whole (a size limit here, as a full disk) leaves the file as it
// was, every secret in it readable, and says why in Czech, naming the file.
TEST(SecretStore, AFullDiskLeavesTheFileAsItWas)
{
    TScratchDir Scratch;
    const QString FileName = Scratch.File(QStringLiteral("secrets"));
    TFileSecretStore Store(FileName);
    ASSERT_TRUE(Store.WriteMany({{QStringLiteral("a"), QStringLiteral("první")},
        {QStringLiteral("b"), QStringLiteral("druhé")}}));
    const QByteArray Before = Contents(FileName);
    bool Written = true;
    {
        const TFileSizeLimit Limit(Before.size());
        Written = Store.Write(QStringLiteral("c"), QString(200, QLatin1Char('x')));
    }
    EXPECT_FALSE(Written);
    EXPECT_EQ(Contents(FileName), Before);
    EXPECT_EQ(Store.LastError(),
        QStringLiteral("Soubor „%1“ nelze uložit: soubor by byl příliš velký.").arg(FileName));
    QString Secret;
    EXPECT_TRUE(Store.Read(QStringLiteral("a"), Secret));
    EXPECT_EQ(Secret, QStringLiteral("první"));
    EXPECT_EQ(QDir(Scratch.Path()).entryList(QDir::Files),
        QStringList({QStringLiteral("secrets"), QStringLiteral("secrets.lock")}));
}

// A secret that would make the file longer than what it reads back (a password of 13 MB) is
// refused: the file stays as it was, every secret in it readable, and later changes go on.
TEST(SecretStore, AFileTooLongToReadBackIsNeverWritten)
{
    TScratchDir Scratch;
    const QString FileName = Scratch.File(QStringLiteral("secrets"));
    TFileSecretStore Store(FileName);
    ASSERT_TRUE(Store.Write(QStringLiteral("a"), QStringLiteral("první")));
    const QByteArray Before = Contents(FileName);
    EXPECT_FALSE(Store.Write(QStringLiteral("b"), QString(13 * 1024 * 1024, QLatin1Char('x'))));
    EXPECT_EQ(Store.LastError(), QStringLiteral("Soubor hesel „%1“ nelze uložit: byl by delší než "
                                                "16 777 216 bajtů a nešel by přečíst.")
                                     .arg(FileName));
    EXPECT_EQ(Contents(FileName), Before);
    QHash<QString, QString> Secrets;
    EXPECT_TRUE(Store.ReadMany({QStringLiteral("a"), QStringLiteral("b")}, Secrets));
    EXPECT_EQ(Secrets.value(QStringLiteral("a")), QStringLiteral("první"));
    EXPECT_TRUE(Secrets.value(QStringLiteral("b")).isEmpty());
    EXPECT_TRUE(Store.Write(QStringLiteral("b"), QStringLiteral("druhé")));
}

// Another process that keeps the file's lock (a console stopped while it held it) is not waited
// for: the change fails at once, says why and leaves the file as it was, and so does a lock for
// several changes. (The bound on the time is the code's, which waits for no lock.)
TEST(SecretStore, AHeldLockIsNotWaitedForAndChangesNothing)
{
    TScratchDir Scratch;
    const QString FileName = Scratch.File(QStringLiteral("secrets"));
    TFileSecretStore Store(FileName);
    ASSERT_TRUE(Store.Write(QStringLiteral("a"), QStringLiteral("první")));
    const QByteArray Before = Contents(FileName);
    {
        TLockHolderProcess Holder(FileName + QStringLiteral(".lock"));
        ASSERT_TRUE(Holder.Held());
        TLongestBlocked Longest;
        Longest.Run([&Store] {
            EXPECT_FALSE(Store.Write(QStringLiteral("a"), QStringLiteral("jiné")));
            EXPECT_EQ(Store.LockChanges(), TSecretStore::clBusy);
        });
        EXPECT_LT(Longest.Ms(), 100);
    }
    EXPECT_EQ(Contents(FileName), Before);
    EXPECT_EQ(Store.LastError(),
        QStringLiteral("Soubor hesel „%1“ nelze uložit: soubor právě mění jiný program.").arg(FileName));
    EXPECT_TRUE(Store.Write(QStringLiteral("a"), QStringLiteral("jiné")));
}

// A lock that another program keeps for long fails every retry of a kept save: the log says so
// once, and when a change succeeds again, how often it came again.
TEST(SecretStore, AHeldLockIsLoggedOnceWhileItLasts)
{
    TScratchDir Scratch;
    const QString FileName = Scratch.File(QStringLiteral("secrets"));
    TFileSecretStore Store(FileName);
    ASSERT_TRUE(Store.Write(QStringLiteral("a"), QStringLiteral("první")));
    const TLogCapture Log;
    {
        TLockHolderProcess Holder(FileName + QStringLiteral(".lock"));
        ASSERT_TRUE(Holder.Held());
        for (int Retry = 0; Retry < 45; ++Retry) {
            EXPECT_FALSE(Store.Write(QStringLiteral("a"), QStringLiteral("první")));
            EXPECT_EQ(Store.LockChanges(), TSecretStore::clBusy);
        }
        QString Secret;
        EXPECT_TRUE(Store.Read(QStringLiteral("a"), Secret));  // a reading ends no change's failure
    }
    const QString Failure = QStringLiteral(
        "Soubor hesel nelze použít: Soubor hesel „%1“ nelze uložit: soubor právě mění jiný program.")
                                .arg(FileName);
    EXPECT_EQ(Log.Lines(), QStringList {QStringLiteral("ERR: ") + Failure});
    EXPECT_TRUE(Store.Write(QStringLiteral("a"), QStringLiteral("první")));
    EXPECT_EQ(Log.Lines(),
        QStringList({QStringLiteral("ERR: ") + Failure,
            QStringLiteral("ERR: Chyba se opakovala ještě 89× bez zápisu do protokolu: ") + Failure}));
}

TEST(SecretStore, AFileThatCannotBeReadIsNeitherEmptyNorReplaced)
{
    // A folder in the file's place: the store is unreadable, not empty, and stays as it is.
    TScratchDir Scratch;
    const QString FileName = Scratch.File(QStringLiteral("secrets"));
    ASSERT_TRUE(QDir().mkdir(FileName));
    TFileSecretStore Store(FileName);
    QString Secret = QStringLiteral("unchanged");
    EXPECT_FALSE(Store.Read(QStringLiteral("a"), Secret));
    EXPECT_EQ(Secret, QStringLiteral("unchanged"));
    EXPECT_FALSE(Store.Write(QStringLiteral("a"), QStringLiteral("new")));
    EXPECT_FALSE(Store.Remove(QStringLiteral("a")));
    EXPECT_TRUE(QFileInfo(FileName).isDir());
}

TEST(PlantedLinks, TheSecretsFileItsFolderAndTheLogAreNeverWrittenThrough)
{
    struct TCase
    {
        const char* Name;
        QString Link;  // planted, pointing at Target
        QString Used;  // the file name the program uses
        bool Folder;  // the link stands for the folder
    };
    TScratchDir Scratch;
    const QString Target = Scratch.File(QStringLiteral("elsewhere/target"));
    const TCase Cases[] = {
        {"secrets file", Scratch.File(QStringLiteral("secrets")),
            Scratch.File(QStringLiteral("secrets")), false},
        {"secrets folder", Scratch.File(QStringLiteral("data")),
            Scratch.File(QStringLiteral("data/secrets")), true},
        {"log file", Scratch.File(QStringLiteral("lumerix.log")),
            Scratch.File(QStringLiteral("lumerix.log")), false},
    };
    ASSERT_TRUE(QDir().mkpath(Scratch.File(QStringLiteral("elsewhere"))));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        QFile::remove(Target);
        {
            QFile File(Target);
            ASSERT_TRUE(File.open(QIODevice::WriteOnly));
            File.write("someone else's\n");
        }
        ASSERT_TRUE(QFile::setPermissions(Target,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                | QFileDevice::ReadOther));
        QFile::remove(Case.Link);
        const QString Pointee = Case.Folder ? Scratch.File(QStringLiteral("elsewhere")) : Target;
        ASSERT_TRUE(QFile::link(Pointee, Case.Link));
        const QString TargetInFolder = Scratch.File(QStringLiteral("elsewhere/secrets"));

        if (QString(Case.Name).startsWith(QStringLiteral("secrets"))) {
            TFileSecretStore Store(Case.Used);
            QString Secret;
            EXPECT_FALSE(Store.Read(QStringLiteral("a"), Secret));
            EXPECT_FALSE(Store.Write(QStringLiteral("a"), QStringLiteral("tajné")));
            EXPECT_FALSE(QFile::exists(TargetInFolder));
        } else {
            const QString Saved = LogFileName;
            LogFileName = Case.Used;
            WriteLog(mtErr, QStringLiteral("zapsáno"));
            LogFileName = Saved;
        }
        EXPECT_EQ(Contents(Target), QByteArray("someone else's\n"));
        EXPECT_EQ(ModeOf(Target), 0644u);
        QFile::remove(Case.Link);
    }
}

// The line of a secret is split where the key's Base64 text ends, whatever padding the key's and
// the secret's texts end in; a line that is no pair of Base64 texts makes the file damaged, which
// is neither read as holding no secret nor written over.
TEST(SecretStore, KeysAndSecretsOfEveryLengthReadBackAndADamagedLineIsTold)
{
    TScratchDir Scratch;
    const QString FileName = Scratch.File(QStringLiteral("secrets"));
    TFileSecretStore Store(FileName);
    const QStringList Texts = {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc"),
        QStringLiteral("abcd"), QStringLiteral("žluť=")};
    for (const QString& Key : Texts)
        for (const QString& Secret : Texts)
            ASSERT_TRUE(Store.Write(Key + u':' + Secret, Secret + Secret));
    for (const QString& Key : Texts) {
        for (const QString& Secret : Texts) {
            SCOPED_TRACE((Key + u':' + Secret).toStdString());
            QString Read;
            EXPECT_TRUE(Store.Read(Key + u':' + Secret, Read));
            EXPECT_EQ(Read, Secret + Secret);
        }
    }
    // A file of an earlier version: one line, the key's Base64 text with its padding.
    {
        QFile File(FileName);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write("YQ===eA==\n\n");
    }
    QString Read;
    EXPECT_TRUE(Store.Read(QStringLiteral("a"), Read));
    EXPECT_EQ(Read, QStringLiteral("x"));

    for (const QByteArray& Damaged :
        {QByteArray("YQ==\n"), QByteArray("YQ===e*A=\n"), QByteArray("=eA==\n")}) {
        SCOPED_TRACE(Damaged.toStdString());
        {
            QFile File(FileName);
            ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
            File.write("YWI="
                       "=eQ==\n"
                + Damaged);
        }
        Read = QStringLiteral("unchanged");
        EXPECT_FALSE(Store.Read(QStringLiteral("ab"), Read));
        EXPECT_EQ(Read, QStringLiteral("unchanged"));
        EXPECT_FALSE(Store.Write(QStringLiteral("c"), QStringLiteral("z")));
        EXPECT_EQ(Contents(FileName), "YWI==eQ==\n" + Damaged);
    }
}

namespace {

const char* const kWriterFile = "LUMERIX_SECRETS_WRITER_FILE";
const char* const kWriterPrefix = "LUMERIX_SECRETS_WRITER_PREFIX";
constexpr int kSecretsPerWriter = 300;

}  // namespace

// Two processes writing passwords into one file at once lose none of each other's.
TEST(SecretStore, TwoProcessesWritingAtOnceLoseNoSecret)
{
    TScratchDir Scratch;
    const QString FileName = Scratch.File(QStringLiteral("secrets"));
    std::vector<std::unique_ptr<QProcess>> Writers;
    for (const char* Prefix : {"A", "B"}) {
        auto Writer = std::make_unique<QProcess>();
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QString::fromLatin1(kWriterFile), FileName);
        Environment.insert(QString::fromLatin1(kWriterPrefix), QString::fromLatin1(Prefix));
        Writer->setProcessEnvironment(Environment);
        Writer->start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=SecretStoreChild.DISABLED_WritesSecrets")});
        Writers.push_back(std::move(Writer));
    }
    for (const auto& Writer : Writers) {
        ASSERT_TRUE(Writer->waitForFinished(120000));
        const QByteArray Output = Writer->readAllStandardOutput() + Writer->readAllStandardError();
        ASSERT_TRUE(Output.contains("[  PASSED  ] 1 test.")) << Output.toStdString();
    }
    TFileSecretStore Store(FileName);
    for (const char* Prefix : {"A", "B"}) {
        for (int Number = 0; Number < kSecretsPerWriter; ++Number) {
            const QString Key = QString::fromLatin1(Prefix) + QString::number(Number);
            QString Secret;
            ASSERT_TRUE(Store.Read(Key, Secret));
            EXPECT_EQ(Secret, QStringLiteral("heslo-") + Key);
        }
    }
}

TEST(SecretStoreChild, DISABLED_WritesSecrets)
{
    TFileSecretStore Store(qEnvironmentVariable(kWriterFile));
    const QString Prefix = qEnvironmentVariable(kWriterPrefix);
    ASSERT_FALSE(Prefix.isEmpty());
    // A change that finds the other writer's lock held is made again, as the console saves again
    // later, until it is made (a minute without: a hang).
    const QString Busy = QStringLiteral("Soubor hesel „%1“ nelze uložit: soubor právě mění jiný program.")
                             .arg(qEnvironmentVariable(kWriterFile));
    QElapsedTimer Clock;
    Clock.start();
    for (int Number = 0; Number < kSecretsPerWriter; ++Number) {
        const QString Key = Prefix + QString::number(Number);
        while (!Store.Write(Key, QStringLiteral("heslo-") + Key)) {
            ASSERT_EQ(Store.LastError(), Busy);
            ASSERT_LT(Clock.elapsed(), 60000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}
