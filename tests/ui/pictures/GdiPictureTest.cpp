/*
 * Tests how TGdiPicture loads pictures and tells their kind, saves and converts them, turns and
 * mirrors them, keeps EXIF data, reports file errors and draws itself. The pictures come from
 * PictureFixtures (MarkedImage, EncodeImage, JpegWithExif, ImageWithExif, TiffWithSharedBlock).
 * StreamOf wraps bytes as an IStream for LoadFromStream, and BytesOf reads a saved stream back
 * from its start. ErrorOf turns a thrown Exception into its message, so each failing case can be
 * compared as text.
 */
#include "ui/pictures/GdiPicture.h"

#include "foundation/Base64.h"
#include "foundation/Exception.h"
#include "ui/pictures/ImgMetaData.h"

#include "tests/ui/PictureFixtures.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

std::shared_ptr<IStream> StreamOf(const QByteArray& Bytes)
{
    // LoadFromStream takes an IStream, so the memory stream holding the bytes is wrapped in an
    // adapter.
    return std::make_shared<TStreamAdapter2>(std::make_shared<TMemoryStream>(Bytes));
}

QByteArray BytesOf(const std::shared_ptr<IStream>& Stream)
{
    QByteArray Bytes(static_cast<qsizetype>(Stream->GetSize()), Qt::Uninitialized);
    // SaveToStream leaves the position at the end, as LoadAndSaveRoundTripPerKind checks, so the
    // stream is rewound before it is read.
    Stream->SetPosition(0);
    Stream->Read(Bytes.data(), Bytes.size());
    return Bytes;
}

QByteArray ReadFile(const QString& FileName)
{
    QFile File(FileName);
    // A file that cannot be opened gives empty bytes, so a comparison fails instead of throwing.
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

void WriteFile(const QString& FileName, const QByteArray& Bytes)
{
    QFile File(FileName);
    // An ASSERT inside a void helper returns only from the helper; the calling test goes on
    // running.
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

// The smallest GIF: one white pixel.
const QByteArray kGif = QByteArray::fromHex(
    "47494638396101000100800000ffffff0000002c00000000010001000002024401003b");

QString CodecError(const QString& Mime)
{
    // Builds the message expected when a kind has no codec for the operation; the MIME type is
    // written in parentheses.
    return "GetImageCodec: image format not supported (" + Mime + ")";
}

template <typename TAction> QString ErrorOf(TAction Action)
{
    try {
        Action();
    } catch (const Exception& Error) {
        // Only Exception is caught; any other exception type leaves the helper and fails the test.
        return Error.Message();
    }
    // An action that throws nothing gives an empty string, which never equals an expected message.
    return {};
}

TEST(GdiPictureTest, LoadAndSaveRoundTripPerKind)
{
    struct TCase
    {
        const char* Name;
        QByteArray Bytes;
        TImagePictureType Kind;
        // JPEG and icon bytes come back unchanged; BMP, PNG and TIFF may be encoded again and are
        // only checked by pixels.
        bool BytesKept;  // saving writes the loaded bytes unchanged
    };
    const QImage Image = MarkedImage(16, 8);
    const TCase Cases[] = {
        {"bmp", EncodeImage(Image, "bmp"), itBmp, false},
        {"png", EncodeImage(Image, "png"), itPng, false},
        {"jpeg", EncodeImage(Image, "jpeg", 90), itJpeg, true},
        {"icon", EncodeImage(Image, "ico"), itIcon, true},
        {"tiff", EncodeImage(Image, "tiff"), itTiff, false},
    };
    QTemporaryDir Dir;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TGdiPicture Picture;
        Picture.LoadFromStream(StreamOf(Case.Bytes));
        ASSERT_EQ(Picture.GetImageType(), Case.Kind);
        // The image size is the number of bytes that were loaded, not a pixel count.
        EXPECT_EQ(Picture.GetImageSize(), Case.Bytes.size());
        EXPECT_EQ(QSize(Picture.GetWidth(), Picture.GetHeight()), QSize(16, 8));

        const auto Saved = Picture.SaveToStream();
        ASSERT_TRUE(Saved);
        EXPECT_EQ(Saved->GetPosition(), Saved->GetSize());
        if (Case.BytesKept) {
            EXPECT_EQ(BytesOf(Saved), Case.Bytes);
        }

        // Every way out and back in gives the same kind and pixels (a JPEG decodes alike).
        const QString FileName = Dir.filePath(QString(Case.Name) + "-saved.png");
        // The file name always ends in ".png", yet the reloaded kind equals Case.Kind, so the kind
        // is taken from the content, not from the extension.
        Picture.SaveToFile(FileName);
        TGdiPicture FromFile;
        FromFile.LoadFromFile(FileName);
        TGdiPicture FromBase64;
        FromBase64.LoadFromBase64(Picture.SaveToBase64());
        auto Written = NewMemoryIStream();
        Picture.WriteToStream(*Written);
        TGdiPicture FromWritten;
        FromWritten.LoadFromStream(Written);
        for (const TGdiPicture* Copy : {&FromFile, &FromBase64, &FromWritten}) {
            EXPECT_EQ(Copy->GetImageType(), Case.Kind);
            // Both images are converted to RGB32 so that the pixels are compared, not the stored
            // pixel format.
            EXPECT_EQ(Copy->GetImage().convertToFormat(QImage::Format_RGB32),
                Picture.GetImage().convertToFormat(QImage::Format_RGB32));
        }
    }
}

TEST(GdiPictureTest, EmptyAndUnreadableDataGiveAnEmptyPicture)
{
    const QByteArray Png = EncodeImage(MarkedImage(8, 8), "png");
    // Each entry fails in its own way: no bytes, bytes of no format, a PNG signature with nothing
    // after it, JPEG markers with no image, and a PNG whose header bytes are overwritten with
    // 0xff.
    const std::pair<const char*, QByteArray> Cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("not a picture at all")},
        {"PNG signature only", Png.left(8)},
        {"JPEG markers only", QByteArray::fromHex("ffd8ffe000104a464946")},
        {"PNG with damaged header", QByteArray(Png).replace(16, 8, QByteArray(8, '\xff'))},
    };
    for (const auto& [Name, Bytes] : Cases) {
        SCOPED_TRACE(Name);
        TGdiPicture Picture;
        // A valid PNG is loaded first, so the test also shows that a failed load clears the
        // picture that was there before.
        Picture.LoadFromStream(StreamOf(Png));
        Picture.LoadFromStream(StreamOf(Bytes));
        EXPECT_TRUE(Picture.IsEmpty());
        EXPECT_EQ(Picture.GetImageType(), itUnknown);
        EXPECT_EQ(Picture.GetImageSize(), 0);
        // An empty picture gives no stream and an empty Base64 text, rather than empty data.
        EXPECT_EQ(Picture.SaveToStream(), nullptr);
        EXPECT_EQ(Picture.SaveToBase64(), "");
        EXPECT_EQ(Picture.OrigDateTime(), TDateTime());
    }
    TGdiPicture Picture;
    Picture.LoadFromBase64("");
    EXPECT_TRUE(Picture.IsEmpty());
    // A null stream is accepted and gives an empty picture.
    Picture.LoadFromStream(nullptr);
    EXPECT_TRUE(Picture.IsEmpty());
}

TEST(GdiPictureTest, IconKeepsItsBytesAndConvertsToPng)
{
    const QByteArray Icon = EncodeImage(MarkedImage(16, 16), "ico");
    TGdiPicture Picture;
    Picture.LoadFromStream(StreamOf(Icon));
    ASSERT_EQ(Picture.GetImageType(), itIcon);

    // Duplicate returns a base pointer; the cast reaches the TGdiPicture calls and fails the test
    // if the copy has another type.
    const auto Copy = std::dynamic_pointer_cast<TGdiPicture>(Picture.Duplicate());
    ASSERT_TRUE(Copy);
    EXPECT_EQ(BytesOf(Copy->SaveToStream()), Icon);

    Picture.Convert(itPng, 85);
    EXPECT_EQ(Picture.GetImageType(), itPng);
    // After the conversion, the reported size matches the newly encoded PNG bytes.
    EXPECT_EQ(Picture.GetImageSize(), BytesOf(Picture.SaveToStream()).size());
    EXPECT_EQ(Copy->GetImageType(), itIcon);  // the duplicate is independent

    // An icon cannot be turned: the codec error for image/icon is thrown and the copy's bytes stay
    // as they were.
    EXPECT_EQ(ErrorOf([&] { Copy->Transform_Rotate90(); }), CodecError("image/icon"));
    EXPECT_EQ(BytesOf(Copy->SaveToStream()), Icon);
}

TEST(GdiPictureTest, KindsWithoutEncoderRaiseAndChangeNothing)
{
    const QByteArray Png = EncodeImage(MarkedImage(8, 4), "png");
    TGdiPicture Picture;
    Picture.LoadFromStream(StreamOf(Png));
    struct TCase
    {
        const char* Name;
        std::function<void()> Action;
        QString Error;
    };
    // Every case must throw its message and leave the PNG as it was. For example, Resize(0, 2,
    // ...) throws "Invalid picture size 0 x 2" without touching the stored bytes.
    const TCase Cases[] = {
        {"convert to icon", [&] { Picture.Convert(itIcon, 85); }, CodecError("image/icon")},
        {"convert to EMF", [&] { Picture.Convert(itEmf, 85); }, CodecError("image/emf")},
        {"resize to WMF", [&] { Picture.Resize(4, 2, itWmf, 85); }, CodecError("image/wmf")},
        {"resize to nothing", [&] { Picture.Resize(0, 2, itPng, 85); }, "Invalid picture size 0 x 2"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(ErrorOf(Case.Action), Case.Error);
        EXPECT_EQ(Picture.GetImageType(), itPng);
        EXPECT_EQ(Picture.GetImageSize(), Png.size());
    }

    // A GIF loads but cannot be written: saving it leaves an existing file alone.
    TGdiPicture Gif;
    Gif.LoadFromStream(StreamOf(kGif));
    ASSERT_EQ(Gif.GetImageType(), itGif);
    QTemporaryDir Dir;
    const QString FileName = Dir.filePath("old.gif");
    WriteFile(FileName, "old content");
    // The GIF codec error is thrown before the file is touched, so the old content stays.
    EXPECT_EQ(ErrorOf([&] { Gif.SaveToFile(FileName); }), CodecError("image/gif"));
    EXPECT_EQ(ReadFile(FileName), "old content");
    // It has no EXIF date to give, and asking for one writes nothing.
    EXPECT_EQ(Gif.OrigDateTime(), TDateTime());
}

// A saved picture is the user's file: it keeps the mode of the one it replaces, and a failure
// names the file in Czech.
TEST(GdiPictureTest, FileErrorsNameTheFileAndASavedPictureKeepsTheFilesMode)
{
    QTemporaryDir Dir;
    const QString Missing = Dir.filePath("none/picture.png");
    TGdiPicture Picture;
    // Loading from a folder that does not exist throws EStreamError.
    EXPECT_THROW(Picture.LoadFromFile(Missing), EStreamError);
    Picture.LoadFromStream(StreamOf(EncodeImage(MarkedImage(4, 4), "png")));
    try {
        Picture.SaveToFile(Missing);
        FAIL() << "no error";
    } catch (const EStreamError& Error) {
        // The message names the full path in Czech quotes and says the folder is missing.
        EXPECT_EQ(Error.Message(), QStringLiteral("Soubor „%1“ nelze uložit: složka neexistuje.").arg(Missing));
    }

    const QString Shared = Dir.filePath("picture.png");
    {
        QFile Old(Shared);
        ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
        Old.write("starý");
    }
    const QByteArray Path = QFile::encodeName(Shared);
    // The old file is given mode 0644; the save must keep that mode rather than apply a mode of
    // its own.
    ASSERT_EQ(::chmod(Path.constData(), 0644), 0);
    Picture.SaveToFile(Shared);
    struct stat Status
    {
    };
    ASSERT_EQ(::stat(Path.constData(), &Status), 0);
    // The 07777 mask keeps only the permission bits, dropping the file-type bits of st_mode.
    EXPECT_EQ(Status.st_mode & 07777, mode_t(0644));
    EXPECT_EQ(QImage(Shared).size(), QSize(4, 4));
}

TEST(GdiPictureTest, ResizeRoundsHalvesToEven)
{
    TGdiPicture Picture;
    Picture.LoadFromStream(StreamOf(EncodeImage(MarkedImage(101, 75), "png")));
    // Halves round to the even neighbour: 101 × 0.5 = 50.5 gives 50, and 75 × 0.5 = 37.5 gives 38.
    Picture.Resize(0.5, itJpeg, 85);
    EXPECT_EQ(Picture.GetImageType(), itJpeg);
    EXPECT_EQ(QSize(Picture.GetWidth(), Picture.GetHeight()), QSize(50, 38));
}

TEST(GdiPictureTest, RotationsAndMirroringsMovePixels)
{
    // Each corner has its own colour.
    QImage Image(2, 2, QImage::Format_RGB32);
    // The corners are red top left, green top right, blue bottom left and white bottom right.
    Image.setPixel(0, 0, qRgb(255, 0, 0));
    Image.setPixel(1, 0, qRgb(0, 255, 0));
    Image.setPixel(0, 1, qRgb(0, 0, 255));
    Image.setPixel(1, 1, qRgb(255, 255, 255));
    struct TCase
    {
        const char* Name;
        void (TGdiPicture::*Operation)();
        QRgb TopLeft;
    };
    // Each expected corner follows from the move: a clockwise quarter turn brings the bottom-left
    // blue to the top left, 180 degrees brings the white, 270 brings the top-right green, a
    // horizontal flip brings the green and a vertical flip brings the blue.
    const TCase Cases[] = {
        {"rotate 90 clockwise", &TGdiPicture::Transform_Rotate90, qRgb(0, 0, 255)},
        {"rotate 180", &TGdiPicture::Transform_Rotate180, qRgb(255, 255, 255)},
        {"rotate 270", &TGdiPicture::Transform_Rotate270, qRgb(0, 255, 0)},
        {"flip horizontal", &TGdiPicture::Transform_FlipHorizontal, qRgb(0, 255, 0)},
        {"flip vertical", &TGdiPicture::Transform_FlipVertical, qRgb(0, 0, 255)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TGdiPicture Picture;
        Picture.LoadFromStream(StreamOf(EncodeImage(Image, "png")));
        (Picture.*Case.Operation)();
        EXPECT_EQ(Picture.GetImageType(), itPng);
        // ORing in an opaque alpha makes the comparison with qRgb, whose alpha is 255, ignore any
        // alpha the decoded pixel carries.
        EXPECT_EQ(Picture.GetImage().pixel(0, 0) | 0xff000000u, Case.TopLeft);
    }
}

TEST(GdiPictureTest, JpegRotationIsLossless)
{
    // 32 x 16 is a whole number of JPEG blocks: four quarter turns give the same pixels back.
    const QByteArray Jpeg = EncodeImage(MarkedImage(32, 16), "jpeg", 70);
    TGdiPicture Picture;
    Picture.LoadFromStream(StreamOf(Jpeg));
    const QImage Original = Picture.GetImage();
    // 90 + 90 + 180 degrees is one full turn; an exact pixel match shows that no step re-encoded
    // the JPEG.
    Picture.Transform_Rotate90();
    EXPECT_EQ(QSize(Picture.GetWidth(), Picture.GetHeight()), QSize(16, 32));
    Picture.Transform_Rotate90();
    Picture.Transform_Rotate180();
    EXPECT_EQ(Picture.GetImage(), Original);

    // Any other size still turns, by re-encoding.
    TGdiPicture Odd;
    // 101 × 75 is not a whole number of blocks, yet the turn still succeeds, swaps the sides to 75
    // × 101 and keeps the JPEG kind.
    Odd.LoadFromStream(StreamOf(EncodeImage(MarkedImage(101, 75), "jpeg")));
    Odd.Transform_Rotate270();
    EXPECT_EQ(Odd.GetImageType(), itJpeg);
    EXPECT_EQ(QSize(Odd.GetWidth(), Odd.GetHeight()), QSize(75, 101));
}

TEST(GdiPictureTest, NormalizeTurnsAPhotographUpright)
{
    // Stored lying on its side (orientation 6): the upright picture is 16 x 32.
    const QByteArray Photo = JpegWithExif(MarkedImage(32, 16), [](Exiv2::ExifData& Exif) {
        // Orientation 6 means the stored image must be turned a quarter clockwise to stand
        // upright.
        Exif["Exif.Image.Orientation"] = std::uint16_t(6);
        Exif["Exif.Photo.DateTimeOriginal"] = std::string("2022:02:03 04:05:06");
    });
    for (const bool OddSize : {false, true}) {
        SCOPED_TRACE(OddSize);
        // 30 × 14 is not a whole number of JPEG blocks, so this pass checks the path that
        // re-encodes.
        const QByteArray Bytes = OddSize ? JpegWithExif(MarkedImage(30, 14), [](Exiv2::ExifData& Exif) {
            Exif["Exif.Image.Orientation"] = std::uint16_t(6);
            Exif["Exif.Photo.DateTimeOriginal"] = std::string("2022:02:03 04:05:06");
        })
                                         : Photo;
        TGdiPicture Picture;
        Picture.LoadFromStream(StreamOf(Bytes));
        const QSize Lying(Picture.GetWidth(), Picture.GetHeight());
        Picture.Transform_Normalize();
        // Normalizing swaps the stored width and height.
        EXPECT_EQ(QSize(Picture.GetWidth(), Picture.GetHeight()), Lying.transposed());
        // The green top rows end up on the right.
        EXPECT_GT(qGreen(Picture.GetImage().pixel(Picture.GetWidth() - 1, 0)), 200);
        // The left column must not hold the green of the top rows.
        EXPECT_LT(qGreen(Picture.GetImage().pixel(0, 0)), 100);

        tImgMetaData Meta;
        // The saved stream is read again to check that the orientation tag is now 1 and the
        // original date is still there.
        ASSERT_TRUE(Meta.ReadFromStream(itJpeg, Picture.SaveToStream()));
        EXPECT_EQ(Meta.Orientation(), 1);
        EXPECT_EQ(Picture.OrigDateTime(), EncodeDateTime(2022, 2, 3, 4, 5, 6, 0));

        // Upright already: a second call changes nothing.
        const QImage Upright = Picture.GetImage();
        // With orientation 1 now stored, Transform_Normalize leaves the pixels alone.
        Picture.Transform_Normalize();
        EXPECT_EQ(Picture.GetImage(), Upright);
    }
}

TEST(GdiPictureTest, ResizedPhotographKeepsItsExifWithOrientationOne)
{
    const QByteArray Photo = JpegWithExif(MarkedImage(32, 16), [](Exiv2::ExifData& Exif) {
        Exif["Exif.Image.Orientation"] = std::uint16_t(8);
        Exif["Exif.Photo.DateTimeOriginal"] = std::string("2021:01:01 12:00:00");
    });
    TGdiPicture Picture;
    Picture.LoadFromStream(StreamOf(Photo));
    // Resizing writes orientation 1, whatever the source had, and keeps the original date.
    Picture.Resize(16, 8, itJpeg, 85);
    tImgMetaData Meta;
    ASSERT_TRUE(Meta.ReadFromStream(itJpeg, Picture.SaveToStream()));
    EXPECT_EQ(Meta.Orientation(), 1);
    EXPECT_EQ(Meta.OrigDateTime(), EncodeDateTime(2021, 1, 1, 12, 0, 0, 0));
}

// Tags that share one block of data would cost the TIFF reader the block once per tag: such a
// file is refused before it is decoded.
TEST(GdiPictureTest, TiffWhoseTagsShareOneBlockIsRefused)
{
    TGdiPicture Picture;
    // With the first argument at 1000 the file is refused before decoding and the picture stays
    // empty. At 1, with the same block size, it loads as a TIFF one pixel wide.
    Picture.LoadFromBytes(TiffWithSharedBlock(1000, 128 * 1024, false));
    EXPECT_TRUE(Picture.IsEmpty());
    Picture.LoadFromBytes(TiffWithSharedBlock(1, 128 * 1024, false));
    ASSERT_FALSE(Picture.IsEmpty());
    EXPECT_EQ(Picture.GetImageType(), itTiff);
    EXPECT_EQ(Picture.GetWidth(), 1);
}

TEST(GdiPictureTest, TiffKeepsTheBytesItCameIn)
{
    const QByteArray Tiff = ImageWithExif(MarkedImage(16, 8), "tiff", [](Exiv2::ExifData& Exif) {
        Exif["Exif.Photo.DateTimeOriginal"] = std::string("2020:05:06 07:08:09");
    });
    TGdiPicture Picture;
    Picture.LoadFromStream(StreamOf(Tiff));
    ASSERT_FALSE(Picture.IsEmpty());
    EXPECT_EQ(Picture.OrigDateTime(), EncodeDateTime(2020, 5, 6, 7, 8, 9, 0));
    // The Base64 text decodes to exactly the loaded bytes, EXIF included.
    EXPECT_EQ(DecodeTextToBytes(Picture.SaveToBase64()), Tiff);

    // A resolution Qt's writer refuses: the picture still answers from the bytes it was read from.
    QFile Hostile(QStringLiteral(PICTURE_SEED_DIR "/tiff-bad-resolution.tif"));
    ASSERT_TRUE(Hostile.open(QIODevice::ReadOnly));
    const QByteArray Bytes = Hostile.readAll();
    // This file's resolution is refused by Qt's writer, so the picture must answer both calls from
    // the bytes it was read from.
    Picture.LoadFromStream(StreamOf(Bytes));
    ASSERT_FALSE(Picture.IsEmpty());
    EXPECT_NO_THROW((void)Picture.OrigDateTime());
    EXPECT_EQ(DecodeTextToBytes(Picture.SaveToBase64()), Bytes);
}

TEST(GdiPictureTest, AssignAndBitmaps)
{
    TGdiPicture Source;
    Source.LoadFromStream(StreamOf(EncodeImage(MarkedImage(6, 4), "png")));
    TGdiPicture Target;
    // Assign copies the kind, the encoded bytes and the pixels from the other picture.
    Target.Assign(std::make_shared<TGdiPicture>(Source));
    EXPECT_EQ(Target.GetImageType(), itPng);
    EXPECT_EQ(Target.GetImageSize(), BytesOf(Source.SaveToStream()).size());
    EXPECT_EQ(Target.GetImage(), Source.GetImage());

    TGdiPicture FromBitmap;
    // A picture loaded from a bitmap reports itBmp, and SaveToBitmap gives back the same pixels.
    FromBitmap.LoadFromBitmap(MarkedImage(6, 4));
    EXPECT_EQ(FromBitmap.GetImageType(), itBmp);
    QImage Bitmap;
    FromBitmap.SaveToBitmap(Bitmap);
    EXPECT_EQ(Bitmap.convertToFormat(QImage::Format_RGB32), MarkedImage(6, 4));

    // A blank bitmap has a size in pixels but no encoded bytes, so its image size is 0.
    const auto Blank = TGdiPicture::CreateBitmap(3, 2);
    EXPECT_EQ(Blank->GetImageType(), itBmp);
    EXPECT_EQ(Blank->GetImageSize(), 0);
    EXPECT_EQ(QSize(Blank->GetWidth(), Blank->GetHeight()), QSize(3, 2));
}

TEST(GdiPictureTest, DrawScalesIntoTheRectangle)
{
    QImage Image(2, 1, QImage::Format_RGB32);
    Image.setPixel(0, 0, qRgb(255, 0, 0));
    Image.setPixel(1, 0, qRgb(0, 0, 255));
    TGdiPicture Picture;
    Picture.LoadFromStream(StreamOf(EncodeImage(Image, "png")));
    QImage Canvas(10, 10, QImage::Format_RGB32);
    Canvas.fill(Qt::white);
    {
        QPainter Painter(&Canvas);
        // The 2 × 1 image is stretched over x 2..9 and y 2..5: x 2..5 is red and x 6..9 is blue.
        // So (2,3) is red, (9,5) is blue, and (9,6), one row below, is still white.
        Picture.Draw(Painter, QRect(2, 2, 8, 4));
        // An empty picture drawn over the whole canvas changes no pixel, which the white corners
        // confirm.
        TGdiPicture().Draw(Painter, 0, 0, 10, 10);  // an empty picture draws nothing
    }
    EXPECT_EQ(Canvas.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(Canvas.pixel(2, 3), qRgb(255, 0, 0));
    EXPECT_EQ(Canvas.pixel(9, 5), qRgb(0, 0, 255));
    EXPECT_EQ(Canvas.pixel(9, 6), qRgb(255, 255, 255));
}

}  // namespace
