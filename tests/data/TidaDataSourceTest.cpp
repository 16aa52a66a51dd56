/*
 * Tests the record layer of the data source base through the in-memory test source
 * TMemoryDataSource. The tests cover record layout, zero-filled null records, conversion when
 * storing each field type, errors, stored procedures for calculated fields, comparison rules,
 * copying, moving and nulling records, index and filter bookkeeping, error reporting, releasing a
 * database, display texts and XML forms. A record is a raw byte buffer of GetRecordSize bytes,
 * written by SetValue and read by GetValue. String, text and stream fields keep holders counted by
 * IdaSlotPayloadCount, and the fixture requires that count to be back at its start after each
 * test. Buffers kept in TRecordBuffer are left to it, while raw byte vectors are nulled by hand.
 */
#include "data/TidaDataSource.h"

#include "data/IdaRecordSlots.h"
#include "foundation/DateTime.h"
#include "foundation/Streams.h"
#include "foundation/TextForms.h"
#include "tests/data/TMemoryDataSource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

// Caption is always empty here, unlike the dataset tests' helper.
TidaField Field(
    const char* Name, TidaFieldType Type, std::uint16_t Size = 0, TidaFieldMode Mode = fmData)
{
    return TidaField::Make(QString::fromUtf8(Name), QString(), Type, Size, Mode, QString());
}

// One field of every stored type, in type order, and one calculated field.
TidaFields AllTypes()
{
    // The order fixes the field indices and the offsets used in the layout test. Calc is last and
    // takes no bytes in the record.
    return {
        Field("AutoInc", idaAutoInc),
        Field("Bool", idaBoolean),
        Field("Byte", idaByte),
        Field("Word16", idaWord16),
        Field("Word32", idaWord32),
        Field("Int8", idaInt8),
        Field("Int16", idaInt16),
        Field("Int32", idaInt32),
        Field("Int64", idaInt64),
        Field("Single", idaSingle),
        Field("Double", idaDouble),
        Field("Extended", idaExtended),
        Field("Date", idaDate),
        Field("Time", idaTime),
        Field("DateTime", idaDateTime),
        Field("Bytes", idaByteArray, 4),
        Field("Blob", idaBlob),
        Field("Picture", idaPicture),
        Field("UniChar", idaUniChar),
        Field("UniString", idaUniString, 10),
        Field("UniText", idaUniText),
        Field("AnsiChar", idaAnsiChar),
        Field("AnsiString", idaAnsiString, 10),
        Field("AnsiText", idaAnsiText),
        Field("Calc", idaInt32, 0, fmCalculated),
    };
}

// Blob values reach the record only through a shared IStream. The use_count values checked later
// count these holders.
std::shared_ptr<IStream> Stream(const QByteArray& Bytes)
{
    return std::make_shared<TMemoryStream>(Bytes);
}

// Every payload made by a test is gone when the test ends.
class TidaDataSourceTest : public ::testing::Test
{
protected:
    void SetUp() override { FPayloads = IdaSlotPayloadCount(); }
    void TearDown() override { EXPECT_EQ(IdaSlotPayloadCount(), FPayloads); }

    std::int64_t FPayloads = 0;
};

}  // namespace

// Record size follows the field types, and a calculated field takes no bytes.
TEST_F(TidaDataSourceTest, LayoutFollowsTheFieldTypes)
{
    TMemoryDataSource Source(AllTypes());
    // 4+1+1+2+4+1+2+4+8+4+8+8+8+8+8 scalars, 4 bytes, 2*8 streams, 2+8+8 + 2+8+8 texts.
    EXPECT_EQ(Source.GetRecordSize(), 71 + 4 + 16 + 36);
    // The calculated field has no place in the buffer, so its offset is -1.
    EXPECT_EQ(Source.GetFieldsInfo().back().LogOffset, -1);
    EXPECT_TRUE(Source.HasBlobFields());
    EXPECT_TRUE(Source.HasCalculatedFields());
    // A string and an integer alone give neither blob nor calculated fields.
    TMemoryDataSource Plain({Field("S", idaUniString, 5), Field("I", idaInt32)});
    EXPECT_FALSE(Plain.HasBlobFields());
    EXPECT_FALSE(Plain.HasCalculatedFields());
}

// A zero-filled buffer reads as the null record, with each field type reporting its own empty
// value.
TEST_F(TidaDataSourceTest, ZeroFilledBufferIsTheNullRecord)
{
    TMemoryDataSource Source(AllTypes());
    TRecordBuffer Rec(Source);
    // A fresh buffer is all zero bytes and counts as the null record.
    EXPECT_TRUE(Source.RecordIsNull(Rec));
    // Zero bytes read as typed values rather than null: an itInt32 zero, an empty string, false, a
    // NUL character and four zero bytes. Only blobs, pictures and calculated fields read as null.
    EXPECT_EQ(Source.GetValue(Rec, "Int32"), TidaValue::Integer(0, TidaValue::itInt32));
    EXPECT_EQ(Source.GetValue(Rec, "UniString"), TidaValue(QString()));
    EXPECT_EQ(Source.GetValue(Rec, "UniText").Kind(), TidaValue::vkString);
    EXPECT_TRUE(Source.GetValue(Rec, "Blob").IsNull());
    EXPECT_TRUE(Source.GetValue(Rec, "Picture").IsNull());
    EXPECT_EQ(Source.GetValue(Rec, "Bool"), TidaValue(false));
    EXPECT_EQ(Source.GetValue(Rec, "UniChar"), TidaValue(QString(QChar(0))));
    EXPECT_EQ(Source.GetValue(Rec, "Bytes"), TidaValue(QByteArray(4, '\0')));
    EXPECT_TRUE(Source.GetValue(Rec, "Calc").IsNull());
    // Unlike SetValue, GetValue does not throw for an unknown index or name; it returns null.
    EXPECT_TRUE(Source.GetValue(Rec, 99).IsNull());
    EXPECT_TRUE(Source.GetValue(Rec, "NoSuchField").IsNull());
    // The default is used only when the value is null. The null Blob gives 7, while Int8 gives its
    // typed zero.
    EXPECT_EQ(Source.GetValueDef(Rec, "Blob", 7), TidaValue(7));
    EXPECT_EQ(Source.GetValueDef(Rec, "Int8", 7), TidaValue::Integer(0, TidaValue::itInt8));

    Source.SetValue(Rec, "Int8", 1);
    EXPECT_FALSE(Source.RecordIsNull(Rec));
}

// Writing each value and reading it back shows the conversion each field type applies.
TEST_F(TidaDataSourceTest, SetValueGetValuePerType)
{
    struct TCase
    {
        const char* Field;
        TidaValue Value;
        TidaValue Expected;
    };
    // Integer fields wrap modulo their width: 300 → 44, 70000 → 4464, 200 → -56, -40000 → 25536.
    // The sum 2^32 + 7 in Word32 reads 7. "$10" parses as 16. An Int64 of 2^53 + 1 survives
    // exactly. Date is clamped to 2958465.9999999884 at the top and to -657434 at the bottom, but
    // DateTime is not clamped. A single character field keeps the first character, so the number
    // 65 stores "6". UniString is cut to its 10 characters, and AutoInc ignores the write.
    const TCase Cases[] = {
        {"AutoInc", 5, TidaValue::Integer(0, TidaValue::itUInt32)},
        {"Bool", true, true},
        {"Bool", QStringLiteral("False"), false},
        {"Bool", 2, true},
        {"Byte", 300, TidaValue::Integer(44, TidaValue::itUInt8)},
        {"Byte", -1, TidaValue::Integer(255, TidaValue::itUInt8)},
        {"Word16", 70000, TidaValue::Integer(4464, TidaValue::itUInt16)},
        {"Word32", -1, TidaValue::Integer(4294967295LL, TidaValue::itUInt32)},
        {"Word32", 4294967296LL + 7, TidaValue::Integer(7, TidaValue::itUInt32)},
        {"Int8", 200, TidaValue::Integer(-56, TidaValue::itInt8)},
        {"Int16", -40000, TidaValue::Integer(25536, TidaValue::itInt16)},
        {"Int32", -2147483647 - 1, TidaValue::Integer(-2147483647 - 1, TidaValue::itInt32)},
        {"Int32", QStringLiteral("$10"), TidaValue::Integer(16, TidaValue::itInt32)},
        {"Int64", 9007199254740993LL, TidaValue::Integer(9007199254740993LL, TidaValue::itInt64)},
        {"Single", 0.5, 0.5},
        {"Double", 1.0 / 3.0, 1.0 / 3.0},
        {"Extended", -2.25, -2.25},
        {"Date", TDateTime(45000.75), TidaValue(TDateTime(45000.75))},
        {"Date", TDateTime(3000000.0), TidaValue(TDateTime(2958465.9999999884))},
        {"Date", TDateTime(-700000.0), TidaValue(TDateTime(-657434.0))},
        {"DateTime", TDateTime(3000000.0), TidaValue(TDateTime(3000000.0))},
        {"Time", 0.5, TidaValue(TDateTime(0.5))},
        {"Bytes", TidaValue(QByteArray("\x01\x02\x03\x04", 4)),
            TidaValue(QByteArray("\x01\x02\x03\x04", 4))},
        {"UniChar", QStringLiteral("žluť"), QStringLiteral("ž")},
        {"UniChar", QString(), QString(QChar(0))},
        {"AnsiChar", 65, QStringLiteral("6")},
        {"UniString", QStringLiteral("příliš žluťoučký"), QStringLiteral("příliš žlu")},
        {"UniString", 12.5, QStringLiteral("12.5")},
        {"AnsiString", QStringLiteral("abc"), QStringLiteral("abc")},
        {"UniText", QString(300, QLatin1Char('x')), QString(300, QLatin1Char('x'))},
        {"AnsiText", QStringLiteral("řádek\r\nřádek"), QStringLiteral("řádek\r\nřádek")},
    };
    TMemoryDataSource Source(AllTypes());
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Field);
        TRecordBuffer Rec(Source);
        Source.SetValue(Rec, Case.Field, Case.Value);
        const TidaValue Read = Source.GetValue(Rec, Case.Field);
        EXPECT_EQ(Read, Case.Expected) << Read.AsString().toStdString();
        // Integer equality alone may not catch a wrong width, so the integer type is compared as
        // well.
        if (Read.Kind() == TidaValue::vkInteger) {
            EXPECT_EQ(Read.IntType(), Case.Expected.IntType());
        }
    }
}

// Writes never touch bytes outside the field. The record is 6 bytes: Before at byte 0 and After at
// the last byte.
TEST_F(TidaDataSourceTest, SetValueNeverWritesPastTheField)
{
    TMemoryDataSource Source(
        {Field("Before", idaByte), Field("Bytes", idaByteArray, 4), Field("After", idaByte)});
    TRecordBuffer Rec(Source);
    Source.SetValue(Rec, "Before", 0xAA);
    Source.SetValue(Rec, "After", 0xBB);
    Source.SetValue(Rec, "Bytes", TidaValue(QByteArray("\x01\x02\x03\x04", 4)));

    // A shorter array keeps the old bytes beyond its length.
    Source.SetValue(Rec, "Bytes", TidaValue(QByteArray("\x09", 1)));
    // Only the first byte was replaced: 01 02 03 04 with 09 written gives 09 02 03 04.
    EXPECT_EQ(Source.GetValue(Rec, "Bytes"), TidaValue(QByteArray("\x09\x02\x03\x04", 4)));
    // A longer one is refused and changes nothing.
    EXPECT_THROW(Source.SetValue(Rec, "Bytes", TidaValue(QByteArray(5, 'x'))), EVariantError);
    EXPECT_EQ(Source.GetValue(Rec, "Bytes"), TidaValue(QByteArray("\x09\x02\x03\x04", 4)));
    // The neighbouring fields still hold 0xAA and 0xBB after all the array writes.
    EXPECT_EQ(Rec.Bytes().front(), 0xAA);
    EXPECT_EQ(Rec.Bytes().back(), 0xBB);
}

// Values that cannot be converted throw EVariantError, and bad indices and calculated fields are
// refused.
TEST_F(TidaDataSourceTest, SetValueErrors)
{
    TMemoryDataSource Source(AllTypes());
    TRecordBuffer Rec(Source);
    struct TCase
    {
        const char* Field;
        TidaValue Value;
    };
    // Int32 refuses 5000000000 instead of wrapping as the narrower types do. Bool refuses "yes"
    // though it took "False". Single refuses 1e300. Bytes, Blob and UniString refuse values of the
    // wrong kind.
    const TCase ConversionFailures[] = {
        {"Int32", QStringLiteral("abc")},
        {"Int32", 5000000000LL},
        {"Double", QStringLiteral("1,5x")},
        {"Bool", QStringLiteral("yes")},
        {"Bytes", QStringLiteral("abcd")},
        {"Blob", QStringLiteral("data")},
        {"UniString", TidaValue(QByteArray("ab"))},
        {"Single", 1e300},
    };
    for (const TCase& Case : ConversionFailures) {
        SCOPED_TRACE(Case.Field);
        EXPECT_THROW(Source.SetValue(Rec, Case.Field, Case.Value), EVariantError);
    }
    // A failed conversion writes nothing, so the record is still entirely null.
    EXPECT_TRUE(Source.RecordIsNull(Rec));

    try {
        // The message names the index that was out of bounds.
        Source.SetValue(Rec, 99, 1);
        FAIL() << "no exception";
    } catch (const EIndexError& E) {
        EXPECT_STREQ(E.what(), "TidaTable.SetValue: Index out of bounds (99)");
    }
    // An unknown name raises the same EIndexError type as a bad index.
    EXPECT_THROW(Source.SetValue(Rec, "NoSuchField", 1), EIndexError);
    try {
        // A calculated field has no storage, so setting it raises a runtime_error naming the
        // field.
        Source.SetValue(Rec, "Calc", 1);
        FAIL() << "no exception";
    } catch (const std::runtime_error& E) {
        EXPECT_STREQ(E.what(), "TidaTable.SetValue: Cannot set non-data field (Calc)");
    }
}

// Writing Null empties a text and zeroes an integer. The record is null again and the text's
// holder is released.
TEST_F(TidaDataSourceTest, SettingNullEmptiesTheField)
{
    TMemoryDataSource Source(AllTypes());
    TRecordBuffer Rec(Source);
    Source.SetValue(Rec, "UniText", QStringLiteral("text"));
    Source.SetValue(Rec, "Int64", -5);
    // A null value releases the held text rather than storing an empty one beside it.
    Source.SetValue(Rec, "UniText", TidaValue::Null());
    Source.SetValue(Rec, "Int64", TidaValue::Null());
    EXPECT_TRUE(Source.RecordIsNull(Rec));
}

// GetValue passes every field through the stored procedure, while GetTrueValue does not.
TEST_F(TidaDataSourceTest, StoredProcedureGivesCalculatedValues)
{
    TMemoryDataSource Source(AllTypes());
    TRecordBuffer Rec(Source);
    Source.SetValue(Rec, "Int32", 20);
    QStringList Seen;
    Source.SetStoredProc([&Source, &Seen](const void* Buffer, int FieldIndex,
                             const QString& FieldName, TidaValue& Value) {
        Seen << FieldName;
        if (FieldName == QLatin1String("Calc"))
            Value = Source.GetTrueValue(Buffer, "Int32").AsInt64() * 2;
        (void)FieldIndex;
    });
    // The procedure runs for the data field Int32 as well. Leaving Value untouched keeps the
    // stored 20.
    EXPECT_EQ(Source.GetValue(Rec, "Calc").AsInt64(), 40);
    EXPECT_EQ(Source.GetValue(Rec, "Int32").AsInt64(), 20);
    // GetTrueValue skips the procedure, so the calculated field reads null.
    EXPECT_TRUE(Source.GetTrueValue(Rec, "Calc").IsNull());
    // Only two names were seen, so the GetTrueValue call inside the procedure did not call it
    // again.
    EXPECT_EQ(Seen, QStringList({"Calc", "Int32"}));
}

// Compares pairs of values field by field, checking each relation both ways and against
// RecordCompare.
TEST_F(TidaDataSourceTest, ComparisonTolerances)
{
    struct TCase
    {
        const char* Field;
        TidaValue Left;
        TidaValue Right;
        TValueRelationship Expected;
    };
    // A gap of 5e-7 between doubles counts as equal, but 1.1e-6 does not. DateTime treats half a
    // second as equal but not 1.5 seconds. Date compares whole days and Time compares only the
    // time of day, so 45000.75 beats 1.25 as 0.75 beats 0.25. Word32 -1 is stored as 4294967295.
    // Bytes compare unsigned, so 0xFF > 0x02. Text ignores case. By code units "cihla" would
    // follow "chata", but the expected order matches Czech collation, where "ch" sorts after "h".
    // AutoInc values are equal because both reads give 0.
    const TCase Cases[] = {
        {"Double", 1.0, 1.0000005, 0},
        {"Double", 1.0, 1.0000011, -1},
        {"Single", 2.0, 1.0, 1},
        {"DateTime", TDateTime(45000.5), TDateTime(45000.5 + 0.5 / 86400), 0},
        {"DateTime", TDateTime(45000.5), TDateTime(45000.5 + 1.5 / 86400), -1},
        {"Date", TDateTime(45000.1), TDateTime(45000.9), 0},
        {"Date", TDateTime(45001.1), TDateTime(45000.9), 1},
        {"Time", TDateTime(45000.25), TDateTime(12.25 + 0.5 / 86400), 0},
        {"Time", TDateTime(45000.75), TDateTime(1.25), 1},
        {"Int32", -1, 1, -1},
        {"Int8", -1, 1, -1},
        {"Word32", -1, 1, 1},
        {"Byte", 255, 1, 1},
        {"Bool", false, true, -1},
        {"Bytes", TidaValue(QByteArray("\x01\xFF")), TidaValue(QByteArray("\x01\x02")), 1},
        {"UniChar", QStringLiteral("a"), QStringLiteral("B"), -1},
        {"UniChar", QStringLiteral("a"), QStringLiteral("A"), 0},
        {"UniString", QStringLiteral("cihla"), QStringLiteral("chata"), -1},
        {"UniString", QStringLiteral("Abc"), QStringLiteral("aBC"), 0},
        {"UniText", QString(), QStringLiteral("a"), -1},
        {"AutoInc", 5, 6, 0},
    };
    TMemoryDataSource Source(AllTypes());
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Field);
        TRecordBuffer Left(Source);
        TRecordBuffer Right(Source);
        Source.SetValue(Left, Case.Field, Case.Left);
        Source.SetValue(Right, Case.Field, Case.Right);
        const int Index = Source.FieldIndex(Case.Field);
        EXPECT_EQ(Source.FieldCompare(Left, Right, Index, false), Case.Expected);
        // Swapping the operands must negate the result.
        EXPECT_EQ(Source.FieldCompare(Right, Left, Index, false), -Case.Expected);
        // Only one field is set in each pair, so the whole-record comparison equals the field's.
        EXPECT_EQ(Source.RecordCompare(Left, Right, false), Case.Expected);
    }
}

// Case sensitivity is chosen per call or per index; RecordCompare with false ignores case.
TEST_F(TidaDataSourceTest, CaseSensitiveComparisons)
{
    TMemoryDataSource Source({Field("C", idaUniChar), Field("S", idaUniString, 10)},
        {TidaIndex::Make("Exact", "S", "", true, true, true, false),
            TidaIndex::Make("Loose", "S", "", false, false, false, false)});
    TRecordBuffer Upper(Source);
    TRecordBuffer Lower(Source);
    Source.SetValue(Upper, "C", QStringLiteral("A"));
    Source.SetValue(Lower, "C", QStringLiteral("a"));
    Source.SetValue(Upper, "S", QStringLiteral("ABC"));
    Source.SetValue(Lower, "S", QStringLiteral("abc"));
    // Passing true to FieldCompare makes "A" and "a", and "ABC" and "abc", differ.
    EXPECT_NE(Source.FieldCompare(Upper, Lower, 0, true), 0);
    EXPECT_NE(Source.FieldCompare(Upper, Lower, 1, true), 0);
    // With false, the whole-record comparison ignores case.
    EXPECT_EQ(Source.RecordCompare(Upper, Lower, false), 0);
    EXPECT_NE(Source.RecordCompareIndexFields(Upper, Lower, "Exact"), 0);
    // Index names are looked up ignoring case: "loose" finds "Loose", whose flags leave the
    // comparison case-insensitive.
    EXPECT_EQ(Source.RecordCompareIndexFields(Upper, Lower, "loose"), 0);
    Source.SetActiveIndex("Exact");
    // An empty index name means the active index, here "Exact".
    EXPECT_NE(Source.RecordCompareIndexFields(Upper, Lower, QString()), 0);
    // An unknown index name throws, and so does an empty name when no index is active.
    EXPECT_THROW(Source.RecordCompareIndexFields(Upper, Lower, "None"), std::runtime_error);
    Source.SetActiveIndex(QString());
    EXPECT_THROW(Source.RecordCompareIndexFields(Upper, Lower, QString()), std::runtime_error);
}

// RecordCopy duplicates scalars, strings and byte arrays. The text fields are copied only when
// asked to.
TEST_F(TidaDataSourceTest, RecordCopySharesStringsAndOptionallyTexts)
{
    TMemoryDataSource Source(AllTypes());
    TRecordBuffer Src(Source);
    Source.SetValue(Src, "Int64", 42);
    Source.SetValue(Src, "UniString", QStringLiteral("jméno"));
    Source.SetValue(Src, "AnsiString", QStringLiteral("ansi"));
    Source.SetValue(Src, "UniText", QStringLiteral("dlouhý text"));
    Source.SetValue(Src, "AnsiText", QStringLiteral("ansi text"));
    Source.SetValue(Src, "Bytes", TidaValue(QByteArray("abcd")));

    TRecordBuffer Dest(Source);
    Source.SetValue(Dest, "UniText", QStringLiteral("old"));
    Source.SetValue(Dest, "UniString", QStringLiteral("old"));
    // Without texts, the destination's own texts are emptied rather than kept. Its old "old"
    // UniString is replaced by the source's string.
    Source.RecordCopy(Src, Dest, false);
    EXPECT_EQ(Source.GetValue(Dest, "Int64").AsInt64(), 42);
    EXPECT_EQ(Source.GetValue(Dest, "UniString").AsString(), QStringLiteral("jméno"));
    EXPECT_EQ(Source.GetValue(Dest, "AnsiString").AsString(), QStringLiteral("ansi"));
    // The destination ends with an empty text, neither its previous value nor the source's.
    EXPECT_EQ(Source.GetValue(Dest, "UniText").AsString(), QString());
    EXPECT_EQ(Source.GetValue(Dest, "AnsiText").AsString(), QString());
    EXPECT_EQ(Source.GetValue(Dest, "Bytes"), TidaValue(QByteArray("abcd")));

    // With texts included, every field matches, so RecordCompare returns 0.
    Source.RecordCopy(Src, Dest, true);
    EXPECT_EQ(Source.GetValue(Dest, "UniText").AsString(), QStringLiteral("dlouhý text"));
    EXPECT_EQ(Source.RecordCompare(Src, Dest, true), 0);

    // Copying a record onto itself keeps its references.
    Source.RecordCopy(Dest, Dest, true);
    EXPECT_EQ(Source.GetValue(Dest, "UniText").AsString(), QStringLiteral("dlouhý text"));

    // The copies are independent: emptying the source leaves the destination intact.
    Source.RecordNull(Src);
    EXPECT_TRUE(Source.RecordIsNull(Src));
    EXPECT_EQ(Source.GetValue(Dest, "UniString").AsString(), QStringLiteral("jméno"));
}

// RecordMove hands holders over without creating new ones, and leaves the source null.
TEST_F(TidaDataSourceTest, RecordMoveHandsReferencesOn)
{
    TMemoryDataSource Source(AllTypes());
    TRecordBuffer Src(Source);
    TRecordBuffer Dest(Source);
    Source.SetValue(Src, "UniText", QStringLiteral("text"));
    Source.SetValue(Src, "Int16", 3);
    // The payload count is taken after the writes, so any holder made by the move would show as a
    // difference.
    const std::int64_t Payloads = IdaSlotPayloadCount();
    Source.RecordMove(Src, Dest);
    EXPECT_EQ(IdaSlotPayloadCount(), Payloads);
    // After the move, the source buffer is all zero, which is the null record.
    EXPECT_TRUE(Source.RecordIsNull(Src));
    EXPECT_EQ(Source.GetValue(Dest, "UniText").AsString(), QStringLiteral("text"));
    EXPECT_EQ(Source.GetValue(Dest, "Int16").AsInt64(), 3);
    // Moving a record onto itself keeps its contents.
    Source.RecordMove(Dest, Dest);
    EXPECT_EQ(Source.GetValue(Dest, "UniText").AsString(), QStringLiteral("text"));
}

// RecordNullDynFields empties strings and texts but keeps scalars. RecordNullField clears one
// field and ignores fields it cannot clear.
TEST_F(TidaDataSourceTest, NullingFields)
{
    TMemoryDataSource Source(AllTypes());
    TRecordBuffer Rec(Source);
    Source.SetValue(Rec, "UniString", QStringLiteral("a"));
    Source.SetValue(Rec, "AnsiText", QStringLiteral("b"));
    Source.SetValue(Rec, "Double", 2.5);

    // Only fields held by reference are emptied; Double still reads 2.5.
    Source.RecordNullDynFields(Rec);
    EXPECT_EQ(Source.GetValue(Rec, "UniString").AsString(), QString());
    EXPECT_EQ(Source.GetValue(Rec, "Double").AsDouble(), 2.5);

    // With Double cleared, nothing is left and the record is null.
    Source.RecordNullField(Rec, "Double");
    EXPECT_TRUE(Source.RecordIsNull(Rec));

    Source.SetValue(Rec, "UniString", QStringLiteral("a"));
    Source.RecordNullField(Rec, "UniString");
    // A calculated field, index 99 and index -1 are all ignored without an error.
    Source.RecordNullField(Rec, "Calc");
    Source.RecordNullField(Rec, 99);
    Source.RecordNullField(Rec, -1);
    EXPECT_TRUE(Source.RecordIsNull(Rec));
}

// RecordSetIndexFields writes values into an index's fields in that index's order.
TEST_F(TidaDataSourceTest, RecordSetIndexFields)
{
    TMemoryDataSource Source(
        {Field("Id", idaInt32), Field("Name", idaUniString, 20), Field("When", idaDateTime)},
        {TidaIndex::Make("Primary", "Id", "", true, true, false, false),
            TidaIndex::Make("ByName", "Name;Id", "", false, false, false, false)});
    TRecordBuffer Rec(Source);
    // "ByName" lists Name before Id, so the values go to Name and then Id. The third value, 99,
    // has no field and is dropped, and When stays 0.
    Source.RecordSetIndexFields(Rec, {QStringLiteral("Novák"), 7, 99}, "ByName");
    EXPECT_EQ(Source.GetValue(Rec, "Name").AsString(), QStringLiteral("Novák"));
    EXPECT_EQ(Source.GetValue(Rec, "Id").AsInt64(), 7);
    EXPECT_EQ(Source.GetValue(Rec, "When").AsDouble(), 0.0);
    Source.RecordNull(Rec);

    // The primary index is found by its flag and becomes the active one.
    Source.ActivatePrimaryIndex();
    EXPECT_EQ(Source.GetActiveIndex(), QStringLiteral("Primary"));
    // An empty index name writes through the active index, here "Primary".
    Source.RecordSetIndexFields(Rec, TidaValues {5}, QString());
    EXPECT_EQ(Source.GetValue(Rec, "Id").AsInt64(), 5);

    // An unknown index name writes nothing, so the record stays null.
    Source.RecordSetIndexFields(Rec, TidaValues {5}, "Unknown");
    EXPECT_TRUE(Source.RecordIsNull(Rec));

    TMemoryDataSource NoPrimary(
        {Field("Id", idaInt32)}, {TidaIndex::Make("Second", "Id", "", false, false, false, false)});
    NoPrimary.SetActiveIndex("Second");
    // With no primary index, ActivatePrimaryIndex clears the active index instead of keeping
    // "Second".
    NoPrimary.ActivatePrimaryIndex();
    EXPECT_EQ(NoPrimary.GetActiveIndex(), QString());
}

// RecordsReadAll fills consecutive buffers by calling the source's read repeatedly until the asked
// count is reached.
TEST_F(TidaDataSourceTest, RecordsReadAllFillsConsecutiveBuffers)
{
    struct TCase
    {
        int Rows;
        int BatchSize;
        bool EmptySuccess;
        int Asked;
        bool Expected;
        int Calls;
    };
    // Five rows in batches of 2 take calls of 2, 2 and 1. Asking for none makes no call and
    // returns true. Three rows take 2 and 1, and a third call finds nothing and returns false. A
    // success with no record also stops after 3 calls.
    const TCase Cases[] = {
        {5, 2, false, 5, true, 3},
        {5, 2, false, 0, true, 0},
        {3, 2, false, 5, false, 3},
        // A read that reports success without a record ends the loop.
        {3, 2, true, 5, false, 3},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Rows << " rows, asked " << Case.Asked);
        TMemoryDataSource Source({Field("N", idaInt32), Field("S", idaUniString, 8)});
        for (int Row = 0; Row < Case.Rows; ++Row) {
            void* Rec = Source.AddRow();
            Source.SetValue(Rec, "N", Row);
            Source.SetValue(Rec, "S", QString::number(Row));
        }
        Source.BatchSize = Case.BatchSize;
        Source.EmptySuccess = Case.EmptySuccess;
        const int Size = Source.GetRecordSize();
        // One spare record beyond Asked catches any write past the requested count.
        std::vector<std::uint8_t> Recs(static_cast<std::size_t>(Size * (Case.Asked + 1)), 0);
        EXPECT_EQ(Source.RecordsReadAll(Recs.data(), Case.Asked, true, rdForward), Case.Expected);
        EXPECT_EQ(Source.ReadCalls, Case.Calls);
        const int Filled = std::min(Case.Rows, Case.Asked);
        for (int Row = 0; Row < Filled; ++Row) {
            void* Rec = Recs.data() + Row * Size;
            EXPECT_EQ(Source.GetValue(Rec, "N").AsInt64(), Row);
            EXPECT_EQ(Source.GetValue(Rec, "S").AsString(), QString::number(Row));
            // Each filled record is nulled by hand because the vector does not release its
            // holders.
            Source.RecordNull(Rec);
        }
        // All bytes being zero proves nothing was written past the filled records and every
        // reference was released.
        EXPECT_TRUE(std::all_of(Recs.begin(), Recs.end(), [](std::uint8_t B) { return B == 0; }));
    }
}

// Covers name lookups, index field queries, field captions, the full name, and the messages of
// out-of-range errors.
TEST_F(TidaDataSourceTest, StructureAccessors)
{
    TMemoryDataSource Source({Field("Id", idaInt32), Field("Name", idaUniString, 20)},
        {TidaIndex::Make("ByName", "Name;Id", "", false, false, false, false),
            TidaIndex::Make("Primary", "Id", "", true, true, false, false)});
    // Lookup ignores ASCII case, but an accented letter makes a different name.
    EXPECT_EQ(Source.FieldIndex("NAME"), 1);
    EXPECT_EQ(Source.FieldIndex("Náme"), -1);
    // "Primary" is the second index declared, so its index is 1.
    EXPECT_EQ(Source.IndexIndex("primary"), 1);
    EXPECT_EQ(Source.GetPrimaryIndexName(), QStringLiteral("Primary"));
    // Field 1 of "Name;Id" is Id.
    EXPECT_EQ(Source.GetIndexFields(0, 1), QStringLiteral("Id"));
    // GetIndexFields and GetIndexFieldCount return empty or 0 for index -1. The same methods throw
    // for other bad indices, as the cases below show.
    EXPECT_EQ(Source.GetIndexFields(-1, 5), QString());
    EXPECT_EQ(Source.GetIndexFieldCount(0), 2);
    EXPECT_EQ(Source.GetIndexFieldCount(-1), 0);
    Source.SetFieldCaption(1, QStringLiteral("Jméno"));
    EXPECT_EQ(Source.GetFields(1).Caption, QStringLiteral("Jméno"));
    // Without a database the full name has nothing before the arrow.
    EXPECT_EQ(Source.GetFullName().AsString(), QStringLiteral("->mem"));

    struct TCase
    {
        std::function<void()> Call;
        const char* Message;
    };
    // Each message names the method and the bad index. GetIndexFields shows both indices as
    // "index/field".
    const TCase Cases[] = {
        {[&] { Source.GetFields(2); }, "TidaTable.GetFields: Index out of bounds (2)"},
        {[&] { Source.GetIndices(-1); }, "TidaTable.GetIndices: Index out of bounds (-1)"},
        {[&] { Source.GetIndexFields(0, 2); },
            "TidaTable.GetIndexFields: Index out of bounds (0/2)"},
        {[&] { Source.GetIndexFields(2, 0); },
            "TidaTable.GetIndexFields: Index out of bounds (2/0)"},
        {[&] { Source.GetIndexFieldCount(2); },
            "TidaTable.GetIndexFieldCount: Index out of bounds (2)"},
        {[&] { Source.GetFieldCaption(5); }, "TidaTable.GetFieldCaption: Index out of bounds (5)"},
        {[&] { Source.GetFilters(0); }, "TidaTable.GetFilters: Index out of bounds (0)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Message);
        try {
            Case.Call();
            ADD_FAILURE() << "no exception";
        } catch (const EIndexError& E) {
            EXPECT_STREQ(E.what(), Case.Message);
        }
    }
}

// Filter entries are kept by name, ignoring case, and removal fills the gap with the last entry.
TEST_F(TidaDataSourceTest, FilterList)
{
    TMemoryDataSource Source({Field("Id", idaInt32)});
    Source.FilterInfoAdd({QStringLiteral("a"), 1, QStringLiteral("Id > 1")});
    Source.FilterInfoAdd({QStringLiteral("b"), 2, QStringLiteral("Id < 9")});
    Source.FilterInfoAdd({QStringLiteral("c"), 3, QStringLiteral("Id <> 5")});
    // "B" clashes with the existing "b", so the add is refused and the count stays at 3.
    EXPECT_THROW(Source.FilterInfoAdd({QStringLiteral("B"), 4, QString()}), std::runtime_error);
    EXPECT_EQ(Source.GetFilterCount(), 3);

    // Removing an unknown name changes nothing.
    Source.FilterInfoRemove(QStringLiteral("x"));
    EXPECT_EQ(Source.GetFilterCount(), 3);
    // "A" removes "a". The last entry, "c", moves into slot 0, leaving "b" in slot 1.
    Source.FilterInfoRemove(QStringLiteral("A"));
    // The last entry takes the removed one's place.
    EXPECT_EQ(Source.GetFilters(0).Name, QStringLiteral("c"));
    EXPECT_EQ(Source.GetFilters(1).Definition, QStringLiteral("Id < 9"));
    EXPECT_TRUE(Source.HasFilters());

    // "*" removes every filter.
    Source.FilterInfoRemove(QStringLiteral("*"));
    EXPECT_FALSE(Source.HasFilters());
    EXPECT_TRUE(Source.GetFilterDefs().empty());
}

// CheckLastError reports the stored error by returning false, or throws when ExceptionOnError is
// set.
TEST_F(TidaDataSourceTest, CheckLastError)
{
    TMemoryDataSource Source({Field("Id", idaInt32)});
    EXPECT_TRUE(Source.CheckLastError());
    Source.SetLastError(TIdaError::Make(idaTblEof, QStringLiteral("x")));
    EXPECT_FALSE(Source.CheckLastError());
    // The error text is the Czech message for the error number, with the detail in parentheses.
    EXPECT_EQ(Source.GetLastErrorText(), QStringLiteral("kursor je na konci tabulky (x)"));
    Source.SetExceptionOnError(true);
    try {
        // The thrown EidaException carries the error number that was stored.
        Source.CheckLastError();
        FAIL() << "no exception";
    } catch (const EidaException& E) {
        EXPECT_EQ(E.Error.Number, idaTblEof);
    }
    // EmptyIdaError counts as no error.
    Source.SetLastError(EmptyIdaError);
    EXPECT_TRUE(Source.CheckLastError());
}

// The database is released once per source that was counted, no matter how often the source is
// closed.
TEST_F(TidaDataSourceTest, ReleasesItsDatabaseOnce)
{
    const auto Database = std::make_shared<TCountingDatabase>();
    {
        TMemoryDataSource Source({Field("Id", idaInt32)}, {}, Database);
        Source.DatabaseReferenced();
        EXPECT_EQ(Source.GetFullName().AsString(), QStringLiteral("db->mem"));
        // A second Close does not release again.
        Source.Close();
        Source.Close();
        EXPECT_EQ(Database->ReferenceCloses, 1);
    }
    // Destroying an already closed source does not release again.
    EXPECT_EQ(Database->ReferenceCloses, 1);
    {
        // A source destroyed without Close still releases its database.
        TMemoryDataSource Source({Field("Id", idaInt32)}, {}, Database);
        Source.DatabaseReferenced();
    }
    EXPECT_EQ(Database->ReferenceCloses, 2);
    {
        // Never counted by the database (its opening failed): nothing to release.
        TMemoryDataSource Source({Field("Id", idaInt32)}, {}, Database);
    }
    EXPECT_EQ(Database->ReferenceCloses, 2);
}

// GetValueAsString formats each field type for display.
TEST_F(TidaDataSourceTest, DisplayTexts)
{
    struct TCase
    {
        const char* Field;
        TidaValue Value;
        const char* Expected;
    };
    // Booleans show "ano" or "ne". Int32 and Word32 group thousands with spaces, but Int64 does
    // not. Double is rounded to 3 decimals and grouped, giving 1 234.568. Byte arrays show
    // "<pole>", and blobs and pictures show their size in bytes. A null blob and a zero date show
    // nothing. AutoInc ignores writes and shows 0.
    const TCase Cases[] = {
        {"Bool", true, "ano"},
        {"Bool", false, "ne"},
        {"Int32", 1234567, "1 234 567"},
        {"Int32", -1234, "-1 234"},
        {"Word32", -1, "4 294 967 295"},
        {"Byte", 5, "5"},
        {"Int64", 1234567, "1234567"},
        {"Double", 1234.5678, "1 234.568"},
        {"Single", 0.5, "0.5"},
        {"Bytes", TidaValue(QByteArray("abcd")), "<pole>"},
        {"Blob", TidaValue(Stream(QByteArray(1234, 'x'))), "<data 1 234 B>"},
        {"Picture", TidaValue(Stream(QByteArray(10, 'x'))), "<obr 10 B>"},
        {"Blob", TidaValue::Null(), ""},
        {"Date", TDateTime(0), ""},
        {"DateTime", EncodeDateTime(2026, 1, 2, 10, 20, 30, 0), "02.01.2026 10:20:30"},
        {"Date", EncodeDate(2026, 1, 2), "02.01.2026"},
        {"UniString", QStringLiteral("Žena"), "Žena"},
        {"UniChar", QStringLiteral("x"), "x"},
        {"AutoInc", 5, "0"},
    };
    TMemoryDataSource Source(AllTypes());
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Field);
        TRecordBuffer Rec(Source);
        Source.SetValue(Rec, Case.Field, Case.Value);
        EXPECT_EQ(Source.GetValueAsString(Rec, Case.Field), QString::fromUtf8(Case.Expected));
    }

    TRecordBuffer Rec(Source);
    // Text from a stored procedure stands as it is, whatever the field's type.
    Source.SetStoredProc([](const void*, int, const QString& Name, TidaValue& Value) {
        if (Name == QLatin1String("Int32"))
            Value = QStringLiteral("hodně");
        if (Name == QLatin1String("Calc"))
            Value = 2.5;
    });
    // The text replaces an Int32 that would otherwise show 0.
    EXPECT_EQ(Source.GetValueAsString(Rec, "Int32"), QStringLiteral("hodně"));
    EXPECT_EQ(Source.GetValueAsString(Rec, "Calc"), QStringLiteral("2.5"));
    try {
        // An unknown name is not resolved first; the message reports index -1.
        Source.GetValueAsString(Rec, "NoSuchField");
        FAIL() << "no exception";
    } catch (const EIndexError& E) {
        EXPECT_STREQ(E.what(), "TidaTable.GetValueAsString: Index out of bounds (-1)");
    }
}

// Stream values are held by shared holders. Copying shares a holder, moving hands it on, and
// nulling or replacing releases it.
TEST_F(TidaDataSourceTest, BlobReferencesAreSharedAndReleased)
{
    TMemoryDataSource Source(AllTypes());
    const std::shared_ptr<IStream> Data = Stream("blob data");
    const std::shared_ptr<IStream> Picture = Stream("picture");
    {
        TRecordBuffer Src(Source);
        Source.SetValue(Src, "Blob", TidaValue(Data));
        Source.SetValue(Src, "Picture", TidaValue(Picture));
        Source.SetValue(Src, "UniString", QStringLiteral("name"));
        EXPECT_EQ(Source.GetValue(Src, "Blob").AsStream(), Data);
        // The count is 2: the test's pointer and one holder in Src.
        EXPECT_EQ(Data.use_count(), 2);

        TRecordBuffer Copy(Source);
        Source.RecordCopy(Src, Copy, true);
        EXPECT_EQ(Source.GetValue(Copy, "Picture").AsStream(), Picture);
        // Blobs are included in this comparison, and the shared streams compare equal.
        EXPECT_EQ(Source.RecordCompare(Src, Copy, true), 0);

        // Without blobs the destination's streams are released.
        Source.RecordCopy(Src, Copy, false);
        EXPECT_TRUE(Source.GetValue(Copy, "Blob").IsNull());
        EXPECT_EQ(Source.GetValue(Copy, "UniString").AsString(), QStringLiteral("name"));
        // Src and Copy shared one holder, so the stream count stays 2 however many records refer
        // to it.
        EXPECT_EQ(Data.use_count(), 2);

        TRecordBuffer Moved(Source);
        Source.RecordMove(Src, Moved);
        // The move gives Src's holder to Moved without adding a reference.
        EXPECT_EQ(Data.use_count(), 2);
        Source.RecordCopy(Moved, Copy, true);
        Source.RecordCopy(Moved, Moved, true);
        // The copy and the self-copy share the existing holder, so the count is still 2.
        EXPECT_EQ(Data.use_count(), 2);

        // Replacing a stream releases the old one.
        Source.SetValue(Copy, "Blob", TidaValue(Stream("other")));
        Source.RecordNullDynFields(Moved);
        // With Moved nulled and Copy's blob replaced, no record refers to Data any more. Copy
        // still holds Picture.
        EXPECT_EQ(Data.use_count(), 1);
        EXPECT_EQ(Picture.use_count(), 2);
    }
    // Leaving the block destroys the buffers, which releases the last Picture holder.
    EXPECT_EQ(Picture.use_count(), 1);
}

// Blobs compare by content, not by stream identity.
TEST_F(TidaDataSourceTest, BlobsCompareByContent)
{
    TMemoryDataSource Source({Field("Blob", idaBlob)});
    TRecordBuffer Empty(Source);
    TRecordBuffer Short(Source);
    TRecordBuffer Long(Source);
    TRecordBuffer Same(Source);
    Source.SetValue(Short, 0, TidaValue(Stream("abc")));
    Source.SetValue(Long, 0, TidaValue(Stream("abcd")));
    Source.SetValue(Same, 0, TidaValue(Stream("abc")));
    // An empty blob sorts before any content, and a prefix sorts before a longer content.
    EXPECT_EQ(Source.FieldCompare(Empty, Short, 0, false), -1);
    EXPECT_EQ(Source.FieldCompare(Short, Long, 0, false), -1);
    // Distinct streams with the same bytes compare equal.
    EXPECT_EQ(Source.FieldCompare(Short, Same, 0, false), 0);
    EXPECT_EQ(Source.FieldCompare(Long, Empty, 0, false), 1);
}

// GetXMLValue gives a text form for most types, keeps integers typed, and gives null for null
// blobs and calculated fields.
TEST_F(TidaDataSourceTest, XmlValueForms)
{
    TMemoryDataSource Source(AllTypes());
    TRecordBuffer Rec(Source);
    Source.SetValue(Rec, "Double", 1.0 / 3.0);
    Source.SetValue(Rec, "Single", 0.5);
    Source.SetValue(Rec, "DateTime", EncodeDateTime(2026, 1, 2, 10, 20, 30, 0));
    Source.SetValue(Rec, "Bytes", TidaValue(QByteArray("abc\0", 4)));
    Source.SetValue(Rec, "Blob", TidaValue(Stream("abc")));
    Source.SetValue(Rec, "Int32", -7);
    Source.SetValue(Rec, "UniString", QStringLiteral("žluť"));

    // Doubles are written with 10 decimal digits.
    EXPECT_EQ(Source.GetXMLValue(Rec, "Double"), TidaValue(QStringLiteral("0.3333333333")));
    EXPECT_EQ(Source.GetXMLValue(Rec, "Single"), TidaValue(QStringLiteral("0.5")));
    EXPECT_EQ(Source.GetXMLValue(Rec, "DateTime"),
        TidaValue(DateTimeToIso(EncodeDateTime(2026, 1, 2, 10, 20, 30, 0), true)));
    EXPECT_TRUE(Source.GetXMLValue(Rec, "DateTime").AsString().startsWith("2026-01-02T10:20:30"));
    // A zero date gives an empty string, not null.
    EXPECT_EQ(Source.GetXMLValue(Rec, "Date"), TidaValue(QString()));
    // The byte array is written as base64 of all 4 bytes, including the trailing zero.
    EXPECT_EQ(Source.GetXMLValue(Rec, "Bytes"), TidaValue(QStringLiteral("YWJjAA==")));
    EXPECT_EQ(Source.GetXMLValue(Rec, "Blob"), TidaValue(QStringLiteral("YWJj")));
    // An unset picture stays null instead of an empty string.
    EXPECT_TRUE(Source.GetXMLValue(Rec, "Picture").IsNull());
    EXPECT_EQ(Source.GetXMLValue(Rec, "Int32"), TidaValue::Integer(-7, TidaValue::itInt32));
    EXPECT_EQ(Source.GetXMLValue(Rec, "UniString"), TidaValue(QStringLiteral("žluť")));
    EXPECT_TRUE(Source.GetXMLValue(Rec, "Calc").IsNull());
}

// SetXMLValue parses text back into each type, and some bad input gives zero or null instead of an
// error.
TEST_F(TidaDataSourceTest, ValuesFromXmlText)
{
    struct TCase
    {
        const char* Field;
        TidaValue Text;
        TidaValue Expected;
    };
    // A comma decimal separator is accepted. Unparsable numbers give 0. The +01:00 offset is not
    // applied: the result keeps the clock time 10:20:30. Base64 shorter than the field is padded
    // with zeros, and invalid base64 leaves four zero bytes.
    const TCase Cases[] = {
        {"Double", QStringLiteral("1,5"), 1.5},
        {"Extended", QStringLiteral("-2.25"), -2.25},
        {"Double", QStringLiteral("abc"), 0.0},
        {"DateTime", QStringLiteral("2026-01-02T10:20:30+01:00"),
            TidaValue(EncodeDateTime(2026, 1, 2, 10, 20, 30, 0))},
        {"Date", QStringLiteral("2026-01-02T00:00:00"), TidaValue(EncodeDate(2026, 1, 2))},
        {"Bytes", QStringLiteral("YWJj"), TidaValue(QByteArray("abc\0", 4))},
        {"Bytes", QStringLiteral("not base64!"), TidaValue(QByteArray(4, '\0'))},
        {"Int32", QStringLiteral("42"), TidaValue::Integer(42, TidaValue::itInt32)},
        {"UniString", QStringLiteral("text"), QStringLiteral("text")},
        {"Int64", TidaValue::Null(), TidaValue::Integer(0, TidaValue::itInt64)},
    };
    TMemoryDataSource Source(AllTypes());
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Field);
        TRecordBuffer Rec(Source);
        // Int64 is set to 9 first, so the Null case shows that the field is cleared to 0.
        Source.SetValue(Rec, "Int64", 9);
        Source.SetXMLValue(Rec, Case.Field, Case.Text);
        EXPECT_EQ(Source.GetValue(Rec, Case.Field), Case.Expected);
    }

    TRecordBuffer Rec(Source);
    Source.SetXMLValue(Rec, "Blob", QStringLiteral("YWJj"));
    const std::shared_ptr<IStream> Blob = Source.GetValue(Rec, "Blob").AsStream();
    EXPECT_EQ(Blob->GetSize(), 3);
    // Invalid base64 leaves the blob null, and the previous stream is released.
    Source.SetXMLValue(Rec, "Blob", QStringLiteral("%%%"));
    EXPECT_TRUE(Source.GetValue(Rec, "Blob").IsNull());
    // An unknown name throws here, unlike GetValue.
    EXPECT_THROW(Source.SetXMLValue(Rec, "NoSuchField", 1), EIndexError);
}

// Moves, copies and nulling over many raw buffers must leave every holder released and every byte
// zero.
TEST_F(TidaDataSourceTest, ManyRecordsWithReferencesStayBalanced)
{
    TMemoryDataSource Source(AllTypes());
    const std::shared_ptr<IStream> Shared = Stream("shared");
    const int Size = Source.GetRecordSize();
    constexpr int kCount = 50;
    // Raw vectors rather than TRecordBuffer, so every record must be nulled by hand before the
    // test ends.
    std::vector<std::uint8_t> Block(static_cast<std::size_t>(Size * kCount), 0);
    std::vector<std::uint8_t> Spare(static_cast<std::size_t>(Size), 0);
    for (int I = 0; I < kCount; ++I) {
        void* Rec = Block.data() + I * Size;
        Source.SetValue(Rec, "UniString", QString::number(I));
        Source.SetValue(Rec, "UniText", QString(I, QLatin1Char('t')));
        Source.SetValue(Rec, "Blob", TidaValue(Shared));
        Source.SetValue(Rec, "Picture", TidaValue(Stream(QByteArray(I, 'p'))));
    }
    // Each SetValue makes its own holder for the stream, so 50 records add 50 references.
    EXPECT_EQ(Shared.use_count(), 1 + kCount);
    // Rotate the block by one record through a spare buffer, then copy every record over its
    // neighbour, and empty everything.
    Source.RecordMove(Block.data(), Spare.data());
    // Each record moves one slot down. Together with the spare, record 0 ends last and record 1
    // ends first.
    for (int I = 1; I < kCount; ++I)
        Source.RecordMove(Block.data() + I * Size, Block.data() + (I - 1) * Size);
    Source.RecordMove(Spare.data(), Block.data() + (kCount - 1) * Size);
    EXPECT_EQ(Source.GetValue(Block.data(), "UniString").AsString(), QStringLiteral("1"));
    // Each record is copied over its neighbour, alternating with and without blobs. These copies
    // must release what the neighbour held.
    for (int I = 1; I < kCount; ++I)
        Source.RecordCopy(Block.data() + (I - 1) * Size, Block.data() + I * Size, I % 2 == 0);
    // Nulling all records must bring the stream back to the test's single reference.
    for (int I = 0; I < kCount; ++I)
        Source.RecordNull(Block.data() + I * Size);
    EXPECT_EQ(Shared.use_count(), 1);
    // Every record is nulled, so the whole block reads as zero bytes.
    EXPECT_TRUE(std::all_of(Block.begin(), Block.end(), [](std::uint8_t B) { return B == 0; }));
}
