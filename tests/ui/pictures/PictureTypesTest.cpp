/*
 * Tests the picture-type helpers: mapping a file extension to a TImagePictureType, building a
 * filter string of 'description|masks|' entries for a set of kinds, and turning that string into
 * the ';;'-separated form that a Qt file dialog takes.
 */
#include "ui/pictures/PictureTypes.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

TEST(PictureTypes, KindFromExtensionUsesOnlyTheDefaultExtensions)
{
    // Matching ignores case but needs the leading dot, and each kind answers only to its default
    // extension: '.jpeg' and '.tiff' give itUnknown, while '.jpg' gives itJpeg.
    const struct
    {
        const char* Ext;
        TImagePictureType Kind;
    } Cases[] = {
        {".PNG", itPng},
        {".jpg", itJpeg},
        {".Ico", itIcon},
        {".*", itUnknown},
        {".jpeg", itUnknown},
        {".tiff", itUnknown},
        {"png", itUnknown},
        {"", itUnknown},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Ext);
        EXPECT_EQ(PictureTypeFromExt(QString::fromUtf8(Case.Ext)), Case.Kind);
    }
}

TEST(PictureTypes, FilterJoinsTheEntriesOfTheKinds)
{
    const struct
    {
        TImagePictureTypes Kinds;
        bool AllPictures, AllFiles;
        const char* Filter;
    } Cases[] = {
        {static_cast<TImagePictureTypes>(PictureTypeBit(itBmp) | PictureTypeBit(itPng)), true, true,
            "Všechny obrázky (*.bmp;*.png)|*.bmp;*.png|Bitmaps (*.bmp)|*.bmp|Portable network "
            "graphic (*.png)|*.png|Všechny soubory (*.*)|*.*|"},
        {0, true, false, ""},
        {0, true, true, "Všechny soubory (*.*)|*.*|"},
        {PictureTypeBit(itUnknown), true, false, "Unknown| *.*|"},
        {static_cast<TImagePictureTypes>(PictureTypeBit(itIcon) | PictureTypeBit(itJpeg)), false,
            false,
            "JPEG image file (*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|Icons "
            "(*.ico)|*.ico|"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Filter);
        EXPECT_EQ(PictureFilter(Case.Kinds, Case.AllPictures, Case.AllFiles),
            QString::fromUtf8(Case.Filter));
    }
}

TEST(PictureTypes, QtFilterKeepsDescriptionsAndMasks)
{
    // The ';'-separated masks become blank-separated inside the parentheses. An entry without
    // parentheses, 'Unknown| *.*', gets its mask appended as '(*.*)'.
    EXPECT_EQ(QtFileDialogFilter(QStringLiteral(
                  "Všechny obrázky (*.bmp;*.png)|*.bmp;*.png|Unknown| *.*|Exif (*.exif)|*.exif|")),
        QStringLiteral("Všechny obrázky (*.bmp *.png);;Unknown (*.*);;Exif (*.exif)"));
    EXPECT_EQ(QtFileDialogFilter(QString()), QString());
}
