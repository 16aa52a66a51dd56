/*
 * Tests the table header text and its lenient reader, XML field names, field data sizes and record
 * layout. It also covers SQL timestamp and byte helpers, reserved stream names, CloseAndNil, and
 * reading record XML through old field names. Fields made by HeaderField carry the caption "Popis
 * " plus the name, which the XML checks rely on. Log output is captured where a helper may report
 * an error.
 */
#include "data/IdaTableHeader.h"

#include "data/IdaRecordSlots.h"
#include "foundation/Streams.h"
#include "foundation/XmlDocument.h"
#include "tests/data/TMemoryDataSource.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// OldName lists former names separated by ';', as the rename case below uses.
TidaField HeaderField(const char* Name, TidaFieldType Type, std::uint16_t Size = 0,
    TidaFieldMode Mode = fmData, const char* OldName = "")
{
    return TidaField::Make(QString::fromUtf8(Name), QString::fromUtf8(OldName), Type, Size, Mode,
        QStringLiteral("Popis ") + QString::fromUtf8(Name));
}

// FileType arrives as a plain int so cases can pass numbers outside the enumeration.
TidaTableInfo Header(int FileType, TVersion Version, std::uint32_t Owner, const QString& Comment)
{
    TidaTableInfo Info;
    Info.FileType = static_cast<TidaFileType>(FileType);
    Info.Version = Version;
    Info.Owner = Owner;
    Info.Comment = Comment;
    return Info;
}

}  // namespace

TEST(IdaTableHeader, HeaderText)
{
    // XYZ-2 is a zone two hours east of UTC, which gives the +02:00 offset in the created item.
    TZoneGuard Zone("XYZ-2");
    // TVersion's braces list the second part first, so {0, 1} prints 1.0 and {2, 1} prints 1.2.
    TidaTableInfo Info = Header(70, TVersion {0, 1}, 0, QString());
    Info.Created = EncodeDateTime(2024, 5, 1, 10, 20, 30, 0);
    // Items are comma separated in a fixed order, and created appears only when set, as the next
    // expectation shows.
    EXPECT_EQ(TableInfoToText(Info),
        QStringLiteral(
            "file-type=70,version=1.0,owner-public-id=0,created=2024-05-01T10:20:30+02:00"));
    EXPECT_EQ(TableInfoToText(Header(71, TVersion {2, 1}, 0, QString())),
        QStringLiteral("file-type=71,version=1.2,owner-public-id=0"));

    // A comment holding a comma and CR LF is written last, as one item quoted whole.
    Info.AppName = QStringLiteral("Lumerix");
    Info.Owner = 3000000000u;
    Info.Comment = QStringLiteral("Counter=5\r\nNote=a, b");
    const QString Text = TableInfoToText(Info);
    EXPECT_TRUE(Text.endsWith(QStringLiteral(",\"comment=Counter=5\r\nNote=a, b\"")));
    const TidaTableInfo Back = TextToTableInfo(Text);
    EXPECT_EQ(Back.FileType, Info.FileType);
    EXPECT_EQ(Back.Version, Info.Version);
    EXPECT_EQ(Back.Owner, 3000000000u);  // kept whole, so rewriting a header keeps it
    EXPECT_EQ(Back.AppName, Info.AppName);
    EXPECT_EQ(Back.Created, Info.Created);
    EXPECT_EQ(Back.Comment, Info.Comment);
}

TEST(IdaTableHeader, CommentsSurviveTheQuoting)
{
    // Each comment holds something the quoting must survive: blanks, a comma, quotes, a line
    // break, a tab, a leading blank or non-ASCII letters.
    const char* Comments[] = {"plain", "two words", "a,b", "say \"hi\"", "line\r\nbreak", "tab\t",
        "\"\"", " lead", "Čeština ěščř"};
    for (const char* Comment : Comments) {
        SCOPED_TRACE(Comment);
        const TidaTableInfo Info = Header(1, TVersion {1, 1}, 5, QString::fromUtf8(Comment));
        EXPECT_EQ(TextToTableInfo(TableInfoToText(Info)).Comment, Info.Comment);
    }
}

TEST(IdaTableHeader, ReadingNeverFails)
{
    struct TCase
    {
        const char* Text;
        int FileType;
        const char* Version;
        std::uint32_t Owner;
        const char* AppName;
    };
    // Names match ignoring case and unknown ones are skipped. A version keeps its first two parts,
    // and a single part becomes major with minor 0. Unreadable or negative numbers give 0,
    // file-type 300 reads as 44 (300 minus 256), and an owner of 2^32 gives 0. Blanks split items
    // too. Quotes around a whole item keep its blank, quotes inside a value do not, and an
    // unclosed quote yields nothing.
    const TCase Cases[] = {
        {"", 0, "0.0", 0, ""},
        {"nothing=known,at=all", 0, "0.0", 0, ""},
        {"FILE-TYPE=71,Version=1.2.9,App-Name=x", 71, "1.2", 0, "x"},
        {"file-type=x,version=a.b,owner-public-id=-1", 0, "0.0", 0, ""},
        {"file-type=300,version=7,owner-public-id=4294967296", 44, "7.0", 0, ""},
        {"owner-public-id=4294967295 \"app-name=two words\"", 0, "0.0", 4294967295u, "two words"},
        {"app-name=\"two words\"", 0, "0.0", 0, "\"two"},
        {"\"unclosed=quote", 0, "0.0", 0, ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const TidaTableInfo Info = TextToTableInfo(QString::fromUtf8(Case.Text));
        EXPECT_EQ(Info.FileType, Case.FileType);
        EXPECT_EQ(Info.Version.ToString(), QString::fromUtf8(Case.Version));
        EXPECT_EQ(Info.Owner, Case.Owner);
        EXPECT_EQ(Info.AppName, QString::fromUtf8(Case.AppName));
        // RecordSize is never taken from the text.
        EXPECT_EQ(Info.RecordSize, 0);
    }
}

TEST(IdaTableHeader, NamesSizesAndLiterals)
{
    // Names are lowercased, '_' becomes '-', blanks and dots become '_', and a letter outside
    // ASCII such as Č becomes '_'.
    const char* Names[][2] = {{"Čas_Od", "_as-od"}, {"user_name", "user-name"}, {"A b.c", "a_b_c"},
        {"Id", "id"}, {"X1", "x1"}, {"", ""}};
    for (const auto& Name : Names) {
        SCOPED_TRACE(Name[0]);
        EXPECT_EQ(XmlFieldName(QString::fromUtf8(Name[0])), QString::fromUtf8(Name[1]));
    }
    // A byte array takes its declared size, a Unicode string 8 bytes whatever its length, and a
    // calculated field none.
    EXPECT_EQ(FieldDataSize(HeaderField("B", idaByteArray, 20)), 20);
    EXPECT_EQ(FieldDataSize(HeaderField("S", idaUniString, 20)), 8);
    EXPECT_EQ(FieldDataSize(HeaderField("C", idaInt32, 0, fmCalculated)), 0);
    // Offsets are packed without padding. A takes bytes 0 and 1, B starts at 2 and takes 3, so D
    // starts at 5; the calculated C has no place and gets -1.
    const TidaFieldsInfo Layout
        = FieldsInfoOf({HeaderField("A", idaInt16), HeaderField("C", idaInt32, 0, fmCalculated),
            HeaderField("B", idaByteArray, 3), HeaderField("D", idaDouble)});
    EXPECT_EQ(Layout[2].LogOffset, 2);
    EXPECT_EQ(Layout[3].LogOffset, 5);
    EXPECT_EQ(Layout[1].LogOffset, -1);

    EXPECT_EQ(DateTimeToSqlTimestamp(EncodeDateTime(2024, 5, 1, 13, 5, 9, 0)),
        QStringLiteral("TIMESTAMP '2024-05-01 13:05:09'"));
    // Only the given count of bytes is copied, and a count of 0 gives an empty array.
    EXPECT_EQ(BufferToBytes("abc", 2), QByteArray("ab"));
    EXPECT_TRUE(BufferToBytes("abc", 0).isEmpty());
    // TMemTable refuses to write any stream whose name this reports as reserved.
    EXPECT_TRUE(IsReservedTableStream(QStringLiteral("Info")));
    EXPECT_FALSE(IsReservedTableStream(QStringLiteral("Layout")));
}

TEST(IdaTableHeader, CloseAndNilClosesOnceAndEmptiesTheVariable)
{
    TLogCapture Log;
    auto Database = std::make_shared<TCountingDatabase>();
    auto Object = std::make_shared<TMemoryDataSource>(
        TidaFields {HeaderField("I", idaInt32)}, TidaIndices {}, Database);
    // The data source now holds a reference on the database, which CloseAndNil must release
    // exactly once.
    Object->DatabaseReferenced();
    std::shared_ptr<IidaDataSource> Source = Object;
    // After the reset, Source is the only owner.
    Object.reset();
    CloseAndNil(Source);
    EXPECT_FALSE(Source);
    EXPECT_EQ(Database->ReferenceCloses, 1);
    // A second call on the emptied variable closes nothing and logs nothing.
    CloseAndNil(Source);
    EXPECT_TRUE(Log.Take().isEmpty());
}

TEST(IdaTableHeader, RecordXmlReadsOldNamesAndEmptiesWhatIsMissing)
{
    const TidaFields Fields = {HeaderField("Id", idaInt32), HeaderField("Name", idaUniString, 10),
        HeaderField("Note", idaUniText), HeaderField("Pic", idaBlob),
        HeaderField("Raw", idaByteArray, 2), HeaderField("When", idaDateTime),
        HeaderField("Calc", idaInt32, 0, fmCalculated)};
    TMemoryDataSource Source(Fields);
    TRecordBuffer Rec(Source);
    Source.SetValue(Rec, 0, 7);
    Source.SetValue(Rec, 1, QStringLiteral("Jan"));
    Source.SetValue(Rec, 2, QStringLiteral("long"));
    Source.SetValue(Rec, 3, TidaValue(std::make_shared<TMemoryStream>(QByteArray("png"))));
    Source.SetValue(Rec, 4, TidaValue(QByteArray("\x01\x02", 2)));
    Source.SetValue(Rec, 5, EncodeDateTime(2024, 1, 31, 8, 0, 0, 0));

    // Blobs and descriptions are both on. The calculated field is left out, so 6 of the 7 fields
    // appear.
    const std::shared_ptr<IXmlDocument> Full = RecordToXML(Fields, Rec.Data(), true, true);
    const std::shared_ptr<IXmlNode> Root = Full->GetDocumentElement();
    EXPECT_EQ(Root->GetName(), QStringLiteral("record"));
    EXPECT_EQ(Root->GetChildCount(), 6);
    EXPECT_EQ(Root->Find(QStringLiteral("raw"))->GetAttributes(QStringLiteral("code")).ToString(),
        QStringLiteral("3to4"));
    EXPECT_EQ(Root->Find(QStringLiteral("id"))->GetCaption(), QStringLiteral("Popis Id"));
    EXPECT_EQ(Root->Find(QStringLiteral("raw"))->GetDescription(), QStringLiteral("<pole>"));

    // Read back under other names: "Name" was "Jmeno" before.
    TidaFields Renamed = Fields;
    // The renamed field lists Name among its old names, so the name element is read into Jmeno.
    Renamed[1] = HeaderField("Jmeno", idaUniString, 10, fmData, "Prijmeni;Name");
    TRecordBuffer Back(Source);
    RecordFromXML(Renamed, Back.Data(), Full);
    EXPECT_EQ(Source.RecordCompare(Rec.Data(), Back.Data(), true), 0);

    // Without blobs the long fields are not written and are emptied when read.
    RecordFromXML(Fields, Back.Data(), RecordToXML(Fields, Rec.Data(), false, false));
    // Stored fields come back. Note is emptied and Pic nulled rather than kept from the earlier
    // read into Back.
    EXPECT_EQ(Source.GetValue(Back, 0).AsInteger(), 7);
    EXPECT_EQ(Source.GetValue(Back, 2).AsString(), QString());
    EXPECT_TRUE(Source.GetValue(Back, 3).IsNull());

    // A document of another element leaves the record and says so.
    TLogCapture Log;
    RecordFromXML(Fields, Back.Data(), TXmlDocument::Create(QStringLiteral("row")));
    EXPECT_EQ(Source.GetValue(Back, 0).AsInteger(), 7);
    EXPECT_EQ(Log.Take(),
        QStringList {
            QStringLiteral("ERR: TidaDataSource.RecordFromXML: unexcepted document element name")});
}
