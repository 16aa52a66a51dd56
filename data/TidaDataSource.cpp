/*
 * Implements the record-buffer side of a record source: metadata look-ups, error state, the named
 * filter list, and the reading, writing, emptying, copying and comparing of field values inside
 * caller-owned byte buffers. Each value operation resolves a field to its TidaFieldInfo and then
 * works at that field's LogOffset. Reads go through IdaFieldRead and, in GetValue, through the
 * optional stored procedure. Writes go through IdaFieldWrite, so texts, blobs and pictures are
 * handled as counted slot references and every other type is handled as raw bytes. The filter list
 * and the dataset are linked: filter changes reset the dataset bound in GetDataSet.
 */
#include "data/TidaDataSource.h"

#include "data/IdaFieldReferences.h"
#include "data/IdaRecordSlots.h"
#include "data/IdaTableHeader.h"
#include "data/TidaDataSet.h"
#include "foundation/Base64.h"
#include "foundation/DateTime.h"
#include "foundation/Streams.h"
#include "foundation/TextForms.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Bounds of a date value as read: 1 January 0100 and 31 December 9999, 23:59:59.999.
constexpr double kMinDate = -657434.0;
// Dates read from a buffer are clamped into this range before they become a TDateTime, so stray
// bytes cannot yield a date outside it.
constexpr double kMaxDate = 2958465.9999999884;
// Tolerances of the comparisons.
constexpr double kFloatTolerance = 0.000001;
// One second expressed as a fraction of a day, with a day counted as 1.0. Time and date-time
// comparisons treat values closer than this as equal.
constexpr double kOneSecond = 1.0 / kSecondsPerDay;

// Every bounds failure raises EIndexError with the operation name and the offending index in the
// text.
[[noreturn]] void OutOfBounds(const char* Operation, int Index)
{
    throw EIndexError(
        QStringLiteral("TidaTable.%1: Index out of bounds (%2)").arg(Operation).arg(Index));
}

// Lists the types whose buffer slot holds a counted reference instead of the value itself. These
// slots must be released or assigned through the slot helpers and never zero-filled or copied as
// raw bytes.
bool IsReferenceType(TidaFieldType Type)
{
    switch (Type) {
    case idaBlob:
    case idaPicture:
    case idaUniString:
    case idaUniText:
    case idaAnsiString:
    case idaAnsiText:
        return true;
    default:
        return false;
    }
}

// memcpy lets a value be read at any byte offset, including offsets not aligned for T.
template <typename T> T ReadAt(const void* Rec, int Offset)
{
    T Value;
    std::memcpy(&Value, static_cast<const std::uint8_t*>(Rec) + Offset, sizeof(T));
    return Value;
}

// The write counterpart of ReadAt, again through memcpy so that unaligned offsets work.
template <typename T> void WriteAt(void* Rec, int Offset, T Value)
{
    std::memcpy(static_cast<std::uint8_t*>(Rec) + Offset, &Value, sizeof(T));
}

const void* SlotAt(const void* Rec, int Offset)
{
    return static_cast<const std::uint8_t*>(Rec) + Offset;
}

void* SlotAt(void* Rec, int Offset)
{
    return static_cast<std::uint8_t*>(Rec) + Offset;
}

// Uses only operator<, so two NaN doubles compare as 0 (equal).
template <typename T> TValueRelationship Order(T Left, T Right)
{
    return Left < Right ? -1 : (Right < Left ? 1 : 0);
}

// Reduces memcmp-style or string-compare results to exactly -1, 0 or 1.
TValueRelationship Sign(int Value)
{
    return Value < 0 ? -1 : (Value > 0 ? 1 : 0);
}

// Keeps the sign of the value, so a negative date such as -1.25 gives -0.25.
double Frac(double Value)
{
    return Value - std::trunc(Value);
}

// The value's plain text; none for byte arrays and streams.
QString PlainText(const TidaValue& Value)
{
    if (Value.Kind() == TidaValue::vkBytes || Value.Kind() == TidaValue::vkStream)
        return QString();
    return Value.AsString();
}

// Folds only the ASCII letters a–z, by subtracting 32; every other UTF-16 unit is returned
// unchanged.
char16_t AsciiUpper(char16_t Unit)
{
    return (Unit >= u'a' && Unit <= u'z') ? static_cast<char16_t>(Unit - 32) : Unit;
}

// Empties a stored field: drops its reference or zero-fills its bytes.
void NullFieldBytes(const TidaFieldInfo& Info, void* Rec)
{
    void* Slot = SlotAt(Rec, Info.LogOffset);
    if (IsReferenceType(Info.Def.DataType))
        IdaSlotRelease(Slot);
    else if (Info.LogSize > 0)
        std::memset(Slot, 0, static_cast<std::size_t>(Info.LogSize));
}

}  // namespace

// The source starts with no database hold; FHoldsDatabase stays false until DatabaseReferenced is
// called.
TidaDataSource::TidaDataSource(
    std::shared_ptr<IidaDatabase> Database, const QString& Name, const QString& Password)
    : FName(Name)
    , FPassword(Password)
    , FDatabase(std::move(Database))
{
}

TidaDataSource::~TidaDataSource()
{
    // The dataset was bound to this source in GetDataSet, so it is freed before the source starts
    // to close. Because derived parts are already destroyed at this point, only this class's Close
    // can run, and the call is qualified to say so.
    FDataSet.reset();
    try {
        TidaDataSource::Close();
    } catch (...) {
        // a database never lets an exception out of ReferenceClose
    }
}

void TidaDataSource::DatabaseReferenced()
{
    FHoldsDatabase = true;
}

void TidaDataSource::Close()
{
    if (!FHoldsDatabase)
        return;
    // The flag is cleared before ReferenceClose, so a second Close, such as the destructor's after
    // an explicit one, releases nothing again, even if ReferenceClose throws.
    FHoldsDatabase = false;
    if (FDatabase)
        FDatabase->ReferenceClose();
}

// Structure and identity ------------------------------------------------------------------------

QString TidaDataSource::GetName()
{
    return FName;
}

QString TidaDataSource::GetPassword()
{
    return FPassword;
}

TIdaFullName TidaDataSource::GetFullName()
{
    return TIdaFullName::Make(FDatabase ? FDatabase->GetName() : QString(), FName, FPassword);
}

std::shared_ptr<IidaDatabase> TidaDataSource::GetDatabase()
{
    return FDatabase;
}

int TidaDataSource::GetFieldCount()
{
    return static_cast<int>(FFields.size());
}

int TidaDataSource::GetIndexCount()
{
    return static_cast<int>(FIndices.size());
}

TidaField TidaDataSource::GetFields(int Index)
{
    if (Index < 0 || Index >= GetFieldCount())
        OutOfBounds("GetFields", Index);
    return FFields[Index].Def;
}

TidaIndex TidaDataSource::GetIndices(int Index)
{
    if (Index < 0 || Index >= GetIndexCount())
        OutOfBounds("GetIndices", Index);
    return FIndices[Index].Def;
}

TidaFields TidaDataSource::GetFieldDefs()
{
    TidaFields Defs;
    Defs.reserve(FFields.size());
    for (const TidaFieldInfo& Info : FFields)
        Defs.push_back(Info.Def);
    return Defs;
}

TidaIndices TidaDataSource::GetIndexDefs()
{
    TidaIndices Defs;
    Defs.reserve(FIndices.size());
    for (const TidaIndexInfo& Info : FIndices)
        Defs.push_back(Info.Def);
    return Defs;
}

TidaFieldsInfo TidaDataSource::GetFieldsInfo()
{
    return FFields;
}

TidaIndicesInfo TidaDataSource::GetIndicesInfo()
{
    return FIndices;
}

// The record size is the sum of every field's LogSize, ignored and calculated fields included. For
// example, fields of 4, 8 and 1 bytes give 13.
int TidaDataSource::GetRecordSize()
{
    int Size = 0;
    for (const TidaFieldInfo& Info : FFields)
        Size += Info.LogSize;
    return Size;
}

QString TidaDataSource::GetActiveIndex()
{
    return FActiveIndex;
}

QString TidaDataSource::GetPrimaryIndexName()
{
    for (const TidaIndexInfo& Info : FIndices)
        if (Info.Def.Primary)
            return Info.Def.Name;
    return QString();
}

// Index -1 means "no index" and is answered before the bounds check; any other out-of-range pair
// raises with both numbers in the text.
QString TidaDataSource::GetIndexFields(int Index, int FieldIndex)
{
    if (Index == -1)
        return QString();
    if (Index < 0 || Index >= GetIndexCount() || FieldIndex < 0
        || FieldIndex >= static_cast<int>(FIndices[Index].Fields.size()))
        throw EIndexError(QStringLiteral("TidaTable.GetIndexFields: Index out of bounds (%1/%2)")
                              .arg(Index)
                              .arg(FieldIndex));
    return FIndices[Index].Fields[FieldIndex].Def.Name;
}

int TidaDataSource::GetIndexFieldCount(int Index)
{
    if (Index == -1)
        return 0;
    if (Index < 0 || Index >= GetIndexCount())
        OutOfBounds("GetIndexFieldCount", Index);
    return static_cast<int>(FIndices[Index].Fields.size());
}

// This is a linear scan with SameText. When several fields share a name, the lowest position wins.
int TidaDataSource::FieldIndex(const QString& FieldName)
{
    for (int I = 0; I < GetFieldCount(); ++I)
        if (SameText(FFields[I].Def.Name, FieldName))
            return I;
    return -1;
}

int TidaDataSource::IndexIndex(const QString& IndexName)
{
    for (int I = 0; I < GetIndexCount(); ++I)
        if (SameText(FIndices[I].Def.Name, IndexName))
            return I;
    return -1;
}

void TidaDataSource::ActivatePrimaryIndex()
{
    SetActiveIndex(GetPrimaryIndexName());
}

QString TidaDataSource::GetFieldCaption(int Index)
{
    if (Index < 0 || Index >= GetFieldCount())
        OutOfBounds("GetFieldCaption", Index);
    return FFields[Index].Def.Caption;
}

void TidaDataSource::SetFieldCaption(int Index, const QString& Value)
{
    if (Index < 0 || Index >= GetFieldCount())
        OutOfBounds("SetFieldCaption", Index);
    FFields[Index].Def.Caption = Value;
}

// Errors ----------------------------------------------------------------------------------------

TIdaError TidaDataSource::GetLastError()
{
    return FLastError;
}

QString TidaDataSource::GetLastErrorText()
{
    return IdaErrorText(FLastError);
}

bool TidaDataSource::GetExceptionOnError()
{
    return FExceptionOnError;
}

void TidaDataSource::SetExceptionOnError(bool Value)
{
    FExceptionOnError = Value;
}

// When exceptions are switched on, a stored error raises through CheckIdaError. When they are off,
// the result only reports whether FLastError holds idaNone.
bool TidaDataSource::CheckLastError()
{
    if (FExceptionOnError)
        CheckIdaError(FLastError);
    return FLastError.Number == idaNone;
}

// Filters and look-ups --------------------------------------------------------------------------

bool TidaDataSource::HasFilters()
{
    return !FFilters.empty();
}

int TidaDataSource::GetFilterCount()
{
    return static_cast<int>(FFilters.size());
}

TidaFilter TidaDataSource::GetFilters(int Index)
{
    if (Index < 0 || Index >= GetFilterCount())
        OutOfBounds("GetFilters", Index);
    return TidaFilter {FFilters[Index].Name, FFilters[Index].Definition};
}

TidaFilters TidaDataSource::GetFilterDefs()
{
    TidaFilters Defs;
    Defs.reserve(FFilters.size());
    for (const TidaFilterInfo& Info : FFilters)
        Defs.push_back(TidaFilter {Info.Name, Info.Definition});
    return Defs;
}

void TidaDataSource::FilterInfoAdd(const TidaFilterInfo& Info)
{
    // The duplicate check runs before push_back, so a refused filter leaves both the list and the
    // dataset untouched.
    if (FindFilterInfo(Info.Name))
        throw std::runtime_error("TidaDataSource.FilterInfoAdd: duplicate filter name");
    FFilters.push_back(Info);
    if (FDataSet)
        FDataSet->FilterChanged();
}

void TidaDataSource::FilterInfoRemove(const QString& Name)
{
    const std::size_t Before = FFilters.size();
    if (Name == QLatin1String("*")) {
        FFilters.clear();
    } else {
        // The scan runs backwards because each removal moves the last entry into slot I. That
        // entry has already been examined, so no entry is skipped. Removing A from [A, B, A] goes
        // [A, B] and then [B]; the remaining entries can change position.
        for (auto I = static_cast<std::ptrdiff_t>(FFilters.size()) - 1; I >= 0; --I) {
            if (!SameText(FFilters[I].Name, Name))
                continue;
            FFilters[I] = FFilters.back();
            FFilters.pop_back();
        }
    }
    // The size comparison keeps a removal that matched nothing, or "*" on an empty list, from
    // resetting the dataset.
    if (FDataSet && FFilters.size() != Before)
        FDataSet->FilterChanged();
}

const TidaFieldInfo* TidaDataSource::FindFieldInfo(const QString& Name) const
{
    for (const TidaFieldInfo& Info : FFields)
        if (SameText(Info.Def.Name, Name))
            return &Info;
    return nullptr;
}

const TidaIndexInfo* TidaDataSource::FindIndexInfo(const QString& Name) const
{
    for (const TidaIndexInfo& Info : FIndices)
        if (SameText(Info.Def.Name, Name))
            return &Info;
    return nullptr;
}

const TidaFilterInfo* TidaDataSource::FindFilterInfo(const QString& Name) const
{
    for (const TidaFilterInfo& Info : FFilters)
        if (SameText(Info.Name, Name))
            return &Info;
    return nullptr;
}

bool TidaDataSource::HasBlobFields() const
{
    // Only data-mode fields count. Short strings are excluded because they are bounded by
    // DataSize.
    return std::any_of(FFields.begin(), FFields.end(), [](const TidaFieldInfo& Info) {
        const TidaFieldType Type = Info.Def.DataType;
        return Info.Def.Mode == fmData
            && (Type == idaBlob || Type == idaPicture || Type == idaUniText || Type == idaAnsiText);
    });
}

bool TidaDataSource::HasCalculatedFields() const
{
    return std::any_of(FFields.begin(), FFields.end(),
        [](const TidaFieldInfo& Info) { return Info.Def.Mode == fmCalculated; });
}

TidaStoredProcedure TidaDataSource::GetStoredProc()
{
    return FStoredProc;
}

void TidaDataSource::SetStoredProc(const TidaStoredProcedure& Value)
{
    FStoredProc = Value;
}

TidaDataSet* TidaDataSource::GetDataSet()
{
    if (!FDataSet)
        FDataSet = std::make_unique<TidaDataSet>();
    // SetDataSource is called on every request, not only on creation, so a caller always gets a
    // dataset freshly bound to this source.
    FDataSet->SetDataSource(this);
    FLastError = EmptyIdaError;
    return FDataSet.get();
}

// Values ----------------------------------------------------------------------------------------

const TidaFieldInfo* TidaDataSource::StoredField(int Field) const
{
    // This returns nullptr in four cases: out of range, ignored, calculated, or without a buffer
    // offset. GetTrueValue and RecordNullField then produce null or do nothing instead of raising.
    if (Field < 0 || Field >= static_cast<int>(FFields.size()))
        return nullptr;
    const TidaFieldInfo& Info = FFields[Field];
    if (Info.Ignore || Info.Def.Mode == fmCalculated || Info.LogOffset < 0)
        return nullptr;
    return &Info;
}

TidaValue IdaFieldRead(const TidaFieldInfo& Field, const void* Rec)
{
    const TidaFieldInfo* Info = &Field;
    // IdaFieldRead repeats the storage checks because other routines call it directly with a field
    // description, bypassing StoredField.
    if (Info->Ignore || Info->Def.Mode == fmCalculated || Info->LogOffset < 0)
        return TidaValue();
    const int At = Info->LogOffset;
    // The slot helpers for streams and strings may throw. Any std::exception turns the read into a
    // null value instead of propagating.
    try {
        switch (Info->Def.DataType) {
        case idaAutoInc:
        case idaWord32:
            return TidaValue::Integer(ReadAt<std::uint32_t>(Rec, At), TidaValue::itUInt32);
        case idaBoolean:
            return TidaValue(ReadAt<std::uint8_t>(Rec, At) != 0);
        case idaByte:
            return TidaValue::Integer(ReadAt<std::uint8_t>(Rec, At), TidaValue::itUInt8);
        case idaWord16:
            return TidaValue::Integer(ReadAt<std::uint16_t>(Rec, At), TidaValue::itUInt16);
        case idaInt8:
            return TidaValue::Integer(ReadAt<std::int8_t>(Rec, At), TidaValue::itInt8);
        case idaInt16:
            return TidaValue::Integer(ReadAt<std::int16_t>(Rec, At), TidaValue::itInt16);
        case idaInt32:
            return TidaValue::Integer(ReadAt<std::int32_t>(Rec, At), TidaValue::itInt32);
        case idaInt64:
            return TidaValue::Integer(ReadAt<std::int64_t>(Rec, At), TidaValue::itInt64);
        case idaSingle:
            return TidaValue(static_cast<double>(ReadAt<float>(Rec, At)));
        case idaDouble:
        case idaExtended:
            return TidaValue(ReadAt<double>(Rec, At));
        case idaDate:
            // Only idaDate is clamped; time and date-time values are passed through as stored.
            return TidaValue(TDateTime(std::clamp(ReadAt<double>(Rec, At), kMinDate, kMaxDate)));
        case idaTime:
        case idaDateTime:
            return TidaValue(TDateTime(ReadAt<double>(Rec, At)));
        case idaByteArray:
            return TidaValue(
                QByteArray(static_cast<const char*>(SlotAt(Rec, At)), std::max(Info->LogSize, 0)));
        case idaBlob:
        case idaPicture:
            return TidaValue(IdaSlotStream(SlotAt(Rec, At)));
        case idaUniChar:
        case idaAnsiChar:
            // Unicode and ANSI character fields both occupy one 16-bit unit in the buffer.
            return TidaValue(QString(QChar(ReadAt<char16_t>(Rec, At))));
        case idaUniString:
        case idaUniText:
        case idaAnsiString:
        case idaAnsiText:
            return TidaValue(IdaSlotString(SlotAt(Rec, At)));
        default:
            return TidaValue();
        }
    } catch (const std::exception&) {
        return TidaValue();
    }
}

TidaValue TidaDataSource::GetTrueValue(const void* Rec, int Field)
{
    const TidaFieldInfo* Info = StoredField(Field);
    return Info ? IdaFieldRead(*Info, Rec) : TidaValue();
}

TidaValue TidaDataSource::GetTrueValue(const void* Rec, const QString& Field)
{
    return GetTrueValue(Rec, FieldIndex(Field));
}

TidaValue TidaDataSource::GetValue(const void* Rec, int Field)
{
    if (Field < 0 || Field >= GetFieldCount())
        return TidaValue();
    // The stored procedure may replace Value in place, for example with display text, which
    // IdaDisplayText then returns unchanged.
    TidaValue Value = GetTrueValue(Rec, Field);
    if (FStoredProc)
        FStoredProc(Rec, Field, FFields[Field].Def.Name, Value);
    return Value;
}

TidaValue TidaDataSource::GetValue(const void* Rec, const QString& Field)
{
    return GetValue(Rec, FieldIndex(Field));
}

TidaValue TidaDataSource::GetValueDef(
    const void* Rec, const QString& Field, const TidaValue& Default)
{
    TidaValue Value = GetValue(Rec, Field);
    // A non-null stored value is returned as is, even when it is zero or empty text.
    return Value.IsNull() ? Default : Value;
}

// Nulls give empty text. The switch maps each field type to its display form, and types it does
// not list fall back to PlainText.
QString IdaDisplayText(TidaFieldType Type, const TidaValue& Value)
{
    if (Value.IsNull())
        return QString();
    if (Value.IsString())  // a stored procedure may give display text
        return Value.AsString();
    switch (Type) {
    case idaBoolean:
        // Booleans show as "ano" or "ne" when the value is boolean or numeric; any other kind
        // shows its plain text.
        if (Value.Kind() == TidaValue::vkBoolean || Value.IsNumeric())
            return Value.AsBool() ? QStringLiteral("ano") : QStringLiteral("ne");
        return PlainText(Value);
    case idaByte:
    case idaWord16:
    case idaWord32:
    case idaInt8:
    case idaInt16:
    case idaInt32:
    case idaSingle:
    case idaDouble:
    case idaExtended:
        return Value.IsNumeric() ? FormatNumber(Value.AsDouble(), 3, false) : PlainText(Value);
    case idaDate:
    case idaTime:
    case idaDateTime:
        try {
            const QString Text = DateTimeToStr(Value.AsDateTime());
            return Text == DateTimeToStr(TDateTime(0)) ? QString() : Text;
        } catch (const std::exception&) {
            return QStringLiteral("???");
        }
    case idaByteArray:
        return QStringLiteral("<pole>");
    case idaBlob:
    case idaPicture:
        // Blob and picture values are shown by their stream size in bytes. A non-stream value
        // shows nothing.
        if (Value.Kind() != TidaValue::vkStream)
            return QString();
        return (Type == idaBlob ? QStringLiteral("<data %1 B>") : QStringLiteral("<obr %1 B>"))
            .arg(FormatNumber(
                static_cast<double>(GetIStreamSize(Value.AsStream().get())), 0, false));
    default:
        return PlainText(Value);
    }
}

QString TidaDataSource::GetValueAsString(const void* Rec, int Field)
{
    // Unlike GetValue, which returns null for an unknown field, this raises EIndexError; a name
    // that FieldIndex cannot find therefore raises as well.
    if (Field < 0 || Field >= GetFieldCount())
        OutOfBounds("GetValueAsString", Field);
    const TidaValue Value = GetValue(Rec, Field);
    return IdaDisplayText(FFields[Field].Def.DataType, Value);
}

QString TidaDataSource::GetValueAsString(const void* Rec, const QString& Field)
{
    return GetValueAsString(Rec, FieldIndex(Field));
}

// IdaFieldWrite does not check Ignore; SetValue refuses ignored fields before calling it.
void IdaFieldWrite(const TidaFieldInfo& Info, void* Rec, const TidaValue& Value)
{
    if (Info.Def.Mode == fmCalculated || Info.LogOffset < 0)
        return;
    if (Value.IsNull()) {
        // A null value empties the field: reference slots are released and plain fields are
        // zero-filled.
        NullFieldBytes(Info, Rec);
        return;
    }
    const int At = Info.LogOffset;
    switch (Info.Def.DataType) {
    case idaAutoInc:
        WriteAt<std::int32_t>(Rec, At, 0);  // the engine numbers the record when it is added
        break;
    case idaBoolean:
        WriteAt<std::uint8_t>(Rec, At, Value.AsBool() ? 1 : 0);
        break;
    case idaByte:
    case idaInt8:
        // Signed and unsigned 8-bit and 16-bit fields are written by truncating the integer. For
        // example, 300 stored in a byte field becomes 44.
        WriteAt<std::uint8_t>(Rec, At, static_cast<std::uint8_t>(Value.AsInteger()));
        break;
    case idaWord16:
    case idaInt16:
        WriteAt<std::uint16_t>(Rec, At, static_cast<std::uint16_t>(Value.AsInteger()));
        break;
    case idaInt32:
        WriteAt<std::int32_t>(Rec, At, Value.AsInteger());
        break;
    case idaWord32:
        WriteAt<std::uint32_t>(Rec, At, static_cast<std::uint32_t>(Value.AsInt64()));
        break;
    case idaInt64:
        WriteAt<std::int64_t>(Rec, At, Value.AsInt64());
        break;
    case idaSingle: {
        const double Double = Value.AsDouble();
        // Only finite doubles beyond FLT_MAX raise. Infinities and NaN are narrowed to float
        // unchanged.
        if (std::isfinite(Double) && std::fabs(Double) > FLT_MAX)
            throw EVariantError("Floating point overflow");
        WriteAt<float>(Rec, At, static_cast<float>(Double));
        break;
    }
    case idaDouble:
    case idaExtended:
    case idaDate:
    case idaTime:
    case idaDateTime:
        WriteAt<double>(Rec, At, Value.AsDouble());
        break;
    case idaByteArray: {
        const QByteArray& Bytes = Value.AsBytes();
        if (Bytes.size() > Info.LogSize)
            throw EVariantError(
                QStringLiteral("TidaTable.SetValue: byte array longer than the field (%1)")
                    .arg(Info.Def.Name)
                    .toStdString());
        // Only the array's own bytes are copied. A shorter array leaves the field's remaining
        // bytes as they were.
        std::memcpy(SlotAt(Rec, At), Bytes.constData(), static_cast<std::size_t>(Bytes.size()));
        break;
    }
    case idaBlob:
    case idaPicture:
        IdaSlotSetStream(SlotAt(Rec, At), Value.AsStream());
        break;
    case idaUniChar:
    case idaAnsiChar: {
        const QString Text = Value.AsString();
        // Only the first UTF-16 unit of the text is stored; an empty text stores 0.
        WriteAt<char16_t>(Rec, At, Text.isEmpty() ? u'\0' : Text.front().unicode());
        break;
    }
    case idaUniString:
    case idaAnsiString:
        // Short strings are cut to DataSize UTF-16 units. For example, "abcdef" in a field with
        // DataSize 4 is stored as "abcd".
        IdaSlotSetString(SlotAt(Rec, At), Value.AsString().left(Info.Def.DataSize));
        break;
    case idaUniText:
    case idaAnsiText:
        // Long texts are stored without any length limit.
        IdaSlotSetString(SlotAt(Rec, At), Value.AsString());
        break;
    default:
        break;
    }
}

void TidaDataSource::SetValue(void* Rec, int Field, const TidaValue& Value)
{
    if (Field < 0 || Field >= GetFieldCount())
        OutOfBounds("SetValue", Field);
    const TidaFieldInfo& Info = FFields[Field];
    // An out-of-range index raises EIndexError; an ignored field raises a plain runtime_error
    // naming the field.
    if (Info.Ignore)
        throw std::runtime_error(
            QStringLiteral("TidaTable.SetValue: Cannot set non-data field (%1)")
                .arg(Info.Def.Name)
                .toStdString());
    IdaFieldWrite(Info, Rec, Value);
}

void TidaDataSource::SetValue(void* Rec, const QString& Field, const TidaValue& Value)
{
    SetValue(Rec, FieldIndex(Field), Value);
}

TidaValue TidaDataSource::GetXMLValue(const void* Rec, int Field)
{
    const TidaValue Value = GetTrueValue(Rec, Field);
    if (Value.IsNull())
        return Value;
    // GetTrueValue returns null for an out-of-range Field, so FFields is indexed here only for a
    // valid field.
    switch (FFields[Field].Def.DataType) {
    case idaSingle:
    case idaDouble:
    case idaExtended:
    case idaDate:
    case idaTime:
    case idaDateTime:
    case idaByteArray:
    case idaBlob:
    case idaPicture: {
        bool Coded = false;
        // Only the floating-point, date, byte-array and stream types get a text form; other types
        // are returned as their stored values.
        const Variant Text = XmlFieldValue(FFields[Field].Def.DataType, Value, Coded);
        return Text.IsNull() ? TidaValue() : TidaValue(Text.ToString());
    }
    default:
        return Value;
    }
}

TidaValue TidaDataSource::GetXMLValue(const void* Rec, const QString& Field)
{
    return GetXMLValue(Rec, FieldIndex(Field));
}

void TidaDataSource::SetXMLValue(void* Rec, int Field, const TidaValue& Value)
{
    TidaValue Converted;
    // Conversion from XML text happens only for a non-null value and a valid field. Otherwise
    // Value reaches SetValue untouched, and an unknown field raises there.
    if (!Value.IsNull() && Field >= 0 && Field < GetFieldCount()) {
        try {
            switch (FFields[Field].Def.DataType) {
            case idaSingle:
            case idaDouble:
            case idaExtended:
                Converted = StrDotToFloat(Value.AsString(), 0);
                break;
            case idaDate:
            case idaTime:
            case idaDateTime:
                Converted = IsoToDateTime(Value.AsString());
                break;
            case idaByteArray:
                Converted = TidaValue(DecodeTextToBytes(Value.AsString()));
                break;
            case idaBlob:
            case idaPicture:
                Converted = TidaValue(DecodeTextToNewIStream(Value.AsString()));
                break;
            default:
                Converted = Value;
                break;
            }
        } catch (const std::exception&) {
            // Any failed parse becomes null, so SetValue empties the field instead of keeping
            // stale content.
            Converted = TidaValue();
        }
    } else {
        Converted = Value;
    }
    SetValue(Rec, Field, Converted);
}

void TidaDataSource::SetXMLValue(void* Rec, const QString& Field, const TidaValue& Value)
{
    SetXMLValue(Rec, FieldIndex(Field), Value);
}

// Record buffers --------------------------------------------------------------------------------

void TidaDataSource::NullField(const TidaFieldInfo& Info, void* Rec) const
{
    NullFieldBytes(Info, Rec);
}

void TidaDataSource::RecordNull(void* Rec)
{
    // Ignored fields and fields without an offset are skipped. Every other field is released or
    // zero-filled, calculated ones included.
    for (const TidaFieldInfo& Info : FFields)
        if (!Info.Ignore && Info.LogOffset >= 0)
            NullField(Info, Rec);
}

bool TidaDataSource::RecordIsNull(const void* Rec)
{
    const auto* Bytes = static_cast<const std::uint8_t*>(Rec);
    // The buffer counts as null only when every byte over GetRecordSize is zero, reference slots
    // included.
    const int Size = GetRecordSize();
    return std::all_of(Bytes, Bytes + Size, [](std::uint8_t Byte) { return Byte == 0; });
}

void TidaDataSource::RecordNullField(void* Rec, int Field)
{
    // Fields without storage are silently skipped, and so are unknown names, which arrive here as
    // -1.
    if (const TidaFieldInfo* Info = StoredField(Field))
        NullField(*Info, Rec);
}

void TidaDataSource::RecordNullField(void* Rec, const QString& Field)
{
    RecordNullField(Rec, FieldIndex(Field));
}

bool IdaFieldHoldsReference(const TidaFieldInfo& Info)
{
    // True for fields that own a slot reference; RecordNullDynFields and the stream routines rely
    // on this test.
    return !Info.Ignore && Info.LogOffset >= 0 && IsReferenceType(Info.Def.DataType);
}

void TidaDataSource::RecordNullDynFields(void* Rec)
{
    // Only reference slots are released; plain bytes keep their values.
    for (const TidaFieldInfo& Info : FFields)
        if (IdaFieldHoldsReference(Info))
            IdaSlotRelease(SlotAt(Rec, Info.LogOffset));
}

void TidaDataSource::RecordCopy(const void* Src, void* Dest, bool WithBlobs)
{
    for (const TidaFieldInfo& Info : FFields) {
        if (Info.Ignore || Info.LogOffset < 0)
            continue;
        const void* From = SlotAt(Src, Info.LogOffset);
        void* To = SlotAt(Dest, Info.LogOffset);
        switch (Info.Def.DataType) {
        case idaUniString:
        case idaAnsiString:
            // IdaSlotAssign releases Dest's old reference before taking Src's, so repeated copies
            // into the same buffer do not leak.
            IdaSlotAssign(To, From);
            break;
        case idaUniText:
        case idaAnsiText:
        case idaBlob:
        case idaPicture:
            // Without blobs, Dest's text, blob and picture slots are released, not left holding
            // old content.
            if (WithBlobs)
                IdaSlotAssign(To, From);
            else
                IdaSlotRelease(To);
            break;
        default:
            // memmove, not memcpy, so copying a buffer onto itself is defined.
            if (Info.LogSize > 0)
                std::memmove(To, From, static_cast<std::size_t>(Info.LogSize));
            break;
        }
    }
}

void TidaDataSource::RecordMove(void* Src, void* Dest)
{
    // With equal pointers there is nothing to move, and zero-filling Src would destroy the record.
    if (Src == Dest)
        return;
    const auto Size = static_cast<std::size_t>(GetRecordSize());
    std::memmove(Dest, Src, Size);
    // Zero-filling Src means its former references are not released a second time when Src is
    // later emptied.
    std::memset(Src, 0, Size);
}

TValueRelationship TidaDataSource::CompareField(
    const TidaFieldInfo& Info, const void* Rec1, const void* Rec2, bool CaseSensitive) const
{
    // Fields without storage always compare equal, so they never decide an order.
    if (Info.Ignore || Info.Def.Mode == fmCalculated || Info.LogOffset < 0)
        return 0;
    const int At = Info.LogOffset;
    switch (Info.Def.DataType) {
    case idaAutoInc:
    case idaInt32:
        return Order(ReadAt<std::int32_t>(Rec1, At), ReadAt<std::int32_t>(Rec2, At));
    case idaInt8:
        return Order(ReadAt<std::int8_t>(Rec1, At), ReadAt<std::int8_t>(Rec2, At));
    case idaInt16:
        return Order(ReadAt<std::int16_t>(Rec1, At), ReadAt<std::int16_t>(Rec2, At));
    case idaInt64:
        return Order(ReadAt<std::int64_t>(Rec1, At), ReadAt<std::int64_t>(Rec2, At));
    case idaBoolean:
        return Order(ReadAt<std::uint8_t>(Rec1, At) != 0, ReadAt<std::uint8_t>(Rec2, At) != 0);
    case idaByte:
        return Order(ReadAt<std::uint8_t>(Rec1, At), ReadAt<std::uint8_t>(Rec2, At));
    case idaWord16:
        return Order(ReadAt<std::uint16_t>(Rec1, At), ReadAt<std::uint16_t>(Rec2, At));
    case idaWord32:
        return Order(ReadAt<std::uint32_t>(Rec1, At), ReadAt<std::uint32_t>(Rec2, At));
    case idaSingle:
    case idaDouble:
    case idaExtended: {
        const double Left
            = Info.Def.DataType == idaSingle ? ReadAt<float>(Rec1, At) : ReadAt<double>(Rec1, At);
        const double Right
            = Info.Def.DataType == idaSingle ? ReadAt<float>(Rec2, At) : ReadAt<double>(Rec2, At);
        // Floats within 0.000001 of each other are equal; for example, 1.0 and 1.0000005 give 0.
        return std::fabs(Left - Right) <= kFloatTolerance ? 0 : Order(Left, Right);
    }
    case idaDate:
        // Only whole days count: 45000.25 and 45000.9 compare equal.
        return Order(std::trunc(ReadAt<double>(Rec1, At)), std::trunc(ReadAt<double>(Rec2, At)));
    case idaTime: {
        // Only the time of day counts, and values less than kOneSecond apart are equal.
        const double Left = Frac(ReadAt<double>(Rec1, At));
        const double Right = Frac(ReadAt<double>(Rec2, At));
        return std::fabs(Left - Right) < kOneSecond ? 0 : Order(Left, Right);
    }
    case idaDateTime: {
        const double Left = ReadAt<double>(Rec1, At);
        const double Right = ReadAt<double>(Rec2, At);
        return std::fabs(Left - Right) < kOneSecond ? 0 : Order(Left, Right);
    }
    case idaByteArray:
        // Byte arrays are compared bytewise over the full LogSize, with a zero-size field
        // comparing equal.
        return Info.LogSize > 0 ? Sign(std::memcmp(
                   SlotAt(Rec1, At), SlotAt(Rec2, At), static_cast<std::size_t>(Info.LogSize)))
                                : 0;
    case idaBlob:
    case idaPicture:
        // The streams come from the slots and are compared by CompareIStreams, with its result
        // reduced to a sign.
        return Sign(CompareIStreams(
            IdaSlotStream(SlotAt(Rec1, At)).get(), IdaSlotStream(SlotAt(Rec2, At)).get()));
    case idaUniChar:
    case idaAnsiChar: {
        char16_t Left = ReadAt<char16_t>(Rec1, At);
        char16_t Right = ReadAt<char16_t>(Rec2, At);
        // Case-insensitive comparison folds only a–z, so accented letters still compare by code
        // unit.
        if (!CaseSensitive) {
            Left = AsciiUpper(Left);
            Right = AsciiUpper(Right);
        }
        return Order(Left, Right);
    }
    case idaUniString:
    case idaUniText:
    case idaAnsiString:
    case idaAnsiText: {
        const QString Left = IdaSlotString(SlotAt(Rec1, At));
        const QString Right = IdaSlotString(SlotAt(Rec2, At));
        // Strings and texts use the locale-aware Ansi comparisons, chosen by the case flag.
        return Sign(CaseSensitive ? AnsiCompareStr(Left, Right) : AnsiCompareText(Left, Right));
    }
    default:
        return 0;
    }
}

TValueRelationship TidaDataSource::FieldCompare(
    const void* Rec1, const void* Rec2, int FieldIndex, bool CaseSensitive)
{
    if (FieldIndex < 0 || FieldIndex >= GetFieldCount())
        OutOfBounds("FieldCompare", FieldIndex);
    return CompareField(FFields[FieldIndex], Rec1, Rec2, CaseSensitive);
}

TValueRelationship TidaDataSource::RecordCompare(
    const void* Rec1, const void* Rec2, bool CaseSensitive)
{
    for (const TidaFieldInfo& Info : FFields) {
        // Calculated fields are skipped here, and ignored fields compare equal inside
        // CompareField, so neither can decide the result.
        if (Info.Def.Mode == fmCalculated)
            continue;
        if (const TValueRelationship Result = CompareField(Info, Rec1, Rec2, CaseSensitive))
            return Result;
    }
    return 0;
}

const TidaIndexInfo& TidaDataSource::IndexOrActive(const QString& IndexName, const char* Operation)
{
    // An empty name falls back to the active index. If that is empty too, the lookup fails and
    // raises.
    const QString Name = IndexName.isEmpty() ? FActiveIndex : IndexName;
    const int Index = IndexIndex(Name);
    if (Index < 0)
        throw std::runtime_error(QStringLiteral("TidaTable.%1: Index not found (%2)")
                                     .arg(Operation, Name)
                                     .toStdString());
    return FIndices[Index];
}

TValueRelationship TidaDataSource::RecordCompareIndexFields(
    const void* Rec1, const void* Rec2, const QString& IndexName)
{
    const TidaIndexInfo& Index = IndexOrActive(IndexName, "RecordCompareIndexFields");
    for (const TidaFieldInfo& Key : Index.Fields) {
        // Key.Index is the key's position in FFields. The comparison uses that entry, not the copy
        // held in the index description.
        if (Key.Index < 0 || Key.Index >= GetFieldCount())
            OutOfBounds("RecordCompareIndexFields", Key.Index);
        // The index's own CaseSensitive flag decides the string and character comparisons for all
        // its keys.
        if (const TValueRelationship Result
            = CompareField(FFields[Key.Index], Rec1, Rec2, Index.Def.CaseSensitive))
            return Result;
    }
    return 0;
}

void TidaDataSource::RecordSetIndexFields(
    void* Rec, std::initializer_list<TidaValue> Values, const QString& IndexName)
{
    RecordSetIndexFields(Rec, TidaValues(Values), IndexName);
}

void TidaDataSource::RecordSetIndexFields(
    void* Rec, const TidaValues& Values, const QString& IndexName)
{
    // The buffer is zeroed before the index lookup, so an unknown index still leaves an empty
    // record.
    std::memset(Rec, 0, static_cast<std::size_t>(GetRecordSize()));
    const int Index = IndexIndex(IndexName.isEmpty() ? FActiveIndex : IndexName);
    if (Index < 0)
        return;
    const TidaFieldsInfo& Keys = FIndices[Index].Fields;
    // Surplus values are ignored and surplus keys stay zero. For example, 2 values for a 3-key
    // index set the first two keys.
    const std::size_t Count = std::min(Values.size(), Keys.size());
    for (std::size_t I = 0; I < Count; ++I)
        SetValue(Rec, Keys[I].Index, Values[I]);
}

bool TidaDataSource::RecordsReadAll(
    void* Recs, int RecCount, bool WithBlobs, TidaTableReadingDirection Direction)
{
    auto* Next = static_cast<std::uint8_t*>(Recs);
    const int Size = GetRecordSize();
    int Remaining = std::max(RecCount, 0);
    while (Remaining > 0) {
        int Read = 0;
        const bool Ok = RecordsRead(Next, Remaining, Read, WithBlobs, Direction);
        // Clamping keeps a back end that reports too many, or negative, records from moving Next
        // past the caller's buffers.
        Read = std::clamp(Read, 0, Remaining);
        // Next moves by whole records. For example, with RecCount 10 and a first read of 4, it
        // advances 4 × Size and Remaining drops to 6.
        Next += static_cast<std::ptrdiff_t>(Read) * Size;
        Remaining -= Read;
        // A read that brings no record ends the loop as a failed one does.
        if (!Ok || Read == 0)
            break;
    }
    // Success means all RecCount records arrived; a count of 0 or less succeeds at once.
    return Remaining == 0;
}
