#include "foundation/WholeFile.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

TEST(WholeFile, ReplacesTheFileAndLeavesNothingBeside)
{
    TScratchDir Scratch;
    const QString Name = Scratch.File(QStringLiteral("registry.ini"));
    for (const QByteArray& Text : {QByteArray("první\n"), QByteArray(100000, 'x'), QByteArray()}) {
        QString Error;
        ASSERT_TRUE(WriteFileWhole(Name, Text, &Error)) << Error.toStdString();
        EXPECT_EQ(Scratch.Bytes(QStringLiteral("registry.ini")), Text);
        EXPECT_EQ(QFile::permissions(Name) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        EXPECT_EQ(QDir(Scratch.Path()).entryList(QDir::Files), QStringList {QStringLiteral("registry.ini")});
    }

    // A symbolic link in the file's place is replaced; its target stays as it was.
    const QString Target = Scratch.File(QStringLiteral("target"));
    ASSERT_TRUE(WriteFileWhole(Target, "cíl"));
    ASSERT_TRUE(QFile::remove(Name));
    ASSERT_TRUE(QFile::link(Target, Name));
    ASSERT_TRUE(WriteFileWhole(Name, "nový"));
    EXPECT_FALSE(QFileInfo(Name).isSymLink());
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("registry.ini")), QByteArray("nový"));
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("target")), QByteArray("cíl"));
}

TEST(WholeFile, AFileThatCannotBeWrittenIsToldAndChangesNothing)
{
    TScratchDir Scratch;
    QString Error;
    const QString Missing = Scratch.File(QStringLiteral("chybí/registry.ini"));
    EXPECT_FALSE(WriteFileWhole(Missing, "x", &Error));
    EXPECT_EQ(Error, QStringLiteral("Soubor \"%1\" nelze uložit: složka neexistuje.").arg(Missing));
    EXPECT_TRUE(QDir(Scratch.Path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    // A write that fails part way (here at a file size limit) names the file, not the
    // temporary one beside it, and leaves the file as it was.
    const QString Name = Scratch.File(QStringLiteral("registry.ini"));
    ASSERT_TRUE(WriteFileWhole(Name, "starý"));
    rlimit Old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Old), 0);
    const auto OldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Old;
    Small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
    const bool Written = WriteFileWhole(Name, QByteArray(100000, 'x'), &Error);
    ::setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldSignal);
    EXPECT_FALSE(Written);
    EXPECT_EQ(
        Error, QStringLiteral("Soubor \"%1\" nelze uložit: soubor by byl příliš velký.").arg(Name));
    EXPECT_EQ(Scratch.Bytes(QStringLiteral("registry.ini")), QByteArray("starý"));
    EXPECT_EQ(
        QDir(Scratch.Path()).entryList(QDir::Files), QStringList {QStringLiteral("registry.ini")});
}

// Only a regular file is read, and a pipe or a device in its place is not waited on.
TEST(WholeFile, ReadsARegularFileOnly)
{
    TScratchDir Scratch;
    const QString Regular = Scratch.File(QStringLiteral("regular"));
    ASSERT_TRUE(WriteFileWhole(Regular, "obsah"));
    ASSERT_TRUE(QFile::link(Regular, Scratch.File(QStringLiteral("link"))));
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(Scratch.File(QStringLiteral("pipe"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(Scratch.Path()).mkdir(QStringLiteral("folder")));
    const struct
    {
        QString Name;
        qint64 Limit;
        TReadWholeResult Result;
        const char* Error;  // after the quoted name
    } Cases[] = {
        {Regular, 5, rwRead, ""},
        {Scratch.File(QStringLiteral("missing")), 5, rwMissing, " neexistuje."},
        {Regular, 4, rwTooLarge, " je příliš velký (5 bajtů, nejvýše 4)."},
        {Scratch.File(QStringLiteral("link")), 5, rwNotRegular,
            " není obyčejný soubor, ale symbolický odkaz."},
        {Scratch.File(QStringLiteral("pipe")), 5, rwNotRegular,
            " není obyčejný soubor, ale roura."},
        {Scratch.File(QStringLiteral("folder")), 5, rwNotRegular,
            " není obyčejný soubor, ale složka."},
        {QStringLiteral("/dev/zero"), 5, rwNotRegular, " není obyčejný soubor, ale zařízení."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name.toStdString());
        QByteArray Bytes("dříve");
        QString Error = QStringLiteral("dříve");
        EXPECT_EQ(ReadFileWhole(Case.Name, Case.Limit, Bytes, &Error), Case.Result);
        if (Case.Result == rwRead) {
            EXPECT_EQ(Bytes, QByteArray("obsah"));
            EXPECT_TRUE(Error.isEmpty());
        } else {
            EXPECT_EQ(Bytes, QByteArray("dříve"));
            EXPECT_EQ(Error,
                QStringLiteral("Soubor \"") + Case.Name + QStringLiteral("\"")
                    + QString::fromUtf8(Case.Error));
        }
    }
}
