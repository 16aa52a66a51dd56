/*
 * Tests a table cursor over the in-memory back end, checking results by reading the store's
 * TMemTableData for "Data"/"T" directly. The cases cover named table streams packed into one
 * stream and unpacked again, application data kept as Key=Value lines in the comment, RecordWrite
 * on a unique index, and Duplicate copying a cursor's options, index and filters. A last test
 * checks that each query gets its own name.
 */
#include "data/TidaTable.h"

#include "data/IdaRecordSlots.h"
#include "foundation/Streams.h"
#include "tests/data/TMemoryBackEnd.h"
#include "tests/data/TMemoryDataSource.h"

#include <gtest/gtest.h>

namespace {

// The table "Data"/"T" (Id, Name; primary index on Id) of an in-memory session, opened.
class TidaTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TMemStore::Get().Reset();
        Session = std::make_shared<TMemSession<stNexus4>>(nullptr, QStringLiteral("S"),
            ctLocalServer, QString(), 0, QString(), QString(), QString(), QString());
        Database = Session->DatabaseOpen(QStringLiteral("Data"));
        const TidaFields Fields
            = {TidaField::Make(QStringLiteral("Id"), QString(), idaInt32, 0, fmData, QString()),
                TidaField::Make(
                    QStringLiteral("Name"), QString(), idaUniString, 20, fmData, QString())};
        const TidaIndices Indices = {TidaIndex::Make(
            QStringLiteral("Key"), QStringLiteral("Id"), QString(), true, true, false, false)};
        TidaTableInfo Info;
        // Two application data lines that ApplicationDataLivesInTheComment reads and rewrites.
        Info.Comment = QStringLiteral("Counter=5\r\nOwner=me\r\n");
        ASSERT_TRUE(Database->TableCreate(
            QStringLiteral("T"), QString(), Fields, Indices, Info, false, QString()));
        Table = Open(TidaTableOpenOptions());
        ASSERT_TRUE(Table);
    }
    void TearDown() override
    {
        // Handles are dropped before the session closes, and the store is reset last so the next
        // test starts empty.
        Table.reset();
        Database.reset();
        Session->Close();
        Session.reset();
        TMemStore::Get().Reset();
    }

    // Each call opens a new cursor on the existing T and counts in TMemTableData::Opened.
    std::shared_ptr<IidaTable> Open(const TidaTableOpenOptions& Options)
    {
        return Database->TableOpen(
            QStringLiteral("T"), QString(), {}, {}, EmptyTableInfo, Options, nullptr, nullptr);
    }
    // Valid only while T exists in the store, which SetUp ensures.
    TMemTableData& Data()
    {
        return *TMemStore::Get().Find(QStringLiteral("Data"), QStringLiteral("T"));
    }

    std::shared_ptr<IidaSession> Session;
    std::shared_ptr<IidaDatabase> Database;
    std::shared_ptr<IidaTable> Table;
};

// Reads the whole stream from its start whatever its position, leaving it at the end.
QByteArray Bytes(IStream& Stream)
{
    QByteArray Result(static_cast<qsizetype>(Stream.GetSize()), '\0');
    Stream.Seek(0, soBeginning);
    Stream.Read(Result.data(), Result.size());
    return Result;
}

}  // namespace

TEST_F(TidaTableTest, TableStreamsPackAndUnpack)
{
    // No streams packs to just a two-byte count of zero.
    EXPECT_EQ(Bytes(*Table->GetTableStreams()), QByteArray("\0\0", 2));

    Data().Streams = {{QStringLiteral("Layout"), "grid"}, {QStringLiteral("Empty"), ""}};
    const std::shared_ptr<IStream> Packed = Table->GetTableStreams();
    // The packed stream comes back positioned at its end, so readers must seek to 0 first.
    EXPECT_EQ(Packed->GetPosition(), Packed->GetSize());
    // Layout is a 2-byte count, then per stream a 4-byte name length, the name, an 8-byte data
    // length and the data, low byte first: 2 + (4+6+8+4) + (4+5+8) = 41 bytes.
    EXPECT_EQ(Bytes(*Packed),
        QByteArray("\2\0"
                   "\6\0\0\0Layout\4\0\0\0\0\0\0\0grid"
                   "\5\0\0\0Empty\0\0\0\0\0\0\0\0",
            2 + 4 + 6 + 8 + 4 + 4 + 5 + 8));

    Table->TableStreamClear();
    EXPECT_TRUE(Data().Streams.empty());
    Packed->Seek(0, soBeginning);
    Table->SetTableStreams(Packed);
    ASSERT_EQ(Data().Streams.size(), 2u);
    EXPECT_EQ(Data().Streams[0].second, QByteArray("grid"));
    // An empty stream unpacks to an empty byte array.
    EXPECT_EQ(Data().Streams[1].second, QByteArray());

    // A packed stream cut anywhere writes nothing.
    Table->TableStreamClear();
    const QByteArray Whole = Bytes(*Packed);
    // Every prefix of 1 to 40 bytes is rejected with idaError, even Cut = 2 whose count promises
    // entries, and no stream is written.
    for (qsizetype Cut = 1; Cut < Whole.size(); ++Cut) {
        SCOPED_TRACE(Cut);
        Table->SetTableStreams(std::make_shared<TMemoryStream>(Whole.left(Cut)));
        EXPECT_EQ(Table->GetLastError().Number, idaError);
        EXPECT_TRUE(Data().Streams.empty());
    }
}

TEST_F(TidaTableTest, ApplicationDataLivesInTheComment)
{
    // Keys match with case ignored.
    EXPECT_EQ(Table->GetAppData(QStringLiteral("counter")), QStringLiteral("5"));
    // An empty value removes the key's line from the comment.
    Table->SetAppData(QStringLiteral("Counter"), QString());
    EXPECT_EQ(Table->GetAppData(QStringLiteral("counter")), QString());
    EXPECT_EQ(Table->GetComment(), QStringLiteral("Owner=me\r\n"));
    Table->SetAppData(QStringLiteral("Version"), QStringLiteral("2"));
    Table->SetAppData(QStringLiteral("OWNER"), QStringLiteral("you"));
    // Each line ends in CR LF, and the key is spelled as last given.
    EXPECT_EQ(Table->GetComment(), QStringLiteral("OWNER=you\r\nVersion=2\r\n"));
    // A lone CR or LF also ends a line, and a last line without an ending is still read.
    Table->SetComment(QStringLiteral("free\rtext\nx=1"));
    EXPECT_EQ(Table->GetAppData(QStringLiteral("X")), QStringLiteral("1"));
}

// With the unique index Key active, RecordWrite replaces the row with the same Id and adds a new
// one otherwise: writes of Ids 1, 2, 1 leave two rows, the first renamed to "c".
TEST_F(TidaTableTest, RecordWriteModifiesOrAdds)
{
    std::vector<std::uint8_t> Rec(static_cast<std::size_t>(Table->GetRecordSize()), 0);
    Table->SetActiveIndex(QStringLiteral("Key"));
    const struct
    {
        int Id;
        const char* Name;
    } Writes[] = {{1, "a"}, {2, "b"}, {1, "c"}};
    for (const auto& Write : Writes) {
        Table->SetValue(Rec.data(), 0, Write.Id);
        Table->SetValue(Rec.data(), 1, QString::fromUtf8(Write.Name));
        EXPECT_TRUE(Table->RecordWrite(Rec.data()));
    }
    Table->RecordNull(Rec.data());
    ASSERT_EQ(Data().Rows.size(), 2u);
    EXPECT_EQ(Data().Rows[0][1].AsString(), QStringLiteral("c"));
    EXPECT_EQ(Data().Rows[1][1].AsString(), QStringLiteral("b"));
}

TEST_F(TidaTableTest, DuplicateIsANewCursorOfTheSameState)
{
    TidaTableOpenOptions Options;
    Options.Include(ooReadOnly);
    Options.Include(ooExclusive);
    std::shared_ptr<IidaTable> Original = Open(Options);
    ASSERT_TRUE(Original);
    Original->SetActiveIndex(QStringLiteral("Key"));
    ASSERT_TRUE(Original->FilterApply(QStringLiteral("f1"), QStringLiteral("Id > 1")));
    ASSERT_TRUE(Original->FilterApply(QStringLiteral("f2"), QStringLiteral("Id < 9")));

    // The copy keeps read-only but not exclusive, the active index and both filters in order.
    const auto Copy = std::dynamic_pointer_cast<IidaTable>(Original->Duplicate());
    ASSERT_TRUE(Copy);
    EXPECT_TRUE(Copy->GetStateOptions().Contains(soReadOnly));
    EXPECT_FALSE(Copy->GetStateOptions().Contains(soExclusive));
    EXPECT_EQ(Copy->GetActiveIndex(), QStringLiteral("Key"));
    ASSERT_EQ(Copy->GetFilterCount(), 2);
    EXPECT_EQ(Copy->GetFilters(1).Definition, QStringLiteral("Id < 9"));
    // The fixture's table, Original and Copy make three opens.
    EXPECT_EQ(Data().Opened, 3);

    // A failing duplicate says why, by its own error.
    struct TCase
    {
        // Pointer to a store switch that makes the next open or filter fail while set.
        bool TMemStore::*Switch;
        TidaErrorNumber Error;
    };
    for (const TCase& Case :
        {TCase {&TMemStore::FailOpen, idaTblOpened}, TCase {&TMemStore::FailFilter, idaError}}) {
        TMemStore::Get().*Case.Switch = true;
        EXPECT_FALSE(Original->Duplicate());
        EXPECT_EQ(Original->GetLastError().Number, Case.Error);
        TMemStore::Get().*Case.Switch = false;
    }
    // Neither failure changes the count.
    EXPECT_EQ(Data().Opened, 3);

    // The duplicate holds the database as the tables opened through it do.
    Table.reset();
    Original.reset();
    // Copy still holds the database, so the session returns the cached object.
    EXPECT_EQ(Session->DatabaseOpen(QStringLiteral("Data")), Database);
    Copy->Close();
    // Once the last table closes, the session drops the entry, even though the fixture still holds
    // the old pointer.
    EXPECT_NE(Session->DatabaseOpen(QStringLiteral("Data")), Database);
}

TEST(TidaQuery, NamesEachQueryOnItsOwn)
{
    auto Database = std::make_shared<TCountingDatabase>();
    TMemQuery First(Database, QStringLiteral("a,b"), QStringLiteral("UPDATE x"), 0);
    TMemQuery Second(Database, QString(), QString(), 0);
    // Each query gets a distinct name with the prefix "TidaQuery(", whatever its password or text.
    EXPECT_TRUE(First.GetName().startsWith(QStringLiteral("TidaQuery(")));
    EXPECT_NE(First.GetName(), Second.GetName());
    EXPECT_EQ(First.GetPassword(), QStringLiteral("a,b"));
    EXPECT_EQ(First.GetQuery(), QStringLiteral("UPDATE x"));
}
