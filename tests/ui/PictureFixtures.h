#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QString>

// Exiv2 0.27 hands images out in std::auto_ptr, deprecated in C++20.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <functional>
#include <string>

// Small encoded pictures made on the spot for the picture and metadata tests.

// A Width x Height image whose left half is red and right half blue, top row green, so that
// rotations and mirrorings can be told apart.
inline QImage MarkedImage(int Width, int Height)
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Image.setPixel(X, Y, Y < Height / 4 ? qRgb(0, 255, 0) : X < Width / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return Image;
}

inline QByteArray EncodeImage(const QImage& Image, const char* Format, int Quality = -1)
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    QImageWriter Writer(&Buffer, Format);
    Writer.setQuality(Quality);
    Writer.write(Image);
    return Bytes;
}

// Bytes of Image in Format with the EXIF data and comment that Fill puts into them.
inline QByteArray ImageWithExif(const QImage& Image, const char* Format,
    const std::function<void(Exiv2::ExifData&)>& Fill, const std::string& Comment = {})
{
    const QByteArray Plain = EncodeImage(Image, Format, 95);
    Exiv2::Image::AutoPtr Jpeg = Exiv2::ImageFactory::open(
        reinterpret_cast<const Exiv2::byte*>(Plain.constData()), static_cast<long>(Plain.size()));
    Jpeg->readMetadata();
    Exiv2::ExifData Exif;
    Fill(Exif);
    Jpeg->setExifData(Exif);
    if (!Comment.empty())
        Jpeg->setComment(Comment);
    Jpeg->writeMetadata();
    Exiv2::BasicIo& Io = Jpeg->io();
    Io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf Data = Io.read(static_cast<long>(Io.size()));
    return QByteArray(reinterpret_cast<const char*>(Data.pData_), Data.size_);
}

// JPEG bytes with the EXIF data and comment that Fill puts into them.
inline QByteArray JpegWithExif(const QImage& Image, const std::function<void(Exiv2::ExifData&)>& Fill,
    const std::string& Comment = {})
{
    return ImageWithExif(Image, "jpeg", Fill, Comment);
}

// GPS rationals "D/1 M/1 S*100/100" of a position in degrees (non-negative).
inline std::string GpsRationals(double Degrees)
{
    const int Whole = static_cast<int>(Degrees);
    const double MinutesAll = (Degrees - Whole) * 60;
    const int Minutes = static_cast<int>(MinutesAll);
    const long Hundredths = std::lround((MinutesAll - Minutes) * 60 * 100);
    return std::to_string(Whole) + "/1 " + std::to_string(Minutes) + "/1 " + std::to_string(Hundredths) + "/100";
}

inline void SetGps(Exiv2::ExifData& Exif, double Lat, const char* LatRef, double Lon, const char* LonRef)
{
    Exif["Exif.GPSInfo.GPSVersionID"] = std::string("2 2 0 0");
    Exif["Exif.GPSInfo.GPSLatitudeRef"] = std::string(LatRef);
    Exiv2::Value::AutoPtr LatValue = Exiv2::Value::create(Exiv2::unsignedRational);
    LatValue->read(GpsRationals(Lat));
    Exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), LatValue.get());
    Exif["Exif.GPSInfo.GPSLongitudeRef"] = std::string(LonRef);
    Exiv2::Value::AutoPtr LonValue = Exiv2::Value::create(Exiv2::unsignedRational);
    LonValue->read(GpsRationals(Lon));
    Exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), LonValue.get());
}

#pragma GCC diagnostic pop
