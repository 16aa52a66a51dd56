/*
 * Tests how a record buffer converts to and from XML text, XML documents, the binary stream form,
 * text lines, name=value info and primary-key strings. It uses an in-memory data source whose
 * fields cover each stored type, plus one calculated field. The fixture counts slot payloads
 * before and after each test, so every buffer a test fills must release its values; that is why
 * the raw buffer in the query test is nulled before the end. TZoneGuard pins the time zone so
 * date-time text carries a fixed offset.
 */
#include "data/TidaDataSource.h"

#include "data/IdaRecordSlots.h"
#include "data/IdaTableHeader.h"
#include "foundation/Base64.h"
#include "foundation/Streams.h"
#include "foundation/XmlDocument.h"
#include "tests/data/TMemoryBackEnd.h"
#include "tests/data/TMemoryDataSource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Size defaults to 0 and the mode to a stored data field; the field gets no old names and no
// caption.
TidaField ConvertField(
    const char* Name, TidaFieldType Type, std::uint16_t Size = 0, TidaFieldMode Mode = fmData)
{
    return TidaField::Make(QString::fromUtf8(Name), QString(), Type, Size, Mode, QString());
}

// One stored field of every kind the stream form treats differently, and a calculated one.
TidaFields StreamFields()
{
    return {ConvertField("Id", idaInt32), ConvertField("Flag", idaBoolean),
        ConvertField("When", idaDateTime), ConvertField("Raw", idaByteArray, 3),
        ConvertField("Name", idaUniString, 10), ConvertField("Note", idaUniText),
        ConvertField("Code", idaAnsiString, 10), ConvertField("Memo", idaAnsiText),
        ConvertField("Pic", idaBlob), ConvertField("Calc", idaInt32, 0, fmCalculated)};
}

// Sets every stored field of StreamFields by index and leaves the calculated field 9 unset. Raw
// holds a zero byte, Note a CR LF pair and Pic a memory stream, so each special case of the forms
// is covered.
void Fill(TMemoryDataSource& Source, void* Rec)
{
    Source.SetValue(Rec, 0, -7);
    Source.SetValue(Rec, 1, true);
    Source.SetValue(Rec, 2, EncodeDateTime(2024, 1, 31, 8, 30, 0, 0));
    Source.SetValue(Rec, 3, TidaValue(QByteArray("\x01\x00\x02", 3)));
    Source.SetValue(Rec, 4, QStringLiteral("Žluťoučký"));
    Source.SetValue(Rec, 5, QStringLiteral("dlouhý\r\ntext"));
    Source.SetValue(Rec, 6, QStringLiteral("kůň"));
    Source.SetValue(Rec, 7, QStringLiteral("memo"));
    Source.SetValue(Rec, 8, TidaValue(std::make_shared<TMemoryStream>(QByteArray("\x89PNG", 4))));
}

// Reads the whole stream from its start, whatever its current position, and leaves the position at
// its end.
QByteArray StreamBytes(const std::shared_ptr<IStreamAdapter>& Stream)
{
    QByteArray Bytes(static_cast<qsizetype>(Stream->GetSize()), '\0');
    Stream->Seek(0, soBeginning);
    Stream->Read(Bytes.data(), Bytes.size());
    return Bytes;
}

class IdaRecordConvertTest : public ::testing::Test
{
protected:
    // TearDown expects the same payload count after the test, so any buffer that keeps a value
    // alive fails the test.
    void SetUp() override { FPayloads = IdaSlotPayloadCount(); }
    void TearDown() override { EXPECT_EQ(IdaSlotPayloadCount(), FPayloads); }

private:
    std::int64_t FPayloads = 0;
};

}  // namespace

TEST_F(IdaRecordConvertTest, XmlTextIsByteExact)
{
    TMemoryDataSource One({ConvertField("Id", idaInt32)});
    TRecordBuffer Rec(One);
    One.SetValue(Rec, 0, 7);
    // With neither blobs nor descriptions, each field gives only an element named by its
    // lowercased name, with no attributes.
    EXPECT_EQ(One.RecordToXMLText(Rec, false, false),
        QStringLiteral("<?xml version=\"1.0\"?><record><id>7</id></record>"));

    TMemoryDataSource Texts(
        {ConvertField("S", idaUniString, 10), ConvertField("Raw", idaByteArray, 2),
            ConvertField("Note", idaUniText), ConvertField("Calc", idaInt32, 0, fmCalculated)});
    // The stored procedure supplies the text of S's desc attribute, and only field 0 gets one. The
    // expected output shows its 70 x's cut to 61 and followed by three dots.
    Texts.SetStoredProc([](const void*, int FieldIndex, const QString&, TidaValue& Value) {
        if (FieldIndex == 0)
            Value = QString(70, QLatin1Char('x'));
    });
    TRecordBuffer Row(Texts);
    Texts.SetValue(Row, 0, QString::fromUtf8("a<b é"));
    Texts.SetValue(Row, 1, TidaValue(QByteArray("\xff\x01", 2)));
    Texts.SetValue(Row, 2, QStringLiteral("t"));
    // The first flag is blobs, so Note is left out here. The caption's quotes are escaped as
    // &quot;. Raw has an empty caption and the description <pole>, and its bytes FF 01 are written
    // as /wE= under code 3to4.
    Texts.SetFieldCaption(0, QStringLiteral("Jméno \"1\""));
    // é is carried as its UTF-8 bytes C3 A9, each read as a Windows-1250 character.
    EXPECT_EQ(Texts.RecordToXMLText(Row, false, true),
        QStringLiteral("<?xml version=\"1.0\"?><record>"
                       "<s caption=\"Jm\u0102\u00a9no &quot;1&quot;\" desc=\"")
            + QString(61, QLatin1Char('x'))
            + QStringLiteral("...\">a&lt;b \u0102\u00a9</s>"
                             "<raw caption=\"\" desc=\"&lt;pole&gt;\" code=\"3to4\">/wE=</raw>"
                             "</record>"));
    // With blobs but no descriptions, Note is written as encoded bytes under the same code
    // attribute, with no caption or desc attributes. The calculated field appears in neither form.
    EXPECT_TRUE(Texts.RecordToXMLText(Row, true, false)
                    .endsWith(QStringLiteral("<note code=\"3to4\">dAA=</note></record>")));
}

TEST_F(IdaRecordConvertTest, XmlDocumentRoundTripsEveryField)
{
    // CET-1 fixes the offset at +01:00 for the date-time text checked below.
    TZoneGuard Zone("CET-1");
    TMemoryDataSource Source(StreamFields());
    TRecordBuffer Rec(Source);
    Fill(Source, Rec);
    const std::shared_ptr<IXmlDocument> Document = Source.RecordToXML(Rec, true, true);
    const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
    // A boolean is written as True with the description ano, and a date-time as ISO text with its
    // zone offset.
    EXPECT_EQ(Root->ReadStr(QStringLiteral("flag"), 0, QString()), QStringLiteral("True"));
    EXPECT_EQ(Root->ReadStr(QStringLiteral("when"), 0, QString()),
        QStringLiteral("2024-01-31T08:30:00+01:00"));
    EXPECT_EQ(Root->Find(QStringLiteral("flag"))->GetDescription(), QStringLiteral("ano"));

    // Through the text form and back.
    const std::shared_ptr<IXmlDocument> Read
        = TXmlDocument::CreateFromXml(Source.RecordToXMLText(Rec, true, true), false);
    TRecordBuffer Back(Source);
    // The document parsed back from its text must fill a fresh buffer that equals the original in
    // every field, blobs included.
    Source.RecordFromXML(Back, Read);
    EXPECT_EQ(Source.RecordCompare(Rec, Back, true), 0);
}

TEST_F(IdaRecordConvertTest, StreamFormRoundTripsAndRefusesTruncation)
{
    TMemoryDataSource Source(StreamFields());
    TRecordBuffer Rec(Source);
    Fill(Source, Rec);
    // The full stream form, with blobs, is the reference for every case that follows.
    const QByteArray Whole = StreamBytes(Source.RecordToStream(Rec, true));

    TRecordBuffer Back(Source);
    EXPECT_TRUE(Source.RecordFromStream(Back, std::make_shared<TMemoryStream>(Whole)));
    EXPECT_EQ(Source.RecordCompare(Rec, Back, true), 0);

    // Without blobs the long texts are empty and the blob is missing; strings stay.
    Source.RecordNull(Back);
    // A stream written without blobs is left positioned at its end, so it must be rewound before
    // it is read.
    const std::shared_ptr<IStreamAdapter> Short = Source.RecordToStream(Rec, false);
    EXPECT_EQ(Short->GetPosition(), Short->GetSize());
    Short->Seek(0, soBeginning);
    ASSERT_TRUE(Source.RecordFromStream(Back, Short));
    EXPECT_EQ(Source.GetValue(Back, 4).AsString(), QStringLiteral("Žluťoučký"));
    EXPECT_EQ(Source.GetValue(Back, 5).AsString(), QString());
    EXPECT_TRUE(Source.GetValue(Back, 8).IsNull());

    // Cut anywhere, or given a count beyond its end, the stream is refused.
    for (qsizetype Cut = 0; Cut < Whole.size(); ++Cut) {
        SCOPED_TRACE(Cut);
        // Every shorter prefix, the empty one included, fails with idaTblCannotReadBlob instead of
        // yielding a partial record.
        EXPECT_FALSE(
            Source.RecordFromStream(Back, std::make_shared<TMemoryStream>(Whole.left(Cut))));
        EXPECT_EQ(Source.GetLastError().Number, idaTblCannotReadBlob);
    }
    // Name's count starts at byte 16 (Id takes 4 bytes, Flag 1, When 8 and Raw its 3 fixed bytes).
    // It is overwritten with a count far beyond the stream's end.
    QByteArray Huge = Whole;
    Huge.replace(4 + 1 + 8 + 3, 4, QByteArray("\xff\xff\xff\x7f", 4));  // Name's count
    EXPECT_FALSE(Source.RecordFromStream(Back, std::make_shared<TMemoryStream>(Huge)));
    // A good read after the failures succeeds and resets the last error to idaNone.
    EXPECT_TRUE(Source.RecordFromStream(Back, std::make_shared<TMemoryStream>(Whole)));
    EXPECT_EQ(Source.GetLastError().Number, idaNone);
}

TEST_F(IdaRecordConvertTest, TextLinesAndPrimaryKeys)
{
    TZoneGuard Zone("CET-1");
    // There are two indexes, and the primary fields expected below are Id and Day of the Key
    // index, not Name of Old.
    TMemoryDataSource Source({ConvertField("Id", idaInt32), ConvertField("Day", idaDate),
                                 ConvertField("Name", idaUniString, 5)},
        {TidaIndex::Make("Old", "Name", "", true, true, false, false),
            TidaIndex::Make("Key", "Id;Day", "", true, true, false, false)});
    Source.SetFieldCaption(0, QStringLiteral("Číslo"));
    TRecordBuffer Rec(Source);
    Source.SetValue(Rec, 0, 12);
    Source.SetValue(Rec, 1, EncodeDate(2024, 1, 31));
    Source.SetValue(Rec, 2, QStringLiteral("a;b"));
    // Primary fields are joined with ';', and the date is given as ISO text with its zone offset.
    EXPECT_EQ(Source.GetRecordPrimaryFields(Rec), QStringLiteral("12;2024-01-31T00:00:00+01:00"));
    // Each line is caption=value ending in CR LF. Fields without a caption get an empty name
    // before '=', and dates are written as dd.mm.yyyy.
    EXPECT_EQ(
        Source.RecordToText(Rec, true), QStringLiteral("Číslo=12\r\n=31.01.2024\r\n=a;b\r\n"));

    QStringList Info = {"Name=old", "Other=1"};
    Source.SetValue(Rec, 2, QString());
    // RecordInfo sets each field into the list by name. The now empty Name removes Name=old, Other
    // stays, and Id and Day are appended.
    Source.RecordInfo(Rec, Info);
    EXPECT_EQ(Info, (QStringList {"Other=1", "Id=12", "Day=31.01.2024"}));

    TRecordBuffer Back(Source);
    // The text is split at ';' and parsed into the primary fields in order.
    Source.SetRecordPrimaryFields(Back, QStringLiteral("13;2023-12-24T00:00:00+01:00"));
    EXPECT_EQ(Source.GetValue(Back, 0).AsInteger(), 13);
    EXPECT_EQ(Source.GetValue(Back, 1).AsDateTime(), EncodeDate(2023, 12, 24));
    Source.SetRecordPrimaryFields(Back, QStringLiteral("x"));  // stops at the first failure
    EXPECT_EQ(Source.GetValue(Back, 1).AsDateTime(), EncodeDate(2023, 12, 24));
}

TEST_F(IdaRecordConvertTest, QueryDocumentCarriesValuesNeverAddresses)
{
    // The store lives for the whole process, so it is emptied at the start and at the end to keep
    // tests apart.
    TMemStore::Get().Reset();
    auto Session = std::make_shared<TMemSession<stNexus4>>(nullptr, QStringLiteral("S"),
        ctLocalServer, QString(), 0, QString(), QString(), QString(), QString());
    const std::shared_ptr<IidaDatabase> Database = Session->DatabaseOpen(QStringLiteral("Data"));
    const TidaFields Fields = {ConvertField("Id", idaInt32), ConvertField("Name", idaUniString, 10),
        ConvertField("Raw", idaByteArray, 2)};
    ASSERT_TRUE(Database->TableCreate(
        QStringLiteral("T"), QString(), Fields, {}, EmptyTableInfo, false, QString()));
    {
        // On an empty table the document still describes the query and its fields. Field names are
        // lowercased, the byte size is an attribute of data-type, and records reports 0 read and
        // has no children.
        const std::shared_ptr<IidaQuery> Empty
            = Database->ExecQuery(QString(), QStringLiteral("SELECT * FROM T"), 0);
        const std::shared_ptr<IXmlNode> Root
            = Empty->XML(QStringLiteral("result"), true, false)->GetDocumentElement();
        EXPECT_EQ(Root->GetName(), QStringLiteral("result"));
        EXPECT_EQ(Root->ReadStr(QStringLiteral("query-text"), 0, QString()),
            QStringLiteral("SELECT * FROM T"));
        const std::shared_ptr<IXmlNode> Second
            = Root->Find(QStringLiteral("fields"))->Find(QStringLiteral("field"), 1);
        EXPECT_EQ(Second->ReadStr(QStringLiteral("name"), 0, QString()), QStringLiteral("name"));
        EXPECT_EQ(Second->ReadStr(QStringLiteral("data-type"), 0, QString()),
            QStringLiteral("unistring"));
        EXPECT_EQ(Second->Find(QStringLiteral("data-type"))
                      ->GetAttributes(QStringLiteral("size"))
                      .ToString(),
            QStringLiteral("10"));
        const std::shared_ptr<IXmlNode> Records = Root->Find(QStringLiteral("records"));
        EXPECT_EQ(Records->GetAttributes(QStringLiteral("readed")).ToString(), QStringLiteral("0"));
        EXPECT_EQ(Records->GetChildCount(), 0);
    }
    TMemTableData& Data = *TMemStore::Get().Find(QStringLiteral("Data"), QStringLiteral("T"));
    // Rows are put straight into the store once the table exists, and the query made next takes
    // its rows from there.
    Data.Rows = {{TidaValue(1), TidaValue(QStringLiteral("one")), TidaValue(QByteArray("ab"))},
        {TidaValue(2), TidaValue(QStringLiteral("two")), TidaValue(QByteArray("cd"))}};
    const std::shared_ptr<IidaQuery> Query
        = Database->ExecQuery(QString(), QStringLiteral("SELECT * FROM T"), 0);

    // When records are written as elements, each record is a child of records in row order.
    const std::shared_ptr<IXmlNode> Rows = Query->XML(QStringLiteral("q"), false, false)
                                               ->GetDocumentElement()
                                               ->Find(QStringLiteral("records"));
    ASSERT_EQ(Rows->GetChildCount(), 2);
    EXPECT_EQ(Rows->GetChildNodes(1)->ReadStr(QStringLiteral("name"), 0, QString()),
        QStringLiteral("two"));

    // The binary form holds the rows' stream forms: the strings by value.
    const QByteArray Images
        = DecodeTextToBytes(Query->XML(QStringLiteral("q"), false, true)
                                ->GetDocumentElement()
                                ->ReadStr(QStringLiteral("records"), 0, QString()));
    // Both row images lie back to back, so two reads from one stream give the rows in order and
    // stop exactly at its end.
    auto Stream = std::make_shared<TMemoryStream>(Images);
    // A plain byte vector of the query's record size serves as the buffer; unlike TRecordBuffer it
    // releases nothing by itself.
    std::vector<std::uint8_t> Rec(static_cast<std::size_t>(Query->GetRecordSize()), 0);
    for (const char* Name : {"one", "two"}) {
        ASSERT_TRUE(Query->RecordFromStream(Rec.data(), Stream));
        EXPECT_EQ(Query->GetValue(Rec.data(), 1).AsString(), QString::fromUtf8(Name));
    }
    EXPECT_EQ(Stream->GetPosition(), Stream->GetSize());
    // Releases the string left in the raw buffer so the fixture's payload count balances.
    Query->RecordNull(Rec.data());
    // Closing the session and resetting the store leave no table or session behind for later
    // tests.
    Session->Close();
    TMemStore::Get().Reset();
}
