/*
 * Tests that tImgMetaData reads EXIF metadata from JPEG and TIFF bytes, streams and files, turns
 * GPS tags into WGS degrees and S-JTSK coordinates, refuses malformed structures and blocks shared
 * by many tags, and writes a changed orientation back into a JPEG file. Test pictures are built in
 * memory with the fixture helpers JpegWithExif and MarkedImage. MetaDataStreamOf wraps them into
 * an IStream for ReadFromStream, which takes a picture kind with it. Each test then checks the
 * item list, the values looked up by name and ErrStr. The GPS format is a static setting shared by
 * every instance, so the test that changes it restores it afterwards.
 */
#include "ui/pictures/ImgMetaData.h"

#include "foundation/AnsiCodePage.h"

#include "tests/ui/PictureFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

#include <sys/stat.h>

namespace {

// Wraps the bytes in an in-memory stream behind the adapter that ReadFromStream takes; each call
// gives a new stream, so reads of the same bytes never share a position.
std::shared_ptr<IStream> MetaDataStreamOf(const QByteArray& Bytes)
{
    return std::make_shared<TStreamAdapter2>(std::make_shared<TMemoryStream>(Bytes));
}

// A photograph taken at 50° N, 14.5° E (S-JTSK Y 738542.95, X 1053416.64), upside down.
QByteArray Photograph(const char* LatRef = "N", const char* LonRef = "E")
{
    // Orientation 3 is the value the tests read back. DateTime and DateTimeOriginal differ so that
    // ImgDateTime and OrigDateTime can be told apart. The last argument is the JPEG comment that
    // Commnets returns.
    return JpegWithExif(MarkedImage(32, 16), [&](Exiv2::ExifData& Exif) {
        Exif["Exif.Image.Orientation"] = std::uint16_t(3);
        Exif["Exif.Image.DateTime"] = std::string("2024:05:06 07:08:09");
        Exif["Exif.Photo.DateTimeOriginal"] = std::string("2023:12:31 23:59:58");
        SetGps(Exif, 50, LatRef, 14.5, LonRef);
    }, "Kostel sv. Vaclava");
}

TEST(ImgMetaDataTest, ReadsThePhotographsMetadata)
{
    tImgMetaData Meta;
    ASSERT_TRUE(Meta.ReadFromStream(itJpeg, MetaDataStreamOf(Photograph())));
    EXPECT_EQ(Meta.ErrStr(), "<none>");
    EXPECT_TRUE(Meta.ExistMetaData());
    EXPECT_EQ(Meta.Orientation(), 3);
    EXPECT_EQ(Meta.GetValueByName("Orientation"), "3");
    EXPECT_EQ(Meta.OrigDateTime(), EncodeDateTime(2023, 12, 31, 23, 59, 58, 0));
    EXPECT_EQ(Meta.ImgDateTime(), EncodeDateTime(2024, 5, 6, 7, 8, 9, 0));
    EXPECT_EQ(Meta.Commnets(), "Kostel sv. Vaclava");
    EXPECT_EQ(Meta.GetValueByName("GPSLatitudeRef"), "N");
    // Each entry of Items is the item's name and value joined by '=', so the indexed accessors
    // must agree with the list at every index.
    for (int Index = 0; Index < Meta.ItemCount(); ++Index)
        EXPECT_EQ(Meta.Items()[Index], Meta.GetItemName(Index) + "=" + Meta.GetValueByIndex(Index));
    // Past the end the two accessors differ: GetValueByIndex answers an empty string, while
    // GetItemName throws std::out_of_range.
    EXPECT_EQ(Meta.GetValueByIndex(Meta.ItemCount()), "");
    EXPECT_THROW(Meta.GetItemName(Meta.ItemCount()), std::out_of_range);
}

TEST(ImgMetaDataTest, PositionInEveryGpsFormatAndInJtsk)
{
    // The GPS format is static, so it is saved here and restored after the loop, leaving later
    // tests with the format they started with.
    const TGpsFormat Saved = tImgMetaData::GpsFormat();
    for (TGpsFormat Format : {gf_DD, gf_DM, gf_DMS}) {
        SCOPED_TRACE(Format);
        tImgMetaData::SetGpsFormat(Format);
        tImgMetaData Meta;
        ASSERT_TRUE(Meta.ReadFromStream(itJpeg, MetaDataStreamOf(Photograph())));
        ASSERT_TRUE(Meta.ExistsWGSCoord());
        double Deg = 0, Min = 0, Sec = 0;
        // Whatever format is set, GetWGS splits the angle into degrees, minutes and seconds: 14.5°
        // gives 14, 30 and 0.
        Meta.GetWGS(wcLongitude, Deg, Min, Sec);
        EXPECT_EQ(Deg, 14);
        EXPECT_EQ(Min, 30);
        EXPECT_NEAR(Sec, 0, 0.01);
        // The S-JTSK projection must match the coordinates noted above Photograph to within one
        // metre.
        const TMapCoord P = Meta.GetJTSK();
        EXPECT_NEAR(P.Y, 738542.95, 1.0);
        EXPECT_NEAR(P.X, 1053416.64, 1.0);
    }
    tImgMetaData::SetGpsFormat(Saved);
}

TEST(ImgMetaDataTest, HemisphereGivesTheSign)
{
    tImgMetaData Meta;
    // The S and W references make the stored unsigned degrees negative: latitude 50 with reference
    // S reads back as -50.
    ASSERT_TRUE(Meta.ReadFromStream(itJpeg, MetaDataStreamOf(Photograph("S", "W"))));
    double Deg = 0, Min = 0, Sec = 0;
    Meta.GetWGS(wcLatitude, Deg, Min, Sec);
    EXPECT_EQ(Deg, -50);
    // 50° S, 14.5° W lies outside the S-JTSK range: the null point, not a point in Bohemia.
    EXPECT_TRUE(Meta.GetJTSK().IsNull());
}

TEST(ImgMetaDataTest, TextsAreInTheAnsiCodePage)
{
    // Both texts hold Czech letters outside Latin-1. They are stored as bytes in code page
    // kCodePage1250 and must decode back to the same Unicode text.
    const QString Description = QStringLiteral("Kostel sv. Václava, Šumperk – žluťoučký kůň");
    const QString Comment = QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy");
    const QByteArray Photo = JpegWithExif(MarkedImage(8, 8), [&](Exiv2::ExifData& Exif) {
        Exif["Exif.Image.ImageDescription"] = EncodeCodePage(Description, kCodePage1250).toStdString();
    }, EncodeCodePage(Comment, kCodePage1250).toStdString());
    tImgMetaData Meta;
    ASSERT_TRUE(Meta.ReadFromStream(itJpeg, MetaDataStreamOf(Photo)));
    EXPECT_EQ(Meta.GetValueByName("ImageDescription").toStdString(), Description.toStdString());
    EXPECT_EQ(Meta.Commnets().toStdString(), Comment.toStdString());
}

// GPS positions are unsigned rationals: a numerator of 2^32 - 1 is a large number, not -1.
TEST(ImgMetaDataTest, GpsRationalsAreUnsigned)
{
    const QByteArray Photo = JpegWithExif(MarkedImage(8, 8), [](Exiv2::ExifData& Exif) {
        SetGps(Exif, 50, "N", 14.5, "E");
        Exiv2::URationalValue Latitude;
        // The seconds are 4294967295/100000000 = 42.94967295, which is only true if the numerator
        // is read as unsigned. A signed reading would give -1/100000000, about 0 seconds.
        Latitude.read("50/1 0/1 4294967295/100000000");
        Exif["Exif.GPSInfo.GPSLatitude"] = Latitude;
    });
    tImgMetaData Meta;
    ASSERT_TRUE(Meta.ReadFromStream(itJpeg, MetaDataStreamOf(Photo)));
    double Deg = 0, Min = 0, Sec = 0;
    Meta.GetWGS(wcLatitude, Deg, Min, Sec);
    EXPECT_EQ(Deg, 50);
    EXPECT_EQ(Min, 0);
    EXPECT_NEAR(Sec, 42.95, 0.01);
}

// Tags that share one block of data would cost a reader the block once per tag: such structures
// are refused before they are read, whole files too.
TEST(ImgMetaDataTest, TagsSharingOneBlockAreRefused)
{
    struct TCase
    {
        const char* Name;
        TImagePictureType Kind;
        QByteArray Bytes;
    };
    // Each case repeats one block under many tags: 200 tags over 256 KiB, 400 tags over 128 KiB,
    // and 1000 tags over 48 KiB inside a JPEG's EXIF segment. As the case names show, the last
    // argument chooses EXIF tags (true) or tags of the first directory (false).
    const TCase Cases[] = {
        {"TIFF, EXIF tags", itTiff, TiffWithSharedBlock(200, 256 * 1024, true)},
        {"TIFF, tags of the first directory", itTiff, TiffWithSharedBlock(400, 128 * 1024, false)},
        {"JPEG", itJpeg, JpegWithExifBlock(MarkedImage(8, 8), TiffWithSharedBlock(1000, 48 * 1024, true))},
    };
    QTemporaryDir Dir;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        tImgMetaData Meta;
        // ReadFromBytes refuses the structure without reading it, so it leaves no items and sets
        // the error 'Illegal Exif construction'.
        EXPECT_FALSE(Meta.ReadFromBytes(Case.Kind, Case.Bytes));
        EXPECT_EQ(Meta.ErrStr(), "Illegal Exif construction");
        EXPECT_EQ(Meta.ItemCount(), 0);
        const QString FileName = Dir.filePath(QStringLiteral("hostile"));
        QFile File(FileName);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Case.Bytes);
        File.close();
        // The same bytes read from disk by ProcessFile are refused too and leave no items.
        EXPECT_FALSE(Meta.ProcessFile(FileName));
        EXPECT_EQ(Meta.ItemCount(), 0);
    }
    // The same structures with one tag each are read.
    tImgMetaData Meta;
    // With a single tag the block is read: its value has 256 * 1024 - 1 = 262143 characters, one
    // fewer than the block.
    ASSERT_TRUE(Meta.ReadFromBytes(itTiff, TiffWithSharedBlock(1, 256 * 1024, true)));
    EXPECT_EQ(Meta.GetValueByName("0xb000").size(), 256 * 1024 - 1);
    ASSERT_TRUE(Meta.ReadFromBytes(itJpeg, JpegWithExifBlock(MarkedImage(8, 8), TiffWithSharedBlock(1, 48 * 1024, true))));
    EXPECT_EQ(Meta.GetValueByName("0xb000").size(), 48 * 1024 - 1);
}

TEST(ImgMetaDataTest, InputsWithoutExifGiveFalseAndNoItems)
{
    const QByteArray Jpeg = EncodeImage(MarkedImage(8, 8), "jpeg");
    const QByteArray Png = EncodeImage(MarkedImage(8, 8), "png");
    const QByteArray Photo = Photograph();
    struct TCase
    {
        const char* Name;
        TImagePictureType Kind;
        QByteArray Bytes;
        const char* ErrStr;
    };
    const TCase Cases[] = {
        {"JPEG without EXIF", itJpeg, Jpeg, "<none>"},
        {"PNG", itPng, Png, "Not an EXIF file"},
        {"PNG said to be JPEG", itJpeg, Png, "Not an EXIF file"},
        {"photograph said to be PNG", itPng, Photo, "Not an EXIF file"},
        {"photograph said to be TIFF", itTiff, Photo, "Not an EXIF file"},
        {"empty", itJpeg, QByteArray(), "Not an EXIF file"},
        {"truncated photograph", itJpeg, Photo.left(40), "Illegal Exif construction"},
        {"garbage", itJpeg, QByteArray("\xFF\xD8\xFF\xE1\x00\x10" "Exif\0\0MM\0*\0\0\0\x08\xFF\xFF", 22), "Illegal Exif construction"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        tImgMetaData Meta;
        ASSERT_TRUE(Meta.ReadFromStream(itJpeg, MetaDataStreamOf(Photo)));  // a previous read is forgotten
        // The kind passed in decides how the bytes are parsed: the same photograph said to be PNG
        // or TIFF is refused, not recognised.
        EXPECT_FALSE(Meta.ReadFromStream(Case.Kind, MetaDataStreamOf(Case.Bytes)));
        EXPECT_EQ(Meta.ItemCount(), 0);
        EXPECT_FALSE(Meta.ExistMetaData());
        EXPECT_EQ(Meta.OrigDateTime(), TDateTime());
        EXPECT_EQ(Meta.ErrStr(), Case.ErrStr);
    }
    // A null stream is answered with false.
    EXPECT_FALSE(tImgMetaData().ReadFromStream(itJpeg, nullptr));
}

TEST(ImgMetaDataTest, StreamPositionIsKept)
{
    const auto Stream = MetaDataStreamOf(Photograph());
    // The read must leave the caller's position as it was: the stream starts at 17 and is back at
    // 17 afterwards, wherever ReadFromStream seeks inside.
    Stream->SetPosition(17);
    tImgMetaData Meta;
    EXPECT_TRUE(Meta.ReadFromStream(itJpeg, Stream));
    EXPECT_EQ(Stream->GetPosition(), 17);
}

TEST(ImgMetaDataTest, OrientationWrittenIntoAJpegFileReadsBack)
{
    QTemporaryDir Dir;
    const QString FileName = Dir.filePath("photo.jpg");
    {
        QFile File(FileName);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Photograph());
    }
    tImgMetaData Meta;
    ASSERT_TRUE(Meta.ProcessFile(FileName));
    ASSERT_EQ(Meta.Orientation(), 3);
    // SetOrientation updates the Orientation accessor and the item list at once, before anything
    // is written.
    Meta.SetOrientation(1);
    EXPECT_EQ(Meta.Orientation(), 1);
    EXPECT_EQ(Meta.GetValueByName("Orientation"), "1");
    // The user's picture keeps its mode.
    const QByteArray Path = QFile::encodeName(FileName);
    // The mode is set to 0644 before the write, so the check below shows that WriteEXIFJpeg keeps
    // the file's permission bits.
    ASSERT_EQ(::chmod(Path.constData(), 0644), 0);
    ASSERT_TRUE(Meta.WriteEXIFJpeg(FileName));
    struct stat Status
    {
    };
    ASSERT_EQ(::stat(Path.constData(), &Status), 0);
    // Only the permission bits (07777) are compared; the file-type bits of st_mode are masked off.
    EXPECT_EQ(Status.st_mode & 07777, mode_t(0644));

    tImgMetaData Again;
    // A new reader sees the new orientation and the untouched original date, so the write changed
    // only what was set.
    ASSERT_TRUE(Again.ProcessFile(FileName));
    EXPECT_EQ(Again.Orientation(), 1);
    EXPECT_EQ(Again.OrigDateTime(), EncodeDateTime(2023, 12, 31, 23, 59, 58, 0));
    // The picture itself is still a readable JPEG.
    EXPECT_EQ(QImage(FileName).size(), QSize(32, 16));
}

TEST(ImgMetaDataTest, WritingIntoAFileThatIsNoJpegFailsAndKeepsIt)
{
    QTemporaryDir Dir;
    const QString FileName = Dir.filePath("picture.png");
    const QByteArray Png = EncodeImage(MarkedImage(8, 8), "png");
    {
        QFile File(FileName);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Png);
    }
    tImgMetaData Meta;
    ASSERT_TRUE(Meta.ReadFromStream(itJpeg, MetaDataStreamOf(Photograph())));
    // Writing into a PNG file and into a missing file both fail; the PNG's bytes are compared
    // below to show that the failed write left it as it was.
    EXPECT_FALSE(Meta.WriteEXIFJpeg(FileName));
    EXPECT_FALSE(Meta.WriteEXIFJpeg(Dir.filePath("missing.jpg")));
    QFile File(FileName);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    EXPECT_EQ(File.readAll(), Png);
}

TEST(ImgMetaDataTest, DumpLinesAreTrimmedAroundTheFirstEqualSign)
{
    // TrimItemLine trims blanks around the name and the value at the first '=' only, so 'Note = a
    // = b ' becomes 'Note=a = b' and keeps the inner ' = '. A line without '=' comes back
    // untouched, blanks included, and '=value' with an empty name stays as it is.
    const std::pair<QString, QString> Cases[] = {
        {"  Make =  Canon ", "Make=Canon"},
        {"Note = a = b ", "Note=a = b"},
        {"  no equal sign  ", "  no equal sign  "},
        {"=value", "=value"},
    };
    for (const auto& [Line, Expected] : Cases) {
        SCOPED_TRACE(Line.toStdString());
        EXPECT_EQ(tImgMetaData::TrimItemLine(Line), Expected);
    }
}

}  // namespace
