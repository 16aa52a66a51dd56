/*
 * Tests the read-only item model that a navigable source hands out through GetDataSet. The tests
 * cover header and cell texts, alignment, edit values per field type, reading rows in windows on
 * demand, following the source's filters, the active row and bookmarks, rows that cannot be read,
 * and binding and unbinding. Most tests use the 300-row WideTable. TNavDataSource counts reads and
 * cursor steps, and can be made to throw or to use another bookmark size. The fixture compares the
 * slot payload count before and after each test, so the dataset must let go of every string and
 * stream it reads once its source is destroyed.
 */
#include "data/TidaDataSet.h"

#include "data/IdaRecordSlots.h"
#include "foundation/DateTime.h"
#include "foundation/Streams.h"
#include "tests/data/TNavDataSource.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Builds one field for TNavDataSource. When the caption is left empty, the column header shows the
// field name instead: Name, Data, Price and Flag appear as headers under their names.
TidaField SetField(const char* Name, TidaFieldType Type, std::uint16_t Size = 0,
    const char* Caption = "", TidaFieldMode Mode = fmData)
{
    return TidaField::Make(
        QString::fromUtf8(Name), QString(), Type, Size, Mode, QString::fromUtf8(Caption));
}

// A blob value holds its stream through this shared pointer, so the record and the test share one
// stream object.
std::shared_ptr<IStream> Stream(const QByteArray& Bytes)
{
    return std::make_shared<TMemoryStream>(Bytes);
}

// Large enough that the whole table does not fit in one read window: the test asserts that the
// first window holds fewer than kRows / 2 rows.
constexpr int kRows = 300;

// ID counts down from 1000, so that a filter "ID<n" keeps the last rows. Row 0 has no blob.
std::unique_ptr<TNavDataSource> WideTable()
{
    // The Kind field is never given a value and must get no column. Only ID and Note carry
    // captions.
    auto Source = std::make_unique<TNavDataSource>(
        TidaFields {SetField("ID", idaInt32, 0, "Číslo"), SetField("Name", idaUniString, 20),
            SetField("Kind", idaUnknown), SetField("Note", idaAnsiText, 0, "Poznámka"),
            SetField("Data", idaBlob), SetField("Price", idaDouble), SetField("Flag", idaBoolean)});
    for (int Row = 0; Row < kRows; ++Row) {
        void* Rec = Source->AddRow();
        Source->SetValue(Rec, "ID", 1000 - Row);
        Source->SetValue(Rec, "Name", QStringLiteral("Řádek %1").arg(Row));
        Source->SetValue(Rec, "Note", QStringLiteral("pozn %1").arg(Row));
        // Row r gets a blob of r * 10 bytes, so row 150 shows "<data 1 500 B>". Row 0 keeps a null
        // blob and shows an empty text.
        if (Row > 0)
            Source->SetValue(Rec, "Data", TidaValue(Stream(QByteArray(Row * 10, 'x'))));
        // Row 63 gives 94.5 and row 64 gives 96, which is shown without a fraction.
        Source->SetValue(Rec, "Price", Row * 1.5);
        // Odd rows show "ano" and even rows show "ne", so rows 63 and 64 land on either side of
        // the flag.
        Source->SetValue(Rec, "Flag", Row % 2 == 1);
    }
    return Source;
}

// Uses the default display role, so this returns the formatted text, not the typed edit value.
QString Text(const TidaDataSet& DataSet, int Row, int Column)
{
    return DataSet.data(DataSet.index(Row, Column)).toString();
}

// Every reference that a test makes is gone when the test ends.
class TidaDataSetTest : public ::testing::Test
{
protected:
    // Runs before the source and dataset are built, so the baseline excludes anything the test
    // creates.
    void SetUp() override { FPayloads = IdaSlotPayloadCount(); }
    // Runs after the test body, once its local sources are already destroyed.
    void TearDown() override { EXPECT_EQ(IdaSlotPayloadCount(), FPayloads); }

    std::int64_t FPayloads = 0;
};

}  // namespace

// Checks that rowCount and RecordCount agree with the 300 rows, then checks headers, alignment and
// every column's text on sample rows.
TEST_F(TidaDataSetTest, ShowsColumnsRowsTextsAndBlobSizes)
{
    auto Source = WideTable();
    TidaDataSet* DataSet = Source->GetDataSet();
    EXPECT_EQ(DataSet->rowCount(), kRows);
    EXPECT_EQ(DataSet->RecordCount(), kRows);

    // The field of unknown type has no column.
    const char* Labels[] = {"Číslo", "Name", "Poznámka", "Data", "Price", "Flag"};
    // Only the numeric ID and Price columns are right-aligned. Integers, doubles, texts, blobs and
    // booleans are all present to cover each case.
    const bool Right[] = {true, false, false, false, true, false};
    ASSERT_EQ(DataSet->columnCount(), 6);
    for (int Column = 0; Column < 6; ++Column) {
        SCOPED_TRACE(Column);
        EXPECT_EQ(DataSet->headerData(Column, Qt::Horizontal).toString(),
            QString::fromUtf8(Labels[Column]));
        // The expected flags are the horizontal flag combined with vertical centering. Both the
        // header and a body cell at row 5 must report the same value.
        const int Alignment = (Right[Column] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        EXPECT_EQ(
            DataSet->headerData(Column, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), Alignment);
        EXPECT_EQ(
            DataSet->data(DataSet->index(5, Column), Qt::TextAlignmentRole).toInt(), Alignment);
    }

    struct TCase
    {
        int Row;
        const char* Texts[6];
    };
    // The display texts group thousands with a space ("1 000") and show doubles without trailing
    // zeros. Row 1 comes last, so the dataset has to go back to the start after row 299.
    const TCase Cases[] = {
        {0, {"1 000", "Řádek 0", "pozn 0", "", "0", "ne"}},
        {63, {"937", "Řádek 63", "pozn 63", "<data 630 B>", "94.5", "ano"}},
        {64, {"936", "Řádek 64", "pozn 64", "<data 640 B>", "96", "ne"}},
        {150, {"850", "Řádek 150", "pozn 150", "<data 1 500 B>", "225", "ne"}},
        {299, {"701", "Řádek 299", "pozn 299", "<data 2 990 B>", "448.5", "ano"}},
        {1, {"999", "Řádek 1", "pozn 1", "<data 10 B>", "1.5", "ano"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Row);
        for (int Column = 0; Column < 6; ++Column)
            EXPECT_EQ(Text(*DataSet, Case.Row, Column), QString::fromUtf8(Case.Texts[Column]));
    }
}

// Each order reads every row's ID through the edit role, so any wrong positioning shows up as a
// wrong integer rather than a formatting difference.
TEST_F(TidaDataSetTest, FindsEveryRowInAnyOrder)
{
    struct TOrder
    {
        const char* Name;
        std::function<int(int)> Row;
        bool MoveAway;  // another user of the source moves its cursor before each access
    };
    // Forward, backward and two scattered orders. Multiplying by 7 or 11 modulo 300 visits every
    // row once, because neither shares a factor with 300.
    const TOrder Orders[] = {
        {"forward", [](int I) { return I; }, false},
        {"backward", [](int I) { return kRows - 1 - I; }, false},
        {"scattered", [](int I) { return I * 7 % kRows; }, false},
        {"forward, cursor moved away", [](int I) { return I; }, true},
        {"scattered, cursor moved away", [](int I) { return I * 11 % kRows; }, true},
    };
    for (const TOrder& Order : Orders) {
        SCOPED_TRACE(Order.Name);
        // A fresh source per order keeps the windows cached by one order from helping the next.
        auto Source = WideTable();
        TidaDataSet* DataSet = Source->GetDataSet();
        for (int I = 0; I < kRows; ++I) {
            const int Row = Order.Row(I);
            // On alternate reads the source's own cursor is sent to the first or last record. The
            // dataset must reposition itself rather than trust the cursor where it left it.
            if (Order.MoveAway && I % 2 == 0)
                Source->First();
            else if (Order.MoveAway)
                Source->Last();
            // ASSERT stops the order at the first wrong row, so a wrong cursor does not produce
            // 300 follow-on failures.
            ASSERT_EQ(DataSet->data(DataSet->index(Row, 0), Qt::EditRole), QVariant(1000 - Row))
                << "row " << Row;
        }
    }
}

// Reads and Steps are counters kept by TNavDataSource for record reads and cursor moves.
TEST_F(TidaDataSetTest, ReadsRowsOnDemandOneWindowAtATime)
{
    auto Source = WideTable();
    TidaDataSet* DataSet = Source->GetDataSet();
    // Opening the dataset reads nothing; the first record is read only when a cell is asked for.
    EXPECT_EQ(Source->Reads, 0);
    EXPECT_EQ(Text(*DataSet, 0, 0), QStringLiteral("1 000"));
    const int FirstWindow = Source->Reads;
    EXPECT_GT(FirstWindow, 0);
    // The first window covers more than one row but fewer than half of the table.
    EXPECT_LT(FirstWindow, kRows / 2);
    // Row 20 lies in the first window, so the read count must not change.
    EXPECT_EQ(Text(*DataSet, 20, 0), QStringLiteral("980"));
    EXPECT_EQ(Source->Reads, FirstWindow);  // same window

    // The next window starts from a bookmark of the previous one: one step to its first row and
    // one per further row, not a walk from the first record.
    const int Steps = Source->Steps;
    // Asking for row FirstWindow, the first row past the window, triggers the second window.
    EXPECT_EQ(Text(*DataSet, FirstWindow, 0), QString::number(1000 - FirstWindow));
    // One step to reach the bookmarked record plus one per row read bounds the walk at FirstWindow
    // + 1 steps.
    EXPECT_LE(Source->Steps - Steps, FirstWindow + 1);
}

// Applying and removing filters on the source resets the model, changes its row count, and puts
// the active row back at 0.
TEST_F(TidaDataSetTest, FollowsTheSourcesFilter)
{
    auto Source = WideTable();
    TidaDataSet* DataSet = Source->GetDataSet();
    // Counts the model's reset signals. The connection lives as long as the dataset, which stays
    // alive until Source goes away at the end of the test.
    int Resets = 0;
    QObject::connect(DataSet, &QAbstractItemModel::modelReset, [&Resets] { ++Resets; });
    // Reading row 250 first caches a window, which a filter change must discard.
    EXPECT_EQ(Text(*DataSet, 250, 0), QStringLiteral("750"));

    struct TStep
    {
        const char* Definition;  // of the filter "Cheap"; empty removes it
        int Resets;
        int Rows;
        const char* FirstId;
        const char* LastName;
    };
    // ID<800 keeps rows 201 to 299, which is 99 rows with first ID 799. ID<750 keeps rows 251 to
    // 299, which is 49 rows with first ID 749. Every step keeps row 299 last.
    const TStep Steps[] = {
        {"ID<800", 1, 99, "799", "Řádek 299"},
        {"ID<750", 3, 49, "749", "Řádek 299"},  // the old filter goes, then the new one comes
        {"", 4, kRows, "1 000", "Řádek 299"},
    };
    for (const TStep& Step : Steps) {
        SCOPED_TRACE(Step.Definition);
        ASSERT_TRUE(
            Source->FilterApply(QStringLiteral("Cheap"), QString::fromUtf8(Step.Definition)));
        // Resets are cumulative over the steps. Replacing "Cheap" adds two resets, one for
        // removing and one for applying, so the total goes from 1 to 3.
        EXPECT_EQ(Resets, Step.Resets);
        ASSERT_EQ(DataSet->rowCount(), Step.Rows);
        EXPECT_EQ(Text(*DataSet, 0, 0), QString::fromUtf8(Step.FirstId));
        EXPECT_EQ(Text(*DataSet, Step.Rows - 1, 1), QString::fromUtf8(Step.LastName));
        // Each filter change puts the active row back at the first row.
        EXPECT_EQ(DataSet->ActiveRow(), 0);
    }
    // Removing a filter that is not there changes nothing.
    ASSERT_TRUE(Source->FilterRemove(QStringLiteral("None")));
    EXPECT_EQ(Resets, 4);
}

// Checks how each source field type maps to a dataset field definition and to the type of the
// QVariant in the edit role.
TEST_F(TidaDataSetTest, FieldDataFollowsTheColumnTypes)
{
    TNavDataSource Source({SetField("Unknown", idaUnknown), SetField("AutoInc", idaAutoInc),
        SetField("Bool", idaBoolean), SetField("Byte", idaByte), SetField("Word16", idaWord16),
        SetField("Word32", idaWord32), SetField("Int8", idaInt8), SetField("Int16", idaInt16),
        SetField("Int32", idaInt32), SetField("Int64", idaInt64), SetField("Single", idaSingle),
        SetField("Double", idaDouble), SetField("Extended", idaExtended), SetField("Date", idaDate),
        SetField("Time", idaTime), SetField("DateTime", idaDateTime),
        SetField("Bytes", idaByteArray, 4), SetField("Blob", idaBlob),
        SetField("Picture", idaPicture), SetField("UniChar", idaUniChar),
        SetField("UniString", idaUniString, 10), SetField("UniText", idaUniText),
        SetField("AnsiChar", idaAnsiChar), SetField("AnsiString", idaAnsiString, 10),
        SetField("AnsiText", idaAnsiText), SetField("Calc", idaInt32, 0, "", fmCalculated)});
    void* Rec = Source.AddRow();
    // The extra 0.4 ms lies below the millisecond. The expected QTime still reads 250 ms, so the
    // fraction does not reach the QVariant.
    const TDateTime Stamp(
        EncodeDateTime(2024, 1, 31, 8, 15, 30, 250).Value + 0.4 * kOneMillisecond);
    struct TCase
    {
        const char* Name;
        TidaValue Stored;  // null: nothing stored
        TFieldType Type;
        int Size;
        QVariant Expected;
    };
    // Byte and Word16 give unsigned QVariants, while Word32 maps to ftInteger with an int. Dates
    // come back as QDateTime values: a date gets midnight, and a time gets the day 1899-12-30.
    // Bytes and blobs give an empty QVariant. Text is cut at an embedded NUL, a character outside
    // the ANSI code page becomes '?', and a calculated field without a stored procedure is null.
    const TCase Cases[] = {
        {"AutoInc", TidaValue(), ftAutoInc, 0, QVariant(0)},
        {"Bool", true, ftBoolean, 0, QVariant(true)},
        {"Byte", 200, ftWord, 0, QVariant(200u)},
        {"Word16", 65535, ftWord, 0, QVariant(65535u)},
        {"Word32", 123456, ftInteger, 0, QVariant(123456)},
        {"Int8", -5, ftSmallint, 0, QVariant(-5)},
        {"Int16", -30000, ftSmallint, 0, QVariant(-30000)},
        {"Int32", -7, ftInteger, 0, QVariant(-7)},
        {"Int64", 1LL << 40, ftLargeint, 0, QVariant(qlonglong(1) << 40)},
        {"Single", 2.5, ftFloat, 0, QVariant(2.5)},
        {"Double", -0.125, ftFloat, 0, QVariant(-0.125)},
        {"Extended", 1e10, ftFloat, 0, QVariant(1e10)},
        {"Date", EncodeDate(2024, 1, 31), ftDate, 0,
            QVariant(QDateTime(QDate(2024, 1, 31), QTime(0, 0)))},
        {"Time", EncodeTime(12, 30, 0, 0), ftTime, 0,
            QVariant(QDateTime(QDate(1899, 12, 30), QTime(12, 30)))},
        {"DateTime", Stamp, ftDateTime, 0,
            QVariant(QDateTime(QDate(2024, 1, 31), QTime(8, 15, 30, 250)))},
        {"Bytes", TidaValue(QByteArray("abcd")), ftBytes, 4, QVariant()},
        {"Blob", TidaValue(Stream("blob")), ftBlob, 0, QVariant()},
        {"Picture", TidaValue(), ftBlob, 0, QVariant()},
        {"UniChar", QStringLiteral("Ω"), ftWideString, 1, QVariant(QStringLiteral("Ω"))},
        {"UniString", QStringLiteral("Ωmega"), ftWideString, 10, QVariant(QStringLiteral("Ωmega"))},
        {"UniText", QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), ftWideString, 0,
            QVariant(QStringLiteral("a"))},
        {"AnsiChar", QStringLiteral("č"), ftString, 1, QVariant(QStringLiteral("č"))},
        // the text passes through the ANSI code page
        {"AnsiString", QStringLiteral("Ωč"), ftString, 10, QVariant(QStringLiteral("?č"))},
        {"AnsiText", QStringLiteral("text"), ftString, 0, QVariant(QStringLiteral("text"))},
        {"Calc", TidaValue(), ftInteger, 0, QVariant()},
    };
    // AutoInc, Picture and Calc are never written, so they show what an untouched zero-filled
    // record yields.
    for (const TCase& Case : Cases)
        if (!Case.Stored.IsNull())
            Source.SetValue(Rec, Case.Name, Case.Stored);
    TidaDataSet* DataSet = Source.GetDataSet();

    const std::vector<TFieldDef>& Defs = DataSet->FieldDefs();
    // There are 25 definitions for 26 source fields, because the idaUnknown field gets none.
    ASSERT_EQ(Defs.size(), std::size(Cases));
    for (std::size_t Column = 0; Column < Defs.size(); ++Column) {
        const TCase& Case = Cases[Column];
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Defs[Column].Name, QString::fromUtf8(Case.Name));
        // SourceField counts from 1 because the skipped Unknown field sits at index 0 of the
        // source.
        EXPECT_EQ(Defs[Column].SourceField, static_cast<int>(Column) + 1);
        EXPECT_EQ(Defs[Column].DataType, Case.Type);
        EXPECT_EQ(Defs[Column].Size, Case.Size);
        const QVariant Value
            = DataSet->data(DataSet->index(0, static_cast<int>(Column)), Qt::EditRole);
        EXPECT_EQ(Value, Case.Expected);
        // QVariant equality can match values of different types, so the metatype is compared on
        // its own.
        EXPECT_EQ(Value.metaType(), Case.Expected.metaType());
    }
}

// A calculated column shows whatever the stored procedure puts into Value; the source has no
// stored value to show for it.
TEST_F(TidaDataSetTest, CalculatedFieldsTakeTheStoredProceduresValue)
{
    TNavDataSource Source(
        {SetField("ID", idaInt32), SetField("Twice", idaInt32, 0, "", fmCalculated)});
    Source.SetValue(Source.AddRow(), "ID", 21);
    // The lambda captures Source by reference. GetTrueValue reads the stored ID directly: 21 * 2 =
    // 42.
    Source.SetStoredProc([&](const void* Rec, int, const QString& Name, TidaValue& Value) {
        if (Name == QStringLiteral("Twice"))
            Value = Source.GetTrueValue(Rec, QStringLiteral("ID")).AsInt64() * 2;
    });
    TidaDataSet* DataSet = Source.GetDataSet();
    ASSERT_EQ(DataSet->columnCount(), 2);
    EXPECT_EQ(DataSet->data(DataSet->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("42"));
    const QVariant Edit = DataSet->data(DataSet->index(0, 1), Qt::EditRole);
    EXPECT_EQ(Edit, QVariant(42));
    // The procedure yields a 64-bit product, but the column is idaInt32, so the edit value arrives
    // as int.
    EXPECT_EQ(Edit.metaType(), QMetaType::fromType<int>());
    // a data field keeps its stored value
    EXPECT_EQ(DataSet->data(DataSet->index(0, 0), Qt::EditRole), QVariant(21));
}

// Each editing call returns false, and the model's rows and texts stay as they were.
TEST_F(TidaDataSetTest, RefusesEveryChange)
{
    auto Source = WideTable();
    TidaDataSet* DataSet = Source->GetDataSet();
    const QModelIndex Index = DataSet->index(0, 0);
    EXPECT_FALSE(DataSet->CanModify());
    EXPECT_FALSE(DataSet->flags(Index).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(DataSet->setData(Index, 5, Qt::EditRole));
    EXPECT_FALSE(DataSet->insertRows(0, 1));
    EXPECT_FALSE(DataSet->removeRows(0, 1));
    EXPECT_EQ(DataSet->rowCount(), kRows);
    EXPECT_EQ(Text(*DataSet, 0, 0), QStringLiteral("1 000"));
}

// Covers moving the active row, the buffer behind it, and bookmarks taken from rows, including
// rows later hidden by a filter.
TEST_F(TidaDataSetTest, ActiveRowAndBookmarks)
{
    auto Source = WideTable();
    TidaDataSet* DataSet = Source->GetDataSet();
    EXPECT_EQ(DataSet->ActiveRow(), 0);
    // Row 150 holds ID 1000 - 150 = 850, which ActiveBuffer must expose.
    DataSet->SetActiveRow(150);
    ASSERT_NE(DataSet->ActiveBuffer(), nullptr);
    EXPECT_EQ(Source->GetValue(DataSet->ActiveBuffer(), "ID").AsInteger(), 850);
    // TNavDataSource bookmarks are 4 bytes unless BookmarkSize is changed, as another test does.
    const QByteArray Bookmark = DataSet->GetBookmark(150);
    EXPECT_EQ(Bookmark.size(), 4);

    // A valid bookmark moves the source's cursor to its record.
    EXPECT_EQ(Text(*DataSet, 10, 0), QStringLiteral("990"));
    // Reading row 10 first moved the source's cursor elsewhere. BookmarkValid puts it back on ID
    // 850, and GetCurrentRecord then reads that record.
    EXPECT_TRUE(DataSet->BookmarkValid(Bookmark));
    {
        // This block scopes the buffer, so its references are released before the test goes on.
        TRecordBuffer Rec(*Source);
        EXPECT_TRUE(DataSet->GetCurrentRecord(Rec));
        EXPECT_EQ(Source->GetValue(Rec, "ID").AsInteger(), 850);
    }
    // An empty bookmark is never valid.
    EXPECT_FALSE(DataSet->BookmarkValid(QByteArray()));

    // Row kRows is one past the last row; the attempt throws, and the active row is left
    // unchanged.
    try {
        DataSet->SetActiveRow(kRows);
        FAIL() << "no exception";
    } catch (const std::runtime_error& E) {
        EXPECT_STREQ(E.what(), "TidaDataSet.GetRecord: invalid record");
    }
    EXPECT_EQ(DataSet->ActiveRow(), 150);

    // Filtered out: the bookmark no longer leads anywhere.
    ASSERT_TRUE(Source->FilterApply(QStringLiteral("F"), QStringLiteral("ID<800")));
    // Under ID<800, the record with ID 850 is hidden, so its bookmark no longer resolves. The
    // filter also resets the active row to 0.
    EXPECT_FALSE(DataSet->BookmarkValid(Bookmark));
    EXPECT_EQ(DataSet->ActiveRow(), 0);
    // A negative row clears the active row, leaving no buffer behind it.
    DataSet->SetActiveRow(-1);
    EXPECT_EQ(DataSet->ActiveBuffer(), nullptr);
}

// Rows that cannot be read show empty text instead of raising. rowCount stays at the 300 counted
// at opening.
TEST_F(TidaDataSetTest, RowsThatCannotBeReadShowNoData)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TNavDataSource&)> Before;  // before the dataset opens
        std::function<void(TNavDataSource&)> After;  // after it opened
        int Row;
        const char* Text;
    };
    const auto Nothing = [](TNavDataSource&) {};
    // Each record is nulled before it leaves the vector, so its string and stream references are
    // released and the fixture's payload count stays balanced.
    const auto DropLastTen = [](TNavDataSource& Source) {
        for (int I = 0; I < 10; ++I) {
            Source.RecordNull(Source.Rows.back().data());
            Source.Rows.pop_back();
        }
    };
    // After ten rows are dropped, 290 remain. Row 295 is past the end, while row 289 still reads
    // ID 711. A throwing read and an 8-byte bookmark set before opening both leave row 0 empty.
    const TCase Cases[] = {
        {"rows gone since opening: past the end", Nothing, DropLastTen, 295, ""},
        {"rows gone since opening: before the end", Nothing, DropLastTen, 289, "711"},
        {"reading raises", Nothing, [](TNavDataSource& Source) { Source.ThrowOnRead = true; }, 0,
            ""},
        {"bookmark of another size", [](TNavDataSource& Source) { Source.BookmarkSize = 8; },
            Nothing, 0, ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto Source = WideTable();
        Case.Before(*Source);
        TidaDataSet* DataSet = Source->GetDataSet();
        Case.After(*Source);
        // The row count is not refreshed by changes made behind the dataset's back.
        EXPECT_EQ(DataSet->rowCount(), kRows);
        EXPECT_EQ(Text(*DataSet, Case.Row, 0), QString::fromUtf8(Case.Text));
    }
}

// Binding the dataset keeps the source's exception setting but clears its last error.
TEST_F(TidaDataSetTest, BindingKeepsTheSourcesSettings)
{
    auto Source = WideTable();
    Source->SetExceptionOnError(true);
    Source->SetLastError(TIdaError(idaTblEof));
    // ExceptionOnError and the last error are set before binding, so the effects of binding on
    // both can be seen.
    TidaDataSet* DataSet = Source->GetDataSet();
    EXPECT_TRUE(Source->GetExceptionOnError());
    // The idaTblEof error set before binding has been cleared to idaNone.
    EXPECT_EQ(Source->GetLastError().Number, idaNone);
    EXPECT_EQ(DataSet->State(), dsBrowse);
    EXPECT_EQ(DataSet->RecordSize(), Source->GetRecordSize());
    EXPECT_EQ(Text(*DataSet, 100, 0), QStringLiteral("900"));
    // A second GetDataSet returns the same bound dataset rather than a new one.
    EXPECT_EQ(Source->GetDataSet(), DataSet);  // the same dataset, bound again

    // Unbinding makes the dataset inactive with no rows or columns. RecordCount reports -1, which
    // is distinct from an open but empty source.
    DataSet->SetDataSource(nullptr);
    EXPECT_EQ(DataSet->State(), dsInactive);
    EXPECT_EQ(DataSet->rowCount(), 0);
    EXPECT_EQ(DataSet->columnCount(), 0);
    // -1 marks "no source", unlike 0, which a bound empty source would give.
    EXPECT_EQ(DataSet->RecordCount(), -1);
}
