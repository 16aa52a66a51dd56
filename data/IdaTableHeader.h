#pragma once
#include "data/IdaInterfaces.h"
#include "data/IdaTypes.h"
#include "foundation/DateTime.h"
#include "foundation/Variant.h"
#include "foundation/XmlDocument.h"

#include <QByteArray>
#include <QString>

#include <memory>

// Routines shared by the data sources and the back end that belong to no one class: the text
// form of the table header kept in the table stream "INFO", the record walk over a field list,
// XML element names of fields, the SQL literal of a date-time and the safe closing of a source.

// Names of the table streams that the layer and the engine keep for themselves.
inline const QString kInfoTableStream = QStringLiteral("INFO");
inline const QString kDictTableStream = QStringLiteral("DICT");
// "INFO" or "DICT", ignoring the case of A-Z.
bool IsReservedTableStream(const QString& Name);

// The header as comma-separated name=value entries: "file-type", "version" ("%d.%d", major
// first) and "owner-public-id" always, then "app-name", "created" (ISO 8601 with the local offset)
// and "comment" when not empty. RecordSize is not stored. Stored in the ANSI code page.
QString TableInfoToText(const TidaTableInfo& Info);
// The reverse; never fails: unreadable parts read as 0 or empty, an unreadable text as the empty
// header. The owner is read as an unsigned 32-bit number (so every header written reads back
// whole); RecordSize stays 0.
TidaTableInfo TextToTableInfo(const QString& Text);

// Bytes of a field in a record buffer described by a field list: 0 for a calculated field,
// DataSize for a byte array, else the size of its type. Field i of such a buffer lies at the
// sum of the sizes of the fields before it.
int FieldDataSize(const TidaField& Field);
// The layout of a record buffer described by a field list: the descriptions as a data source
// keeps them, each stored field at the sum of the sizes before it, XmlName from XmlFieldName.
TidaFieldsInfo FieldsInfoOf(const TidaFields& Fields);

// The value of a field in the XML forms: floats with "." and up to 10 decimals, dates and times
// in ISO 8601 with the local offset, byte arrays, blobs and long texts (UTF-16 or ANSI bytes) in
// Base64 with Coded set, Booleans as True or False, everything else as its text. Null for a null
// value (a blob without a stream) and for a value that cannot be converted.
Variant XmlFieldValue(TidaFieldType Type, const TidaValue& Value, bool& Coded);

// A stored field that the XML forms write (without WithBlobs, no blob, picture or long text).
bool IsXmlRecordField(const TidaFieldInfo& Info, bool WithBlobs);
// A display text as an element's description: when longer than 64 characters, its first 61
// and "...".
QString XmlDescriptionText(const QString& Display);

// The document "record" with one child per stored field of Fields in Rec (without WithBlobs,
// blobs, pictures and long texts are left out), named by XmlFieldName, holding XmlFieldValue and
// code="3to4" when coded. With SaveCaptions each child carries the field's caption, and the
// display text of the stored value as its description when it differs from the value (longer
// than 64 characters: its first 61 and "..."). A field that cannot be written is left out.
std::shared_ptr<IXmlDocument> RecordToXML(
    const TidaFields& Fields, const void* Rec, bool WithBlobs, bool SaveCaptions);
// The same over the field descriptions of a source (their offsets and sizes).
std::shared_ptr<IXmlDocument> RecordToXML(
    const TidaFieldsInfo& Fields, const void* Rec, bool WithBlobs, bool SaveCaptions);
// Reads every stored field of Rec from the child named by XmlFieldName of its name or, when
// missing, of one of its old names; a missing child, an empty value or one that cannot be
// converted empties the field. A document element of another name than "record" is logged and
// leaves Rec as it is; one without a name does nothing.
void RecordFromXML(const TidaFields& Fields, void* Rec, const std::shared_ptr<IXmlDocument>& Xml);
void RecordFromXML(
    const TidaFieldsInfo& Fields, void* Rec, const std::shared_ptr<IXmlDocument>& Xml);

// The element name of a field in the XML forms: the name in lower case, then "_" replaced by
// "-" and every other character but 0-9 and a-z by "_" ("Čas_Od" gives "_as-od").
QString XmlFieldName(const QString& FieldName);

// "TIMESTAMP 'yyyy-mm-dd hh:nn:ss'".
QString DateTimeToSqlTimestamp(TDateTime Value);

// Closes the source behind Source (when it is a data object; otherwise logs an error) and
// empties the variable. Nothing for an empty variable.
void CloseAndNil(std::shared_ptr<IidaDataSource>& Source);
template <class T> void CloseAndNil(std::shared_ptr<T>& Source)
{
    std::shared_ptr<IidaDataSource> Plain = Source;
    Source.reset();
    CloseAndNil(Plain);
}

// A copy of Count bytes from Buffer (empty for a Count of 0 or less).
QByteArray BufferToBytes(const void* Buffer, int Count);
