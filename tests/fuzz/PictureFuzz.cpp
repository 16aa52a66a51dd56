// Encoded pictures from outside: the metadata reader (as JPEG and as TIFF) and picture loading
// must fail cleanly on any bytes.
#include "ui/GdiPicture.h"
#include "ui/ImgMetaData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Bytes(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
    for (const TImagePictureType Kind : {itJpeg, itTiff}) {
        tImgMetaData Meta;
        if (Meta.ReadFromBytes(Kind, Bytes)) {
            (void)Meta.Orientation();
            (void)Meta.OrigDateTime();
            (void)Meta.GetJTSK();
        }
    }
    TGdiPicture Picture;
    Picture.LoadFromBytes(Bytes);
    if (!Picture.IsEmpty())
        (void)Picture.OrigDateTime();
    return 0;
}
