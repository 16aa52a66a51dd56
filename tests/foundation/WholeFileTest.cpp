#include "foundation/WholeFile.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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
    EXPECT_FALSE(WriteFileWhole(Scratch.File(QStringLiteral("chybí/registry.ini")), "x", &Error));
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_TRUE(QDir(Scratch.Path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}
