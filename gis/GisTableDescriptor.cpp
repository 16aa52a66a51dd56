/*
 * Converts the C-string arguments of the table-description helpers to QString, decoding each as
 * UTF-8, and passes them on to the Make factories of TidaField, TidaIndex and TWizardField.
 */
#include "gis/GisTableDescriptor.h"

#include <QStringList>

// Passes fmData and an empty second text argument. Only the mode differs from GisCalculatedField.
TidaField GisField(
    const char* Name, TidaFieldType DataType, std::uint16_t DataSize, const char* Caption)
{
    return TidaField::Make(
        QString::fromUtf8(Name), QString(), DataType, DataSize, fmData, QString::fromUtf8(Caption));
}

TidaField GisCalculatedField(
    const char* Name, TidaFieldType DataType, std::uint16_t DataSize, const char* Caption)
{
    return TidaField::Make(QString::fromUtf8(Name), QString(), DataType, DataSize, fmCalculated,
        QString::fromUtf8(Caption));
}

// Each flag bit is tested on its own, so gifPrimary | gifUnique sets both. The fourth boolean
// passed is false for every index.
TidaIndex GisIndex(const char* Name, const char* Definition, const char* Caption, unsigned Flags)
{
    return TidaIndex::Make(QString::fromUtf8(Name), QString::fromUtf8(Definition),
        QString::fromUtf8(Caption), (Flags & gifPrimary) != 0, (Flags & gifUnique) != 0, false,
        (Flags & gifDescending) != 0);
}

// Every column gets wuAll and an empty final text. reserve sizes the vector once for all columns.
TWizardFields GisColumns(std::initializer_list<TGisColumn> Columns)
{
    TWizardFields Result;
    Result.reserve(Columns.size());
    for (const TGisColumn& Column : Columns) {
        TWizardField Field;
        Result.push_back(Field.Make(QString::fromUtf8(Column.Name), Column.DataType, Column.Params,
            Column.Visible, QString::fromUtf8(Column.LinkIndex), Column.DefaultIndex,
            QString::fromUtf8(Column.SearchConst), Column.Width, Column.Alignment,
            Column.Agregation, Column.Position, wuAll, Column.Find, Column.Clip, QString()));
    }
    return Result;
}

// Example: {"a", "b"} gives "a", "b" with each item in double quotes. An empty list gives an empty
// string.
QString GisItemsParams(std::initializer_list<const char*> Items)
{
    QStringList Quoted;
    for (const char* Item : Items)
        Quoted.append(QLatin1Char('"') + QString::fromUtf8(Item) + QLatin1Char('"'));
    return Quoted.join(QStringLiteral(", "));
}
