/*
 * Checks that TSoapValue converts between typed values and their wire text. For each case, ToText
 * must give the expected text, and FromText, given that text with the value's type and enum info,
 * must give back an equal value. Further cases cover lenient input, zone offsets, texts and values
 * that a type refuses, millisecond rounding with carry in DateTimeToXsd and TimeToXsd, and
 * accessors called on the wrong type. Refusals surface as ESoapError, and its message must name
 * the type involved.
 */
#include "platform/soap/SoapValue.h"

#include "platform/soap/SoapError.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace {

// The enum description's ordinals index kModuleNames, so ordinal 2 writes as "smMap" and only
// ordinals 0 to 2 have a text.
const char* const kModuleNames[] = {"smData", "smApp", "smMap"};
const TSoapEnumInfo kModuleInfo {"TServerModule", kModuleNames};

// A value paired with the text it must write as, or be read back from.
struct TextCase
{
    TSoapValue Value;
    const char* Text;
};

TEST(SoapValue, WritesAndReadsEveryScalarType)
{
    // TDateTime counts days from 1899-12-30, with the time of day as the fraction. For negative
    // values the fraction still counts forward from midnight, so -1.25 is day -1 (1899-12-29) plus
    // a quarter day, 06:00. Day 45292 is 2024-01-01, and 45296789 ms is 12:34:56.789. The string
    // case shows ToText returns spaces and XML-special characters unchanged.
    const TextCase Cases[] = {
        {TSoapValue::String(QStringLiteral(" a<&\" ")), " a<&\" "},
        {TSoapValue::Boolean(true), "true"},
        {TSoapValue::Boolean(false), "false"},
        {TSoapValue::SmallInt(-32768), "-32768"},
        {TSoapValue::Word(65535), "65535"},
        {TSoapValue::Integer(std::numeric_limits<qint32>::min()), "-2147483648"},
        {TSoapValue::Cardinal(4294967295u), "4294967295"},
        {TSoapValue::Int64(std::numeric_limits<qint64>::min()), "-9223372036854775808"},
        {TSoapValue::UInt64(std::numeric_limits<quint64>::max()), "18446744073709551615"},
        {TSoapValue::Enum(kModuleInfo, 2), "smMap"},
        {TSoapValue::Bytes(QByteArray("\x00\xff\x10", 3)), "AP8Q"},
        {TSoapValue::Bytes(QByteArray()), ""},
        {TSoapValue::DateTime(TDateTime(0)), "1899-12-30T00:00:00.000"},
        {TSoapValue::DateTime(TDateTime(-1.25)), "1899-12-29T06:00:00.000"},
        {TSoapValue::DateTime(TDateTime(45292 + 45296789 / 86400000.0)), "2024-01-01T12:34:56.789"},
        {TSoapValue::Time(TDateTime(0.75)), "18:00:00.000"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(Case.Value.ToText(), QString::fromUtf8(Case.Text));
        // The round trip reads with the value's own type and enum info, so an Enum case needs the
        // info pointer to map "smMap" back to 2.
        EXPECT_EQ(
            TSoapValue::FromText(Case.Value.Type(), Case.Value.EnumInfo(), Case.Value.ToText()),
            Case.Value);
    }
}

TEST(SoapValue, ReadsLiberalForms)
{
    // FromText accepts more than ToText writes: surrounding whitespace, a plus sign, any letter
    // case for booleans and enum names, 1 and 0 as booleans, line breaks inside base64, a date
    // alone, a missing fraction, 24:00:00 as the next day's midnight (45292 becomes 45293), more
    // than three fraction digits (0.1234567 s gives 123 ms) and a zone marker on a time.
    const TextCase Cases[] = {
        {TSoapValue::Integer(42), " 42\n"},
        {TSoapValue::Integer(5), "+5"},
        {TSoapValue::Boolean(true), "TRUE"},
        {TSoapValue::Boolean(true), "1"},
        {TSoapValue::Boolean(false), "0"},
        {TSoapValue::Enum(kModuleInfo, 1), "SMAPP"},
        {TSoapValue::Bytes("abc"), "YW\r\nJj"},
        {TSoapValue::DateTime(TDateTime(45292)), "2024-01-01"},
        {TSoapValue::DateTime(TDateTime(45292.5)), "2024-01-01T12:00:00"},
        {TSoapValue::DateTime(TDateTime(45293)), "2024-01-01T24:00:00"},
        {TSoapValue::DateTime(TDateTime(45292 + 123 / 86400000.0)), "2024-01-01T00:00:00.1234567"},
        {TSoapValue::Time(TDateTime(0.5)), "12:00:00Z"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(TSoapValue::FromText(
                      Case.Value.Type(), Case.Value.EnumInfo(), QString::fromUtf8(Case.Text)),
            Case.Value);
    }
}

TEST(SoapValue, ConvertsZonedTimesToTheSameInstant)
{
    // Zone offsets are applied so that each text names one UTC instant: 12:00 at +02:00 and 06:00
    // at -04:00 are both 10:00Z.
    const TDateTime Utc
        = TSoapValue::FromText(stDateTime, nullptr, QStringLiteral("2024-06-01T10:00:00Z"))
              .AsDateTime();
    const TDateTime Prague
        = TSoapValue::FromText(stDateTime, nullptr, QStringLiteral("2024-06-01T12:00:00+02:00"))
              .AsDateTime();
    const TDateTime NewYork
        = TSoapValue::FromText(stDateTime, nullptr, QStringLiteral("2024-06-01T06:00:00.000-04:00"))
              .AsDateTime();
    EXPECT_EQ(Utc, Prague);
    EXPECT_EQ(Utc, NewYork);
}

TEST(SoapValue, RefusesTextsOutsideTheType)
{
    struct BadCase
    {
        TSoapType Type;
        const char* Text;
    };
    // Each type checks range and syntax. Refused here: values one past the SmallInt, Word,
    // Integer, Cardinal and Int64 limits; a sign on unsigned types, even "-0"; trailing junk;
    // empty text; a hex prefix; unknown enum names; characters outside base64; impossible dates
    // and minutes; anything past 24:00:00; two-digit years; a +15:00 offset; hours past 24; and a
    // time without seconds.
    const BadCase Cases[] = {
        {stBoolean, "yes"},
        {stSmallInt, "32768"},
        {stWord, "65536"},
        {stWord, "-1"},
        {stInteger, "2147483648"},
        {stCardinal, "4294967296"},
        {stCardinal, "-0"},
        {stInt64, "9223372036854775808"},
        {stInt64, "12a"},
        {stInt64, ""},
        {stUInt64, "0x10"},
        {stEnum, "smWeb"},
        {stBytes, "@@@@"},
        {stBytes, "YWJj\u00e9"},
        {stDateTime, "2024-02-30T00:00:00"},
        {stDateTime, "2024-01-01T23:60:00"},
        {stDateTime, "2024-01-01T24:00:01"},
        {stDateTime, "24-01-01"},
        {stDateTime, "2024-01-01T00:00:00+15:00"},
        {stTime, "25:00:00"},
        {stTime, "12:00"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        try {
            // kModuleInfo is passed for every type, not only stEnum, and SoapTypeName with the
            // same arguments must yield a name found in the message.
            TSoapValue::FromText(Case.Type, &kModuleInfo, QString::fromUtf8(Case.Text));
            ADD_FAILURE() << "accepted";
        } catch (const ESoapError& Error) {
            EXPECT_TRUE(Error.Message().contains(SoapTypeName(Case.Type, &kModuleInfo)))
                << Error.what();
        }
    }
}

TEST(SoapValue, RoundsDateTimesToMillisecondsWithCarry)
{
    // 1.9999999999999 days lies within half a millisecond of 2.0, so rounding carries into the
    // date and gives 1900-01-01 at midnight. For -1.999..., the day is -1 and the fraction rounds
    // up to a whole day, carrying to 1899-12-30. A time has no day to carry into, so 0.999...
    // wraps to 00:00:00.000.
    EXPECT_EQ(DateTimeToXsd(TDateTime(1.9999999999999)), QStringLiteral("1900-01-01T00:00:00.000"));
    EXPECT_EQ(
        DateTimeToXsd(TDateTime(-1.9999999999999)), QStringLiteral("1899-12-30T00:00:00.000"));
    EXPECT_EQ(TimeToXsd(TDateTime(0.9999999999999)), QStringLiteral("00:00:00.000"));
}

TEST(SoapValue, RefusesValuesWithoutWireText)
{
    // ToText throws for values that have no text: NaN, infinity, days far outside the writable
    // range, enum ordinals outside 0 to 2, and an empty Strings list.
    const TSoapValue Cases[] = {
        TSoapValue::DateTime(TDateTime(std::nan(""))),
        TSoapValue::DateTime(TDateTime(std::numeric_limits<double>::infinity())),
        TSoapValue::DateTime(TDateTime(1e10)),
        TSoapValue::DateTime(TDateTime(-700000)),
        TSoapValue::Enum(kModuleInfo, 3),
        TSoapValue::Enum(kModuleInfo, -1),
        TSoapValue::Strings({}),
    };
    for (const auto& Value : Cases) {
        SCOPED_TRACE(SoapTypeName(Value.Type(), Value.EnumInfo()).toStdString());
        EXPECT_THROW(Value.ToText(), ESoapError);
    }
}

TEST(SoapValue, AccessorOfAnotherTypeThrows)
{
    // Accessors check the stored type exactly: a Word is not readable as Cardinal, nor a DateTime
    // as Time, and a default-constructed value answers no accessor.
    EXPECT_THROW(TSoapValue::Word(1).AsCardinal(), ESoapError);
    EXPECT_THROW(TSoapValue::DateTime(TDateTime(1)).AsTime(), ESoapError);
    EXPECT_THROW(TSoapValue().AsString(), ESoapError);
}

}  // namespace
