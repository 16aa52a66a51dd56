/*
 * Holds a picture as a decoded QImage, its kind, the size of its encoded data and, for some kinds,
 * the encoded bytes themselves. Every loading path ends in LoadFromBytes, which clears the
 * picture, refuses oversized data and TIFF structures that PictureStructureError rejects, and
 * decodes with Qt without auto-orientation. It keeps the original bytes for kept-stream kinds,
 * JPEG and TIFF. Every save goes through EncodedBytes, which returns the kept bytes when there are
 * any and otherwise encodes the image in its kind, throwing on failure. Convert, Resize and
 * Transform encode new bytes and reload them through LoadFromBytes, so the fields stay consistent.
 * JPEG rotations try libturbojpeg's lossless transform first, and EXIF data are carried over with
 * tImgMetaData.
 */
#include "ui/pictures/GdiPicture.h"

#include "foundation/Base64.h"
#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/WholeFile.h"
#include "ui/pictures/ImgMetaData.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

#include <turbojpeg.h>

#include <cmath>
#include <limits>

namespace {

// These kinds have no encoder in GetImageCodec, so they can be saved only from the bytes they were
// loaded with.
bool IsKeptStreamKind(TImagePictureType Kind)
{
    return Kind == itWmf || Kind == itEmf || Kind == itExif || Kind == itIcon;
}

// Encodes Image in Kind's format; empty when the writer fails. Throws for a kind without
// encoder before anything is written.
QByteArray Encode(const QImage& Image, TImagePictureType Kind, int Quality)
{
    // GetImageCodec throws for a kind without an encoder before the buffer or the writer is made.
    const QByteArray Format = GetImageCodec(Kind);
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, Format);
    // Quality counts only for JPEG. EncodedBytes passes -1, which leaves Qt's default quality.
    if (Kind == itJpeg)
        Writer.setQuality(Quality);
    if (!Writer.write(Image))
        return {};
    return Bytes;
}

[[noreturn]] void RaiseEncodeFailed(TImagePictureType Kind)
{
    RaiseError(QStringLiteral("The picture could not be encoded as %1").arg(PictureMimeTypes[Kind]));
}

// A lossless JPEG transformation; empty when the image's size does not allow a perfect one or
// the data are not a JPEG libturbojpeg can read.
QByteArray LosslessJpegTransform(const QByteArray& Jpeg, int Operation)
{
    tjhandle Handle = tjInitTransform();
    if (!Handle)
        return {};
    tjtransform Transform {};
    Transform.op = Operation;
    // TJXOPT_PERFECT makes tjTransform fail instead of trimming partial edge blocks, so Transform
    // falls back to re-encoding the pixels.
    Transform.options = TJXOPT_PERFECT;
    unsigned char* Output = nullptr;
    unsigned long OutputSize = 0;
    QByteArray Result;
    if (tjTransform(Handle, reinterpret_cast<const unsigned char*>(Jpeg.constData()),
            static_cast<unsigned long>(Jpeg.size()), 1, &Output, &OutputSize, &Transform, 0)
            == 0
        && OutputSize > 0)
        Result = QByteArray(reinterpret_cast<const char*>(Output), static_cast<qsizetype>(OutputSize));
    tjFree(Output);
    tjDestroy(Handle);
    return Result;
}

}  // namespace

QByteArray GetImageCodec(TImagePictureType Kind)
{
    QByteArray Format;
    switch (Kind) {
    case itBmp: Format = "bmp"; break;
    case itPng: Format = "png"; break;
    case itGif: Format = "gif"; break;
    case itJpeg: Format = "jpeg"; break;
    case itTiff: Format = "tiff"; break;
    default: break;
    }
    // Also throws for a kind in the switch whose Qt writer plug-in is absent. The message reads
    // the MIME table only for a kind inside kPictureTypeCount.
    if (Format.isEmpty() || !QImageWriter::supportedImageFormats().contains(Format))
        RaiseError(QStringLiteral("GetImageCodec: image format not supported (%1)")
                       .arg(Kind < kPictureTypeCount ? PictureMimeTypes[Kind] : QString()));
    return Format;
}

TImagePictureType ImageFormatToPictureType(const QByteArray& Format)
{
    // Lower-cased first, so "JPG", "jpg" and "jpeg" all give itJpeg.
    const QByteArray Name = Format.toLower();
    if (Name == "bmp" || Name == "dib")
        return itBmp;
    if (Name == "jpeg" || Name == "jpg")
        return itJpeg;
    if (Name == "png")
        return itPng;
    if (Name == "gif")
        return itGif;
    if (Name == "tiff" || Name == "tif")
        return itTiff;
    if (Name == "ico")
        return itIcon;
    return itUnknown;
}

std::shared_ptr<TGdiPicture> TGdiPicture::CreateBitmap(int Width, int Height)
{
    auto Picture = std::make_shared<TGdiPicture>();
    Picture->FImage = QImage(Width, Height, QImage::Format_ARGB32);
    Picture->FImage.fill(Qt::transparent);
    // A zero or negative size gives a null image, whose kind stays itUnknown, so IsEmpty reports
    // it empty.
    if (!Picture->FImage.isNull())
        Picture->FImageType = itBmp;
    return Picture;
}

int TGdiPicture::GetImageSize() const
{
    // The size is 0 for images made by LoadFromImage or CreateBitmap, which have no encoded
    // source.
    return FImage.isNull() ? 0 : FImageSize;
}

int TGdiPicture::GetWidth() const
{
    return FImage.isNull() ? 0 : FImage.width();
}

int TGdiPicture::GetHeight() const
{
    return FImage.isNull() ? 0 : FImage.height();
}

bool TGdiPicture::IsEmpty() const
{
    return FImageType == itUnknown || FImage.isNull();
}

void TGdiPicture::Clear()
{
    FStream.clear();
    FImage = QImage();
    FImageType = itUnknown;
    FImageSize = 0;
}

void TGdiPicture::LoadFromBytes(const QByteArray& Bytes)
{
    Clear();
    // FImageSize is an int, so data longer than its maximum are refused and leave a cleared
    // picture.
    if (Bytes.isEmpty() || Bytes.size() > std::numeric_limits<int>::max())
        return;
    // A TIFF structure whose tags share their data would cost the decoder far more than its size.
    const QString Refused = PictureStructureError(Bytes);
    if (!Refused.isEmpty()) {
        WriteLog(mtWrn, Refused);
        return;
    }
    QBuffer Buffer;
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer);
    // The pixels stay as stored; only Transform_Normalize applies the EXIF orientation.
    Reader.setAutoTransform(false);
    // The format is read from the content before decoding. A format without a mapped kind is
    // refused without being decoded.
    const TImagePictureType Kind = ImageFormatToPictureType(Reader.format());
    if (Kind == itUnknown)
        return;
    QImage Image = Reader.read();
    if (Image.isNull())
        return;
    FImage = std::move(Image);
    FImageType = Kind;
    // Fits in an int because of the size check at the start.
    FImageSize = static_cast<int>(Bytes.size());
    // JPEG and TIFF keep the bytes they came in: a new encoding would lose their EXIF data, and a
    // TIFF that loads is not always one Qt can write again.
    if (IsKeptStreamKind(Kind) || Kind == itJpeg || Kind == itTiff)
        FStream = Bytes;
}

void TGdiPicture::LoadFromStream(const std::shared_ptr<IStream>& Stream)
{
    Clear();
    if (!Stream)
        return;
    const std::int64_t Size = Stream->GetSize();
    if (Size <= 0 || Size > std::numeric_limits<int>::max())
        return;
    // Read may return fewer bytes than the stream's size; the resize trims the buffer to what was
    // actually read.
    QByteArray Bytes(static_cast<qsizetype>(Size), Qt::Uninitialized);
    // The stream is rewound so it loads whole, wherever its position was.
    Stream->SetPosition(0);
    Bytes.resize(static_cast<qsizetype>(Stream->Read(Bytes.data(), Size)));
    LoadFromBytes(Bytes);
}

void TGdiPicture::LoadFromFile(const QString& FileName)
{
    TFileStream File(FileName, fmOpenRead);
    const std::int64_t Size = File.GetSize();
    // A file longer than the int maximum clears the picture without being read.
    if (Size > std::numeric_limits<int>::max()) {
        Clear();
        return;
    }
    QByteArray Bytes(static_cast<qsizetype>(Size), Qt::Uninitialized);
    Bytes.resize(static_cast<qsizetype>(File.Read(Bytes.data(), Size)));
    LoadFromBytes(Bytes);
}

void TGdiPicture::LoadFromBase64(const QString& Text)
{
    // Empty text reaches LoadFromBytes as empty bytes and clears the picture.
    LoadFromBytes(Text.isEmpty() ? QByteArray() : DecodeTextToBytes(Text));
}

void TGdiPicture::LoadFromBitmap(const QImage& Bitmap)
{
    QByteArray Bytes;
    if (!Bitmap.isNull()) {
        QBuffer Buffer(&Bytes);
        Buffer.open(QIODevice::WriteOnly);
        // Encoding as BMP and reloading gives the picture kind itBmp and a real size. If the write
        // fails, Bytes stay empty and the picture is cleared.
        QImageWriter(&Buffer, "bmp").write(Bitmap);
    }
    LoadFromBytes(Bytes);
}

void TGdiPicture::LoadFromImage(const QImage& Image, TImagePictureType Kind)
{
    // Clear also drops any kept bytes, so a later save encodes Image anew in Kind.
    Clear();
    if (Image.isNull())
        return;
    FImage = Image;
    FImageType = Kind;
}

QByteArray TGdiPicture::EncodedBytes() const
{
    if (FImage.isNull())
        return {};
    // Kept bytes are returned as they are, so a JPEG, or a picture filled by Assign, is saved
    // without being re-encoded.
    if (!FStream.isEmpty())
        return FStream;
    const QByteArray Bytes = Encode(FImage, FImageType, -1);
    if (Bytes.isEmpty())
        RaiseEncodeFailed(FImageType);
    return Bytes;
}

std::shared_ptr<IStream> TGdiPicture::SaveToStream() const
{
    if (FImage.isNull())
        return nullptr;
    // Moved to the end, so the returned stream is positioned after the data.
    auto Memory = std::make_shared<TMemoryStream>(EncodedBytes());
    Memory->Seek(0, soEnd);
    return std::make_shared<TStreamAdapter2>(Memory);
}

void TGdiPicture::WriteToStream(IStream& Stream) const
{
    // IsEmpty also covers an image of kind itUnknown, for which EncodedBytes would find no
    // encoder.
    if (IsEmpty())
        return;
    const QByteArray Bytes = EncodedBytes();
    IStreamWriteBuffer(Stream, Bytes.constData(), Bytes.size());
}

QString TGdiPicture::SaveToBase64() const
{
    if (FImage.isNull())
        return {};
    return EncodeBinToText(EncodedBytes());
}

void TGdiPicture::SaveToFile(const QString& FileName) const
{
    if (IsEmpty())
        return;
    QByteArray Bytes = EncodedBytes();
    // After Assign, FImageSize equals the length of the kept bytes, so this truncation cuts
    // nothing.
    if (IsKeptStreamKind(FImageType))
        Bytes.truncate(FImageSize);
    ExportFileWhole(FileName, Bytes);
}

void TGdiPicture::SaveToBitmap(QImage& Bitmap) const
{
    if (FImage.isNull())
        return;
    // Converted to ARGB32 first. For itBmp a second conversion to RGB32 drops the alpha, so a BMP
    // comes out opaque.
    Bitmap = FImage.convertToFormat(QImage::Format_ARGB32);
    if (FImageType == itBmp)
        Bitmap = Bitmap.convertToFormat(QImage::Format_RGB32);
}

void TGdiPicture::Assign(const std::shared_ptr<IPicture>& Source)
{
    const auto Picture = std::dynamic_pointer_cast<TGdiPicture>(Source);
    if (!Picture)
        RaiseError(QStringLiteral("Interface not supported"));
    // The source is encoded first, so a source that cannot be encoded throws before this picture
    // changes. Its bytes are then kept for every kind.
    const QByteArray Bytes = Picture->EncodedBytes();
    FImage = Picture->FImage;
    FStream = Bytes;
    FImageType = Picture->FImageType;
    FImageSize = static_cast<int>(Bytes.size());
}

std::shared_ptr<IPicture> TGdiPicture::Duplicate() const
{
    auto Copy = std::make_shared<TGdiPicture>();
    Copy->FImage = FImage;
    Copy->FStream = FStream;
    Copy->FImageType = FImageType;
    Copy->FImageSize = FImageSize;
    return Copy;
}

void TGdiPicture::Convert(TImagePictureType NewType, TJpegQuality JpegQuality)
{
    // Asking for the current kind does nothing, even when a different JPEG quality is given.
    if (NewType == FImageType || FImage.isNull())
        return;
    // The encoding happens before any reload, so a throw leaves the picture as it was.
    const QByteArray Bytes = Encode(FImage, NewType, JpegQuality);
    if (Bytes.isEmpty())
        RaiseEncodeFailed(NewType);
    LoadFromBytes(Bytes);
}

void TGdiPicture::Resize(double Zoom, TImagePictureType NewType, TJpegQuality JpegQuality)
{
    // nearbyint rounds half to even in the default rounding mode: width 3 at zoom 0.5 gives 1.5,
    // which becomes 2; width 5 gives 2.5, which also becomes 2.
    Resize(static_cast<int>(std::nearbyint(GetWidth() * Zoom)),
        static_cast<int>(std::nearbyint(GetHeight() * Zoom)), NewType, JpegQuality);
}

void TGdiPicture::Resize(int Width, int Height, TImagePictureType NewType, TJpegQuality JpegQuality)
{
    if (IsEmpty())
        return;
    // Called only for its throw: a NewType without an encoder fails before the size is checked.
    GetImageCodec(NewType);
    if (Width <= 0 || Height <= 0)
        RaiseError(QStringLiteral("Invalid picture size %1 x %2").arg(Width).arg(Height));
    // Scaled to exactly Width x Height, so the aspect ratio can change.
    const QImage Scaled = FImage.convertToFormat(QImage::Format_ARGB32)
                              .scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray Bytes = Encode(Scaled, NewType, JpegQuality);
    if (Bytes.isEmpty())
        RaiseEncodeFailed(NewType);
    if (NewType == itJpeg) {
        tImgMetaData Meta;
        // The EXIF data come from the picture before scaling, in its own kind. They are written
        // into the new JPEG with orientation 1.
        if (Meta.ReadFromBytes(FImageType, EncodedBytes())) {
            Meta.SetOrientation(1);
            Meta.WriteEXIFJpegBytes(Bytes);
        }
    }
    LoadFromBytes(Bytes);
}

void TGdiPicture::Transform(TTransform Operation)
{
    if (FImage.isNull())
        return;
    // Called only for its throw: a kind without an encoder fails before anything changes, even a
    // JPEG that the lossless path would handle.
    GetImageCodec(FImageType);
    if (FImageType == itJpeg && !FStream.isEmpty()) {
        // Listed in TTransform's order and indexed by Operation.
        static const int JpegOperations[] = {TJXOP_ROT90, TJXOP_ROT180, TJXOP_ROT270, TJXOP_HFLIP, TJXOP_VFLIP};
        // FStream holds the JPEG's original bytes, so this path loses no quality.
        const QByteArray Bytes = LosslessJpegTransform(FStream, JpegOperations[Operation]);
        if (!Bytes.isEmpty()) {
            LoadFromBytes(Bytes);
            return;
        }
    }
    // Other kinds, and JPEG images whose size is not a whole number of blocks: the pixels are
    // transformed and encoded again (a JPEG at quality 95, keeping its EXIF data).
    QImage Image;
    switch (Operation) {
    case trRotate90: Image = FImage.transformed(QTransform().rotate(90)); break;
    case trRotate180: Image = FImage.transformed(QTransform().rotate(180)); break;
    case trRotate270: Image = FImage.transformed(QTransform().rotate(270)); break;
    case trFlipHorizontal: Image = FImage.mirrored(true, false); break;
    case trFlipVertical: Image = FImage.mirrored(false, true); break;
    }
    // Quality 95 counts only for JPEG. If encoding fails, the picture is left unchanged, and
    // unlike in Convert nothing is thrown.
    QByteArray Bytes = Encode(Image, FImageType, 95);
    if (Bytes.isEmpty())
        return;
    if (FImageType == itJpeg) {
        tImgMetaData Meta;
        // The EXIF data are read from the bytes as they were before the transformation.
        if (Meta.ReadFromBytes(itJpeg, FStream))
            Meta.WriteEXIFJpegBytes(Bytes);
    }
    LoadFromBytes(Bytes);
}

void TGdiPicture::Transform_Rotate90()
{
    Transform(trRotate90);
}

void TGdiPicture::Transform_Rotate180()
{
    Transform(trRotate180);
}

void TGdiPicture::Transform_Rotate270()
{
    Transform(trRotate270);
}

void TGdiPicture::Transform_FlipHorizontal()
{
    Transform(trFlipHorizontal);
}

void TGdiPicture::Transform_FlipVertical()
{
    Transform(trFlipVertical);
}

void TGdiPicture::Transform_Normalize()
{
    if (IsEmpty())
        return;
    tImgMetaData Meta;
    if (!Meta.ReadFromBytes(FImageType, EncodedBytes()))
        return;
    // Values 2 to 8 each map to a step; 5 and 7 take two steps. For example, 6 means one clockwise
    // rotation by 90. Values 1 and unknown values change no pixels.
    switch (Meta.Orientation()) {
    case 2: Transform(trFlipHorizontal); break;
    case 3: Transform(trRotate180); break;
    case 4: Transform(trFlipVertical); break;
    case 5: Transform(trRotate90); Transform(trFlipHorizontal); break;
    case 6: Transform(trRotate90); break;
    case 7: Transform(trRotate270); Transform(trFlipHorizontal); break;
    case 8: Transform(trRotate270); break;
    default: break;
    }
    Meta.SetOrientation(1);
    // Each Transform reloaded through LoadFromBytes, so these are the transformed bytes. Only a
    // JPEG gets orientation 1 written back; a TIFF's pixels turn, but its orientation value is not
    // rewritten.
    QByteArray Bytes = EncodedBytes();
    if (FImageType == itJpeg && Meta.WriteEXIFJpegBytes(Bytes))
        LoadFromBytes(Bytes);
}

TDateTime TGdiPicture::OrigDateTime() const
{
    // Only JPEG and TIFF carry EXIF data; other kinds need not be encoded to learn that.
    if (IsEmpty() || (FImageType != itJpeg && FImageType != itTiff))
        return TDateTime();
    tImgMetaData Meta;
    Meta.ReadFromBytes(FImageType, EncodedBytes());
    return Meta.OrigDateTime();
}

void TGdiPicture::Draw(QPainter& Canvas, int X, int Y, int Width, int Height) const
{
    if (IsEmpty())
        return;
    // save and restore keep the smoothing hint from remaining on the caller's painter.
    Canvas.save();
    Canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is stretched to fill the rectangle.
    Canvas.drawImage(QRect(X, Y, Width, Height), FImage);
    Canvas.restore();
}

void TGdiPicture::Draw(QPainter& Canvas, int X, int Y) const
{
    // Drawn at the image's own size; an empty picture draws nothing.
    Draw(Canvas, X, Y, GetWidth(), GetHeight());
}

void TGdiPicture::Draw(QPainter& Canvas, const QRect& Rect) const
{
    Draw(Canvas, Rect.left(), Rect.top(), Rect.width(), Rect.height());
}
