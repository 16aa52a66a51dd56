#include "data/nexus/TidaNexusTable.h"

#include "data/IdaRecordSlots.h"
#include "foundation/AnsiCodePage.h"
#include "tests/data/nexus/NexusTestFixture.h"

#include <cmath>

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
    using TidaNexusTable::TidaNexusTable;
    using TidaNexusTable::WriteBlob;
};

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
        const int FieldNo = Table->GetFieldsInfo()[size_t(Field)].PhyIndex;
        std::vector<char> Rec(size_t(Table->GetRecordSize()), 0);
        Table->SetValue(Rec.data(), Field, Case.In);

        TnxRecord PhyRec(Table->FCursor->Dictionary());
        TBlobStreams Blobs;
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
        if (Case.Back.Kind() == TidaValue::vkDateTime)
            EXPECT_NEAR(Value.AsDouble(), Case.Back.AsDouble(), 1e-9);
        else
            EXPECT_EQ(Value.AsString(), Case.Back.AsString());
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
        ASSERT_EQ(Blobs[size_t(FieldNo)], Stream);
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
        EXPECT_EQ(GetIStreamSize(Read[size_t(FieldNo)].get()), Size);
        EXPECT_EQ(Got, Data);
        Table->RecordNull(Rec.data());
    }
}
