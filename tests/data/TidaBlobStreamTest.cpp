/*
 * Tests the blob streams a dataset creates for a field of its active row, over a TNavDataSource
 * with two rows. The first row holds an integer, a blob stream, a picture stream, Unicode text and
 * ANSI text; the second row is left zero-filled. The fixture records the slot payload count before
 * any value is stored. TearDown checks that dropping the source and the fixture's stream reference
 * restores that count, so every stored value must be released. The cases cover reading each kind
 * of field, sharing the record's stream, logged refusals, and a refusal made while a filter change
 * resets the model.
 */
#include "data/TidaBlobStream.h"

#include "data/IdaRecordSlots.h"
#include "data/TidaDataSet.h"
#include "tests/data/TNavDataSource.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TidaField BlobField(const char* Name, TidaFieldType Type)
{
    return TidaField::Make(QString::fromUtf8(Name), QString(), Type, 0, fmData, QString());
}

QByteArray ReadAll(IStream& Stream)
{
    // The buffer is sized from GetSize, then cut to what Read returns. Reading starts at the
    // current position, so a stream that yields fewer bytes gives only those.
    QByteArray Bytes(static_cast<qsizetype>(Stream.GetSize()), '\0');
    Bytes.resize(static_cast<qsizetype>(Stream.Read(Bytes.data(), Bytes.size())));
    return Bytes;
}

// Two rows: the first with content in every field, the second with none.
class TidaBlobStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the source stores anything, so TearDown compares against a count this test
        // has not touched.
        FPayloads = IdaSlotPayloadCount();
        FSource = std::make_unique<TNavDataSource>(TidaFields {BlobField("Count", idaInt32),
            BlobField("Data", idaBlob), BlobField("Photo", idaPicture),
            BlobField("Uni", idaUniText), BlobField("Ansi", idaAnsiText)});
        FBlob = std::make_shared<TMemoryStream>(QByteArray("blob bytes"));
        // The record's stream is left at 4, yet the read test expects a stream at position 0 with
        // all ten bytes, so creation does not start from where the stored stream stands.
        FBlob->Seek(4, soBeginning);
        void* Rec = FSource->AddRow();
        FSource->SetValue(Rec, "Count", 7);
        FSource->SetValue(Rec, "Data", TidaValue(FBlob));
        FSource->SetValue(Rec, "Photo",
            TidaValue(
                std::shared_ptr<IStream>(std::make_shared<TMemoryStream>(QByteArray("\x89PNG")))));
        FSource->SetValue(Rec, "Uni", QStringLiteral("abc"));
        // The read test expects the bytes E8, "au " and '?' for this text.
        FSource->SetValue(Rec, "Ansi", QStringLiteral("čau Ω"));
        // The second row stays all zero, so its blob and text fields give empty streams.
        FSource->AddRow();
        FDataSet = FSource->GetDataSet();
    }
    void TearDown() override
    {
        // Both references to stored values are gone before the count is compared.
        FSource.reset();
        FBlob.reset();
        EXPECT_EQ(IdaSlotPayloadCount(), FPayloads);
    }

    std::int64_t FPayloads = 0;
    std::unique_ptr<TNavDataSource> FSource;
    std::shared_ptr<IStream> FBlob;
    TidaDataSet* FDataSet = nullptr;
};

}  // namespace

TEST_F(TidaBlobStreamTest, ReadsTheFieldsOfTheActiveRow)
{
    struct TCase
    {
        int Row;
        int Column;
        QByteArray Bytes;
    };
    // Column indexes the fields in the order SetUp declares them, with 0 being Count.
    const TCase Cases[] = {
        {0, 1, QByteArray("blob bytes")},
        {0, 2, QByteArray("\x89PNG")},
        {0, 3, QByteArray("abc")},
        {0, 4,
            QByteArray("\xE8"
                       "au ?")},  // the ANSI code page's bytes
        {1, 1, QByteArray()},  // no blob: an empty stream
        {1, 3, QByteArray()},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Row << "/" << Case.Column);
        FDataSet->SetActiveRow(Case.Row);
        // A new capture for each case; any logged line would mean the dataset refused the stream.
        TLogCapture Log;
        const std::unique_ptr<TidaBlobStream> Stream
            = FDataSet->CreateBlobStream(Case.Column, bmRead);
        EXPECT_EQ(Stream->GetPosition(), 0);
        EXPECT_EQ(Stream->GetSize(), Case.Bytes.size());
        EXPECT_EQ(ReadAll(*Stream), Case.Bytes);
        EXPECT_TRUE(Log.Lines().isEmpty());
    }
}

TEST_F(TidaBlobStreamTest, SharesTheRecordsBlobAndKeepsItUnchanged)
{
    const std::unique_ptr<TidaBlobStream> Stream = FDataSet->CreateBlobStream(1, bmRead);
    // The value stored in the record, the same stream object as FBlob.
    const std::shared_ptr<IStream> Shown
        = FSource->GetValue(FDataSet->ActiveBuffer(), "Data").AsStream();
    char Two[2];
    ASSERT_EQ(Stream->Read(Two, 2), 2);
    // Reading two bytes through the blob stream moved the record's stream too, so no copy was
    // made.
    EXPECT_EQ(Shown->GetPosition(), 2);  // one stream
    EXPECT_EQ(Stream->GetSize(), 10);
    EXPECT_EQ(Stream->GetPosition(), 2);  // the size leaves the position

    // A read-mode stream rejects writing and resizing. The ten bytes stay as they were, and the
    // dataset's cell text still reports 10 B.
    EXPECT_EQ(Stream->Write("xx", 2), 0);
    EXPECT_FALSE(Stream->SetSize(0));
    EXPECT_EQ(Stream->Seek(0, soBeginning), 0);
    EXPECT_EQ(ReadAll(*Stream), QByteArray("blob bytes"));
    EXPECT_EQ(FDataSet->data(FDataSet->index(0, 1)).toString(), QStringLiteral("<data 10 B>"));
}

TEST_F(TidaBlobStreamTest, RefusalsAreLoggedAndLeaveNoContent)
{
    struct TCase
    {
        const char* Name;
        int ActiveRow;
        int Column;
        TBlobStreamMode Mode;
        const char* Line;
    };
    // Each refusal logs exactly one line and gives a stream with no content: Read and Write return
    // 0, Seek returns -1 and the size is 0. An active row of -1 means no row is active.
    const TCase Cases[] = {
        {"write", 0, 1, bmWrite, "ERR: TidaBlobStream: Not yet supported"},
        {"read and write", 0, 3, bmReadWrite, "ERR: TidaBlobStream: Not yet supported"},
        {"no active row", -1, 1, bmRead, "ERR: TidaBlobStream: aBuffer = nil"},
        {"not a blob", 0, 0, bmRead, "ERR: TidaBlobStream: field type not supported (int32)"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        FDataSet->SetActiveRow(Case.ActiveRow);
        TLogCapture Log;
        const std::unique_ptr<TidaBlobStream> Stream
            = FDataSet->CreateBlobStream(Case.Column, Case.Mode);
        EXPECT_EQ(Log.Lines(), QStringList {QString::fromUtf8(Case.Line)});
        char Byte;
        EXPECT_EQ(Stream->Read(&Byte, 1), 0);
        EXPECT_EQ(Stream->Write("x", 1), 0);
        EXPECT_EQ(Stream->Seek(0, soBeginning), -1);
        EXPECT_EQ(Stream->GetSize(), 0);
    }
}

TEST_F(TidaBlobStreamTest, RefusedWhileTheDataSetFollowsAFilter)
{
    TLogCapture Log;
    std::unique_ptr<TidaBlobStream> Stream;
    // The handler runs while the filter change resets the model. The dataset's state is dsFilter
    // at that point, so the stream is refused there.
    QObject::connect(FDataSet, &QAbstractItemModel::modelAboutToBeReset,
        [this, &Stream] { Stream = FDataSet->CreateBlobStream(1, bmRead); });
    ASSERT_TRUE(FSource->FilterApply(QStringLiteral("Some"), QStringLiteral("Count<10")));
    ASSERT_NE(Stream, nullptr);
    EXPECT_EQ(Log.Lines(),
        QStringList {QStringLiteral("ERR: TidaBlobStream: FDataset.State = dsFilter")});
    EXPECT_EQ(Stream->GetSize(), 0);
    // After the reset, the state is back to dsBrowse.
    EXPECT_EQ(FDataSet->State(), dsBrowse);
}
