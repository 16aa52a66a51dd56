#include "console/TRegistryIniFile.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// The settings of the pages in a settings file that another program spoiled after the start (a
// link in its place): a write fails with a Czech text that names the setting, the file and why,
// and the setting stays in memory for the next write; a file that could not be read at its first
// look (which the start tells) takes no write and says nothing.
TEST(TRegistryIniFile, AWriteToAFileSpoiledAfterTheStartFailsSayingWhy)
{
    TScratchDir Scratch;
    const QString FileName = Scratch.File(QStringLiteral("cfg/registry.ini"));
    const QString Root = QStringLiteral("\\Software\\lumerix");
    TRegistryIniFile Settings(Root, FileName);
    Settings.WriteString(QStringLiteral("Stránka"), QStringLiteral("Sloupce"), QStringLiteral("1,2"));
    ASSERT_TRUE(QFile::remove(FileName));
    ASSERT_TRUE(QFile::link(Scratch.File(QStringLiteral("jinde.ini")), FileName));
    try {
        Settings.WriteString(QStringLiteral("Stránka"), QStringLiteral("Šířka"), QStringLiteral("300"));
        ADD_FAILURE() << "a write to the spoiled file was taken as done";
    } catch (const ERegistryException& Error) {
        EXPECT_EQ(Error.Message(),
            QStringLiteral("Nastavení Šířka nelze uložit: Soubor nastavení „%1“ nelze uložit: není "
                           "obyčejný soubor, ale symbolický odkaz.")
                .arg(FileName));
    }
    EXPECT_EQ(Settings.ReadString(QStringLiteral("Stránka"), QStringLiteral("Sloupce"), QString()),
        QStringLiteral("1,2"));
    EXPECT_EQ(Settings.ReadString(QStringLiteral("Stránka"), QStringLiteral("Šířka"), QString()),
        QStringLiteral("300"));
    EXPECT_FALSE(QFile::exists(Scratch.File(QStringLiteral("jinde.ini"))));

    // At its first look.
    const QString Other = Scratch.File(QStringLiteral("jiný/registry.ini"));
    ASSERT_TRUE(QDir().mkpath(Scratch.File(QStringLiteral("jiný"))));
    ASSERT_TRUE(QFile::link(Scratch.File(QStringLiteral("jinde.ini")), Other));
    TRegistryIniFile Unread(Root, Other);
    EXPECT_NO_THROW(Unread.WriteString(QStringLiteral("Stránka"), QStringLiteral("Šířka"), QStringLiteral("300")));
    EXPECT_EQ(Unread.ReadString(QStringLiteral("Stránka"), QStringLiteral("Šířka"), QStringLiteral("výchozí")),
        QStringLiteral("výchozí"));
}
