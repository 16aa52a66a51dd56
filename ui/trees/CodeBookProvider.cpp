/*
 * Holds each thread's codebook provider and builds the codebook table's field list, its indices
 * and its column descriptors once, on first call. The three lists are function-local statics, so
 * every caller gets the same objects. The column list pairs with the field list by position.
 */
#include "ui/trees/CodeBookProvider.h"

// Returns the slot itself, so the host program assigns the provider through this reference. Being
// thread_local, a provider set on one thread is unseen on every other, and each thread's slot
// starts empty.
std::shared_ptr<ICodeBookProvider>& CodeBookProvider()
{
    thread_local std::shared_ptr<ICodeBookProvider> Provider;
    return Provider;
}

const TidaFields& CodeBookFields()
{
    // Sixteen fields, in the order CodeBookColumns repeats. ChildrenCount and DataAsText are the
    // only fmCalculated fields; all others are fmData.
    static const TidaFields Fields {
        TidaField::Make("CodeBookName", "", idaUniString, 32, fmData, "Jméno číselníku"),
        TidaField::Make("CodeBookCaption", "", idaUniString, 64, fmData, "Popis číselníku"),
        TidaField::Make("Order", "", idaInt32, 0, fmData, "Pořadí"),
        TidaField::Make("ParentCode", "", idaInt64, 0, fmData, "Předek"),
        TidaField::Make("Code", "", idaInt64, 0, fmData, "Kód"),
        TidaField::Make("Text", "", idaUniString, 64, fmData, "Text"),
        TidaField::Make("ChildrenCount", "", idaInt32, 0, fmCalculated, "Podpoložky"),
        TidaField::Make("Fixed", "", idaBoolean, 0, fmData, "Fixní"),
        TidaField::Make("Active", "", idaBoolean, 0, fmData, "Aktivní"),
        TidaField::Make("Picture", "", idaPicture, 0, fmData, "Obrázek"),
        TidaField::Make("Data", "", idaBlob, 0, fmData, "Další údaje"),
        TidaField::Make("DataAsText", "", idaAnsiText, 0, fmCalculated, "Další údaje"),
        TidaField::Make("CreationTime", "", idaDateTime, 0, fmData, "Datum založení"),
        TidaField::Make("CreationUser", "", idaWord32, 0, fmData, "Založil"),
        TidaField::Make("UpdateTime", "", idaDateTime, 0, fmData, "Datum změny"),
        TidaField::Make("UpdateUser", "", idaWord32, 0, fmData, "Změnil"),
    };
    return Fields;
}

const TidaIndices& CodeBookIndices()
{
    // Each index key lists fields separated by semicolons and begins with CodeBookName, so every
    // index stays within one codebook. Text and Order add ParentCode, grouping the items of one
    // parent.
    static const TidaIndices Indices {
        TidaIndex::Make("Code", "CodeBookName;Code", "Kód", true, true, false, false),
        TidaIndex::Make("Text", "CodeBookName;ParentCode;Text", "Text", false, true, false, false),
        TidaIndex::Make("Order", "CodeBookName;ParentCode;Order", "Pořadí", false, false, false, false),
    };
    return Indices;
}

namespace {
// A descriptor with the defaults of TWizardField but for the settings given.
TWizardField Column(const char* Name, TWizardVisible Visible, const char* LinkIndex = "",
    TWizardDataType DataType = wtUnchanged, TAgregationType Agregation = agList)
{
    // Starts from a default-constructed TWizardField, so every setting not passed keeps that
    // type's default. The narrow names are read as Latin-1.
    TWizardField Field;
    Field.Name = QString::fromLatin1(Name);
    Field.Visible = Visible;
    Field.LinkIndex = QString::fromLatin1(LinkIndex);
    Field.DataType = DataType;
    Field.Agregation = Agregation;
    return Field;
}
}  // namespace

const TWizardFields& CodeBookColumns()
{
    // Sixteen descriptors, one per CodeBookFields entry in the same order. The link indices Order,
    // Code and Text are the names of CodeBookIndices' indices. Only the four creation and update
    // columns get a data type and an aggregation other than the defaults.
    static const TWizardFields Columns = WizardFields({
        Column("CodeBookName", wvNever),
        Column("CodeBookCaption", wvNever),
        Column("Order", wvShow, "Order"),
        Column("ParentCode", wvNever),
        Column("Code", wvShow, "Code"),
        Column("Text", wvShow, "Text"),
        Column("ChildrenCount", wvShow),
        Column("Fixed", wvNever),
        Column("Active", wvShow),
        Column("Picture", wvShow),
        Column("Data", wvNever),
        Column("DataAsText", wvHide),
        Column("CreationTime", wvHide, "", wtCreationTime, agInterval),
        Column("CreationUser", wvHide, "", wtCreationUser, agCase),
        Column("UpdateTime", wvHide, "", wtUpdateTime, agInterval),
        Column("UpdateUser", wvHide, "", wtUpdateUser, agCase),
    });
    return Columns;
}
