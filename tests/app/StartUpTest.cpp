#include "app/StartUp.h"

#include "foundation/Log.h"
#include "tests/support/TestSupport.h"
#include "ui/forms/Messages.h"
#include "ui/style/ResourceLookup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

// The program's start-up against the common resource file beside this test program, as the
// console finds its own; the per-user folders point into a scratch folder.
TEST(StartUp, OpensTheResourceFilesAndKeepsTheTitleOutOfTheWindowTitles)
{
    TScratchDir Scratch;
    qputenv("XDG_DATA_HOME", Scratch.Path().toUtf8());
    qputenv("XDG_CONFIG_HOME", Scratch.Path().toUtf8());
    PrepareProcess();

    // The message dialogs' animations come from the common file.
    EXPECT_EQ(FindResourceModule(QStringLiteral("ANIDLG_ERR"), ResourceTypeBitmap), rmCommon);
    QImage Animation;
    EXPECT_TRUE(LoadResourceBitmap(QStringLiteral("ANIDLG_ERR"), Animation));
    EXPECT_FALSE(Animation.isNull());

    EXPECT_EQ(ApplicationTitle, QStringLiteral("Lumerix ovládací centrum"));
    // No display name of Qt's own was set: the platform appends one to every window's title, so
    // the display name still follows the application's name.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    LogFileName.clear();
}
