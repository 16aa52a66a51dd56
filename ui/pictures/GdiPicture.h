#pragma once
#include "foundation/DateTime.h"
#include "foundation/Streams.h"
#include "ui/pictures/PictureTypes.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>

class QPainter;

// The encoder (Qt image format name) of a picture kind. Throws Exception "GetImageCodec: image
// format not supported (<MIME type>)" for a kind this system cannot encode (itUnknown, the
// kept-stream kinds, and any kind whose Qt plug-in is missing, such as GIF).
QByteArray GetImageCodec(TImagePictureType Kind);
// The kind of a decoded image from the Qt format name its reader reported.
TImagePictureType ImageFormatToPictureType(const QByteArray& Format);

// A picture: one decoded image with its kind and the size of the encoded data it came from.
// Kinds that cannot be encoded again (WMF, EMF, EXIF, icons) keep their encoded bytes and every
// save writes those bytes unchanged; a JPEG keeps the bytes it was loaded from, so that saving it
// loses nothing (EXIF included) and rotations are lossless. The other kinds are encoded anew at
// every save. One thread at a time.
class IPicture
{
public:
    virtual ~IPicture() = default;

    virtual TImagePictureType GetImageType() const = 0;
    // Size of the encoded data; 0 without image.
    virtual int GetImageSize() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    // Loads from the whole stream (from its start). Missing, empty or unrecognised data leave an
    // empty picture, and so does a TIFF structure that PictureStructureError refuses.
    virtual void LoadFromStream(const std::shared_ptr<IStream>& Stream) = 0;
    // Throws EStreamError naming the file when it cannot be read.
    virtual void LoadFromFile(const QString& FileName) = 0;
    virtual void LoadFromBase64(const QString& Text) = 0;
    // The encoded picture, positioned after the data; nullptr for an empty picture.
    virtual std::shared_ptr<IStream> SaveToStream() const = 0;
    virtual void WriteToStream(IStream& Stream) const = 0;
    // Writes the picture's own kind whatever the extension. The file is replaced only once the
    // new data are complete, and keeps the mode of the one it replaces (a new one gets 0666 less
    // the umask); throws (and leaves an existing file alone) when encoding or writing fails.
    virtual void SaveToFile(const QString& FileName) const = 0;
    virtual QString SaveToBase64() const = 0;
    virtual void Clear() = 0;
    // Throws Exception when Source is not a picture of this class.
    virtual void Assign(const std::shared_ptr<IPicture>& Source) = 0;
    virtual std::shared_ptr<IPicture> Duplicate() const = 0;
    // Re-encodes in NewType (the quality counts for JPEG). Throws, leaving the picture as it
    // was, when NewType has no encoder or encoding fails.
    virtual void Convert(TImagePictureType NewType, TJpegQuality JpegQuality) = 0;
    virtual bool IsEmpty() const = 0;
    // Scales by Zoom (sizes rounded half to even) or to Width x Height and re-encodes in
    // NewType; a photograph's EXIF data stay, with orientation 1. Throws as Convert does.
    virtual void Resize(double Zoom, TImagePictureType NewType, TJpegQuality JpegQuality) = 0;
    virtual void Resize(int Width, int Height, TImagePictureType NewType, TJpegQuality JpegQuality) = 0;
    // Clockwise rotations and mirrorings, lossless for JPEG whose size allows it. Throw for a
    // kind without encoder.
    virtual void Transform_Rotate90() = 0;
    virtual void Transform_Rotate180() = 0;
    virtual void Transform_Rotate270() = 0;
    virtual void Transform_FlipHorizontal() = 0;
    virtual void Transform_FlipVertical() = 0;
};

// The picture's drawing side.
class IGdiPicture : public IPicture
{
public:
    virtual const QImage& GetImage() const = 0;
    // Loads a bitmap as an itBmp picture.
    virtual void LoadFromBitmap(const QImage& Bitmap) = 0;
    // Takes a copy of Image, as kind Kind, size 0, without kept bytes.
    virtual void LoadFromImage(const QImage& Image, TImagePictureType Kind = itBmp) = 0;
    // The image in 32-bit pixels; an itBmp picture comes out opaque.
    virtual void SaveToBitmap(QImage& Bitmap) const = 0;
    virtual void Draw(QPainter& Canvas, int X, int Y) const = 0;
    virtual void Draw(QPainter& Canvas, int X, int Y, int Width, int Height) const = 0;
    virtual void Draw(QPainter& Canvas, const QRect& Rect) const = 0;
    // Turns a JPEG or TIFF photograph upright by its EXIF orientation, which becomes 1.
    virtual void Transform_Normalize() = 0;
    // The date of taking from the EXIF data; 0 when there is none.
    virtual TDateTime OrigDateTime() const = 0;
};

class TGdiPicture : public IGdiPicture
{
public:
    TGdiPicture() = default;
    // A blank, transparent 32-bit bitmap of kind itBmp.
    static std::shared_ptr<TGdiPicture> CreateBitmap(int Width, int Height);

    TImagePictureType GetImageType() const override { return FImageType; }
    int GetImageSize() const override;
    int GetWidth() const override;
    int GetHeight() const override;
    void LoadFromStream(const std::shared_ptr<IStream>& Stream) override;
    void LoadFromFile(const QString& FileName) override;
    void LoadFromBase64(const QString& Text) override;
    std::shared_ptr<IStream> SaveToStream() const override;
    void WriteToStream(IStream& Stream) const override;
    void SaveToFile(const QString& FileName) const override;
    QString SaveToBase64() const override;
    void Clear() override;
    void Assign(const std::shared_ptr<IPicture>& Source) override;
    std::shared_ptr<IPicture> Duplicate() const override;
    void Convert(TImagePictureType NewType, TJpegQuality JpegQuality) override;
    bool IsEmpty() const override;
    void Resize(double Zoom, TImagePictureType NewType, TJpegQuality JpegQuality) override;
    void Resize(int Width, int Height, TImagePictureType NewType, TJpegQuality JpegQuality) override;
    void Transform_Rotate90() override;
    void Transform_Rotate180() override;
    void Transform_Rotate270() override;
    void Transform_FlipHorizontal() override;
    void Transform_FlipVertical() override;

    const QImage& GetImage() const override { return FImage; }
    void LoadFromBitmap(const QImage& Bitmap) override;
    void LoadFromImage(const QImage& Image, TImagePictureType Kind = itBmp) override;
    void SaveToBitmap(QImage& Bitmap) const override;
    void Draw(QPainter& Canvas, int X, int Y) const override;
    void Draw(QPainter& Canvas, int X, int Y, int Width, int Height) const override;
    void Draw(QPainter& Canvas, const QRect& Rect) const override;
    void Transform_Normalize() override;
    TDateTime OrigDateTime() const override;

    // The picture's encoded data (what SaveToStream holds); empty for an empty picture.
    QByteArray EncodedBytes() const;
    // Loads encoded data as LoadFromStream does.
    void LoadFromBytes(const QByteArray& Bytes);

private:
    enum TTransform { trRotate90, trRotate180, trRotate270, trFlipHorizontal, trFlipVertical };
    void Transform(TTransform Operation);

    QImage FImage;  // the decoded image; null for an empty picture
    QByteArray FStream;  // kept encoded bytes (kept-stream kinds, JPEG, after Assign)
    TImagePictureType FImageType = itUnknown;
    int FImageSize = 0;  // size of the encoded data the picture was loaded from
};
