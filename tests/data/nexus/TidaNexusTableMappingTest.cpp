/*
 * Round-trips values through the Nexus table's mapping between its logical record buffer and the
 * engine's physical record, reaching protected members through TMappingTable. Each test builds a
 * logical record with SetValue, maps it with LogToPhy and stores its blobs, inserts the row, reads
 * it back with RecordGet and ReadAllBlobs, and maps it back with PhyToLog before comparing. The
 * last test rewrites stored rows with raw SQL so they hold forms the mapping would not write
 * itself, then checks that batch reads map every row exactly as a single-record read does. Record
 * buffers are passed to RecordNull after use so that the values they refer to are released.
 */
#include "data/nexus/TidaNexusTable.h"

#include "data/IdaFieldReferences.h"
#include "data/IdaRecordSlots.h"
#include "foundation/AnsiCodePage.h"
#include "tests/data/nexus/NexusTestFixture.h"

#include "platform/nexus/NxStatement.h"

#include <cmath>
#include <cstring>
#include <random>

namespace {

// Opens the mapping of a table to the test.
class TMappingTable : public TidaNexusTable
{
public:
    using TidaNexusTable::CreateBlob;
    using TidaNexusTable::FCursor;
    using TidaNexusTable::LogToPhy;
    using TidaNexusTable::PhyToLog;
    using TidaNexusTable::PutBatchBlobs;
    using TidaNexusTable::ReadAllBlobs;
    using TidaNexusTable::ReadNamedBlobs;
    using TidaNexusTable::TidaNexusTable;
    using TidaNexusTable::WriteBlob;
};

// Covers one field of each type whose mapping changes the value: dates and times, strings cut to
// their size, ANSI encoding, and text and blob fields whose content travels through blob streams.
TidaFields MappingFields()
{
    return {TidaField::Make("D", "", idaDate, 0, fmData, ""),
        TidaField::Make("T", "", idaTime, 0, fmData, ""),
        TidaField::Make("DT", "", idaDateTime, 0, fmData, ""),
        TidaField::Make("U", "", idaUniString, 10, fmData, ""),
        TidaField::Make("A", "", idaAnsiString, 5, fmData, ""),
        TidaField::Make("A255", "", idaAnsiString, 255, fmData, ""),
        TidaField::Make("C", "", idaAnsiChar, 0, fmData, ""),
        TidaField::Make("UT", "", idaUniText, 0, fmData, ""),
        TidaField::Make("AT", "", idaAnsiText, 0, fmData, ""),
        TidaField::Make("B", "", idaBlob, 0, fmData, "")};
}

class TidaNexusTableMappingTest : public TNexusFixture
{
};

}  // namespace

TEST_F(TidaNexusTableMappingTest, ValuesReachTheEngineAndComeBack)
{
    TidaTableOpenOptions OpenOptions;
    OpenOptions.Include(ooCanCreate);
    // ooCanCreate lets the fixture's database create the Map table when it is first opened.
    const auto Table = std::make_shared<TMappingTable>(Db, QStringLiteral("Map"), QString(),
        MappingFields(), TidaIndices(), TidaTableInfo(), OpenOptions, nullptr, nullptr);
    const QString Long300 = QString(300, QLatin1Char('x'));
    struct TCase
    {
        const char* Field;
        TidaValue In;
        TnxValue Engine;  // the engine field after the mapping
        TidaValue Back;  // the value read back through the engine
    };
    // Dates drop their time of day and are stored as a day count shifted by a fixed offset, so
    // 45000.75 becomes 45000 + 693594. A zero date or date-time is stored as null, while a zero
    // time is stored as 0. Times and date-times are kept in milliseconds, so 0.5 of a day becomes
    // 43200000. Strings are cut to their field size (15 characters to 10 for U), ANSI fields are
    // encoded, and text fields leave their engine field null.
    const TCase Cases[] = {
        {"D", TDateTime(45000.75), qint64(45000 + 693594), TDateTime(45000)},
        {"D", TDateTime(0), std::monostate(), TDateTime(0)},
        {"T", TDateTime(0), qint64(0), TDateTime(0)},
        {"T", TDateTime(0.5), qint64(43200000), TDateTime(0.5)},
        {"DT", TDateTime(0), std::monostate(), TDateTime(0)},
        {"DT", TDateTime(45000.5), (45000.5 + 693594) * 86400000.0, TDateTime(45000.5)},
        {"U", QStringLiteral("abcdefghijklmno"), QStringLiteral("abcdefghij"),
            QStringLiteral("abcdefghij")},
        {"A", QStringLiteral("Žluťoučký"), AnsiEncode(QStringLiteral("Žluťo")),
            QStringLiteral("Žluťo")},
        {"A255", Long300, AnsiEncode(Long300.left(255)), Long300.left(255)},
        {"C", QStringLiteral("č"), AnsiEncode(QStringLiteral("č")), QStringLiteral("č")},
        {"UT", QStringLiteral("Příliš žluťoučký"), std::monostate(),
            QStringLiteral("Příliš žluťoučký")},
        {"AT", QStringLiteral("čeština"), std::monostate(), QStringLiteral("čeština")},
        {"UT", QString(), std::monostate(), QString()},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Field) + " " + Case.In.AsString().left(20).toStdString());
        const int Field = Table->FieldIndex(QString::fromLatin1(Case.Field));
        ASSERT_GE(Field, 0);
        // FieldNo is the physical field number, which need not equal the logical index Field.
        const int FieldNo = Table->GetFieldsInfo()[size_t(Field)].PhyIndex;
        std::vector<char> Rec(size_t(Table->GetRecordSize()), 0);
        Table->SetValue(Rec.data(), Field, Case.In);

        TnxRecord PhyRec(Table->FCursor->Dictionary());
        TBlobStreams Blobs;
        // LogToPhy fills the engine record and collects text and blob content into Blobs.
        // PutBatchBlobs then writes that content into PhyRec before the insert.
        Table->LogToPhy(Rec.data(), PhyRec, true, Blobs);
        EXPECT_TRUE(PhyRec.GetRecordField(FieldNo) == Case.Engine);
        Table->PutBatchBlobs(PhyRec, Blobs);
        ASSERT_TRUE(Table->FCursor->RecordInsert(nxltNoLock, PhyRec).Ok());

        TnxRecord Stored(Table->FCursor->Dictionary());
        ASSERT_TRUE(Table->FCursor->RecordGet(nxltNoLock, &Stored).Ok());
        TBlobStreams Read;
        Table->ReadAllBlobs(Stored, Read);
        std::vector<char> Back(size_t(Table->GetRecordSize()), 0);
        Table->PhyToLog(Stored, Back.data(), Read);
        const TidaValue Value = Table->GetValue(Back.data(), Field);
        // Date-times are compared as doubles with a tolerance, since they pass through a
        // millisecond count and need not come back with the same bits.
        if (Case.Back.Kind() == TidaValue::vkDateTime)
            EXPECT_NEAR(Value.AsDouble(), Case.Back.AsDouble(), 1e-9);
        else
            EXPECT_EQ(Value.AsString(), Case.Back.AsString());
        // Both buffers can refer to values set by SetValue or PhyToLog, and RecordNull releases
        // them before the vectors are freed.
        Table->RecordNull(Rec.data());
        Table->RecordNull(Back.data());
    }
}

TEST_F(TidaNexusTableMappingTest, BlobsOfSeveralChunksRoundTrip)
{
    TidaTableOpenOptions OpenOptions;
    OpenOptions.Include(ooCanCreate);
    const auto Table = std::make_shared<TMappingTable>(Db, QStringLiteral("Map"), QString(),
        MappingFields(), TidaIndices(), TidaTableInfo(), OpenOptions, nullptr, nullptr);
    for (const int Size : {131072, 300000}) {
        SCOPED_TRACE(Size);
        QByteArray Data(Size, Qt::Uninitialized);
        // The byte pattern repeats every 251 bytes, so a piece stored at the wrong offset shows up
        // as a mismatch.
        for (int I = 0; I < Size; ++I)
            Data[I] = char(I * 7 % 251);
        std::shared_ptr<IStream> Stream = NewMemoryIStream();
        IStreamWriteBuffer(*Stream, Data.constData(), Data.size());
        const int Field = Table->FieldIndex(QStringLiteral("B"));
        const int FieldNo = Table->GetFieldsInfo()[size_t(Field)].PhyIndex;
        std::vector<char> Rec(size_t(Table->GetRecordSize()), 0);
        Table->SetValue(Rec.data(), Field, TidaValue(Stream));
        TnxRecord PhyRec(Table->FCursor->Dictionary());
        TBlobStreams Blobs;
        Table->LogToPhy(Rec.data(), PhyRec, true, Blobs);
        // LogToPhy hands on the very stream set in the record, at the blob's physical number,
        // rather than a different stream.
        ASSERT_EQ(Blobs[size_t(FieldNo)], Stream);
        // Instead of PutBatchBlobs, this path first creates the blob on the engine record and then
        // writes the stream into it.
        Table->CreateBlob(PhyRec, FieldNo, Stream);
        Table->WriteBlob(PhyRec, FieldNo, Stream);
        ASSERT_TRUE(Table->FCursor->RecordInsert(nxltNoLock, PhyRec).Ok());

        TnxRecord Stored(Table->FCursor->Dictionary());
        ASSERT_TRUE(Table->FCursor->RecordGet(nxltNoLock, &Stored).Ok());
        TBlobStreams Read;
        Table->ReadAllBlobs(Stored, Read);
        ASSERT_TRUE(Read[size_t(FieldNo)]);
        QByteArray Got(Size, 0);
        IStreamReadBuffer(*Read[size_t(FieldNo)], Got.data(), Size);
        // The stream read back must be exactly Size bytes long, with nothing after the data.
        EXPECT_EQ(GetIStreamSize(Read[size_t(FieldNo)].get()), Size);
        EXPECT_EQ(Got, Data);
        TBlobStreams Named;
        // ReadNamedBlobs reads only the listed fields. Naming "ut" leaves the blob field's slot
        // empty, while "b" fills it, matching field B whatever the case.
        Table->ReadNamedBlobs(Stored, {QStringLiteral("ut")}, Named);
        EXPECT_FALSE(Named[size_t(FieldNo)]);
        Table->ReadNamedBlobs(Stored, {QStringLiteral("b")}, Named);
        EXPECT_EQ(GetIStreamSize(Named[size_t(FieldNo)].get()), Size);
        Table->RecordNull(Rec.data());
    }
}

// A batch read maps each record from its row where the walk meets it, without the engine's
// record: every fixed-size field type, each value in every form SQLite may hold it in (as the
// engine writes it, null, an integer column holding a real or text, a real column text, a bytes
// column text or an integer, a text column bytes), comes out as a read of the record alone.
TEST_F(TidaNexusTableMappingTest, ABatchGivesEveryStoredFormAsAReadOfItsRecordAlone)
{
    TidaTableOpenOptions OpenOptions;
    OpenOptions.Include(ooCanCreate);
    // K numbers the records 0 to 69 and later picks each record's stored form. The other fields
    // cover each fixed-size type plus short byte-array, string and char fields.
    const TidaFields Fields {TidaField::Make("K", "", idaInt32, 0, fmData, ""),
        TidaField::Make("I32", "", idaInt32, 0, fmData, ""),
        TidaField::Make("Bo", "", idaBoolean, 0, fmData, ""),
        TidaField::Make("By", "", idaByte, 0, fmData, ""),
        TidaField::Make("W16", "", idaWord16, 0, fmData, ""),
        TidaField::Make("W32", "", idaWord32, 0, fmData, ""),
        TidaField::Make("I8", "", idaInt8, 0, fmData, ""),
        TidaField::Make("I16", "", idaInt16, 0, fmData, ""),
        TidaField::Make("I64", "", idaInt64, 0, fmData, ""),
        TidaField::Make("S", "", idaSingle, 0, fmData, ""),
        TidaField::Make("Db", "", idaDouble, 0, fmData, ""),
        TidaField::Make("D", "", idaDate, 0, fmData, ""),
        TidaField::Make("T", "", idaTime, 0, fmData, ""),
        TidaField::Make("DT", "", idaDateTime, 0, fmData, ""),
        TidaField::Make("BA", "", idaByteArray, 6, fmData, ""),
        TidaField::Make("U", "", idaUniString, 6, fmData, ""),
        TidaField::Make("A", "", idaAnsiString, 4, fmData, ""),
        TidaField::Make("C", "", idaAnsiChar, 0, fmData, ""),
        TidaField::Make("UC", "", idaUniChar, 0, fmData, "")};
    const auto Table = std::make_shared<TMappingTable>(Db, QStringLiteral("Forms"), QString(),
        Fields, TidaIndices(), TidaTableInfo(), OpenOptions, nullptr, nullptr);
    constexpr int kRecords = 70;
    // A fixed seed makes the random values, and so any failure, repeat from run to run.
    std::mt19937 Random(112);
    const auto Any
        = [&](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); };
    {
        std::vector<char> Rec(size_t(Table->GetRecordSize()), 0);
        for (int K = 0; K < kRecords; ++K) {
            Table->RecordNull(Rec.data());
            const auto Set = [&](const char* Name, const TidaValue& Value) {
                Table->SetValue(Rec.data(), QString::fromLatin1(Name), Value);
            };
            Set("K", K);
            // The same range goes to fields of every integer width, so narrow fields receive
            // values they cannot hold. Only batch and single reads are compared with each other,
            // never with these inputs.
            for (const char* Name : {"I32", "By", "W16", "W32", "I8", "I16", "I64"})
                Set(Name, Any(-300, 70000));
            Set("Bo", Any(0, 1) == 1);
            Set("S", Any(-1000, 1000) / 8.0);
            Set("Db", Any(-100000, 100000) / 3.0);
            Set("D", TDateTime(45000 + Any(0, 900)));
            Set("T", TDateTime(Any(0, 86399) / 86400.0));
            Set("DT", TDateTime(45000 + Any(0, 900) + Any(0, 1439) / 1440.0));
            Set("BA", TidaValue(QStringLiteral("ab%1").arg(Any(0, 999)).toLatin1()));
            Set("U", QStringLiteral("ř%1").arg(Any(0, 99999)));
            Set("A", QStringLiteral("é%1").arg(Any(0, 99)));
            Set("C", QStringLiteral("č"));
            Set("UC", QStringLiteral("ž"));
            ASSERT_TRUE(Table->RecordsAdd(Rec.data(), 1));
        }
        Table->RecordNull(Rec.data());
    }
    // Every seventh record of a form: K % 7 chooses it.
    const char* const Forms[] = {
        "UPDATE Forms SET I32 = NULL, Bo = NULL, S = NULL, DT = NULL, BA = NULL, U = NULL, "
        "C = NULL, D = NULL WHERE K % 7 = 1",
        "UPDATE Forms SET I32 = I32 + 0.5, W16 = -2.75, I64 = 1e300, D = D + 0.25, "
        "T = 1000.5 WHERE K % 7 = 2",
        "UPDATE Forms SET I32 = 'x' || I32, By = '12', Bo = 'ano', S = 'y', DT = 'z' "
        "WHERE K % 7 = 3",
        "UPDATE Forms SET BA = 'text', U = X'C5', A = X'41424344', C = X'E8' WHERE K % 7 = 4",
        "UPDATE Forms SET BA = 17, Db = 'q' WHERE K % 7 = 5",
        "UPDATE Forms SET BA = X'', U = '', A = '', C = '', UC = '' WHERE K % 7 = 6",
    };
    // Each UPDATE picks the 10 records whose K leaves that remainder by 7, so Changed is 70 / 7 =
    // 10. Records with remainder 0 keep the form the mapping wrote.
    for (const char* Form : Forms) {
        std::unique_ptr<TnxStatement> Statement;
        ASSERT_TRUE(Engine()->StatementAlloc(5000, Statement).Ok());
        ASSERT_TRUE(Statement->Prepare(QString::fromLatin1(Form)).Ok()) << Form;
        std::unique_ptr<TnxCursor> None;
        qint64 Changed = 0;
        ASSERT_TRUE(Statement->Exec(None, Changed).Ok()) << Form;
        EXPECT_EQ(Changed, kRecords / 7) << Form;
    }

    // Each record alone, then all of them in batches of several sizes.
    const int Size = Table->GetRecordSize();
    // Alone holds each record as a single RecordRead gives it, in the table's order, and serves as
    // the reference for the batches.
    std::vector<std::vector<char>> Alone;
    Table->First();
    for (int K = 0; K < kRecords; ++K) {
        Alone.emplace_back(size_t(Size), 0);
        ASSERT_TRUE(Table->RecordRead(Alone.back().data(), false)) << K;
        Table->Next();
    }
    const TidaFieldsInfo& Info = Table->GetFieldsInfo();
    // Batches of 1, 9 and all 70 records. With 9, the walk reads seven full batches and then 7
    // records.
    for (const int Batch : {1, 9, kRecords}) {
        SCOPED_TRACE(Batch);
        std::vector<char> Recs(size_t(Size) * Batch, 0);
        int K = 0;
        Table->First();
        for (;;) {
            int Read = 0;
            const bool More = Table->RecordsRead(Recs.data(), Batch, Read, false, rdForward);
            for (int At = 0; At < Read; ++At, ++K) {
                ASSERT_LT(K, kRecords);
                const void* Batched = Recs.data() + qsizetype(At) * Size;
                for (const TidaFieldInfo& Field : Info) {
                    SCOPED_TRACE(Field.Def.Name.toStdString() + " of " + std::to_string(K));
                    // Fields holding a reference are compared by their value, since the bytes of
                    // two buffers need not match. All other fields must match byte for byte over
                    // their LogSize from LogOffset.
                    if (IdaFieldHoldsReference(Field))
                        EXPECT_EQ(Table->GetValue(Batched, Field.Index).AsString(),
                            Table->GetValue(Alone[size_t(K)].data(), Field.Index).AsString());
                    else
                        EXPECT_EQ(0,
                            std::memcmp(static_cast<const char*>(Batched) + Field.LogOffset,
                                Alone[size_t(K)].data() + Field.LogOffset, size_t(Field.LogSize)));
                }
                // Each batched record is released once compared, because the next batch reuses the
                // same buffer.
                Table->RecordNull(Recs.data() + qsizetype(At) * Size);
            }
            // A false More ends the walk. Records read by that same call were still checked above.
            if (!More)
                break;
        }
        // Every record must have been met exactly once across the batches.
        EXPECT_EQ(K, kRecords);
    }
    // The single-read buffers are released last, since every batch size compared against them.
    for (std::vector<char>& Rec : Alone)
        Table->RecordNull(Rec.data());
}
