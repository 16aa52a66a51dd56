#pragma once
#include "platform/nexus/NxResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

// Field types of the engine. Only the types up to nxtBlobWideMemo and nxtNullString can be
// stored; the others appear in statement results only (nxtRefNr is the hidden record number).
enum TnxFieldType : quint8 {
    nxtBoolean,
    nxtChar,
    nxtWideChar,
    nxtByte,
    nxtWord16,
    nxtWord32,
    nxtInt8,
    nxtInt16,
    nxtInt32,
    nxtInt64,
    nxtAutoInc,
    nxtSingle,
    nxtDouble,
    nxtExtended,
    nxtCurrency,
    nxtDate,
    nxtTime,
    nxtDateTime,
    nxtInterval,
    nxtBlob,
    nxtBlobMemo,
    nxtBlobGraphic,
    nxtByteArray,
    nxtShortString,
    nxtNullString,
    nxtWideString,
    nxtBlobWideMemo,
    nxtRecRev,
    nxtGuid,
    nxtBCD,
    nxtFmtBCD,
    nxtRefNr,
};

// A field value as the engine holds it. Null is std::monostate. By type:
// - nxtBoolean (0 or 1), the integer types, nxtAutoInc: qint64;
// - nxtSingle, nxtDouble, nxtExtended, nxtCurrency: double;
// - nxtDate: qint64 days counted from 1 January 0001 as day 1 (30 December 1899 is 693594);
// - nxtTime: qint64 milliseconds since midnight;
// - nxtDateTime: double milliseconds counted from the start of day 0 of nxtDate's count;
// - nxtWideChar, nxtWideString: QString; nxtChar, nxtShortString, nxtNullString: QByteArray of
//   8-bit characters in the process's ANSI code page;
// - nxtByteArray: QByteArray of exactly the field's length;
// - nxtBlob, nxtBlobMemo, nxtBlobGraphic, nxtBlobWideMemo: a qint64 blob number (for the blob
//   calls of a cursor), or a QByteArray with the content itself (batch reads with blobs deliver
//   contents; inserts and modifies accept them). nxtBlobWideMemo contents are UTF-16LE bytes,
//   nxtBlobMemo contents 8-bit characters in the ANSI code page.
using TnxValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

inline bool NxIsNull(const TnxValue& Value)
{
    return std::holds_alternative<std::monostate>(Value);
}

enum TnxBlockSize : quint8 { nxbs4k, nxbs8k, nxbs16k, nxbs32k, nxbs64k };

struct TnxFileDescriptor
{
    TnxBlockSize BlockSize = nxbs8k;
    quint32 InitialSize = 10;  // in blocks
    quint32 GrowSize = 10;  // in blocks
    QString Description;
};

struct TnxFieldDescriptor
{
    QString Name;
    QString Description;
    TnxFieldType Type = nxtInt32;
    quint32 Units = 0;  // characters of the string types, bytes of nxtByteArray, else 0
    quint32 Decimals = 0;
    bool Required = false;
};

// One key field of an index. Text fields are compared with the Czech collation, ignoring letter
// case when IgnoreCase is set; other fields by value.
struct TnxKeyFieldDescriptor
{
    int FieldNo = 0;
    bool Ascending = true;
    bool IgnoreCase = false;
    quint32 LocaleId = 5;  // kept for the dictionary; every text key uses the Czech collation
};

enum TnxKeyKind : quint8 {
    nxkkRecordReference,  // the sequential index 0: records in the order they were added
    nxkkComposite,  // a key made of fields
};

struct TnxIndexDescriptor
{
    QString Name;
    QString Description;
    bool AllowDups = true;
    TnxKeyKind KeyKind = nxkkComposite;
    std::vector<TnxKeyFieldDescriptor> KeyFields;
};

// The description of a table: its file settings, fields, indices, default index, the name of its
// encryption engine and record engine. Index 0 is always the sequential index, which the
// dictionary adds itself. A plain value type; no engine resources.
class TnxDataDictionary
{
public:
    TnxDataDictionary();

    TnxFileDescriptor& FileDescriptor() { return FFile; }
    const TnxFileDescriptor& FileDescriptor() const { return FFile; }
    QString EncryptionEngine() const { return FEncryptionEngine; }
    void SetEncryptionEngine(const QString& Name) { FEncryptionEngine = Name; }
    QString RecordEngine() const { return FRecordEngine; }
    void SetRecordEngine(const QString& Name) { FRecordEngine = Name; }

    // Appends a field and returns its number.
    int AddField(const QString& Name, const QString& Description, TnxFieldType Type, quint32 Units,
        quint32 Decimals, bool Required);
    int FieldCount() const { return int(FFields.size()); }
    const TnxFieldDescriptor& Field(int FieldNo) const { return FFields.at(size_t(FieldNo)); }
    const std::vector<TnxFieldDescriptor>& Fields() const { return FFields; }
    // The field's number, -1 when there is none of that name (letter case ignored).
    int FieldByName(const QString& Name) const;

    // Appends a composite index without key fields and returns its number (1 for the first).
    int AddIndex(const QString& Name, bool AllowDups, const QString& Description);
    void AddKeyField(int IndexNo, const TnxKeyFieldDescriptor& KeyField);
    int IndexCount() const { return int(FIndices.size()); }
    const TnxIndexDescriptor& Index(int IndexNo) const { return FIndices.at(size_t(IndexNo)); }
    // The index's number, -1 when there is none of that name (letter case ignored).
    int IndexByName(const QString& Name) const;
    int DefaultIndex() const { return FDefaultIndex; }
    void SetDefaultIndex(int IndexNo) { FDefaultIndex = IndexNo; }

    // The size of a bookmark of any index: the record number.
    int BookmarkSize(int IndexNo) const;
    // A nominal record image: null flags, then the fields in order at the engine's sizes. Used
    // for offsets in descriptions and for the size limit of batch reads.
    int RecordLength() const;
    int FieldOffset(int FieldNo) const;
    int FieldLength(int FieldNo) const;

    // Checks everything that a table build needs: at least one field; unique, valid field and
    // index names; storable types and lengths; at most one auto-increment field; key fields that
    // exist and are no blobs; a default index that exists. 0, nxeInvalidFieldDef or
    // nxeInvalidIndexDef (with the offending name as detail).
    TnxResult Validate() const;

    // The dictionary as text (the read-only table stream "DICT") and back; false for a text that
    // is not a dictionary.
    QByteArray ToText() const;
    bool FromText(const QByteArray& Text);

private:
    TnxFileDescriptor FFile;
    QString FEncryptionEngine;
    QString FRecordEngine = QStringLiteral("Default");
    std::vector<TnxFieldDescriptor> FFields;
    std::vector<TnxIndexDescriptor> FIndices;  // [0] is the sequential index
    int FDefaultIndex = 0;
};

// The name of a field type ("nxtInt32"), and back (-1 for an unknown name).
QString NxFieldTypeName(TnxFieldType Type);
int NxFieldTypeFromName(const QString& Name);
// True for the four blob types.
bool NxIsBlobType(TnxFieldType Type);
// True for the types whose values are texts (key fields of these types use the collation).
bool NxIsTextType(TnxFieldType Type);

// One record of a table: a value per field of its dictionary. Made for a dictionary and used only
// with tables of the same fields. A plain value type.
class TnxRecord
{
public:
    TnxRecord() = default;
    explicit TnxRecord(const TnxDataDictionary& Dictionary);
    explicit TnxRecord(int FieldCount);
    explicit TnxRecord(std::vector<TnxValue> Values)
        : FValues(std::move(Values))
    {
    }

    int FieldCount() const { return int(FValues.size()); }
    // Every field becomes null.
    void InitRecord();
    bool IsRecordFieldNull(int FieldNo) const;
    // The field's value; null for a number outside the record. Inline: a walk over a table asks
    // it for every field of every record.
    const TnxValue& GetRecordField(int FieldNo) const
    {
        return FieldNo >= 0 && FieldNo < FieldCount() ? FValues[size_t(FieldNo)] : kNullValue;
    }
    // Ignored for a number outside the record.
    void SetRecordField(int FieldNo, TnxValue Value);
    void SetRecordFieldNull(int FieldNo) { SetRecordField(FieldNo, std::monostate()); }
    // The field's value, to be filled in place; nullptr for a number outside the record.
    TnxValue* RecordFieldSlot(int FieldNo)
    {
        return FieldNo >= 0 && FieldNo < FieldCount() ? &FValues[size_t(FieldNo)] : nullptr;
    }

    bool operator==(const TnxRecord& Other) const { return FValues == Other.FValues; }

private:
    static const TnxValue kNullValue;
    std::vector<TnxValue> FValues;
};
