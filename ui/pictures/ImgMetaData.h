#pragma once
#include "foundation/DateTime.h"
#include "foundation/Streams.h"
#include "gis/base/MapCoord.h"
#include "ui/pictures/PictureTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// Why the TIFF structure of Bytes (a TIFF file, or the EXIF blocks of a JPEG file) would cost a
// reader more than a small multiple of its size; empty when it would not, and for bytes of other
// kinds. A reader copies the data of every tag and the strips and tiles of every directory, so
// the sum of these sizes (tags sharing one block count once each) may be at most twice the
// structure's size plus 64 KiB; at most 1024 directories and 16384 tags are allowed. Damage that
// the readers themselves refuse or skip (offsets outside the data, unknown value types) is left
// to them.
QString PictureStructureError(const QByteArray& Bytes);

// How GPS positions are written in the item list: decimal degrees; degrees and minutes; degrees,
// minutes and seconds.
enum TGpsFormat : std::uint8_t { gf_DD, gf_DM, gf_DMS };

// The coordinate GetWGS returns.
enum tWGSCoor : std::uint8_t { wcLatitude, wcLongitude };

// The EXIF metadata of a JPEG or TIFF image as a list of "name=value" items (EXIF tag names,
// values as text), with typed access to the orientation, the two dates, the comment and the GPS
// position. GPS positions appear as "GPSLatitude"/"GPSLongitude" in the process-wide GpsFormat,
// the hemispheres as "GPSLatitudeRef"/"GPSLongitudeRef". Text tags and the comment are in the
// process's ANSI code page (Windows-1250). Malformed or truncated data make a read fail; nothing
// throws. One thread at a time per object.
class tImgMetaData
{
public:
    tImgMetaData();
    ~tImgMetaData();
    tImgMetaData(const tImgMetaData&) = delete;
    tImgMetaData& operator=(const tImgMetaData&) = delete;

    // The format of GPS texts for every reader object.
    static TGpsFormat GpsFormat();
    static void SetGpsFormat(TGpsFormat Value);

    // Reads the metadata of a file. True when the file could be read as a JPEG or TIFF image,
    // also when it holds no EXIF data (then the items stay empty).
    bool ProcessFile(const QString& FileName);
    // Reads the metadata of an encoded image of kind ImageType (only itJpeg and itTiff are read),
    // from the start of Stream; the stream's position is kept. True only when EXIF data were
    // found. ErrStr says "Not an EXIF file", "<none>" or "Illegal Exif construction" (also for a
    // structure that PictureStructureError refuses, which is not read at all).
    bool ReadFromStream(TImagePictureType ImageType, const std::shared_ptr<IStream>& Stream);
    // The same for encoded bytes.
    bool ReadFromBytes(TImagePictureType ImageType, const QByteArray& Bytes);

    const QStringList& Items() const { return FValue; }
    int ItemCount() const { return static_cast<int>(FValue.size()); }
    const QString& ErrStr() const { return FErrStr; }
    // The image's comment (JPEG comment segment), else empty.
    QString Commnets() const;
    // DateTimeOriginal and DateTime of the EXIF data, 0 when absent or not a valid date.
    TDateTime OrigDateTime() const;
    TDateTime ImgDateTime() const;
    // The last read found EXIF data.
    bool ExistMetaData() const;

    // The EXIF orientation (1 to 8); 0 when it is missing or not a number.
    int Orientation() const;
    // Sets the orientation in the EXIF data and its item, so that a later WriteEXIFJpeg writes it.
    void SetOrientation(int Value);

    bool ExistsWGSCoord() const;
    // The position in degrees, split into whole degrees, whole minutes and decimal seconds.
    // Southern latitudes and western longitudes are negative.
    void GetWGS(tWGSCoor aWGSCoor, double& Deg, double& Min, double& Sec) const;
    // The position in S-JTSK; the null point outside the conversion's range.
    TMapCoord GetJTSK() const;

    QString GetValueByName(const QString& aName) const;
    // Empty when aIndex is at or past the number of items.
    QString GetValueByIndex(int aIndex) const;
    // Throws std::out_of_range for an index outside the items.
    QString GetItemName(int aIndex) const;

    // Writes the EXIF data of the last read into a JPEG file, replacing the file's own EXIF
    // data; the file keeps its mode. False when the file is not a JPEG, is refused by
    // PictureStructureError or cannot be written.
    bool WriteEXIFJpeg(const QString& FileName) const;
    // The same for JPEG bytes in memory; Bytes stays unchanged on failure.
    bool WriteEXIFJpegBytes(QByteArray& Bytes) const;

    // Turns one dump line "name = value" into "name=value"; a line without "=" is kept.
    static QString TrimItemLine(const QString& Line);

private:
    struct TState;
    void Clear();
    bool ReadImage(const QByteArray& Bytes, bool RequireExif, TImagePictureType ImageType);
    void BuildItems();
    // Decimal degrees of a GPS item with the sign of its hemisphere item.
    double SignedDegrees(const QString& Name, const QString& RefName, const QString& Negative) const;

    std::unique_ptr<TState> FState;  // the EXIF data and comment of the last read
    QStringList FValue;  // the items
    QString FErrStr;
};
