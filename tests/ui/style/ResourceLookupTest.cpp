/*
 * Checks where named resources are looked up: the program's own resource file beside it, then the
 * common file, then the resources built into the program. Each test points the module file name at
 * a scratch folder and copies prebuilt .rcc files there as it needs. It then loads the resource
 * libraries and reads the "MARKER" resource, whose text tells which source answered. TearDown
 * frees the loaded libraries and clears the file-name override, so the next test starts with
 * nothing loaded. The last test checks that a named file is read only from the program's folder.
 */
#include "ui/style/ResourceLookup.h"

#include "foundation/ProgramPaths.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The program runs from a scratch folder; Own and Common put the two resource files beside it.
class TResourceLookupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The program is "console" in the scratch folder, so its own resource file is the
        // "console.rcc" that Own copies there.
        SetModuleFileNameFunction([this] { return FScratch.File(QStringLiteral("console")); });
    }
    void TearDown() override
    {
        // Freeing the libraries keeps files loaded by one test from answering lookups in the next.
        FreeResourceLibraries();
        SetModuleFileNameFunction({});
    }

    void Place(const char* Built, const QString& Name)
    {
        // A failed copy ends the test, because every later expectation would then read from the
        // wrong source.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_RCC_DIR "/") + QString::fromUtf8(Built),
            FScratch.File(Name)));
    }
    void Own() { Place("own.rcc", QStringLiteral("console.rcc")); }
    void Common() { Place("common.rcc", CommonResourceFileName); }

    static QString Marker()
    {
        QByteArray Data;
        return LoadResourceToStream(QStringLiteral("MARKER"), Data) ? QString::fromUtf8(Data)
                                                                    : QStringLiteral("<none>");
    }

    TScratchDir FScratch;
};

}  // namespace

TEST_F(TResourceLookupTest, ProgramsOwnFileWinsOverCommonAndBuiltIn)
{
    Own();
    Common();
    LoadResourceLibraries();
    EXPECT_EQ(Marker(), QStringLiteral("own"));
    // ONLYCOMMON is only in the common file, so loading the own file does not hide the common file
    // for names the own file lacks.
    EXPECT_EQ(FindResourceModule(QStringLiteral("ONLYCOMMON"), ResourceTypeRcData), rmCommon);
    EXPECT_EQ(FindResourceModule(QStringLiteral("TIMEEDIT"), ResourceTypeBitmap), rmOwn);
    QImage Clock;
    ASSERT_TRUE(LoadResourceBitmap(QStringLiteral("TIMEEDIT"), Clock));
    EXPECT_EQ(Clock.size(), QSize(16, 11));  // the own file's picture, not the built-in one
}

TEST_F(TResourceLookupTest, CommonFileComesBeforeBuiltIn)
{
    Common();
    LoadResourceLibraries();
    EXPECT_EQ(Marker(), QStringLiteral("common"));
    // With only the common file present, MARKER comes from that file but TIMEEDIT still comes from
    // the built-in resources.
    EXPECT_EQ(FindResourceModule(QStringLiteral("TIMEEDIT"), ResourceTypeBitmap), rmExe);
}

TEST_F(TResourceLookupTest, WithoutFilesOnlyBuiltInResourcesAreFound)
{
    LoadResourceLibraries();
    EXPECT_EQ(Marker(), QStringLiteral("<none>"));
    // MARKER exists only in the files, so without them no module holds it.
    EXPECT_EQ(FindResourceModule(QStringLiteral("MARKER"), ResourceTypeRcData), rmNone);
    QImage Clock;
    ASSERT_TRUE(LoadResourceBitmap(QStringLiteral("TIMEEDIT"), Clock));
    EXPECT_EQ(Clock.size(), QSize(13, 11));
    for (const char* Name : {"MORE", "LESS"}) {
        SCOPED_TRACE(Name);
        QImage Chevrons;
        EXPECT_TRUE(LoadResourceBitmap(QString::fromUtf8(Name), Chevrons));
        EXPECT_EQ(Chevrons.size(), QSize(16, 11));
    }
    // What the common file holds is built in too: the message dialog's animations.
    for (const char* Name :
        {"ANIDLG_ERR", "ANIDLG_WRN", "ANIDLG_INF", "ANIDLG_ATT", "ANIDLG_QST"}) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(FindResourceModule(QString::fromUtf8(Name), ResourceTypeBitmap), rmExe);
        QImage Animation;
        EXPECT_TRUE(LoadResourceBitmap(QString::fromUtf8(Name), Animation));
    }
    // Another file than the common one is missing as it is.
    bool Found = true;
    // Found starts as true, so the expectation below sees the call clear it.
    EXPECT_TRUE(LoadFileResource(
        QStringLiteral("other.rcc"), ResourceTypeRcData, QStringLiteral("BMPIMGLIST"), Found)
                    .isEmpty());
    EXPECT_FALSE(Found);
}

TEST_F(TResourceLookupTest, BitmapFallsBackToPictureData)
{
    Common();
    LoadResourceLibraries();
    QImage Picture;
    // PICTURE is asked for as a bitmap and is loaded from picture data.
    EXPECT_TRUE(LoadResourceBitmap(QStringLiteral("PICTURE"), Picture));
    EXPECT_FALSE(Picture.isNull());
    // RCDATA that is not a picture, and a missing name.
    EXPECT_FALSE(LoadResourceBitmap(QStringLiteral("MARKER"), Picture));
    // A failed load leaves the image null, even after an earlier load filled it.
    EXPECT_TRUE(Picture.isNull());
    EXPECT_FALSE(LoadResourceBitmap(QStringLiteral("ANIDLG_NONE"), Picture));
    // The buffer starts non-empty to show that a failed load empties it.
    QByteArray Data("left over");
    EXPECT_FALSE(LoadResourceToStream(QStringLiteral("ANIDLG_NONE"), Data));
    EXPECT_TRUE(Data.isEmpty());
}

TEST_F(TResourceLookupTest, NamedFileIsReadOnlyFromTheProgramsFolder)
{
    Common();
    bool Found = false;
    // The file is read directly, without LoadResourceLibraries.
    EXPECT_EQ(LoadFileResource(CommonResourceFileName, ResourceTypeRcData,
                  QStringLiteral("MARKER"), Found),
        QByteArray("common"));
    EXPECT_TRUE(Found);
    EXPECT_TRUE(LoadFileResource(CommonResourceFileName, ResourceTypeRcData,
        QStringLiteral("MISSING"), Found)
                    .isEmpty());
    // Found tells that the file was found, even when the name is not in it.
    EXPECT_TRUE(Found);
    // A missing file, a relative path that climbs out of the folder, an absolute path and an empty
    // name: each gives no data and leaves Found false.
    for (const char* Name : {"missing.rcc", "../OrvinelComm3x64.rcc", "/tmp/x.rcc", ""}) {
        SCOPED_TRACE(Name);
        EXPECT_TRUE(LoadFileResource(QString::fromUtf8(Name), ResourceTypeRcData,
            QStringLiteral("MARKER"), Found)
                        .isEmpty());
        EXPECT_FALSE(Found);
    }
}
