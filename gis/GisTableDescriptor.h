#pragma once
#include "data/IdaTypes.h"
#include "foundation/WizardFields.h"

#include <QString>

#include <cstdint>
#include <initializer_list>

// Building blocks of the constant table descriptions of the GIS application's data files: the
// fields, indices and column descriptors from which a data-access table of the data model is made.

// A stored field.
TidaField GisField(
    const char* Name, TidaFieldType DataType, std::uint16_t DataSize, const char* Caption);
// A field that has no storage and is filled while a record is read.
TidaField GisCalculatedField(
    const char* Name, TidaFieldType DataType, std::uint16_t DataSize, const char* Caption);

// Flags of GisIndex; combine with |.
enum TGisIndexFlag : unsigned { gifNone = 0, gifPrimary = 1, gifUnique = 2, gifDescending = 4 };
// An index on the key fields of Definition (names separated by ";"); case-insensitive.
TidaIndex GisIndex(const char* Name, const char* Definition, const char* Caption, unsigned Flags);

// A column descriptor with the defaults of TWizardField; written with designated initializers
// in the member order below, naming only the settings that differ.
struct TGisColumn
{
    const char* Name;
    TWizardDataType DataType = wtUnchanged;
    QString Params = {};  // the items of wtItems (GisItemsParams), a code book name, ...
    TWizardVisible Visible = wvShow;
    const char* LinkIndex = "";  // the index by which the column sorts
    bool DefaultIndex = false;  // the column of the default order
    const char* SearchConst = "";
    std::int32_t Width = 0;
    TWizardAlignment Alignment = waDefault;
    TAgregationType Agregation = agList;
    std::int32_t Position = 0;
    TWizardFind Find = wfNone;
    bool Clip = false;
};
TWizardFields GisColumns(std::initializer_list<TGisColumn> Columns);

// The Params text of a wtItems column: each item in double quotes, joined by ", ".
QString GisItemsParams(std::initializer_list<const char*> Items);
