#pragma once
#include "foundation/DateTime.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <span>
#include <variant>

// The wire types of the SOAP layer (SOAP 1.1 section-5 encoding).
enum TSoapType : quint8 {
    stVoid,  // no value (an operation without a result)
    stString,  // xsd:string
    stBoolean,  // xsd:boolean
    stSmallInt,  // xsd:short
    stWord,  // xsd:unsignedShort
    stInteger,  // xsd:int
    stCardinal,  // xsd:unsignedInt
    stInt64,  // xsd:long
    stUInt64,  // xsd:unsignedLong
    stDateTime,  // xsd:dateTime; in memory days since 1899-12-30 as a double
    stTime,  // xsd:time; in memory the fraction of a day
    stEnum,  // an enumeration, carried by the name of its value
    stBytes,  // xsd:base64Binary
    stStringArray,  // SOAP-ENC:Array of xsd:string
};

// An enumeration as it crosses the wire: its type name and the name of each ordinal.
struct TSoapEnumInfo
{
    const char* TypeName;
    std::span<const char* const> Names;
};

// One typed SOAP value. Values are made by the named constructors and read by the As...
// accessors; an accessor of another type than the value's throws ESoapError (a fault of the
// caller, since the layer converts every value from the wire by its declared type).
class TSoapValue
{
public:
    TSoapValue() = default;

    static TSoapValue String(QString Value);
    static TSoapValue Boolean(bool Value);
    static TSoapValue SmallInt(qint16 Value);
    static TSoapValue Word(quint16 Value);
    static TSoapValue Integer(qint32 Value);
    static TSoapValue Cardinal(quint32 Value);
    static TSoapValue Int64(qint64 Value);
    static TSoapValue UInt64(quint64 Value);
    static TSoapValue DateTime(TDateTime Value);
    static TSoapValue Time(TDateTime Value);
    static TSoapValue Enum(const TSoapEnumInfo& Info, int Ordinal);
    static TSoapValue Bytes(QByteArray Value);
    static TSoapValue Strings(QStringList Value);
    // The zero value of a type: empty text, false, 0, the first enumeration value, no items.
    static TSoapValue Zero(TSoapType Type, const TSoapEnumInfo* Info = nullptr);

    // Parses the wire text of a scalar type (not stStringArray). Leading and trailing XML
    // blanks are ignored except for strings. Throws ESoapError naming the type and the text
    // when the text is not a value of the type.
    static TSoapValue FromText(TSoapType Type, const TSoapEnumInfo* Info, const QString& Text);
    // The same for wire text in UTF-8; a byte array is decoded straight from it.
    static TSoapValue FromUtf8(TSoapType Type, const TSoapEnumInfo* Info, QByteArrayView Text);
    // The wire text of a scalar value. Throws ESoapError for a date-time that has no text form
    // (not finite or outside the years 1 to 9999) and for an enumeration ordinal without a name.
    QString ToText() const;

    TSoapType Type() const { return FType; }
    const TSoapEnumInfo* EnumInfo() const { return FEnum; }

    QString AsString() const;
    bool AsBoolean() const;
    qint16 AsSmallInt() const;
    quint16 AsWord() const;
    qint32 AsInteger() const;
    quint32 AsCardinal() const;
    qint64 AsInt64() const;
    quint64 AsUInt64() const;
    TDateTime AsDateTime() const;
    TDateTime AsTime() const;
    int AsEnum() const;
    QByteArray AsBytes() const;
    QStringList AsStrings() const;

    bool operator==(const TSoapValue& Other) const;

private:
    TSoapValue(TSoapType Type, const TSoapEnumInfo* Info,
        std::variant<std::monostate, QString, qint64, quint64, double, QByteArray, QStringList>
            Data);
    void Expect(TSoapType Type) const;

    TSoapType FType = stVoid;
    const TSoapEnumInfo* FEnum = nullptr;  // stEnum only; static data of the enumeration
    std::variant<std::monostate, QString, qint64, quint64, double, QByteArray, QStringList> FData;
};

// The text of a type for messages: "Word", "TServerModule", "array of strings".
QString SoapTypeName(TSoapType Type, const TSoapEnumInfo* Info = nullptr);

// Date-time conversions of the wire: "yyyy-mm-ddThh:nn:ss.zzz" without a zone for a value of
// days since 1899-12-30 (the integer part counts days, the fraction of the absolute value is the
// time of day, rounded to milliseconds). Reading accepts a date alone, any number of fraction
// digits and a zone ("Z" or +hh:mm), which is converted to local time.
QString DateTimeToXsd(TDateTime Value);
TDateTime XsdToDateTime(const QString& Text);
// "hh:nn:ss.zzz" of the fraction of a day; reading ignores a zone.
QString TimeToXsd(TDateTime Value);
TDateTime XsdToTime(const QString& Text);
