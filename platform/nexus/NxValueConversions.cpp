/*
 * Converts values between the engine's field types and the values SQLite holds in their columns.
 * NxToStored checks that a written value fits its field and turns it into the column's form: ANSI
 * bytes are decoded to text, byte arrays are zero-padded and numbers are range-checked.
 * NxReadField reads a column back into a slot. It uses SQLite's typed accessors when the storage
 * class matches what NxDirectRead chose for the type, and otherwise falls back to NxValueOf
 * followed by NxFromStored. Blob contents have their own pair of conversions.
 */
#include "platform/nexus/NxValueConversions.h"

#include "foundation/AnsiCodePage.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace {

// A real counts only when it is finite and whole and at most 9.2e18 in size, which lies below
// 2^63, so the cast cannot overflow. For example, 3.0 gives 3 and 3.5 gives false.
bool ToInteger(const TnxValue& Value, qint64& Integer)
{
    if (const qint64* Int = std::get_if<qint64>(&Value)) {
        Integer = *Int;
        return true;
    }
    if (const double* Real = std::get_if<double>(&Value)) {
        if (!std::isfinite(*Real) || std::trunc(*Real) != *Real || std::fabs(*Real) > 9.2e18)
            return false;
        Integer = qint64(*Real);
        return true;
    }
    return false;
}

}  // namespace

bool NxToReal(const TnxValue& Value, double& Real)
{
    if (const double* Double = std::get_if<double>(&Value)) {
        Real = *Double;
        return true;
    }
    if (const qint64* Int = std::get_if<qint64>(&Value)) {
        // An integer above 2^53 in size may lose precision here.
        Real = double(*Int);
        return true;
    }
    return false;
}

TnxValueClass NxValueClass(TnxFieldType Type)
{
    switch (Type) {
    case nxtSingle:
    case nxtDouble:
    case nxtExtended:
    case nxtCurrency:
        return nxvcReal;
    case nxtDate:
        return nxvcDate;
    case nxtTime:
        return nxvcTime;
    case nxtDateTime:
        return nxvcDateTime;
    case nxtChar:
    case nxtWideChar:
    case nxtShortString:
    case nxtNullString:
    case nxtWideString:
    case nxtBlobMemo:
    case nxtBlobWideMemo:
        return nxvcText;
    case nxtByteArray:
    case nxtBlob:
    case nxtBlobGraphic:
        return nxvcBytes;
    // Boolean, the integer widths, AutoInc and any type not named above count as integers.
    default:
        return nxvcInteger;
    }
}

// ---------------------------------------------------------------------------------------------
// Values

TnxResult NxToStored(const TnxFieldDescriptor& Field, const TnxValue& Value, TnxValue& Stored)
{
    // Made only when a value does not fit: this runs for every field of every written record.
    const auto Bad = [&Field] { return TnxResult(nxeValueOutOfRange, Field.Name); };
    // A null passes for every field type without any range check.
    if (NxIsNull(Value)) {
        Stored = std::monostate();
        return {};
    }
    qint64 Integer = 0;
    double Real = 0;
    // Takes an integer or a whole real. For nxtByte, 255.0 is stored as 255 and 256 is refused.
    auto IntegerIn = [&](qint64 Low, qint64 High) {
        if (!ToInteger(Value, Integer) || Integer < Low || Integer > High)
            return Bad();
        Stored = Integer;
        return TnxResult();
    };
    // The limit counts the ANSI bytes before decoding, and the column then holds the decoded text.
    auto Bytes = [&](quint32 Limit) -> TnxResult {
        const QByteArray* Text = std::get_if<QByteArray>(&Value);
        if (Text == nullptr || quint32(Text->size()) > Limit)
            return Bad();
        Stored = AnsiDecode(*Text);
        return {};
    };
    // The limit counts UTF-16 units of the string.
    auto Text = [&](quint32 Limit) -> TnxResult {
        const QString* String = std::get_if<QString>(&Value);
        if (String == nullptr || quint32(String->size()) > Limit)
            return Bad();
        Stored = *String;
        return {};
    };
    switch (Field.Type) {
    case nxtBoolean:
        if (!NxToReal(Value, Real))
            return Bad();
        // Any nonzero number becomes 1, so 0.5 is stored as 1.
        Stored = qint64(Real != 0 ? 1 : 0);
        return {};
    case nxtByte:
        return IntegerIn(0, 0xFF);
    case nxtWord16:
        return IntegerIn(0, 0xFFFF);
    case nxtWord32:
    case nxtAutoInc:
        return IntegerIn(0, 0xFFFFFFFFLL);
    case nxtInt8:
        return IntegerIn(-0x80, 0x7F);
    case nxtInt16:
        return IntegerIn(-0x8000, 0x7FFF);
    case nxtInt32:
    // Dates and times are stored as 32-bit integers.
    case nxtDate:
    case nxtTime:
        return IntegerIn(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    case nxtInt64:
        return IntegerIn(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    case nxtSingle:
        // Infinities and NaN pass; only finite values beyond float's range are refused.
        if (!NxToReal(Value, Real)
            || (std::isfinite(Real) && std::fabs(Real) > std::numeric_limits<float>::max()))
            return Bad();
        // The value is rounded to float precision and widened again, so 0.1 is stored as
        // 0.100000001490116…
        Stored = double(float(Real));
        return {};
    case nxtDouble:
    case nxtExtended:
    case nxtCurrency:
    case nxtDateTime:
        if (!NxToReal(Value, Real))
            return Bad();
        Stored = Real;
        return {};
    case nxtChar:
        return Bytes(1);
    case nxtShortString:
    case nxtNullString:
        return Bytes(Field.Units);
    case nxtWideChar:
        return Text(1);
    case nxtWideString:
        return Text(Field.Units);
    case nxtByteArray: {
        const QByteArray* Array = std::get_if<QByteArray>(&Value);
        if (Array == nullptr || quint32(Array->size()) > Field.Units)
            return Bad();
        QByteArray Padded = *Array;
        // Pads the value to exactly Units bytes. With Units 4, "ab" becomes "ab" followed by two
        // zero bytes.
        Padded.append(QByteArray(int(Field.Units) - Array->size(), '\0'));
        Stored = Padded;
        return {};
    }
    default:
        // Types without a case here, blob fields among them, are refused as out of range.
        return Bad();
    }
}

TnxValue NxFromStored(const TnxFieldDescriptor& Field, const TnxValue& Stored)
{
    if (NxIsNull(Stored))
        return Stored;
    qint64 Integer = 0;
    double Real = 0;
    switch (Field.Type) {
    case nxtSingle:
    case nxtDouble:
    case nxtExtended:
    case nxtCurrency:
    case nxtDateTime:
        // The result of NxToReal is not checked, so a stored value that is not a number reads as
        // 0.0.
        NxToReal(Stored, Real);
        return Real;
    case nxtChar:
    case nxtShortString:
    case nxtNullString:
        // ANSI text fields stored as text come back as encoded bytes; any other stored form comes
        // back unchanged.
        if (const QString* Text = std::get_if<QString>(&Stored))
            return AnsiEncode(*Text);
        return Stored;
    case nxtWideChar:
    case nxtWideString:
    case nxtByteArray:
        return Stored;
    default:
        // A fractional real is cut toward zero, so 2.7 gives 2. Text or bytes give 0.
        if (!ToInteger(Stored, Integer) && NxToReal(Stored, Real))
            Integer = qint64(Real);
        return Integer;
    }
}

// These cases follow NxFromStored's groups, so that a direct read gives what the fallback would.
TnxDirectRead NxDirectRead(TnxFieldType Type)
{
    switch (Type) {
    case nxtSingle:
    case nxtDouble:
    case nxtExtended:
    case nxtCurrency:
    case nxtDateTime:
        return nxdrReal;
    case nxtByteArray:
        return nxdrBytes;
    case nxtWideChar:
    case nxtWideString:
    case nxtChar:
    case nxtShortString:
    case nxtNullString:
        return nxdrConverted;
    default:
        return nxdrInteger;
    }
}

void NxReadField(const TnxFieldDescriptor& Field, sqlite3_value* Value, TnxValue& Slot)
{
    const int Type = sqlite3_value_type(Value);
    if (Type == SQLITE_NULL) {
        Slot = std::monostate();
        return;
    }
    switch (NxDirectRead(Field.Type)) {
    case nxdrReal:
        // Real types take no fallback, because SQLite's own conversion to double serves every
        // storage class.
        Slot = sqlite3_value_double(Value);
        return;
    case nxdrInteger:
        // Only integer storage is read directly; a real or a text goes through NxFromStored below.
        if (Type == SQLITE_INTEGER) {
            Slot = qint64(sqlite3_value_int64(Value));
            return;
        }
        break;
    case nxdrBytes:
        if (Type == SQLITE_BLOB) {
            // Into the bytes the slot holds already: a walk reads one record after another into
            // the same slots, and so allocates nothing while the size stays.
            const auto* Bytes = static_cast<const char*>(sqlite3_value_blob(Value));
            const int Size = sqlite3_value_bytes(Value);
            QByteArray* Held = std::get_if<QByteArray>(&Slot);
            if (Held == nullptr)
                Held = &Slot.emplace<QByteArray>();
            // The bytes are resized only when the length changes, so a slot whose length stays
            // keeps its allocation.
            if (Held->size() != Size)
                Held->resize(Size);
            if (Size > 0)
                std::memcpy(Held->data(), Bytes, size_t(Size));
            return;
        }
        break;
    case nxdrConverted:
        // Only wide types take text as it is; ANSI types fall through so that NxFromStored encodes
        // them.
        if ((Field.Type == nxtWideChar || Field.Type == nxtWideString) && Type == SQLITE_TEXT) {
            Slot = QString(static_cast<const QChar*>(sqlite3_value_text16(Value)),
                sqlite3_value_bytes16(Value) / 2);
            return;
        }
        break;
    }
    // Any storage class that the cases above do not take ends here.
    Slot = NxFromStored(Field, NxValueOf(Value));
}

TnxValue NxBlobToStored(TnxFieldType Type, const QByteArray& Content)
{
    // A memo is decoded from ANSI. A wide memo is read as UTF-16 units only when its length is
    // even. An odd length, or any other blob type, stays as bytes.
    if (Type == nxtBlobMemo)
        return AnsiDecode(Content);
    if (Type == nxtBlobWideMemo && Content.size() % 2 == 0) {
        return QString(reinterpret_cast<const QChar*>(Content.constData()), Content.size() / 2);
    }
    return Content;
}

QByteArray NxBlobFromStored(TnxFieldType Type, const TnxValue& Stored)
{
    if (const QString* Text = std::get_if<QString>(&Stored)) {
        if (Type == nxtBlobMemo)
            return AnsiEncode(*Text);
        // Every type except a memo gets its text's UTF-16 units as bytes, two per unit, in the
        // machine's byte order.
        return QByteArray(reinterpret_cast<const char*>(Text->utf16()), Text->size() * 2);
    }
    if (const QByteArray* Bytes = std::get_if<QByteArray>(&Stored))
        return *Bytes;
    // A null or a number gives an empty array.
    return {};
}

TnxValue NxColumnValue(sqlite3_stmt* Statement, int Column)
{
    return NxValueOf(sqlite3_column_value(Statement, Column));
}

TnxValue NxValueOf(sqlite3_value* Value)
{
    // A NULL, and any storage class not listed, becomes monostate.
    switch (sqlite3_value_type(Value)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_value_int64(Value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(Value);
    case SQLITE_TEXT:
        return QString(static_cast<const QChar*>(sqlite3_value_text16(Value)),
            sqlite3_value_bytes16(Value) / 2);
    case SQLITE_BLOB:
        return QByteArray(
            static_cast<const char*>(sqlite3_value_blob(Value)), sqlite3_value_bytes(Value));
    default:
        return std::monostate();
    }
}
