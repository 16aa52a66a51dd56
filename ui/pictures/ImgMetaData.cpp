/*
 * Reads the EXIF data of JPEG and TIFF bytes with Exiv2, turns them into "name=value" items,
 * answers typed questions from them, and writes the EXIF data back into JPEG bytes or files.
 * PictureStructureError walks the TIFF structure first and refuses bytes whose tags and
 * directories would cost Exiv2 too much, both before a read and before a write. A read clears the
 * object, then fills TState with the Exiv2 data and JPEG comment and fills FValue through
 * BuildItems. The getters and WriteEXIFJpeg use whatever the last read left. The GPS text format
 * is one process-wide atomic that BuildItems reads at each read.
 */
#include "ui/pictures/ImgMetaData.h"

#include "foundation/AnsiCodePage.h"
#include "foundation/Log.h"
#include "foundation/WholeFile.h"
#include "gis/base/CoordTexts.h"
#include "gis/base/Wgs84.h"

#include <QFile>

// Exiv2 0.27 hands images out in std::auto_ptr, deprecated in C++20.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// Only BuildItems reads this, so a change reaches only the items built after it; items already
// built keep their old form. Being atomic, it can be set from one thread while another object
// builds items.
std::atomic<TGpsFormat> gGpsFormat {gf_DMS};

// ErrStr returns one of these three texts; each read starts at kNotExif, so every early false
// return leaves that text.
const QString kNotExif = QStringLiteral("Not an EXIF file");
const QString kNone = QStringLiteral("<none>");
const QString kIllegal = QStringLiteral("Illegal Exif construction");

// Exiv2 reports recoverable damage on stderr; the reader's result says enough.
void MuteExiv2()
{
    // A function-local static runs its initializer once per process, even with threads, so later
    // constructor calls do nothing here.
    static const bool Muted = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return true;
    }();
    (void)Muted;
}

// Element Index of a rational value as a double: unsigned for the unsigned type (GPS positions
// are), signed otherwise; NaN for a zero denominator.
double RationalElement(const Exiv2::Exifdatum& Datum, long Index)
{
    double Numerator = 0;
    double Denominator = 0;
    // Exiv2's Rational is a pair of signed 32-bit numbers, so reading value_ directly keeps
    // unsigned parts above 2147483647 at their size.
    if (Datum.typeId() == Exiv2::unsignedRational) {
        const auto& Value = static_cast<const Exiv2::URationalValue&>(Datum.value());
        Numerator = Value.value_[static_cast<size_t>(Index)].first;
        Denominator = Value.value_[static_cast<size_t>(Index)].second;
    } else {
        const Exiv2::Rational Part = Datum.toRational(Index);
        Numerator = Part.first;
        Denominator = Part.second;
    }
    // A NaN part makes RationalDegrees' sum NaN, and BuildItems then leaves that GPS value empty.
    return Denominator == 0 ? std::nan("") : Numerator / Denominator;
}

// Degrees of a GPS coordinate held as three rationals (degrees, minutes, seconds); NaN when the
// value is not that.
double RationalDegrees(const Exiv2::Exifdatum& Datum)
{
    // The count check is what makes indices 0 to 2 valid below; other types, such as text, give
    // NaN rather than a conversion.
    if (Datum.count() != 3
        || (Datum.typeId() != Exiv2::unsignedRational && Datum.typeId() != Exiv2::signedRational))
        return std::nan("");
    double Result = 0;
    double Unit = 1;
    // Each part counts 1/60 of the one before it: 50/1, 30/1, 36/1 give 50 + 30/60 + 36/3600 =
    // 50.51 degrees.
    for (long Index = 0; Index < 3; ++Index) {
        Result += RationalElement(Datum, Index) / Unit;
        Unit *= 60;
    }
    return Result;
}

// A tag's value as text; text tags are in the ANSI code page.
QString ExifText(const Exiv2::Exifdatum& Datum)
{
    return AnsiDecode(QByteArray::fromStdString(Datum.toString()));
}

// A date-time text of the EXIF form "YYYY:MM:DD HH:MM:SS"; 0 when it is not a valid one.
TDateTime ExifDateTime(const QString& Text)
{
    // Fields are read at fixed positions (0-3, 5-6, 8-9, 11-12, 14-15, 17-18); the separator
    // characters are not checked, and anything after the 19th character is ignored.
    if (Text.size() < 19)
        return TDateTime();
    bool Ok[6] = {};
    const int Year = Text.mid(0, 4).toInt(&Ok[0]);
    const int Month = Text.mid(5, 2).toInt(&Ok[1]);
    const int Day = Text.mid(8, 2).toInt(&Ok[2]);
    const int Hour = Text.mid(11, 2).toInt(&Ok[3]);
    const int Minute = Text.mid(14, 2).toInt(&Ok[4]);
    const int Second = Text.mid(17, 2).toInt(&Ok[5]);
    for (bool Part : Ok)
        if (!Part)
            return TDateTime();
    TDateTime Date;
    TDateTime Time;
    // An invalid combination, such as month 13 or hour 24, gives 0 just like a non-number.
    if (!TryEncodeDate(Year, Month, Day, Date) || !TryEncodeTime(Hour, Minute, Second, 0, Time))
        return TDateTime();
    return TDateTime(Date.Value + Time.Value);
}

// These limits and the slack feed TiffStructureError: its budget is 2 * Size + kStructureSlack.
constexpr std::size_t kMaxDirectories = 1024;
constexpr std::uint64_t kMaxTags = 16384;
constexpr std::uint64_t kStructureSlack = 64 * 1024;

// Bytes per value of a TIFF field type; 0 for a type the readers do not know (they skip it).
int TiffTypeSize(std::uint64_t Type)
{
    // An unknown type gives width 0, and the walk skips that entry because its data size cannot be
    // computed.
    switch (Type) {
    case 1: case 2: case 6: case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;  // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4;  // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;  // RATIONAL, SRATIONAL, DOUBLE, LONG8, SLONG8, IFD8
    default: return 0;
    }
}

// PictureStructureError for a TIFF structure (classic or BigTIFF) of Size bytes at Data; the
// walk reads nothing outside them and visits every directory once.
QString TiffStructureError(const unsigned char* Data, std::uint64_t Size)
{
    // Bytes without a matching "II" or "MM" byte-order pair are not TIFF, so they get no objection
    // and are left to the readers.
    if (Size < 8 || Data[0] != Data[1] || (Data[0] != 'I' && Data[0] != 'M'))
        return {};
    const bool Little = Data[0] == 'I';
    // Length is compared with Size - At only after At <= Size holds, so no sum can overflow.
    const auto Fits = [Size](std::uint64_t At, std::uint64_t Length) {
        return At <= Size && Length <= Size - At;
    };
    // An unsigned number of Width bytes at At, which the caller has checked to fit.
    const auto Read = [Data, Little](std::uint64_t At, int Width) {
        std::uint64_t Value = 0;
        for (int Index = 0; Index < Width; ++Index)
            Value = Value << 8 | Data[At + static_cast<std::uint64_t>(Little ? Width - 1 - Index : Index)];
        return Value;
    };
    const std::uint64_t Magic = Read(2, 2);
    const bool Big = Magic == 43;
    // Classic TIFF has 42 here. BigTIFF has 43, needs a 16-byte header and must say 8-byte offsets
    // at bytes 4-5.
    if (Magic != 42 && !(Big && Size >= 16 && Read(4, 2) == 8))
        return {};
    const int OffsetWidth = Big ? 8 : 4;
    const int CountWidth = Big ? 8 : 2;
    // A classic entry is tag 2 + type 2 + count 4 + value 4 = 12 bytes; a BigTIFF entry is 2 + 2 +
    // 8 + 8 = 20 bytes.
    const std::uint64_t EntrySize = Big ? 20 : 12;

    // A 100000-byte structure may cost up to 200000 + 65536 = 265536 bytes.
    const std::uint64_t Budget = 2 * Size + kStructureSlack;
    std::uint64_t Cost = 0;
    std::uint64_t Tags = 0;
    std::set<std::uint64_t> Seen;
    // Pending is a stack of directory offsets still to walk and Seen holds those already walked.
    // The first offset follows the header, at byte 4 in classic TIFF and byte 8 in BigTIFF.
    std::vector<std::uint64_t> Pending {Read(Big ? 8 : 4, OffsetWidth)};
    // Offset 0 ends a chain and is not queued. Queue refuses offsets already walked, but an offset
    // may sit in Pending twice; the limit counts both sets.
    const auto Queue = [&](std::uint64_t At) {
        if (At != 0 && !Seen.count(At))
            Pending.push_back(At);
        return Seen.size() + Pending.size() <= kMaxDirectories;
    };
    const QString TooManyDirectories = QStringLiteral("The TIFF structure has more than %1 directories").arg(kMaxDirectories);
    while (!Pending.empty()) {
        const std::uint64_t At = Pending.back();
        Pending.pop_back();
        // Seen.insert drops duplicate pending entries and offsets that loop back, so each
        // directory is walked once.
        if (!Seen.insert(At).second || !Fits(At, static_cast<std::uint64_t>(CountWidth)))
            continue;
        const std::uint64_t Count = Read(At, CountWidth);
        // Written as a subtraction so that Tags + Count cannot overflow. Tags stays at or below
        // kMaxTags, and entries past the end of the data still count.
        if (Count > kMaxTags - Tags)
            return QStringLiteral("The TIFF structure has more than %1 tags").arg(kMaxTags);
        Tags += Count;
        for (std::uint64_t Index = 0; Index < Count; ++Index) {
            const std::uint64_t Entry = At + static_cast<std::uint64_t>(CountWidth) + Index * EntrySize;
            // An entry past the end ends this directory; Fits(Next) below then fails too, so no
            // next offset is read.
            if (!Fits(Entry, EntrySize))
                break;
            const std::uint64_t Tag = Read(Entry, 2);
            const std::uint64_t Type = Read(Entry + 2, 2);
            const std::uint64_t Values = Read(Entry + 4, OffsetWidth);
            const int Width = TiffTypeSize(Type);
            if (Width == 0)
                continue;
            // Values past the end are cut off by the readers, so at most the rest of the data counts.
            const std::uint64_t Length = Values > Size ? Size + 1 : Values * static_cast<std::uint64_t>(Width);
            std::uint64_t DataAt = Entry + 4 + static_cast<std::uint64_t>(OffsetWidth);
            // Data that does not fit in the value field lives at the offset stored there;
            // otherwise it sits inline right after the count.
            if (Length > static_cast<std::uint64_t>(OffsetWidth))
                DataAt = Read(DataAt, OffsetWidth);
            if (DataAt >= Size)
                continue;
            // Each tag adds its own bytes, even when several tags point at one block. Sharing a
            // block therefore adds to Cost once per tag and can exceed the budget.
            const std::uint64_t Available = std::min(Length, Size - DataAt);
            Cost += Available;
            // Each size element, capped at Size, is added as data the reader will fetch; the loop
            // stops once Cost passes the budget. For example, ten strips that each claim all 1000
            // bytes add 10000.
            const std::uint64_t Elements = Available / static_cast<std::uint64_t>(Width);
            const bool Unsigned = Type == 3 || Type == 4 || Type == 13 || Type == 16 || Type == 18;
            // Strip, tile and thumbnail sizes: the data each of them stands for is read too.
            if (Unsigned && (Tag == 0x0117 || Tag == 0x0145 || Tag == 0x0202))
                for (std::uint64_t Element = 0; Element < Elements && Cost <= Budget; ++Element)
                    Cost += std::min(Read(DataAt + Element * static_cast<std::uint64_t>(Width), Width), Size);
            // EXIF, GPS, interoperability and sub-image directories.
            if (Unsigned && Width >= 4
                && (Tag == 0x8769 || Tag == 0x8825 || Tag == 0xA005 || Tag == 0x014A || Type == 13 || Type == 18))
                for (std::uint64_t Element = 0; Element < Elements; ++Element)
                    if (!Queue(Read(DataAt + Element * static_cast<std::uint64_t>(Width), Width)))
                        return TooManyDirectories;
            // The budget is checked after every entry, so the walk stops at the first entry that
            // exceeds it.
            if (Cost > Budget)
                return QStringLiteral("The tags of the TIFF structure share their data (%1 bytes of tag data in %2 bytes)")
                    .arg(Cost)
                    .arg(Size);
        }
        // The next directory's offset sits right after the last entry; 0 ends the chain.
        const std::uint64_t Next = At + static_cast<std::uint64_t>(CountWidth) + Count * EntrySize;
        if (Fits(Next, static_cast<std::uint64_t>(OffsetWidth)) && !Queue(Read(Next, OffsetWidth)))
            return TooManyDirectories;
    }
    return {};
}

// PictureStructureError for a JPEG file: the TIFF structure of every EXIF segment before the
// image data.
QString JpegStructureError(const unsigned char* Data, std::uint64_t Size)
{
    // The caller has already checked the start-of-image bytes FF D8, so segments start at byte 2;
    // any byte other than FF at a segment start ends the walk.
    std::uint64_t At = 2;
    while (At + 4 <= Size && Data[At] == 0xFF) {
        const unsigned char Marker = Data[At + 1];
        // A fill byte moves the walk by one byte, so the next round reads the following FF as the
        // segment start.
        if (Marker == 0xFF) {  // fill byte
            ++At;
            continue;
        }
        if (Marker == 0xD9 || Marker == 0xDA)  // end of image, start of scan
            break;
        if (Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7)) {  // markers without a length
            At += 2;
            continue;
        }
        // The big-endian length counts its own two bytes, so the segment ends at At + 2 + Length.
        const std::uint64_t Length = static_cast<std::uint64_t>(Data[At + 2]) << 8 | Data[At + 3];
        if (Length < 2 || At + 2 + Length > Size)
            break;
        // The TIFF data begins after marker, length and the 6-byte "Exif\0\0" header, at At + 10.
        // Length - 8 drops the length's 2 bytes and the header's 6: a Length of 1000 leaves 992
        // bytes.
        if (Marker == 0xE1 && Length >= 8 && std::memcmp(Data + At + 4, "Exif\0\0", 6) == 0) {
            const QString Error = TiffStructureError(Data + At + 10, Length - 8);
            if (!Error.isEmpty())
                return Error;
        }
        At += 2 + Length;
    }
    return {};
}

}  // namespace

// The JPEG start bytes choose the JPEG walk; everything else goes to the TIFF walk, which has no
// objection to bytes that are not TIFF.
QString PictureStructureError(const QByteArray& Bytes)
{
    const auto* Data = reinterpret_cast<const unsigned char*>(Bytes.constData());
    const auto Size = static_cast<std::uint64_t>(Bytes.size());
    if (Size >= 2 && Data[0] == 0xFF && Data[1] == 0xD8)
        return JpegStructureError(Data, Size);
    return TiffStructureError(Data, Size);
}

// Holding the Exiv2 types here keeps them out of the header.
struct tImgMetaData::TState
{
    Exiv2::ExifData Exif;
    std::string Comment;
};

tImgMetaData::tImgMetaData()
    : FState(std::make_unique<TState>())
{
    MuteExiv2();
}

tImgMetaData::~tImgMetaData() = default;

TGpsFormat tImgMetaData::GpsFormat()
{
    return gGpsFormat.load();
}

void tImgMetaData::SetGpsFormat(TGpsFormat Value)
{
    gGpsFormat.store(Value);
}

// Clear leaves FErrStr alone; each caller sets it after clearing.
void tImgMetaData::Clear()
{
    FState->Exif.clear();
    FState->Comment.clear();
    FValue.clear();
}

// Every caller clears the object first, so the items come only from this read.
bool tImgMetaData::ReadImage(const QByteArray& Bytes, bool RequireExif, TImagePictureType ImageType)
{
    FErrStr = kNotExif;
    if (Bytes.isEmpty())
        return false;
    // The structure check runs before Exiv2 sees the bytes, so refused bytes are never parsed.
    const QString Refused = PictureStructureError(Bytes);
    if (!Refused.isEmpty()) {
        WriteLog(mtWrn, Refused);
        FErrStr = kIllegal;
        return false;
    }
    try {
        Exiv2::Image::AutoPtr Image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(Bytes.constData()), static_cast<long>(Bytes.size()));
        if (!Image.get())
            return false;
        // Only the kinds whose structure was checked above are read.
        const int Type = Image->imageType();
        // With itUnknown, both JPEG and TIFF are accepted; the other two kinds each demand their
        // own type.
        if (Type != Exiv2::ImageType::jpeg && Type != Exiv2::ImageType::tiff)
            return false;
        if (ImageType == itJpeg && Type != Exiv2::ImageType::jpeg)
            return false;
        if (ImageType == itTiff && Type != Exiv2::ImageType::tiff)
            return false;
        Image->readMetadata();
        FState->Exif = Image->exifData();
        // Only a JPEG comment is kept, so Commnets is empty after reading a TIFF.
        if (Type == Exiv2::ImageType::jpeg)
            FState->Comment = Image->comment();
        FErrStr = kNone;
        if (!FState->Exif.empty())
            BuildItems();
    } catch (const std::exception&) {
        // Exiv2 raises for damaged structures; what was read so far is dropped.
        Clear();
        FErrStr = kIllegal;
        return false;
    }
    // ProcessFile passes false, so any readable JPEG or TIFF counts as success; ReadFromBytes
    // passes true and needs EXIF data.
    return !RequireExif || ExistMetaData();
}

bool tImgMetaData::ProcessFile(const QString& FileName)
{
    Clear();
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError)
        return false;
    return ReadImage(Bytes, false, itUnknown);
}

bool tImgMetaData::ReadFromStream(
    TImagePictureType ImageType, const std::shared_ptr<IStream>& Stream)
{
    Clear();
    FErrStr = kNotExif;
    if (!Stream)
        return false;
    QByteArray Bytes;
    try {
        const std::int64_t Position = Stream->GetPosition();
        // The read is capped at 2147483647 bytes. The second resize keeps only what Read returned,
        // and the old position is restored afterwards.
        const std::int64_t Size = std::min<std::int64_t>(Stream->GetSize(), 2147483647);
        Stream->SetPosition(0);
        Bytes.resize(static_cast<qsizetype>(Size));
        Bytes.resize(static_cast<qsizetype>(Stream->Read(Bytes.data(), Size)));
        Stream->SetPosition(Position);
    } catch (const std::exception&) {
        FErrStr = kIllegal;
        return false;
    }
    return ReadFromBytes(ImageType, Bytes);
}

bool tImgMetaData::ReadFromBytes(TImagePictureType ImageType, const QByteArray& Bytes)
{
    Clear();
    FErrStr = kNotExif;
    // Only JPEG and TIFF are read; other kinds return false with "Not an EXIF file".
    if (ImageType != itJpeg && ImageType != itTiff)
        return false;
    return ReadImage(Bytes, true, ImageType);
}

// Only the first "=" splits the line, and the blanks around each side are dropped: "Artist = A B "
// becomes "Artist=A B".
QString tImgMetaData::TrimItemLine(const QString& Line)
{
    const qsizetype Equal = Line.indexOf(u'=');
    if (Equal < 0)
        return Line;
    return Line.left(Equal).trimmed() + u'=' + Line.mid(Equal + 1).trimmed();
}

// One line per datum, in Exiv2's order. A GPS coordinate that is not three valid rationals becomes
// "GPSLatitude=" or "GPSLongitude=" with an empty value.
void tImgMetaData::BuildItems()
{
    FValue.clear();
    for (const Exiv2::Exifdatum& Datum : FState->Exif) {
        const QString Name = QString::fromStdString(Datum.tagName());
        QString Value;
        if (Datum.groupName() == "GPSInfo" && (Name == u"GPSLatitude" || Name == u"GPSLongitude")) {
            const double Degrees = RationalDegrees(Datum);
            if (std::isfinite(Degrees))
                Value = FormatDegrees(Degrees, GpsFormat());
        } else if (Datum.typeId() == Exiv2::undefined || Datum.typeId() == Exiv2::unsignedByte) {
            // Binary blocks (maker notes, thumbnails) are listed by size only.
            Value = QStringLiteral("(%1 bytes)").arg(Datum.size());
        } else {
            Value = ExifText(Datum);
        }
        FValue.append(TrimItemLine(Name + u'=' + Value));
    }
}

QString tImgMetaData::Commnets() const
{
    return AnsiDecode(QByteArray::fromStdString(FState->Comment));
}

TDateTime tImgMetaData::OrigDateTime() const
{
    // findKey gives the first datum with this key; a text that is not a valid date gives 0.
    const auto It = FState->Exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
    return It == FState->Exif.end() ? TDateTime() : ExifDateTime(ExifText(*It));
}

TDateTime tImgMetaData::ImgDateTime() const
{
    const auto It = FState->Exif.findKey(Exiv2::ExifKey("Exif.Image.DateTime"));
    return It == FState->Exif.end() ? TDateTime() : ExifDateTime(ExifText(*It));
}

bool tImgMetaData::ExistMetaData() const
{
    return !FState->Exif.empty();
}

int tImgMetaData::Orientation() const
{
    const auto It = FState->Exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (It == FState->Exif.end())
        return 0;
    bool Ok = false;
    // The text is parsed as a number; it is not checked against the range of orientations.
    const int Value = ExifText(*It).trimmed().toInt(&Ok);
    return Ok ? Value : 0;
}

void tImgMetaData::SetOrientation(int Value)
{
    // Indexing by key creates the datum when it is absent; the value is stored as an unsigned
    // 16-bit number.
    FState->Exif["Exif.Image.Orientation"] = static_cast<std::uint16_t>(Value);
    const QString Item = QStringLiteral("Orientation=%1").arg(Value);
    // The item is replaced in place, or appended when the EXIF data had none, so Items shows the
    // new value.
    for (QString& Line : FValue)
        if (Line.startsWith(u"Orientation=")) {
            Line = Item;
            return;
        }
    FValue.append(Item);
}

bool tImgMetaData::ExistsWGSCoord() const
{
    // A coordinate whose degrees could not be computed has an empty item, so it counts as absent
    // here.
    return !GetValueByName(QStringLiteral("GPSLongitude")).isEmpty()
        && !GetValueByName(QStringLiteral("GPSLatitude")).isEmpty();
}

double tImgMetaData::SignedDegrees(
    const QString& Name, const QString& RefName, const QString& Negative) const
{
    const double Value = ParseDegrees(GetValueByName(Name));
    // The item text is parsed back with ParseDegrees. A hemisphere item equal to Negative,
    // ignoring case and surrounding blanks (" s " for "S"), negates it.
    return GetValueByName(RefName).trimmed().compare(Negative, Qt::CaseInsensitive) == 0 ? -Value
                                                                                         : Value;
}

void tImgMetaData::GetWGS(tWGSCoor aWGSCoor, double& Deg, double& Min, double& Sec) const
{
    const double Value = aWGSCoor == wcLatitude
        ? SignedDegrees(QStringLiteral("GPSLatitude"), QStringLiteral("GPSLatitudeRef"), QStringLiteral("S"))
        : SignedDegrees(QStringLiteral("GPSLongitude"), QStringLiteral("GPSLongitudeRef"), QStringLiteral("W"));
    DegreesToDMS(Value, Deg, Min, Sec);
}

TMapCoord tImgMetaData::GetJTSK() const
{
    const double Lat =
        SignedDegrees(QStringLiteral("GPSLatitude"), QStringLiteral("GPSLatitudeRef"), QStringLiteral("S"));
    const double Lon =
        SignedDegrees(QStringLiteral("GPSLongitude"), QStringLiteral("GPSLongitudeRef"), QStringLiteral("W"));
    TMapCoord Result = NullMapCoord;
    // Result starts as the null point, and any failed conversion also returns the null point.
    if (!Wgs84ToJtsk(Lat, Lon, Result))
        return NullMapCoord;
    return Result;
}

QString tImgMetaData::GetValueByName(const QString& aName) const
{
    // The "=" in the prefix keeps "GPSLatitude" from matching the "GPSLatitudeRef=" item; the
    // first match wins.
    const QString Prefix = aName + u'=';
    for (const QString& Line : FValue)
        if (Line.startsWith(Prefix))
            return Line.mid(Prefix.size());
    return {};
}

QString tImgMetaData::GetValueByIndex(int aIndex) const
{
    if (aIndex < 0 || aIndex >= FValue.size())
        return {};
    const QString& Line = FValue[aIndex];
    const qsizetype Equal = Line.indexOf(u'=');
    // A line without "=" gives an empty value.
    return Equal < 0 ? QString() : Line.mid(Equal + 1);
}

QString tImgMetaData::GetItemName(int aIndex) const
{
    if (aIndex < 0 || aIndex >= FValue.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(aIndex) + ")");
    const QString& Line = FValue[aIndex];
    const qsizetype Equal = Line.indexOf(u'=');
    // A line without "=" is its own name.
    return Equal < 0 ? Line : Line.left(Equal);
}

bool tImgMetaData::WriteEXIFJpegBytes(QByteArray& Bytes) const
{
    if (!PictureStructureError(Bytes).isEmpty())
        return false;
    try {
        Exiv2::Image::AutoPtr Image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(Bytes.constData()), static_cast<long>(Bytes.size()));
        if (!Image.get() || Image->imageType() != Exiv2::ImageType::jpeg)
            return false;
        // Reading first loads the image's other metadata, so writeMetadata writes them back
        // alongside the replaced EXIF data.
        Image->readMetadata();
        Image->setExifData(FState->Exif);
        Image->writeMetadata();
        Exiv2::BasicIo& Io = Image->io();
        Io.seek(0, Exiv2::BasicIo::beg);
        // The whole rewritten image is read back from the start; a short read returns false and
        // leaves Bytes unchanged.
        const Exiv2::DataBuf Data = Io.read(static_cast<long>(Io.size()));
        if (Data.size_ != static_cast<long>(Io.size()))
            return false;
        Bytes = QByteArray(reinterpret_cast<const char*>(Data.pData_), Data.size_);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool tImgMetaData::WriteEXIFJpeg(const QString& FileName) const
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    QByteArray Bytes = File.readAll();
    // The file is closed before being replaced; on any failure it stays as it was.
    File.close();
    if (!WriteEXIFJpegBytes(Bytes))
        return false;
    // The file is replaced only once the new content is complete, and keeps its mode: it is the
    // user's picture.
    return WriteFileWhole(FileName, Bytes, nullptr, nullptr, wmExport);
}

#pragma GCC diagnostic pop
