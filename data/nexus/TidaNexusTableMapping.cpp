// Mapping between record buffers and engine records, and blob transfer.
#include "data/IdaRecordSlots.h"
#include "data/nexus/NexusResult.h"
#include "data/nexus/NexusTableOps.h"
#include "data/nexus/TidaNexusTable.h"
#include "foundation/AnsiCodePage.h"
#include "foundation/DateTime.h"
#include "foundation/Streams.h"
#include "foundation/Version.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace {

// Converts between the table's record buffers and the engine's records, field by field, and moves
// blob contents between the engine and streams in chunks of kBlobChunk bytes. Single-record reads
// go through NexusPhyToLog, which runs MapField on every field that is not ignored, reading the
// engine record through TRecordFields. Batch reads go through TNexusRowMapping, which writes raw
// SQLite values straight into the buffer when the row stores them in the field's form and falls
// back to MapField otherwise. Writes go through LogToPhy, which sets engine fields and collects
// blob and text contents into one stream slot per engine field. Any mapping failure raises
// idaTblMapping.
constexpr quint32 kBlobChunk = 131072;

// Copies sizeof(T) bytes through memcpy, so Offset needs no alignment for T and the buffer is
// never read through a pointer of another type.
template <class T> T ReadAt(const void* Rec, int Offset)
{
    T Value;
    std::memcpy(&Value, static_cast<const char*>(Rec) + Offset, sizeof(T));
    return Value;
}

template <class T> void WriteAt(void* Rec, int Offset, T Value)
{
    std::memcpy(static_cast<char*>(Rec) + Offset, &Value, sizeof(T));
}

// The byte address of a field's slot, LogOffset bytes into the buffer, in a writable and a
// read-only form.
void* SlotAt(void* Rec, int Offset)
{
    return static_cast<char*>(Rec) + Offset;
}

const void* SlotAt(const void* Rec, int Offset)
{
    return static_cast<const char*>(Rec) + Offset;
}

// The field types whose content lives in an engine blob, addressed by a blob number held in the
// engine field, rather than in the record itself.
bool IsBlobKind(TidaFieldType Type)
{
    return Type == idaBlob || Type == idaPicture || Type == idaUniText || Type == idaAnsiText;
}

// A real is truncated towards zero, so 2.9 gives 2 and -2.9 gives -2. Any other alternative
// throws, and MapField turns that into idaTblMapping. Callers test for null before calling.
qint64 IntOf(const TnxValue& Value)
{
    if (const auto* Int = std::get_if<qint64>(&Value))
        return *Int;
    if (const auto* Real = std::get_if<double>(&Value))
        return qint64(*Real);
    throw std::runtime_error("integer value expected");
}

// An integer is widened to double. Any other alternative throws, as in IntOf.
double RealOf(const TnxValue& Value)
{
    if (const auto* Real = std::get_if<double>(&Value))
        return *Real;
    if (const auto* Int = std::get_if<qint64>(&Value))
        return double(*Int);
    throw std::runtime_error("floating-point value expected");
}

// The whole content of Stream, whatever its position; the position is restored.
QByteArray StreamContent(IStream& Stream)
{
    // Seeking to the end yields the size. The copy is taken from the start, so a stream left at
    // its end (as LogToPhy leaves AnsiText streams) is still read whole.
    const std::int64_t Position = GetIStreamPosition(Stream);
    const std::int64_t Size = Stream.Seek(0, soEnd);
    QByteArray Data(qsizetype(Size), Qt::Uninitialized);
    Stream.Seek(0, soBeginning);
    IStreamReadBuffer(Stream, Data.data(), Size);
    Stream.Seek(Position, soBeginning);
    return Data;
}

// A new memory stream holding Data, positioned at its start so the next reader sees the whole
// content.
std::shared_ptr<IStream> StreamOf(const QByteArray& Data)
{
    std::shared_ptr<IStream> Stream = NewMemoryIStream();
    IStreamWriteBuffer(*Stream, Data.constData(), Data.size());
    Stream->Seek(0, soBeginning);
    return Stream;
}

}  // namespace

void TidaNexusTable::PhyToLog(const TnxRecord& PhyRec, void* Rec, const TBlobStreams& Blobs)
{
    NexusPhyToLog(FFields, PhyRec, Rec, Blobs);
}

namespace {

// The fields of an engine record, as NexusPhyToLog reads them.
class TRecordFields
{
public:
    // Holds a reference only, so the object must not outlive the record it was built on.
    explicit TRecordFields(const TnxRecord& Record)
        : FRecord(Record)
    {
    }
    const TnxValue& Value(int FieldNo) const { return FRecord.GetRecordField(FieldNo); }
    // Nulls, integers, reals and byte arrays are reported with their kind. A string or any other
    // alternative leaves Result at its default kind, so callers fall back to Value.
    TnxRowValue Direct(int FieldNo) const
    {
        TnxRowValue Result;
        const TnxValue& Held = Value(FieldNo);
        if (NxIsNull(Held)) {
            Result.Kind = TnxRowValue::rvNull;
        } else if (const auto* Integer = std::get_if<qint64>(&Held)) {
            Result.Kind = TnxRowValue::rvInteger;
            Result.Integer = *Integer;
        } else if (const auto* Real = std::get_if<double>(&Held)) {
            Result.Kind = TnxRowValue::rvReal;
            Result.Real = *Real;
        } else if (const auto* Bytes = std::get_if<QByteArray>(&Held)) {
            Result.Kind = TnxRowValue::rvBytes;
            Result.Bytes = *Bytes;
        }
        return Result;
    }

private:
    const TnxRecord& FRecord;
};

// Field FieldNo of Source as a number of type T (an integer as IntOf takes it, a real as RealOf);
// false for a null.
template <class T, class TSource> bool NumberOf(const TSource& Source, int FieldNo, T& Number)
{
    // Fast path through Direct. Any other kind falls through to Value, which throws for a
    // non-number and so ends in idaTblMapping. decltype(auto) keeps a reference when Value returns
    // one and a value when it returns by value.
    const TnxRowValue Direct = Source.Direct(FieldNo);
    switch (Direct.Kind) {
    case TnxRowValue::rvNull:
        return false;
    case TnxRowValue::rvInteger:
        Number = T(Direct.Integer);
        return true;
    case TnxRowValue::rvReal:
        Number = T(Direct.Real);
        return true;
    default:
        break;
    }
    decltype(auto) Value = Source.Value(FieldNo);
    if (NxIsNull(Value))
        return false;
    if constexpr (std::is_integral_v<T>)
        Number = IntOf(Value);
    else
        Number = RealOf(Value);
    return true;
}

// Writes a field of an integer form of type Type at Slot (Has false: the field is null) as the
// type keeps it.
inline void PutInteger(TidaFieldType Type, void* Slot, bool Has, qint64 Int)
{
    // A null writes zero, which is false for idaBoolean. Narrowing follows the C++ conversions: an
    // idaByte of 300 is stored as 44. A date goes from the engine's day number to the buffer's
    // days, so kEpochDayNumber + 1 becomes 1.0. A time goes from milliseconds to a fraction of a
    // day, so kMillisecondsPerDay / 2 becomes 0.5.
    switch (Type) {
    case idaAutoInc:
    case idaInt32:
        WriteAt<std::int32_t>(Slot, 0, Has ? std::int32_t(Int) : 0);
        break;
    case idaBoolean:
        WriteAt<std::uint8_t>(Slot, 0, Has && Int != 0 ? 1 : 0);
        break;
    case idaByte:
        WriteAt<std::uint8_t>(Slot, 0, Has ? std::uint8_t(Int) : 0);
        break;
    case idaWord16:
        WriteAt<std::uint16_t>(Slot, 0, Has ? std::uint16_t(Int) : 0);
        break;
    case idaWord32:
        WriteAt<std::uint32_t>(Slot, 0, Has ? std::uint32_t(Int) : 0);
        break;
    case idaInt8:
        WriteAt<std::int8_t>(Slot, 0, Has ? std::int8_t(Int) : 0);
        break;
    case idaInt16:
        WriteAt<std::int16_t>(Slot, 0, Has ? std::int16_t(Int) : 0);
        break;
    case idaInt64:
        WriteAt<std::int64_t>(Slot, 0, Has ? Int : 0);
        break;
    case idaDate:
        WriteAt<double>(Slot, 0, Has ? double(Int) - kEpochDayNumber : 0.0);
        break;
    case idaTime:
        WriteAt<double>(Slot, 0, Has ? double(Int) / kMillisecondsPerDay : 0.0);
        break;
    default:
        break;
    }
}

// The same for a field of a floating-point form.
inline void PutReal(TidaFieldType Type, void* Slot, bool Has, double Real)
{
    // idaSingle is narrowed to float. A date-time goes from engine milliseconds to buffer days, so
    // (kEpochDayNumber + 1.5) * kMillisecondsPerDay becomes 1.5. A null writes 0.0.
    switch (Type) {
    case idaSingle:
        WriteAt<float>(Slot, 0, Has ? float(Real) : 0.0f);
        break;
    case idaDouble:
    case idaExtended:
        WriteAt<double>(Slot, 0, Has ? Real : 0.0);
        break;
    case idaDateTime:
        WriteAt<double>(Slot, 0, Has ? Real / kMillisecondsPerDay - kEpochDayNumber : 0.0);
        break;
    default:
        break;
    }
}

// Writes a byte array field at Slot: Bytes, cut to the field's size, and zeros after them.
inline void PutBytes(const TidaFieldInfo& Info, void* Slot, QByteArrayView Bytes)
{
    // With LogSize 8, five bytes give five copied and three zeros, and twelve bytes give only the
    // first eight. A negative view size counts as zero.
    const size_t Size = size_t(Info.LogSize);
    const size_t Copied = std::min(size_t(std::max<qsizetype>(Bytes.size(), 0)), Size);
    if (Copied > 0)
        std::memcpy(Slot, Bytes.data(), Copied);
    std::memset(static_cast<char*>(Slot) + Copied, 0, Size - Copied);
}

// How a field of the record buffer takes its value.
enum TLogForm : quint8 { lfInteger, lfReal, lfBytes, lfOther };

// The form decides which writer MapField uses and whether the batch mapping may take a raw value.
// Dates and times count as integers because the engine holds them as integers, while date-times
// are reals. lfOther always goes through MapField's second switch.
TLogForm LogForm(TidaFieldType Type)
{
    switch (Type) {
    case idaAutoInc:
    case idaInt32:
    case idaBoolean:
    case idaByte:
    case idaWord16:
    case idaWord32:
    case idaInt8:
    case idaInt16:
    case idaInt64:
    case idaDate:
    case idaTime:
        return lfInteger;
    case idaSingle:
    case idaDouble:
    case idaExtended:
    case idaDateTime:
        return lfReal;
    case idaByteArray:
        return lfBytes;
    default:
        return lfOther;
    }
}

// Fills field Info of Rec from Source (an engine record, or a row where a batch meets it): a
// number or bytes as the source holds them where it can give them so, else through its value.
// A failing field raises idaTblMapping.
template <class TSource>
void MapField(
    const TidaFieldInfo& Info, const TSource& Source, void* Rec, const TBlobStreams& Blobs)
{
    // Any std::exception thrown while mapping this field is reported as idaTblMapping with code 0
    // and the exception's message.
    try {
        const int FieldNo = Info.PhyIndex;
        const int At = Info.LogOffset;
        // Without a slot for the field, as when the batch mapping passes no streams, blob fields
        // get a null stream and text fields an empty string.
        const auto BlobOf = [&]() -> std::shared_ptr<IStream> {
            return FieldNo >= 0 && size_t(FieldNo) < Blobs.size() ? Blobs[size_t(FieldNo)]
                                                                  : nullptr;
        };
        switch (LogForm(Info.Def.DataType)) {
        case lfInteger: {
            qint64 Int = 0;
            const bool Has = NumberOf(Source, FieldNo, Int);
            PutInteger(Info.Def.DataType, SlotAt(Rec, At), Has, Int);
            return;
        }
        case lfReal: {
            double Real = 0;
            const bool Has = NumberOf(Source, FieldNo, Real);
            PutReal(Info.Def.DataType, SlotAt(Rec, At), Has, Real);
            return;
        }
        case lfBytes: {
            // Direct.Bytes and Converted both stay in scope until PutBytes, so the view stays
            // valid. A null or a number leaves the view empty, and the field is filled with zeros.
            const TnxRowValue Direct = Source.Direct(FieldNo);
            QByteArrayView Bytes = Direct.Bytes;
            TnxValue Converted;  // where the source cannot give the bytes as it holds them
            if (Direct.Kind == TnxRowValue::rvOther) {
                Converted = Source.Value(FieldNo);
                if (const auto* Held = std::get_if<QByteArray>(&Converted))
                    Bytes = *Held;
            }
            PutBytes(Info, SlotAt(Rec, At), Bytes);
            return;
        }
        case lfOther:
            break;
        }
        switch (Info.Def.DataType) {
        // Only the first UTF-16 unit is kept. An empty text or a value that is not a string writes
        // 0.
        case idaUniChar: {
            decltype(auto) Value = Source.Value(FieldNo);
            const auto* Text = std::get_if<QString>(&Value);
            WriteAt<char16_t>(Rec, At, Text && !Text->isEmpty() ? Text->front().unicode() : u'\0');
            break;
        }
        case idaAnsiChar: {
            // The 8-bit character goes through the code page into the UTF-16 unit.
            decltype(auto) Value = Source.Value(FieldNo);
            // Only the first byte is decoded. A missing or empty byte array writes 0.
            const auto* Bytes = std::get_if<QByteArray>(&Value);
            const QString Text
                = Bytes && !Bytes->isEmpty() ? AnsiDecode(Bytes->left(1)) : QString();
            WriteAt<char16_t>(Rec, At, Text.isEmpty() ? u'\0' : Text.front().unicode());
            break;
        }
        // The slot receives the stream of this field's engine field number from Blobs, or null
        // when there is none.
        case idaBlob:
        case idaPicture:
            IdaSlotSetStream(SlotAt(Rec, At), BlobOf());
            break;
        case idaUniString: {
            decltype(auto) Value = Source.Value(FieldNo);
            const auto* Text = std::get_if<QString>(&Value);
            IdaSlotSetString(SlotAt(Rec, At), Text ? *Text : QString());
            break;
        }
        // The bytes are cut to DataSize before decoding. A value that is not a byte array gives an
        // empty string.
        case idaAnsiString: {
            decltype(auto) Value = Source.Value(FieldNo);
            const auto* Bytes = std::get_if<QByteArray>(&Value);
            IdaSlotSetString(
                SlotAt(Rec, At), Bytes ? AnsiDecode(Bytes->left(Info.Def.DataSize)) : QString());
            break;
        }
        // The stream's bytes are taken as raw UTF-16 units in host byte order, matching what
        // LogToPhy writes. An odd trailing byte is dropped, so 7 bytes give 3 characters.
        case idaUniText: {
            QString Text;
            if (const std::shared_ptr<IStream> Stream = BlobOf()) {
                const QByteArray Data = StreamContent(*Stream);
                Text.resize(Data.size() / 2);
                std::memcpy(Text.data(), Data.constData(), size_t(Text.size()) * 2);
            }
            IdaSlotSetString(SlotAt(Rec, At), Text);
            break;
        }
        case idaAnsiText: {
            QString Text;
            if (const std::shared_ptr<IStream> Stream = BlobOf())
                Text = BytesToString(StreamContent(*Stream));
            IdaSlotSetString(SlotAt(Rec, At), Text);
            break;
        }
        // Other types leave their slot untouched.
        default:
            break;
        }
    } catch (const std::exception& E) {
        RaiseNexusError(idaTblMapping, 0, QString::fromUtf8(E.what()));
    }
}

}  // namespace

// Fields marked Ignore keep whatever their slots already held.
void NexusPhyToLog(
    const TidaFieldsInfo& Fields, const TnxRecord& PhyRec, void* Rec, const TBlobStreams& Blobs)
{
    const TRecordFields Source(PhyRec);
    for (const TidaFieldInfo& Info : Fields) {
        if (!Info.Ignore)
            MapField(Info, Source, Rec, Blobs);
    }
}

// One step per field that is not ignored, in field order, each starting as nxdrConverted. Steps
// keep a pointer to their TidaFieldInfo, so Fields must neither move nor be destroyed while the
// mapping is in use.
TNexusRowMapping::TNexusRowMapping(const TidaFieldsInfo& Fields)
{
    for (const TidaFieldInfo& Info : Fields) {
        if (!Info.Ignore) {
            FSteps.push_back({&Info, Info.PhyIndex, Info.LogOffset, Info.Def.DataType,
                quint8(LogForm(Info.Def.DataType)), nxdrConverted});
        }
    }
}

// How each field is stored is asked of the first row only and cached. Every later row is mapped
// with those answers, and the type checks below send a value that differs to MapField.
void TNexusRowMapping::Map(const TnxRowView& Row, void* Rec)
{
    if (!FReadsKnown) {
        for (TStep& Step : FSteps)
            Step.Read = Step.Form == lfOther ? nxdrConverted : Row.DirectRead(Step.FieldNo);
        FReadsKnown = true;
    }
    for (const TStep& Step : FSteps) {
        // A value that the row holds as the field takes it goes in at once; a null as the
        // general mapping writes it. Any other goes through the general mapping.
        if (Step.Read != nxdrConverted) {
            sqlite3_value* Value = Row.StoredValue(Step.FieldNo);
            void* Slot = SlotAt(Rec, Step.At);
            const int Type = sqlite3_value_type(Value);
            const bool Null = Type == SQLITE_NULL;
            // True only when the step expects an integer and this value really is one. A real or a
            // text in such a step does not count.
            const bool Integer = Step.Read == nxdrInteger && Type == SQLITE_INTEGER;
            switch (Step.Form) {
            case lfInteger:
                if (Integer) {
                    PutInteger(Step.Type, Slot, true, sqlite3_value_int64(Value));
                    continue;
                }
                // A null is written the way MapField writes one (Has false). A step that expects a
                // real converts through sqlite3_value_double, truncating as IntOf does.
                if (Null || Step.Read == nxdrReal) {
                    PutInteger(
                        Step.Type, Slot, !Null, Null ? 0 : qint64(sqlite3_value_double(Value)));
                    continue;
                }
                break;
            case lfReal:
                // Reals go in as stored. An integer value is widened, as RealOf does.
                if (Null || Step.Read == nxdrReal) {
                    PutReal(Step.Type, Slot, !Null, Null ? 0.0 : sqlite3_value_double(Value));
                    continue;
                }
                if (Integer) {
                    PutReal(Step.Type, Slot, true, double(sqlite3_value_int64(Value)));
                    continue;
                }
                break;
            case lfBytes:
                if (Step.Read == nxdrBytes && Type == SQLITE_BLOB) {
                    // The pointer first, then the size (SQLite's rule for a value it may convert).
                    const auto* Data = static_cast<const char*>(sqlite3_value_blob(Value));
                    PutBytes(*Step.Info, Slot, QByteArrayView(Data, sqlite3_value_bytes(Value)));
                    continue;
                }
                // A number gives no bytes, as in the general mapping.
                if (Null || Step.Read == nxdrReal || Integer) {
                    PutBytes(*Step.Info, Slot, {});
                    continue;
                }
                break;
            default:
                break;
            }
        }
        // The general mapping gets no blob streams here, so blob fields map to null and text
        // fields to empty strings.
        MapField(*Step.Info, Row, Rec, {});
    }
}

// Blobs is always cleared. With WithBlobs it gets one null slot per engine field, counted by the
// dictionary or else by the record, so a slot index equals an engine field number. Blob fields
// never change their engine field here, which keeps its blob number. Without WithBlobs, text
// contents are not exported at all.
void TidaNexusTable::LogToPhy(
    const void* Rec, TnxRecord& PhyRec, bool WithBlobs, TBlobStreams& Blobs)
{
    Blobs.clear();
    if (WithBlobs)
        Blobs.resize(size_t(FDict ? FDict->FieldCount() : PhyRec.FieldCount()));
    for (const TidaFieldInfo& Info : FFields) {
        if (Info.Ignore)
            continue;
        try {
            const int At = Info.LogOffset;
            const int FieldNo = Info.PhyIndex;
            const auto PutBlob = [&](std::shared_ptr<IStream> Stream) {
                if (WithBlobs && FieldNo >= 0 && size_t(FieldNo) < Blobs.size())
                    Blobs[size_t(FieldNo)] = std::move(Stream);
            };
            switch (Info.Def.DataType) {
            case idaAutoInc:
            case idaInt32:
                PhyRec.SetRecordField(FieldNo, qint64(ReadAt<std::int32_t>(Rec, At)));
                break;
            case idaBoolean:
                // Any non-zero byte is stored as 1.
                PhyRec.SetRecordField(FieldNo, qint64(ReadAt<std::uint8_t>(Rec, At) != 0));
                break;
            case idaByte:
                PhyRec.SetRecordField(FieldNo, qint64(ReadAt<std::uint8_t>(Rec, At)));
                break;
            case idaWord16:
                PhyRec.SetRecordField(FieldNo, qint64(ReadAt<std::uint16_t>(Rec, At)));
                break;
            case idaWord32:
                PhyRec.SetRecordField(FieldNo, qint64(ReadAt<std::uint32_t>(Rec, At)));
                break;
            case idaInt8:
                PhyRec.SetRecordField(FieldNo, qint64(ReadAt<std::int8_t>(Rec, At)));
                break;
            case idaInt16:
                PhyRec.SetRecordField(FieldNo, qint64(ReadAt<std::int16_t>(Rec, At)));
                break;
            case idaInt64:
                PhyRec.SetRecordField(FieldNo, qint64(ReadAt<std::int64_t>(Rec, At)));
                break;
            case idaSingle:
                PhyRec.SetRecordField(FieldNo, double(ReadAt<float>(Rec, At)));
                break;
            case idaDouble:
            case idaExtended:
                PhyRec.SetRecordField(FieldNo, ReadAt<double>(Rec, At));
                break;
            // A zero date means no date and becomes null, which PutInteger maps back to 0.0. Any
            // other value drops its fraction after the epoch is added.
            case idaDate: {
                const double Value = ReadAt<double>(Rec, At);
                if (Value == 0)
                    PhyRec.SetRecordFieldNull(FieldNo);
                else
                    PhyRec.SetRecordField(FieldNo, qint64(std::trunc(Value + kEpochDayNumber)));
                break;
            }
            // No null here: 0.0 is stored as 0 ms, and 0.5 as kMillisecondsPerDay / 2 truncated.
            case idaTime:
                PhyRec.SetRecordField(
                    FieldNo, qint64(std::trunc(ReadAt<double>(Rec, At) * kMillisecondsPerDay)));
                break;
            // Zero becomes null. Any other value is stored as a real number of milliseconds,
            // without truncation.
            case idaDateTime: {
                const double Value = ReadAt<double>(Rec, At);
                if (Value == 0)
                    PhyRec.SetRecordFieldNull(FieldNo);
                else
                    PhyRec.SetRecordField(FieldNo, (Value + kEpochDayNumber) * kMillisecondsPerDay);
                break;
            }
            // Exactly LogSize bytes are stored, including the trailing zeros that PutBytes leaves.
            case idaByteArray:
                PhyRec.SetRecordField(
                    FieldNo, QByteArray(static_cast<const char*>(SlotAt(Rec, At)), Info.LogSize));
                break;
            case idaUniChar:
                PhyRec.SetRecordField(FieldNo, QString(QChar(ReadAt<char16_t>(Rec, At))));
                break;
            // The character is encoded through the code page, and only the first byte of the
            // result is stored.
            case idaAnsiChar:
                PhyRec.SetRecordField(
                    FieldNo, AnsiEncode(QString(QChar(ReadAt<char16_t>(Rec, At)))).left(1));
                break;
            case idaBlob:
            case idaPicture:
                PutBlob(IdaSlotStream(SlotAt(Rec, At)));
                break;
            case idaUniString:
                PhyRec.SetRecordField(
                    FieldNo, IdaSlotString(SlotAt(Rec, At)).left(Info.Def.DataSize));
                break;
            // The text is cut to DataSize characters, and the encoded bytes are then cut to at
            // most 255.
            case idaAnsiString:
                PhyRec.SetRecordField(FieldNo,
                    AnsiEncode(IdaSlotString(SlotAt(Rec, At)).left(Info.Def.DataSize)).left(255));
                break;
            // The raw UTF-16 units become the blob content, matching MapField's reading. An empty
            // text leaves its slot null.
            case idaUniText: {
                const QString Text = IdaSlotString(SlotAt(Rec, At));
                if (WithBlobs && !Text.isEmpty())
                    PutBlob(StreamOf(QByteArray(
                        reinterpret_cast<const char*>(Text.constData()), Text.size() * 2)));
                break;
            }
            // The stream is left at its end. StreamContent and WriteBlobStream both seek to the
            // start themselves.
            case idaAnsiText: {
                const QString Text = IdaSlotString(SlotAt(Rec, At));
                if (WithBlobs && !Text.isEmpty()) {
                    std::shared_ptr<IStream> Stream = StreamOf(StringToBytes(Text));
                    Stream->Seek(0, soEnd);
                    PutBlob(std::move(Stream));
                }
                break;
            }
            default:
                break;
            }
        } catch (const std::exception& E) {
            RaiseNexusError(idaTblMapping, 0, QString::fromUtf8(E.what()));
        }
    }
}

// A null name list means that every blob field is read.
void TidaNexusTable::ReadAllBlobs(const TnxRecord& PhyRec, TBlobStreams& Blobs)
{
    NexusReadBlobs(*FCursor, FFields, PhyRec, nullptr, Blobs);
}

void TidaNexusTable::ReadNamedBlobs(
    const TnxRecord& PhyRec, const QStringList& Names, TBlobStreams& Blobs)
{
    NexusReadBlobs(*FCursor, FFields, PhyRec, &Names, Blobs);
}

// Only data-mode, blob-kind fields that are not ignored are read, and names match
// case-insensitively. A field holding no integer blob number, or number 0, keeps a null slot. A
// failed read raises idaTblCannotReadBlob with the engine code, and streams read before it stay in
// Blobs.
void NexusReadBlobs(TnxCursor& Cursor, const TidaFieldsInfo& Fields, const TnxRecord& PhyRec,
    const QStringList* Names, TBlobStreams& Blobs)
{
    Blobs.assign(size_t(PhyRec.FieldCount()), nullptr);
    for (const TidaFieldInfo& Info : Fields) {
        if (Info.Ignore || Info.Def.Mode != fmData || !IsBlobKind(Info.Def.DataType))
            continue;
        if (Names && !Names->contains(Info.Def.Name, Qt::CaseInsensitive))
            continue;
        const TnxValue& Value = PhyRec.GetRecordField(Info.PhyIndex);
        const auto* BlobNo = std::get_if<qint64>(&Value);
        if (!BlobNo || *BlobNo == 0 || size_t(Info.PhyIndex) >= Blobs.size())
            continue;
        std::shared_ptr<IStream> Stream = NewMemoryIStream();
        const TnxResult Result = NexusReadBlobStream(Cursor, Info.PhyIndex, *BlobNo, Stream);
        if (!Result.Ok())
            RaiseNexusError(idaTblCannotReadBlob, Result.Code(), QString());
        Blobs[size_t(Info.PhyIndex)] = Stream;
    }
}

void TidaNexusTable::ReadBatchBlobs(const TnxRecord& PhyRec, TBlobStreams& Blobs)
{
    NexusBatchBlobs(FFields, PhyRec, Blobs);
}

// The record carries blob contents in place as byte arrays. An empty or non-byte value leaves the
// slot null. Unlike NexusReadBlobs, fields of any mode are taken.
void NexusBatchBlobs(const TidaFieldsInfo& Fields, const TnxRecord& PhyRec, TBlobStreams& Blobs)
{
    Blobs.assign(size_t(PhyRec.FieldCount()), nullptr);
    for (const TidaFieldInfo& Info : Fields) {
        if (Info.Ignore || !IsBlobKind(Info.Def.DataType) || size_t(Info.PhyIndex) >= Blobs.size())
            continue;
        if (const auto* Content = std::get_if<QByteArray>(&PhyRec.GetRecordField(Info.PhyIndex)))
            if (!Content->isEmpty())
                Blobs[size_t(Info.PhyIndex)] = StreamOf(*Content);
    }
}

// A missing stream and an empty one both make the field null, so empty content is never stored.
// StreamContent leaves each stream's position as it was.
void TidaNexusTable::PutBatchBlobs(TnxRecord& PhyRec, const TBlobStreams& Blobs)
{
    for (const TidaFieldInfo& Info : FFields) {
        if (Info.Ignore || !IsBlobKind(Info.Def.DataType))
            continue;
        const std::shared_ptr<IStream> Stream
            = size_t(Info.PhyIndex) < Blobs.size() ? Blobs[size_t(Info.PhyIndex)] : nullptr;
        const QByteArray Content = Stream ? StreamContent(*Stream) : QByteArray();
        if (Content.isEmpty())
            PhyRec.SetRecordFieldNull(Info.PhyIndex);
        else
            PhyRec.SetRecordField(Info.PhyIndex, Content);
    }
}

// The stream argument is ignored. On failure the error is raised before the field is changed, and
// on success the field holds the new blob number, which WriteBlob needs.
void TidaNexusTable::CreateBlob(TnxRecord& PhyRec, int FieldNo, const std::shared_ptr<IStream>&)
{
    qint64 BlobNo = 0;
    const TnxResult Result = FCursor->BlobCreate(FieldNo, BlobNo);
    if (!Result.Ok())
        RaiseNexusError(idaTblCannotWriteBlob, Result.Code(), QString());
    PhyRec.SetRecordField(FieldNo, BlobNo);
}

void TidaNexusTable::WriteBlob(
    TnxRecord& PhyRec, int FieldNo, const std::shared_ptr<IStream>& Stream)
{
    // The field must already hold an integer blob number, such as one from CreateBlob; otherwise
    // nxeInvalidBlob is raised.
    const auto* BlobNo = std::get_if<qint64>(&PhyRec.GetRecordField(FieldNo));
    const TnxResult Result
        = BlobNo ? WriteBlobStream(FieldNo, Stream, *BlobNo) : TnxResult(nxeInvalidBlob);
    if (!Result.Ok())
        RaiseNexusError(idaTblCannotWriteBlob, Result.Code(), QString());
}

void TidaNexusTable::FreeBlob(TnxRecord& PhyRec, int FieldNo)
{
    // A field without a blob number simply becomes null, because a default TnxResult counts as
    // success. On failure the field keeps its number.
    const auto* BlobNo = std::get_if<qint64>(&PhyRec.GetRecordField(FieldNo));
    const TnxResult Result = BlobNo ? FCursor->BlobFree(FieldNo, *BlobNo) : TnxResult();
    if (!Result.Ok())
        RaiseNexusError(idaTblCannotWriteBlob, Result.Code(), QString());
    PhyRec.SetRecordFieldNull(FieldNo);
}

TnxResult TidaNexusTable::ReadBlobStream(
    int FieldNo, qint64 BlobNo, const std::shared_ptr<IStream>& Stream)
{
    return NexusReadBlobStream(*FCursor, FieldNo, BlobNo, Stream);
}

// Each call reads up to kBlobChunk bytes at offset Read and appends them at the stream's current
// position. A 300000-byte blob arrives as 131072, 131072 and 37856 bytes, and reading stops at an
// empty chunk or an error. nxeEndOfBlob and nxeExternalBlobFile count as success, keeping the
// content read so far, and the stream is rewound either way.
TnxResult NexusReadBlobStream(
    TnxCursor& Cursor, int FieldNo, qint64 BlobNo, const std::shared_ptr<IStream>& Stream)
{
    TnxResult Result;
    quint64 Read = 0;
    for (;;) {
        QByteArray Chunk;
        Result = Cursor.BlobRead(FieldNo, BlobNo, Read, kBlobChunk, Chunk);
        if (!Result.Ok() || Chunk.isEmpty())
            break;
        IStreamWriteBuffer(*Stream, Chunk.constData(), Chunk.size());
        Read += quint64(Chunk.size());
    }
    Stream->Seek(0, soBeginning);
    if (Result.Code() == nxeEndOfBlob || Result.Code() == nxeExternalBlobFile)
        return TnxResult();
    return Result;
}

TnxResult TidaNexusTable::WriteBlobStream(
    int FieldNo, const std::shared_ptr<IStream>& Stream, qint64 BlobNo)
{
    // Truncating first means shorter content leaves no old tail. A null stream therefore leaves
    // the blob empty.
    TnxResult Result = FCursor->BlobTruncate(FieldNo, BlobNo, 0);
    if (!Result.Ok() || !Stream)
        return Result;
    QByteArray Chunk(qsizetype(kBlobChunk), Qt::Uninitialized);
    Stream->Seek(0, soBeginning);
    quint64 Offset = 0;
    // Every pass writes whatever Read returned, even nothing, and a short read ends the loop.
    // 262144 bytes are written as 131072 at offset 0, 131072 at 131072, then an empty write at
    // 262144.
    for (;;) {
        const std::int64_t Got = Stream->Read(Chunk.data(), kBlobChunk);
        Result = FCursor->BlobWrite(FieldNo, BlobNo, Offset, Chunk.left(qsizetype(Got)));
        if (!Result.Ok() || Got < std::int64_t(kBlobChunk))
            break;
        Offset += quint64(Got);
    }
    return Result;
}

void TidaNexusTable::SetKeyFields(
    void* Rec, const TidaValues& Values, const TidaIndexInfo& IndexInfo)
{
    // Values beyond the index's key fields have no field to go to and are left out.
    const size_t Count = std::min(Values.size(), IndexInfo.Fields.size());
    // Value i goes into the field that key field i names. A bytes or stream value throws, and the
    // values already written stay in Rec.
    for (size_t I = 0; I < Count; ++I) {
        const TidaValue& Value = Values[I];
        if (Value.Kind() == TidaValue::vkBytes || Value.Kind() == TidaValue::vkStream)
            throw std::runtime_error("TidaNexusTable.SetKeyFields: field type not supported");
        SetValue(Rec, IndexInfo.Fields[I].Index, Value);
    }
}
