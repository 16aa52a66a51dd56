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

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// A little-endian TIFF of one grey pixel whose first directory (InExif false) or EXIF directory
// (InExif true) holds Tags extra ASCII tags that all point at one block of BlockSize bytes, so
// that a reader copying every tag's data copies the block Tags times.
inline QByteArray TiffWithSharedBlock(int Tags, int BlockSize, bool InExif)
{
    struct TEntry
    {
        std::uint16_t Tag, Type;
        std::uint32_t Count, Value;
    };
    std::vector<TEntry> Main = {{256, 3, 1, 1}, {257, 3, 1, 1}, {258, 3, 1, 8}, {259, 3, 1, 1},
        {262, 3, 1, 1}, {273, 4, 1, 0}, {277, 3, 1, 1}, {278, 3, 1, 1}, {279, 4, 1, 1}};
    std::vector<TEntry> Exif;
    std::vector<TEntry>& Shared = InExif ? Exif : Main;
    for (int Index = 0; Index < Tags; ++Index)
        Shared.push_back({static_cast<std::uint16_t>(0xB000 + Index), 2, static_cast<std::uint32_t>(BlockSize), 0});
    if (InExif)
        Main.push_back({0x8769, 4, 1, 0});
    auto DirectorySize = [](const std::vector<TEntry>& Entries) {
        return Entries.empty() ? 0u : static_cast<std::uint32_t>(2 + 12 * Entries.size() + 4);
    };
    const std::uint32_t MainAt = 8;
    const std::uint32_t ExifAt = MainAt + DirectorySize(Main);
    const std::uint32_t PixelAt = ExifAt + DirectorySize(Exif);
    const std::uint32_t BlockAt = PixelAt + 2;
    for (TEntry& Entry : Main)
        if (Entry.Tag == 273)
            Entry.Value = PixelAt;
        else if (Entry.Tag == 0x8769)
            Entry.Value = ExifAt;
    for (std::vector<TEntry>* Entries : {&Main, &Exif})
        for (TEntry& Entry : *Entries)
            if (Entry.Type == 2)
                Entry.Value = BlockAt;

    QByteArray Bytes("II*\0", 4);
    auto Put16 = [&](std::uint32_t Value) { Bytes.append(char(Value & 0xFF)).append(char(Value >> 8 & 0xFF)); };
    auto Put32 = [&](std::uint32_t Value) { Put16(Value & 0xFFFF); Put16(Value >> 16); };
    Put32(MainAt);
    for (const std::vector<TEntry>* Entries : {&Main, &Exif}) {
        if (Entries->empty())
            continue;
        Put16(static_cast<std::uint32_t>(Entries->size()));
        for (const TEntry& Entry : *Entries) {
            Put16(Entry.Tag);
            Put16(Entry.Type);
            Put32(Entry.Count);
            Put32(Entry.Value);
        }
        Put32(0);
    }
    Bytes.append("\x80\0", 2);
    Bytes.append(QByteArray(BlockSize - 1, 'A')).append('\0');
    return Bytes;
}

// JPEG bytes of Image whose EXIF block is Tiff.
inline QByteArray JpegWithExifBlock(const QImage& Image, const QByteArray& Tiff)
{
    const QByteArray Plain = EncodeImage(Image, "jpeg", 95);
    const qsizetype Length = 2 + 6 + Tiff.size();
    QByteArray Segment("\xFF\xE1", 2);
    Segment.append(char(Length >> 8 & 0xFF)).append(char(Length & 0xFF));
    Segment.append("Exif\0\0", 6).append(Tiff);
    return Plain.left(2) + Segment + Plain.mid(2);
}

#pragma GCC diagnostic pop
