/*
 * Tests how the portable server's settings are read and written as XML, and how its download list
 * is read and written as a binary stream of sections that each carry tables. TListBytes builds the
 * stream bytes by hand, little-endian, so every byte offset asserted below can be counted from its
 * calls. Read and ReadError wrap PortableDownloadListFromStream over a TMemoryStream. The tests
 * cover valid lists and round trips through PortableDownloadListToStream. They also cover damaged
 * or truncated bytes, refused with the position of the failing item, and lists whose counts pass
 * the section or tree-node bound, refused with EListTooLarge before their items are read.
 */
#include "console/soap/PortableServer.h"

#include "console/soap/AnswerFields.h"
#include "console/soap/ServerLists.h"
#include "foundation/XmlDocument.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <bit>
#include <limits>

namespace {

// Download-list bytes written field by field, independently of the writer under test.
class TListBytes
{
public:
    TListBytes& Byte(std::uint8_t Value)
    {
        // Bytes are appended in call order, and each builder returns *this so a whole list can be
        // written as one chained expression.
        FData.append(char(Value));
        return *this;
    }
    TListBytes& Int32(std::int32_t Value) { return Raw(Value); }
    TListBytes& Int64(std::int64_t Value) { return Raw(Value); }
    // The double's bit pattern is written as a 64-bit integer so that Raw's little-endian
    // conversion applies to it as well.
    TListBytes& Double(double Value) { return Raw(std::bit_cast<std::uint64_t>(Value)); }
    // A text is an Int32 count of UTF-16 code units followed by two bytes per unit, so "Db" takes
    // 4 + 4 = 8 bytes and a character outside the basic plane counts as two units.
    TListBytes& Text(const QString& Value)
    {
        Int32(std::int32_t(Value.size()));
        for (const QChar Unit : Value)
            Raw(std::uint16_t(Unit.unicode()));
        return *this;
    }
    // A section header: layer, texts, Default, ReadOnly, table count.
    TListBytes& Section(std::uint8_t Layer, const QString& Key, std::int32_t Tables)
    {
        // Default is written as 1 and ReadOnly as 0. With an empty key the bytes before the table
        // count take 1 + 4 + 16 + 8 + 2 = 31, so after the 5 bytes of version and section count
        // the table count sits at position 36, as the damaged cases expect.
        return Byte(Layer)
            .Text(Key)
            .Text(Key + QStringLiteral(" název"))
            .Text("Db")
            .Byte(1)
            .Byte(0)
            .Int32(Tables);
    }
    // A table: Use, name, file type bytes, version bytes (minor, major), size, time.
    TListBytes& Table(
        const QString& Name, std::uint8_t TypeLow, std::uint8_t TypeHigh, double Time = 45000.5)
    {
        // The file type is two bytes, low first, followed by the minor and major version bytes 10
        // and 4, an Int64 size and a Double time. For a one-letter name the Use byte, the 6-byte
        // text and the 4 type and version bytes put a table starting at 40 with its size at 51 and
        // its time at 59.
        return Byte(1)
            .Text(Name)
            .Byte(TypeLow)
            .Byte(TypeHigh)
            .Byte(10)
            .Byte(4)
            .Int64(123456789012)
            .Double(Time);
    }
    const QByteArray& Bytes() const { return FData; }

private:
    template <typename T> TListBytes& Raw(T Value)
    {
        char Bytes[sizeof(T)];
        // qToLittleEndian fixes the byte order whatever the host's order is, so the offsets
        // counted here hold on every machine.
        qToLittleEndian(Value, Bytes);
        FData.append(Bytes, sizeof(T));
        return *this;
    }

    QByteArray FData;
};

TPortableDownloadList Read(const QByteArray& Bytes)
{
    TMemoryStream Stream(Bytes);
    // The stream is a fresh local, so each call reads Bytes from position 0.
    return PortableDownloadListFromStream(&Stream);
}

// Returns the EStreamError message, or a marker that no expected message equals when the bytes
// read without error; other exception types propagate and fail the test.
QString ReadError(const QByteArray& Bytes)
{
    try {
        Read(Bytes);
    } catch (const EStreamError& Error) {
        return Error.Message();
    }
    return QStringLiteral("(read without error)");
}

// One section with two tables, one without tables.
const QByteArray kValidList = TListBytes()
                                  .Byte(0)
                                  .Int32(2)
                                  .Section(ltGrf, QStringLiteral("Grafika\\Síť"), 2)
                                  .Table(QStringLiteral("Kanalizace"), 66, 1)
                                  .Table(QString(), 1, 0)
                                  .Section(ltWmt, QString(), 0)
                                  .Bytes();

// PortableServerSettingsToXml must write exactly three children in the order Active, HPassword,
// Port, with Port as decimal text; the settings must then survive a save to XML text and a fresh
// parse.
TEST(PortableServer, SettingsRoundTripInTheElementsOrder)
{
    const TPortableServerSettings Settings {true, 8500, QStringLiteral("0123456789abcdef")};
    const auto Document = TXmlDocument::Create(QStringLiteral("settings"));
    const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
    PortableServerSettingsToXml(*Root, Settings);
    ASSERT_EQ(Root->GetChildCount(), 3);
    EXPECT_EQ(Root->GetChildNodes(0)->GetName(), QStringLiteral("Active"));
    EXPECT_EQ(Root->GetChildNodes(1)->GetName(), QStringLiteral("HPassword"));
    EXPECT_EQ(Root->GetChildNodes(2)->GetName(), QStringLiteral("Port"));
    EXPECT_EQ(Root->ReadStr(QStringLiteral("Port"), 0, QString()), QStringLiteral("8500"));

    const TPortableServerSettings Read = PortableServerSettingsFromXml(
        *TXmlDocument::CreateFromXml(Document->SaveToXml(), false)->GetDocumentElement());
    EXPECT_TRUE(Read.Active);
    EXPECT_EQ(Read.Port, 8500);
    EXPECT_EQ(Read.HPassword, Settings.HPassword);
}

TEST(PortableServer, SettingsFromOutside)
{
    // Each body is wrapped in a doc element. Missing elements give false, 8408 and an empty
    // password, names match in any letter case, -1 reads as true, and 65535, the largest word, is
    // taken.
    const struct
    {
        const char* Body;
        bool Active;
        std::uint16_t Port;
        const char* HPassword;
    } Cases[] = {
        {"", false, 8408, ""},
        {"<Active>true</Active><HPassword>ab</HPassword>", true, 8408, "ab"},
        {"<active>-1</active><port>65535</port>", true, 65535, ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Body);
        const TPortableServerSettings Settings = PortableServerSettingsFromXml(
            *TXmlDocument::CreateFromXml(QStringLiteral("<?xml version=\"1.0\"?>\r\n<doc>")
                    + QString::fromUtf8(Case.Body) + QStringLiteral("</doc>"),
                false)
                 ->GetDocumentElement());
        EXPECT_EQ(Settings.Active, Case.Active);
        EXPECT_EQ(Settings.Port, Case.Port);
        EXPECT_EQ(Settings.HPassword, QString::fromUtf8(Case.HPassword));
    }
    // A port beyond a word or a flag that is no Boolean is refused, never cut or defaulted.
    for (const char* Body : {"<port>70000</port>", "<Port>osm</Port>", "<Active>ano</Active>"}) {
        SCOPED_TRACE(Body);
        EXPECT_THROW(PortableServerSettingsFromXml(
                         *TXmlDocument::CreateFromXml(QStringLiteral("<?xml version=\"1.0\"?>\r\n<doc>")
                                 + QString::fromUtf8(Body) + QStringLiteral("</doc>"),
                             false)
                              ->GetDocumentElement()),
            EAnswerField);
    }
}

// The first section keeps a key with a backslash and non-ASCII letters and a name with the suffix
// appended. An empty table name, and a section with no key and no tables, read back empty rather
// than failing.
TEST(PortableServer, ReadsTheDownloadListStream)
{
    const TPortableDownloadList List = Read(kValidList);
    ASSERT_EQ(List.size(), 2);
    const TPortableDownloadSection& First = List[0];
    EXPECT_EQ(First.Layer, ltGrf);
    EXPECT_EQ(First.Section, QStringLiteral("Grafika\\Síť"));
    EXPECT_EQ(First.SectionName, QStringLiteral("Grafika\\Síť název"));
    EXPECT_EQ(First.DatabaseName, QStringLiteral("Db"));
    EXPECT_TRUE(First.Default);
    EXPECT_FALSE(First.ReadOnly);
    ASSERT_EQ(First.Tables.size(), 2);
    const TPortableDownloadTable& Table = First.Tables[0];
    EXPECT_TRUE(Table.Use);
    EXPECT_EQ(Table.TableName, QStringLiteral("Kanalizace"));
    EXPECT_EQ(Table.FileType, ftPile);  // bytes 42 01: the high byte is not used
    // The version bytes were written minor 10 first, then major 4.
    EXPECT_EQ(Table.Version.Major, 4);
    EXPECT_EQ(Table.Version.Minor, 10);
    EXPECT_EQ(Table.Size, 123456789012);
    EXPECT_EQ(Table.Time, TDateTime(45000.5));
    EXPECT_EQ(First.Tables[1].TableName, QString());
    EXPECT_EQ(List[1].Layer, ltWmt);
    EXPECT_TRUE(List[1].Section.isEmpty());
    EXPECT_TRUE(List[1].Tables.isEmpty());
}

TEST(PortableServer, EmptyListsAndTheStreamPosition)
{
    // A null stream and zero bytes give an empty list, unlike the single byte 00 below, which is
    // refused; version 0 with a section count of 0 is read as an empty list too.
    EXPECT_TRUE(PortableDownloadListFromStream(nullptr).isEmpty());
    EXPECT_TRUE(Read(QByteArray()).isEmpty());
    EXPECT_TRUE(Read(QByteArray::fromHex("0000000000")).isEmpty());
    // Reading starts at the stream's position; bytes after the list are not read.
    TMemoryStream Stream(QByteArray("xyz") + kValidList + QByteArray("trailing"));
    // Position 3 skips the three leading bytes, and the result equals a plain read of kValidList,
    // so the trailing bytes neither join the list nor cause a refusal.
    Stream.SetPosition(3);
    EXPECT_EQ(PortableDownloadListFromStream(&Stream), Read(kValidList));
}

TEST(PortableServer, WriterAndReaderRoundTrip)
{
    // The list is extended with an unused table whose name holds a surrogate pair, an extreme size
    // and time, and with a section of layer ltNone that has no database name; the writer's bytes
    // must read back equal.
    TPortableDownloadList List = Read(kValidList);
    List[1].Tables.append(TPortableDownloadTable {false, QStringLiteral("Ortofoto \U0001F5FA"),
        ftRas, TVersion {0, 255}, std::numeric_limits<std::int64_t>::max(), TDateTime(-693593.0)});
    List.append(TPortableDownloadSection {
        ltNone, QStringLiteral("a\\b\\c"), QStringLiteral("x"), QString(), false, true, {}});
    TMemoryStream Stream;
    PortableDownloadListToStream(Stream, List);
    Stream.SetPosition(0);
    EXPECT_EQ(PortableDownloadListFromStream(&Stream), List);

    // Rewriting the plain kValidList must reproduce its bytes, except at offset 110. The first
    // table starts at 5 + 79 = 84, and its Use byte and 24-byte name put the low type byte at 109.
    TMemoryStream Original;
    PortableDownloadListToStream(Original, Read(kValidList));
    QByteArray Expected = kValidList;
    ASSERT_EQ(Expected[109], char(66));  // the first table's file type
    Expected[110] = 0;  // its unused high byte is written as 0
    EXPECT_EQ(Original.Bytes().toHex(), Expected.toHex());
}

// Each damaged case names the failing item and where it starts, while an unknown version (1 or
// 255) is reported without the damaged-list wrapper. A count is refused when it exceeds the data,
// so 2147483647 sections with 1000 bytes after them exceed it. An empty-named table takes 1 + 4 +
// 4 + 8 + 8 = 25 bytes, so 24 zero bytes after a file count of 1 are too few. Times of NaN, 1e300
// and 2958466.0 are refused, and a key with 64 backslashes is refused while Deepest, with 63, is
// read.
TEST(PortableServer, ADamagedListIsRefusedWithItsPosition)
{
    const QString Damaged = QStringLiteral("poškozená tabulka stahovaných souborů (");
    const struct
    {
        QByteArray Bytes;
        QString Message;
    } Cases[] = {
        {QByteArray::fromHex("01"),
            QStringLiteral("neznámá verze tabulky stahovaných souborů (1)")},
        {QByteArray::fromHex("ff0000"),
            QStringLiteral("neznámá verze tabulky stahovaných souborů (255)")},
        {QByteArray::fromHex("00"), Damaged + QStringLiteral("data končí na pozici 1)")},
        {QByteArray::fromHex("000000"), Damaged + QStringLiteral("data končí na pozici 3)")},
        {TListBytes().Byte(0).Int32(-1).Bytes(),
            Damaged + QStringLiteral("záporný počet sekcí -1 na pozici 1)")},
        {TListBytes().Byte(0).Int32(1).Bytes(),
            Damaged + QStringLiteral("počet sekcí 1 přesahuje data na pozici 1)")},
        {TListBytes().Byte(0).Int32(std::numeric_limits<std::int32_t>::max()).Bytes()
                + QByteArray(1000, '\0'),
            Damaged + QStringLiteral("počet sekcí 2147483647 přesahuje data na pozici 1)")},
        {TListBytes()
                .Byte(0)
                .Int32(1)
                .Byte(29)
                .Text("")
                .Text("")
                .Text("")
                .Byte(0)
                .Byte(0)
                .Int32(0)
                .Bytes(),
            Damaged + QStringLiteral("neznámá vrstva 29 na pozici 5)")},
        {TListBytes().Byte(0).Int32(1).Byte(ltDig).Int32(-2).Bytes() + QByteArray(20, '\0'),
            Damaged + QStringLiteral("záporný počet znaků -2 na pozici 6)")},
        {TListBytes().Byte(0).Int32(1).Byte(ltDig).Int32(0x40000000).Bytes() + QByteArray(20, 'a'),
            Damaged + QStringLiteral("počet znaků 1073741824 přesahuje data na pozici 6)")},
        {TListBytes().Byte(0).Int32(1).Section(ltDig, "", 1).Bytes() + QByteArray(24, '\0'),
            Damaged + QStringLiteral("počet souborů 1 přesahuje data na pozici 36)")},
        {TListBytes().Byte(0).Int32(1).Section(ltDig, "", -5).Bytes(),
            Damaged + QStringLiteral("záporný počet souborů -5 na pozici 36)")},
        {TListBytes()
                .Byte(0)
                .Int32(1)
                .Section(ltDig, "", 1)
                .Table("T", 1, 0, std::numeric_limits<double>::quiet_NaN())
                .Bytes(),
            Damaged + QStringLiteral("neplatný čas souboru na pozici 59)")},
        {TListBytes().Byte(0).Int32(1).Section(ltDig, "", 1).Table("T", 1, 0, 1e300).Bytes(),
            Damaged + QStringLiteral("neplatný čas souboru na pozici 59)")},
        {TListBytes().Byte(0).Int32(1).Section(ltDig, "", 1).Table("T", 1, 0, 2958466.0).Bytes(),
            Damaged + QStringLiteral("neplatný čas souboru na pozici 59)")},
        {TListBytes()
                .Byte(0)
                .Int32(1)
                .Section(ltDig, "", 1)
                .Byte(1)
                .Text("T")
                .Int32(0)
                .Int64(-1)
                .Double(45000.5)
                .Bytes(),
            Damaged + QStringLiteral("záporná velikost souboru -1 na pozici 51)")},
        // One part more than the bound, and a path of 400 000 parts.
        {TListBytes().Byte(0).Int32(1).Section(ltDig, QStringLiteral("a\\").repeated(64), 0).Bytes(),
            Damaged + QStringLiteral("klíč sekce má víc než 64 úrovní na pozici 6)")},
        {TListBytes().Byte(0).Int32(1).Section(ltDig, QStringLiteral("a\\").repeated(400000), 0).Bytes(),
            Damaged + QStringLiteral("klíč sekce má víc než 64 úrovní na pozici 6)")},
    };
    for (const auto& Case : Cases) {
        // Only the first 80 hex digits go into the trace, because the deepest key alone is over
        // 1.6 million bytes.
        SCOPED_TRACE(Case.Bytes.toHex().left(80).toStdString());
        EXPECT_EQ(ReadError(Case.Bytes), Case.Message);
    }
    // The bound itself is read.
    const QString Deepest = QStringLiteral("a\\").repeated(63) + QStringLiteral("a");
    EXPECT_EQ(Read(TListBytes().Byte(0).Int32(1).Section(ltDig, Deepest, 0).Bytes()).front().Section,
        Deepest);
}

// A list past a bound is refused when its count is read, before the items it counts: bytes that
// no section or file could start with follow each count, and the message names the bound, not
// them. A list at the bounds is read.
TEST(PortableServer, AListPastItsBoundIsRefusedBeforeItsItemsAreRead)
{
    // The cases pass the bounds by exactly one: 100 001 sections, one section with 500 000 files
    // for 500 001 nodes, and 2 sections + 499 999 files, also 500 001 nodes, since the files count
    // beside every section.
    const int Sections = kPortableSectionBound.Limit;
    const int Files = kPortableNodeBound.Limit - 1;  // with their section's node, the bound
    // Past every count, as many bytes as the count needs: 0xFF, which starts no section or file.
    const QByteArray Unreadable((kPortableNodeBound.Limit + 1) * 25, '\xff');
    const struct
    {
        const char* Name;
        QByteArray Bytes;
        const char* Message;
    } Cases[] = {
        {"sections", TListBytes().Byte(0).Int32(Sections + 1).Bytes() + Unreadable,
            "Seznam souborů ke stažení je příliš velký: má více než 100 000 sekcí."},
        {"files", TListBytes().Byte(0).Int32(1).Section(ltDig, "", Files + 1).Bytes() + Unreadable,
            "Seznam souborů ke stažení je příliš velký: má více než 500 000 uzlů stromu."},
        // Each section's files count with the sections before and after it.
        {"files of sections",
            TListBytes().Byte(0).Int32(2).Section(ltDig, "", 0).Section(ltDig, "", Files).Bytes()
                + Unreadable,
            "Seznam souborů ke stažení je příliš velký: má více než 500 000 uzlů stromu."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        try {
            Read(Case.Bytes);
            // ADD_FAILURE does not end the test, so the remaining cases still run when one list is
            // read.
            ADD_FAILURE() << "read";
        } catch (const EListTooLarge& Error) {
            EXPECT_EQ(Error.Message(), QString::fromUtf8(Case.Message));
        }
    }

    // Exactly 100 000 sections are read. Each zero-filled section takes 19 bytes: a layer byte,
    // three empty texts of 4 bytes, two flag bytes and a 4-byte table count.
    EXPECT_EQ(
        Read(TListBytes().Byte(0).Int32(Sections).Bytes() + QByteArray(Sections * 19, '\0')).size(),
        Sections);
}

TEST(PortableServer, EveryTruncationOfAValidListIsRefused)
{
    // Every prefix from 1 byte up to one byte short of the list must fail with the damaged-list
    // message, so no cut point reads as a shorter valid list. Length 0 is left out because empty
    // bytes read as an empty list.
    for (qsizetype Length = 1; Length < kValidList.size(); ++Length) {
        SCOPED_TRACE(Length);
        EXPECT_TRUE(ReadError(kValidList.left(Length))
                        .startsWith(QStringLiteral("poškozená tabulka stahovaných souborů")));
    }
}

TEST(PortableServer, ARefusedListLeavesTheCallersListAsItWas)
{
    TPortableDownloadList Shown = Read(kValidList);
    const TPortableDownloadList Before = Shown;
    // The throw comes from inside Read, before the assignment, so Shown keeps the list it held.
    // The dropped byte belongs to the last section's table count.
    EXPECT_THROW(Shown = Read(kValidList.left(kValidList.size() - 1)), EStreamError);
    EXPECT_EQ(Shown, Before);
}

}  // namespace
