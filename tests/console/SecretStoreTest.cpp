#include "console/SecretStore.h"

#include "foundation/Log.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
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
    QString Secret = QStringLiteral("x");
    EXPECT_TRUE(Store.Read(QStringLiteral("a"), Secret));
    EXPECT_TRUE(Secret.isEmpty());
    EXPECT_TRUE(Store.Write(QStringLiteral("a"), QStringLiteral("žluťoučký kůň")));
    EXPECT_TRUE(Store.Write(QStringLiteral("b"), QStringLiteral("druhé")));
    EXPECT_TRUE(Store.Read(QStringLiteral("a"), Secret));
    EXPECT_EQ(Secret, QStringLiteral("žluťoučký kůň"));
    EXPECT_EQ(ModeOf(Scratch.File(QStringLiteral("secrets"))), 0600u);
    EXPECT_TRUE(Store.Remove(QStringLiteral("a")));
    EXPECT_TRUE(Store.Read(QStringLiteral("a"), Secret));
    EXPECT_TRUE(Secret.isEmpty());
    EXPECT_TRUE(Store.Read(QStringLiteral("b"), Secret));
    EXPECT_EQ(Secret, QStringLiteral("druhé"));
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
