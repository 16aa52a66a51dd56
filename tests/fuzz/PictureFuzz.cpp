// Encoded pictures from outside: the metadata reader (as JPEG and as TIFF), picture loading and
// what a loaded picture is then put through (transformations, resizing, writing its metadata
// into a JPEG) must fail cleanly on any bytes.
#include "ui/pictures/GdiPicture.h"
#include "ui/pictures/ImgMetaData.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {

// A small plain JPEG into which the metadata read from the input are written.
const QByteArray& TargetJpeg()
{
    static const QByteArray Bytes = [] {
        QImage Image(16, 8, QImage::Format_RGB32);
        Image.fill(Qt::darkCyan);
        QByteArray Encoded;
        QBuffer Buffer(&Encoded);
        Buffer.open(QIODevice::WriteOnly);
        QImageWriter(&Buffer, "jpeg").write(Image);
        return Encoded;
    }();
    return Bytes;
}

// Pictures larger than this are loaded but not transformed, so that one input stays quick.
constexpr int kMaxTransformedPixels = 256 * 256;

void Transform(TGdiPicture& Picture)
{
    if (static_cast<std::int64_t>(Picture.GetWidth()) * Picture.GetHeight() > kMaxTransformedPixels)
        return;
    // Kinds without encoder throw; that is their documented answer.
    try {
        Picture.Transform_Normalize();
        Picture.Transform_Rotate90();
        Picture.Transform_FlipHorizontal();
    } catch (const std::exception&) {
    }
    try {
        Picture.Resize(0.5, itJpeg, 75);
    } catch (const std::exception&) {
    }
}

}  // namespace

// The image plug-ins that Qt loads at run time bring libjpeg with thread-local storage of its own,
// which therefore lives in blocks handed out by __tls_get_addr. The sanitizer runtime of clang up
// to 16 takes such a block for one with an old glibc header whenever its address happens to fall
// on a certain offset in its page, reads a bogus range from before it, and LeakSanitizer's thread
// then crashes while it scans the threads at exit (in about one short run of three, with no leak
// and an empty crash file). Without the interception the block is scanned as ordinary heap.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    for (const TImagePictureType Kind : {itJpeg, itTiff}) {
        tImgMetaData Meta;
        if (Meta.ReadFromBytes(Kind, Bytes)) {
            (void)Meta.Orientation();
            (void)Meta.OrigDateTime();
            (void)Meta.GetJTSK();
            Meta.SetOrientation(1);
            QByteArray Target = TargetJpeg();
            (void)Meta.WriteEXIFJpegBytes(Target);
        }
    }
    TGdiPicture Picture;
    Picture.LoadFromBytes(Bytes);
    if (!Picture.IsEmpty()) {
        (void)Picture.OrigDateTime();
        Transform(Picture);
    }
    return 0;
}
