#pragma once
// Inner workings of the engine, shared by its source files; not part of its interface.
#include "platform/nexus/NxCursor.h"
#include "platform/nexus/NxDictionary.h"
#include "platform/nexus/NxResult.h"

#include <QByteArray>

struct sqlite3_stmt;
struct sqlite3_value;

// The value of column Column of the current row in SQLite's terms.
TnxValue NxColumnValue(sqlite3_stmt* Statement, int Column);
TnxValue NxValueOf(sqlite3_value* Value);
// What the values of a field type are, whatever their size.
enum TnxValueClass : quint8 {
    nxvcInteger,
    nxvcReal,
    nxvcDate,
    nxvcTime,
    nxvcDateTime,
    nxvcText,
    nxvcBytes,
};
TnxValueClass NxValueClass(TnxFieldType Type);
// Converts a field value to the value stored in its column, checking that it fits the field.
TnxResult NxToStored(const TnxFieldDescriptor& Field, const TnxValue& Value, TnxValue& Stored);
// Converts a stored column value (not of a blob field) to the field's value.
TnxValue NxFromStored(const TnxFieldDescriptor& Field, const TnxValue& Stored);
// The same for a column value of a row, written into Slot (the reading hot path).
void NxReadField(const TnxFieldDescriptor& Field, sqlite3_value* Value, TnxValue& Slot);
// How NxReadField reads a field type's stored value (TnxDirectRead).
TnxDirectRead NxDirectRead(TnxFieldType Type);
// Blob contents as stored and back.
TnxValue NxBlobToStored(TnxFieldType Type, const QByteArray& Content);
QByteArray NxBlobFromStored(TnxFieldType Type, const TnxValue& Stored);
// A number (integer or real) as a real; false for any other value.
bool NxToReal(const TnxValue& Value, double& Real);
