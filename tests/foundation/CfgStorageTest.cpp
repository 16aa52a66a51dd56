/*
 * Tests the typed read and write methods of TCfgStorage. Each value is stored as the text of a
 * "section|key=value" entry, and readers parse that text back. They fall to the default when the
 * key is missing and, for some types, when the text is unreadable. A table of cases pairs each
 * writer with the exact entries it must leave and each reader with the text form of its result.
 * Further tests cover letter case, Cardinal's exception, bulk writes, dates under a fixed time
 * zone, Base64 binary values and XML documents.
 */
#include "foundation/CfgStorage.h"

#include "foundation/TextRules.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Section and key shared by most cases.
const QString S = QStringLiteral("S");
const QString K = QStringLiteral("K");

QStringList StoredEntries(const TCfgStorage& Store)
{
    QStringList Result;
    for (int Index = 0; Index < Store.GetCount(); ++Index)
        Result.append(Store.GetItems(Index));
    return Result;
}

// Renders the set's members as ascending comma-separated numbers, so an empty set gives "".
QString SetText(const TByteSet& Set)
{
    QStringList Members;
    for (int Member = 0; Member <= 255; ++Member) {
        if (Set.Contains(static_cast<std::uint8_t>(Member)))
            Members.append(QString::number(Member));
    }
    return Members.join(QLatin1Char(','));
}

template <typename TArray> QString ArrayText(const TArray& Arr)
{
    // The element count in front tells a one-element default such as "1:9" from an empty array
    // "0:".
    return QString::number(Arr.size()) + QLatin1Char(':') + ArrayToStr(Arr, QStringLiteral("/"));
}

// Stores the text as it stands, without the writers' forms.
std::function<void(TCfgStorage&)> Stored(const char* Text)
{
    // The lambda keeps the pointer, which stays valid because each call passes a string literal.
    return [Text](TCfgStorage& Store) { Store.WriteString(S, K, QString::fromUtf8(Text)); };
}

// A null Write leaves the key missing, so Read sees only its default.
struct TValueCase
{
    const char* Label;
    std::function<void(TCfgStorage&)> Write;
    QStringList Stored;  // the store's entries after writing
    std::function<QString(const TCfgStorage&)> Read;
    QString Expected;
};

}  // namespace

TEST(CfgStorage, TypedValuesAndTheirStoredText)
{
    // RS is two characters of code 30. Each line break becomes one such pair, whether "\r\n", "\n"
    // or "\r", so "\n\r" counts as two breaks and each pair reads back as CRLF. The default of a
    // missing string is converted the same way.
    const QString RS(2, QChar(30));
    // Integer readers take the "0x", "0X" and "$" prefixes and a leading blank. They fall to the
    // default for a bare prefix, a trailing blank, empty text or a value above 2147483647. Byte
    // readers keep the low eight bits, so 300 reads as 44. Floats are written with three decimals
    // unless a count is given, a comma reads as the decimal point, unreadable text gives 0 instead
    // of the default, and a missing default is also rounded (1.23456 to 1.235).
    const TValueCase Cases[] = {
        {"line breaks", Stored("a\r\nb\nc\rd"), {"S|K=a" + RS + "b" + RS + "c" + RS + "d"},
            [](auto& Store) { return Store.ReadString(S, K, QString()); }, "a\r\nb\r\nc\r\nd"},
        {"LF CR is two breaks", Stored("a\n\rb"), {"S|K=a" + RS + RS + "b"},
            [](auto& Store) { return Store.ReadString(S, K, QString()); }, "a\r\n\r\nb"},
        {"missing string", nullptr, {},
            [&](auto& Store) { return Store.ReadString(S, K, "x" + RS + "y"); }, "x\r\ny"},
        {"integer", [](auto& Store) { Store.WriteInteger(S, K, -5); }, {"S|K=-5"},
            [](auto& Store) { return QString::number(Store.ReadInteger(S, K, 9)); }, "-5"},
        {"integer 0x1F", Stored("0x1F"), {"S|K=0x1F"},
            [](auto& Store) { return QString::number(Store.ReadInteger(S, K, 9)); }, "31"},
        {"integer 0X1F", Stored("0X1F"), {"S|K=0X1F"},
            [](auto& Store) { return QString::number(Store.ReadInteger(S, K, 9)); }, "31"},
        {"integer $1F", Stored("$1F"), {"S|K=$1F"},
            [](auto& Store) { return QString::number(Store.ReadInteger(S, K, 9)); }, "31"},
        {"integer 0x alone", Stored("0x"), {"S|K=0x"},
            [](auto& Store) { return QString::number(Store.ReadInteger(S, K, 9)); }, "9"},
        {"integer trailing blank", Stored("12 "), {"S|K=12 "},
            [](auto& Store) { return QString::number(Store.ReadInteger(S, K, 9)); }, "9"},
        {"integer leading blank", Stored(" 12"), {"S|K= 12"},
            [](auto& Store) { return QString::number(Store.ReadInteger(S, K, 9)); }, "12"},
        {"integer empty", Stored(""), {"S|K="},
            [](auto& Store) { return QString::number(Store.ReadInteger(S, K, 9)); }, "9"},
        {"integer too large", Stored("2147483648"), {"S|K=2147483648"},
            [](auto& Store) { return QString::number(Store.ReadInteger(S, K, 9)); }, "9"},
        {"byte 300", Stored("300"), {"S|K=300"},
            [](auto& Store) { return QString::number(Store.ReadByte(S, K, 9)); }, "44"},
        {"word", [](auto& Store) { Store.WriteWord(S, K, 65535); }, {"S|K=65535"},
            [](auto& Store) { return QString::number(Store.ReadWord(S, K, 9)); }, "65535"},
        {"cardinal", [](auto& Store) { Store.WriteCardinal(S, K, 4294967295u); },
            {"S|K=4294967295"},
            [](auto& Store) { return QString::number(Store.ReadCardinal(S, K, 9)); }, "4294967295"},
        {"cardinal empty", Stored(""), {"S|K="},
            [](auto& Store) { return QString::number(Store.ReadCardinal(S, K, 9)); }, "9"},
        {"int64", [](auto& Store) { Store.WriteInt64(S, K, -9007199254740993); },
            {"S|K=-9007199254740993"},
            [](auto& Store) { return QString::number(Store.ReadInt64(S, K, 9)); },
            "-9007199254740993"},
        {"int64 unreadable", Stored("1e3"), {"S|K=1e3"},
            [](auto& Store) { return QString::number(Store.ReadInt64(S, K, 9)); }, "9"},
        {"boolean", [](auto& Store) { Store.WriteBoolean(S, K, false); }, {"S|K=False"},
            [](auto& Store) { return QString::number(Store.ReadBoolean(S, K, true)); }, "0"},
        {"boolean small letters", Stored("true"), {"S|K=true"},
            [](auto& Store) { return QString::number(Store.ReadBoolean(S, K, false)); }, "0"},
        {"byte set",
            [](auto& Store) {
                // Members are written in ascending order, each followed by ";". An empty gap as in
                // "1;;5" makes the whole set fall to the default, while 300 joins as 44.
                Store.WriteByteSet(S, K, TByteSet {7, 1, 5, 255});
            },
            {"S|K=1;5;7;255;"}, [](auto& Store) { return SetText(Store.ReadByteSet(S, K, {9})); },
            "1,5,7,255"},
        {"byte set empty", [](auto& Store) { Store.WriteByteSet(S, K, TByteSet {}); }, {"S|K="},
            [](auto& Store) { return SetText(Store.ReadByteSet(S, K, {9})); }, ""},
        {"byte set gap", Stored("1;;5"), {"S|K=1;;5"},
            [](auto& Store) { return SetText(Store.ReadByteSet(S, K, {9})); }, "9"},
        {"byte set 300", Stored("300;2"), {"S|K=300;2"},
            [](auto& Store) { return SetText(Store.ReadByteSet(S, K, {9})); }, "2,44"},
        {"float rounded", [](auto& Store) { Store.WriteFloat(S, K, 1.23456); }, {"S|K=1.235"},
            [](auto& Store) { return FloatToText(Store.ReadFloat(S, K, 9)); }, "1.235"},
        {"float whole", [](auto& Store) { Store.WriteExtended(S, K, -2.0); }, {"S|K=-2"},
            [](auto& Store) { return FloatToText(Store.ReadExtended(S, K, 9)); }, "-2"},
        {"float one decimal", [](auto& Store) { Store.WriteFloat(S, K, 1.26, 1); }, {"S|K=1.3"},
            [](auto& Store) { return FloatToText(Store.ReadFloat(S, K, 9)); }, "1.3"},
        {"float comma", Stored("2,5"), {"S|K=2,5"},
            [](auto& Store) { return FloatToText(Store.ReadFloat(S, K, 9)); }, "2.5"},
        {"float unreadable", Stored("abc"), {"S|K=abc"},
            [](auto& Store) { return FloatToText(Store.ReadFloat(S, K, 9)); }, "0"},
        {"float missing", nullptr, {},
            [](auto& Store) { return FloatToText(Store.ReadFloat(S, K, 1.23456)); }, "1.235"},
        {"point",
            [](auto& Store) {
                // A point is stored as two entries under the subkeys Pos\X and Pos\Y.
                Store.WritePoint(S, QStringLiteral("Pos"), {3, -4});
            },
            {"S|Pos\\X=3", "S|Pos\\Y=-4"},
            [](auto& Store) {
                const TPoint P = Store.ReadPoint(S, QStringLiteral("Pos"), {});
                return QStringLiteral("%1,%2").arg(P.X).arg(P.Y);
            },
            "3,-4"},
        {"rect",
            [](auto& Store) {
                // The four sides go to the subkeys L, T, R and B, listed in sorted order.
                Store.WriteRect(S, K, {1, 2, 3, 4});
            },
            {"S|K\\B=4", "S|K\\L=1", "S|K\\R=3", "S|K\\T=2"},
            [](auto& Store) {
                const TRect R = Store.ReadRect(S, K, {});
                return QStringLiteral("%1,%2,%3,%4")
                    .arg(R.Left)
                    .arg(R.Top)
                    .arg(R.Right)
                    .arg(R.Bottom);
            },
            "1,2,3,4"},
        {"rect partly stored", [](auto& Store) { Store.WriteInteger(S, "K\\R", 30); },
            {"S|K\\R=30"},
            [](auto& Store) {
                // Each side missing from the store falls back to the default's own field, so only
                // Right is 30.
                const TRect R = Store.ReadRect(S, K, {5, 6, 7, 8});
                return QStringLiteral("%1,%2,%3,%4")
                    .arg(R.Left)
                    .arg(R.Top)
                    .arg(R.Right)
                    .arg(R.Bottom);
            },
            "5,6,30,8"},
        {"integer array",
            [](auto& Store) {
                // A trailing ";" makes an integer array fall wholly to its default ("1:9"), and
                // empty text gives an empty array. Byte arrays trim blanks around items and keep
                // the low byte.
                Store.WriteIntegerArray(S, K, {1, 2, 3});
            },
            {"S|K=1;2;3"}, [](auto& Store) { return ArrayText(Store.ReadIntegerArray(S, K, {9})); },
            "3:1/2/3"},
        {"integer array trailing ;", Stored("1;2;"), {"S|K=1;2;"},
            [](auto& Store) { return ArrayText(Store.ReadIntegerArray(S, K, {9})); }, "1:9"},
        {"integer array empty", Stored(""), {"S|K="},
            [](auto& Store) { return ArrayText(Store.ReadIntegerArray(S, K, {9})); }, "0:"},
        {"integer array missing", nullptr, {},
            [](auto& Store) {
                return ArrayText(Store.ReadIntegerArray(S, K, {8, 9}));
            },
            "2:8/9"},
        {"byte array", Stored(" 300 ;1"), {"S|K= 300 ;1"},
            [](auto& Store) { return ArrayText(Store.ReadByteArray(S, K, {9})); }, "2:44/1"},
        {"word array",
            [](auto& Store) {
                Store.WriteWordArray(S, K, {65535, 0});
            },
            {"S|K=65535;0"}, [](auto& Store) { return ArrayText(Store.ReadWordArray(S, K, {})); },
            "2:65535/0"},
        {"double array",
            [](auto& Store) {
                Store.WriteDoubleArray(S, K, {1.5, -2});
            },
            {"S|K=1.5;-2"}, [](auto& Store) { return ArrayText(Store.ReadDoubleArray(S, K, {})); },
            "2:1.5/-2"},
        {"string array trailing ;", Stored("a; b ;"), {"S|K=a; b ;"},
            [](auto& Store) { return ArrayText(Store.ReadstringArray(S, K, {})); }, "3:a/b/"},
        {"string array",
            [](auto& Store) {
                // String arrays trim blanks around items and keep a trailing ";" as a final empty
                // item.
                Store.WritestringArray(S, K, {"x", "y z"});
            },
            {"S|K=x;y z"}, [](auto& Store) { return ArrayText(Store.ReadstringArray(S, K, {})); },
            "2:x/y z"},
        {"list",
            [](auto& Store) {
                // Items are comma-separated. Those with blanks or quotes are quoted, with inner
                // quotes doubled. ReadList replaces the list's old content with all four items,
                // the empty one included.
                Store.WriteList(S, K, {"a b", "c", "q\"t", ""});
            },
            {"S|K=\"a b\",c,\"q\"\"t\","},
            [](auto& Store) {
                QStringList List {"old"};
                Store.ReadList(S, K, List);
                return QString::number(List.size()) + ':' + List.join('/');
            },
            "4:a b/c/q\"t/"},
        {"variant float", [](auto& Store) { Store.Write(S, K, Variant(1.5)); }, {"S|K=1.5"},
            [](auto& Store) { return FloatToText(Store.ReadFloat(S, K, 9)); }, "1.5"},
        {"variant boolean", [](auto& Store) { Store.Write(S, K, Variant(true)); }, {"S|K=True"},
            [](auto& Store) { return Store.Read(S, K, Variant(7)).ToString(); }, "True"},
        {"variant default", nullptr, {},
            [](auto& Store) { return Store.Read(S, K, Variant(7)).ToString(); }, "7"},
        {"formatted",
            [](auto& Store) {
                // The text is formatted from the arguments before it is stored.
                Store.WriteString(S, K, "%s=%d", {"n", 5});
            },
            {"S|K=n=5"}, [](auto& Store) { return Store.ReadString(S, K, QString()); }, "n=5"},
    };
    // A fresh store per case makes Stored list exactly the entries the write left.
    for (const TValueCase& Case : Cases) {
        SCOPED_TRACE(Case.Label);
        TCfgStorage Store;
        if (Case.Write)
            Case.Write(Store);
        EXPECT_EQ(StoredEntries(Store), Case.Stored);
        EXPECT_EQ(Case.Read(Store), Case.Expected);
    }
}

TEST(CfgStorage, KeysIgnoreLetterCase)
{
    TCfgStorage Store;
    Store.WriteString(QStringLiteral("Sekce"), QStringLiteral("Klíč"), QStringLiteral("1"));
    // A write differing only in letter case replaces the entry and its spelling too.
    Store.WriteString(QStringLiteral("SEKCE"), QStringLiteral("KLÍČ"), QStringLiteral("2"));
    EXPECT_EQ(StoredEntries(Store), QStringList {QStringLiteral("SEKCE|KLÍČ=2")});
    EXPECT_TRUE(Store.KeyExists(QStringLiteral("sekce"), QStringLiteral("klíč")));
    EXPECT_EQ(Store.ReadString(QStringLiteral("sekce"), QStringLiteral("klíč"), QString()),
        QStringLiteral("2"));

    // An identifier holding "=" cannot be found again; each write adds an entry.
    Store.WriteString(S, QStringLiteral("a=b"), QStringLiteral("1"));
    Store.WriteString(S, QStringLiteral("a=b"), QStringLiteral("2"));
    EXPECT_FALSE(Store.KeyExists(S, QStringLiteral("a=b")));
    EXPECT_EQ(Store.GetCount(), 3);
}

TEST(CfgStorage, CardinalRaisesForText)
{
    TCfgStorage Store;
    // A missing key gives the default, but text that is no number throws EConvertError instead of
    // falling back.
    EXPECT_EQ(Store.ReadCardinal(S, K, 7), 7u);
    Store.WriteString(S, K, QStringLiteral("abc"));
    EXPECT_THROW(Store.ReadCardinal(S, K, 7), EConvertError);
    Store.WriteString(S, K, QStringLiteral("$FFFFFFFF"));
    EXPECT_EQ(Store.ReadCardinal(S, K, 7), 4294967295u);
}

TEST(CfgStorage, BulkWriteAppendsAndReadsNothingUntilItEnds)
{
    TLogCapture Log;
    TCfgStorage Store;
    Store.WriteInteger(S, QStringLiteral("b"), 1);
    // During the bulk write entries are appended unsorted. The lookup fails, returns the default 9
    // and logs that the heap is not sorted.
    Store.BeginWrite();
    Store.WriteInteger(S, QStringLiteral("a"), 2);
    Store.WriteInteger(S, QStringLiteral("b"), 3);
    EXPECT_EQ(Store.ReadInteger(S, QStringLiteral("a"), 9), 9);
    EXPECT_EQ(
        Log.Take(), QStringList {QStringLiteral("ERR: TCfgStorage: IndexOf - heap is not sorted")});
    // EndWrite(false) sorts the entries; the count of 3 shows b=3 did not replace the earlier b=1.
    Store.EndWrite(false);
    EXPECT_EQ(Store.ReadInteger(S, QStringLiteral("a"), 9), 2);
    EXPECT_EQ(Store.GetCount(), 3);
}

TEST(CfgStorage, DatesAndTimes)
{
    // A fixed zone makes the stored offset +01:00 predictable.
    TZoneGuard Zone("CET-1");
    TLogCapture Log;
    TCfgStorage Store;
    const TDateTime Moment = EncodeDateTime(2024, 2, 29, 13, 4, 5, 678);
    // Date-times are stored with the zone offset and times without. Neither keeps milliseconds, so
    // 678 ms reads back as 0.
    Store.WriteDateTime(S, QStringLiteral("dt"), Moment);
    Store.WriteDate(S, QStringLiteral("d"), Moment);
    Store.WriteTime(S, QStringLiteral("t"), Moment);
    EXPECT_EQ(StoredEntries(Store),
        QStringList({"S|d=2024-02-29", "S|dt=2024-02-29T13:04:05+01:00", "S|t=13:04:05"}));
    EXPECT_EQ(Store.ReadDateTime(S, QStringLiteral("dt"), TDateTime()),
        EncodeDateTime(2024, 2, 29, 13, 4, 5, 0));
    EXPECT_EQ(Store.ReadDate(S, QStringLiteral("d"), TDateTime()), EncodeDate(2024, 2, 29));
    EXPECT_EQ(Store.ReadTime(S, QStringLiteral("t"), TDateTime()), EncodeTime(13, 4, 5, 0));

    // Missing keys: the default through its text form.
    EXPECT_EQ(Store.ReadDateTime(S, K, Moment), EncodeDateTime(2024, 2, 29, 13, 4, 5, 0));
    EXPECT_EQ(Store.ReadDate(S, K, Moment), EncodeDate(2024, 2, 29));
    // A missing time returns the default unchanged, with its date and milliseconds, and a zero
    // default stays zero.
    EXPECT_EQ(Store.ReadTime(S, K, Moment), Moment);
    EXPECT_EQ(Store.ReadDateTime(S, K, TDateTime()), TDateTime());
    EXPECT_TRUE(Log.Take().isEmpty());

    // Unreadable texts: 0 with the parser's line for dates, the default for times.
    Store.WriteString(S, K, QStringLiteral("no date"));
    // Unreadable date text yields 0, not the default, and logs one line.
    EXPECT_EQ(Store.ReadDateTime(S, K, Moment), TDateTime());
    EXPECT_EQ(Log.Take().size(), 1);
    // A time out of range or an empty one falls to the default, while a leading blank and missing
    // seconds are accepted.
    Store.WriteString(S, QStringLiteral("t"), QStringLiteral("25:00:00"));
    EXPECT_EQ(Store.ReadTime(S, QStringLiteral("t"), Moment), Moment);
    Store.WriteString(S, QStringLiteral("t"), QStringLiteral(" 7:05"));
    EXPECT_EQ(Store.ReadTime(S, QStringLiteral("t"), Moment), EncodeTime(7, 5, 0, 0));
    Store.WriteString(S, QStringLiteral("t"), QString());
    EXPECT_EQ(Store.ReadTime(S, QStringLiteral("t"), Moment), Moment);
}

TEST(CfgStorage, BinaryValues)
{
    TCfgStorage Store;
    const char Ten[] = "0123456789";
    Store.WriteData(S, K, Ten, 10);
    EXPECT_EQ(StoredEntries(Store), QStringList {QStringLiteral("S|K=MDEyMzQ1Njc4OQ==")});
    // A zero length, a null pointer, a null stream and an empty stream write nothing, so the
    // ten-byte value stays.
    Store.WriteData(S, K, Ten, 0);
    Store.WriteData(S, K, nullptr, 5);
    Store.WriteData(S, K, static_cast<TStream*>(nullptr));
    TMemoryStream Empty;
    Store.WriteData(S, K, &Empty);
    EXPECT_EQ(Store.ReadString(S, K, QString()), QStringLiteral("MDEyMzQ1Njc4OQ=="));
    EXPECT_EQ(Store.GetDataSize(S, K), 10);

    char Buffer[16];
    std::memset(Buffer, '#', sizeof Buffer);
    // At most the given size is copied, and never more than the ten stored bytes; the rest of the
    // buffer and a missing key's buffer stay as they were.
    Store.ReadData(S, K, Buffer, 4);
    EXPECT_EQ(QByteArray(Buffer, 16), QByteArray("0123############"));
    Store.ReadData(S, K, Buffer, 16);
    EXPECT_EQ(QByteArray(Buffer, 16), QByteArray("0123456789######"));
    std::memset(Buffer, '#', sizeof Buffer);
    Store.ReadData(S, QStringLiteral("missing"), Buffer, 16);
    EXPECT_EQ(QByteArray(Buffer, 16), QByteArray(16, '#'));

    // Streams: read at the position; written whole from the start.
    TMemoryStream Target(QByteArray("ab"));
    Target.Seek(0, soEnd);
    // The decoded bytes go at the stream's position, here its end, so they follow "ab".
    Store.ReadData(S, K, &Target);
    EXPECT_EQ(Target.Bytes(), QByteArray("ab0123456789"));
    TMemoryStream Longer(QByteArray("ZZZZZZZZZZZZZZ"));
    Longer.Seek(0, soEnd);
    // Here the bytes land at offset 0, overwriting ten of the fourteen Z's.
    Store.ReadStream(S, K, Longer);
    EXPECT_EQ(Longer.Bytes(), QByteArray("0123456789ZZZZ"));
    // "copy" ends up with all fourteen bytes of Longer and "data" with all twelve of Target.
    Store.WriteStream(S, QStringLiteral("copy"), Longer);
    Store.WriteData(S, QStringLiteral("data"), &Target);
    EXPECT_EQ(Store.ReadString(S, QStringLiteral("copy"), QString()),
        QStringLiteral("MDEyMzQ1Njc4OVpaWlo="));
    EXPECT_EQ(
        Store.ReadString(S, QStringLiteral("data"), QString()), QStringLiteral("YWIwMTIzNDU2Nzg5"));

    // Text that is no Base64 reads as no value, without an exception.
    Store.WriteString(S, K, QStringLiteral("not base64!"));
    std::memset(Buffer, '#', sizeof Buffer);
    Store.ReadData(S, K, Buffer, 16);
    EXPECT_EQ(QByteArray(Buffer, 16), QByteArray(16, '#'));
    EXPECT_EQ(Store.GetDataSize(S, K), 0);
}

TEST(CfgStorage, XmlValues)
{
    TLogCapture Log;
    TCfgStorage Store;
    auto Document = TXmlDocument::Create(QStringLiteral("nastaveni"));
    Document->GetDocumentElement()->WriteStr(QStringLiteral("jmeno"), QStringLiteral("Řehoř"));
    // ReadXml parses the stored text back; its root name argument matters only when no document
    // can be read.
    Store.WriteXml(S, K, Document);
    const auto Back = Store.ReadXml(S, K, QStringLiteral("jine"));
    EXPECT_EQ(Back->GetText(), Document->GetText());

    // A missing key gives a new document whose root has the given name and no children.
    const auto Missing = Store.ReadXml(S, QStringLiteral("missing"), QStringLiteral("koren"));
    EXPECT_EQ(Missing->GetDocumentElement()->GetName(), QStringLiteral("koren"));
    EXPECT_EQ(Missing->GetDocumentElement()->GetChildCount(), 0);

    // A null document stores an empty string, so the key exists and ReadString returns "" instead
    // of its default, with nothing logged.
    Store.WriteXml(S, K, nullptr);
    EXPECT_EQ(Store.ReadString(S, K, QStringLiteral("x")), QString());
    EXPECT_TRUE(Log.Take().isEmpty());

    Store.WriteString(S, K, QStringLiteral("@@@@"));
    // Unparseable text also gives a fresh document with the given root, plus one error line naming
    // ReadXml.
    const auto Broken = Store.ReadXml(S, K, QStringLiteral("koren"));
    EXPECT_EQ(Broken->GetDocumentElement()->GetName(), QStringLiteral("koren"));
    const QStringList Lines = Log.Take();
    ASSERT_EQ(Lines.size(), 1);
    EXPECT_TRUE(Lines.first().startsWith(QStringLiteral("ERR: TCfgStorage.ReadXml: ")));
}
