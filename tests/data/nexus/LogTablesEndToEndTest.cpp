// The console's own use of its two local tables, as the log and telemetry pages make it: tables
// of the pages' layouts, records added in batches, the log page's filter texts, seeks by time,
// browsing with bookmarks, the telemetry page's start searches, and the dataset over a table.
#include "data/IdaTableHeader.h"
#include "data/TidaDataSet.h"
#include "tests/data/nexus/TNexusTableFixture.h"

#include <QStringList>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace {

constexpr int kLogRecords = 10000;
constexpr int kBatch = 500;

// The log page's filter text: "(True)" and, joined by "and", the module list, the time bounds
// and the message text ignoring case.
QString LogFilterText(const std::set<int>& Modules, TDateTime From, TDateTime To,
    const QString& Project, unsigned ThreadId, const QString& Msg)
{
    QStringList Parts {"(True)"};
    if (Modules.size() != 10) {
        QString Part = "(False)";
        for (const int Module : Modules)
            Part += QStringLiteral("or(Module=%1)").arg(Module);
        Parts << "(" + Part + ")";
    }
    if (From.Value > 0)
        Parts << "(\"Time\">=" + DateTimeToSqlTimestamp(From) + ")";
    if (To.Value > 0)
        Parts << "(\"Time\"<=" + DateTimeToSqlTimestamp(To) + ")";
    if (!Project.isEmpty())
        Parts << "(\"Project\" like '" + Project + "' ignore case)";
    if (ThreadId != 0)
        Parts << QStringLiteral("(\"ThreadId\" = %1)").arg(ThreadId);
    if (!Msg.isEmpty())
        Parts << "(\"Msg\" like '%" + Msg + "%' ignore case)";
    return Parts.join("and");
}

class LogTablesEndToEndTest : public TNexusTableFixture
{
protected:
    // Adds log records 1 .. Count in batches, as the page's download does.
    static void Download(IidaTable& Table, int Count)
    {
        for (int First = 1; First <= Count; First += kBatch)
            AddLog(Table, First, std::min(Count, First + kBatch - 1));
    }
    // Reads every record of the source from the first on in batches.
    static std::vector<int> ReadAll(IidaDataSource& Source)
    {
        std::vector<int> Numbers;
        TRecords Recs(Source, 128);
        int Read = 0;
        Source.First();
        while (Source.RecordsRead(Recs.Data(), Recs.Count(), Read, false, rdForward))
            for (int I = 0; I < Read; ++I)
                Numbers.push_back(NumberOf(Source, Recs.At(I)));
        return Numbers;
    }
};

TEST_F(LogTablesEndToEndTest, MessageLogOfTheConsole)
{
    auto Table = OpenLog();
    ASSERT_TRUE(Table);
    EXPECT_EQ(Table->GetRecordSize(), 34);
    EXPECT_TRUE(Table->GetStateOptions().Contains(soCreated));
    Table->SetComment("123456");
    Download(*Table, kLogRecords);
    EXPECT_EQ(Table->GetRecordCount(), kLogRecords);
    Table.reset();

    // Opened again as the page does: the mark is kept and nothing is created.
    Table = OpenLog();
    ASSERT_TRUE(Table);
    EXPECT_EQ(Table->GetComment(), "123456");
    EXPECT_FALSE(Table->GetStateOptions().Contains(soCreated));

    struct TCase
    {
        const char* Name;
        std::set<int> Modules;
        int From, To;  // record numbers whose times bound the filter; 0 = open
        QString Project;
        unsigned ThreadId;
        QString Msg;
        std::function<bool(int)> Expected;
    };
    const std::vector<TCase> Cases = {
        {"everything", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 0, "", 0, "", [](int) { return true; }},
        {"modules, times and text", {0, 2, 7}, 2000, 8000, "", 0, "chyba",
            [](int N) {
                const int M = N % 10;
                return (M == 0 || M == 2 || M == 7) && N >= 2000 && N <= 8000 && N % 7 == 0;
            }},
        {"project and thread", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, 0, "PLZ%", 4001, "",
            [](int N) { return N % 4 == 3 && N % 3 == 1; }},
        {"no module", {}, 0, 0, "", 0, "", [](int) { return false; }},
    };
    auto Browse = std::dynamic_pointer_cast<IidaTable>(Table->Duplicate());
    ASSERT_TRUE(Browse);
    Browse->SetTimeout(60000);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const QString Filter
            = LogFilterText(Case.Modules, Case.From ? LogTime(Case.From) : TDateTime(),
                Case.To ? LogTime(Case.To) : TDateTime(), Case.Project, Case.ThreadId, Case.Msg);
        ASSERT_TRUE(Browse->FilterApply("Filter", Filter)) << Filter.toStdString();
        std::vector<int> Expected;
        for (int N = 1; N <= kLogRecords; ++N)
            if (Case.Expected(N))
                Expected.push_back(N);
        EXPECT_EQ(Browse->GetRecordCount(), int(Expected.size()));
        EXPECT_EQ(ReadAll(*Browse), Expected);
    }

    // A quote in the user's text does not change what the filter means: it is refused.
    ASSERT_TRUE(Browse->FilterApply("Filter", ""));
    EXPECT_FALSE(Browse->FilterApply(
        "Filter", LogFilterText({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}, "", 0, "x' or 'a'='a")));
    EXPECT_EQ(Browse->GetRecordCount(), kLogRecords);

    // The jump to a time: the first message at or after it.
    Browse->SetActiveIndex("Time");
    ASSERT_TRUE(Browse->SeekF({TidaValue(TDateTime(LogTime(5000).Value + 30.0 / 86400))}, false));
    EXPECT_EQ(Current(*Browse), 5001);
    Browse->ActivatePrimaryIndex();

    // Browsing with bookmarks around a record that another cursor deletes.
    ASSERT_TRUE(Browse->SeekF({5000}, true));
    QByteArray At5000;
    ASSERT_TRUE(Browse->GetBookmark(At5000));
    ASSERT_TRUE(Browse->Next());
    QByteArray At5001;
    ASSERT_TRUE(Browse->GetBookmark(At5001));
    ASSERT_TRUE(Table->SeekF({5001}, true));
    ASSERT_TRUE(Table->RecordDelete());
    EXPECT_FALSE(Browse->SetToBookmark(At5001));
    Browse->Move(0);
    ASSERT_TRUE(Browse->SetToBookmark(At5000));
    ASSERT_TRUE(Browse->Next());
    EXPECT_EQ(Current(*Browse), 5002);
    ASSERT_TRUE(Browse->Prior());
    EXPECT_EQ(Current(*Browse), 5000);
    ASSERT_TRUE(Browse->Move(-999));
    EXPECT_EQ(Current(*Browse), 4001);
    Browse->Last();
    EXPECT_EQ(Current(*Browse), kLogRecords);
    EXPECT_EQ(Browse->GetRecordCount(), kLogRecords - 1);

    // The page empties its table when the server's file changes.
    ASSERT_TRUE(Table->Clear());
    EXPECT_EQ(Browse->GetRecordCount(), 0);
}

// The telemetry page's stored procedure: channel n shows Data[n].
void ChannelValue(const void* Rec, int FieldIndex, const QString& FieldName, TidaValue& Value)
{
    if (!FieldName.startsWith("Data") || FieldName == "Data" || FieldIndex < 5)
        return;
    qint32 Item = 0;
    std::memcpy(&Item, static_cast<const char*>(Rec) + 14 + 4 * FieldName.mid(4).toInt(), 4);
    Value = TidaValue(QString::number(Item));
}

TEST_F(LogTablesEndToEndTest, TelemetryOfTheConsole)
{
    auto Table = FDatabase->TableOpen("Lumerix_tlm", "", TelemetryFields(), TelemetryIndices(),
        TelemetryInfo(), TelemetryOptions(), ChannelValue, {});
    ASSERT_TRUE(Table) << FDatabase->GetLastErrorText().toStdString();
    ASSERT_EQ(Table->GetRecordSize(), 214);
    constexpr int kMeasurements = 3000;
    const TDateTime Base = EncodeDate(2024, 5, 1);
    for (int First = 1; First <= kMeasurements; First += 1000) {
        TRecords Recs(*Table, 1000);
        for (int I = 0; I < 1000; ++I) {
            const int N = First + I;
            void* Rec = Recs.At(I);
            Table->SetValue(Rec, "Number", N);
            Table->SetValue(Rec, "Start", N % 500 == 1);
            Table->SetValue(Rec, "Stop", N % 500 == 0);
            Table->SetValue(Rec, "Time", TidaValue(TDateTime(Base.Value + N / 1440.0)));
            QByteArray Data(200, '\0');
            for (int K = 0; K < 50; ++K) {
                const qint32 Item = N * 100 + K;
                std::memcpy(Data.data() + 4 * K, &Item, 4);
            }
            Table->SetValue(Rec, "Data", TidaValue(Data));
        }
        ASSERT_TRUE(Table->RecordsAdd(Recs.Data(), 1000))
            << Table->GetLastErrorText().toStdString();
    }
    EXPECT_EQ(Table->GetRecordCount(), kMeasurements);

    // The previous and next server start from measurement S.
    struct TCase
    {
        int S;
        bool Previous;
        int Found;  // -1: none
    };
    const TCase Cases[] = {
        {1700, true, 1501}, {1700, false, 2001}, {1, true, -1}, {2600, false, -1}, {501, true, 1}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.S << (Case.Previous ? " previous" : " next"));
        Table->ActivatePrimaryIndex();
        ASSERT_TRUE(Table->FilterApply("Start", "\"Start\""));
        if (Case.Previous) {
            ASSERT_TRUE(Table->RangeApplyF({0}, {Case.S - 1}));
            Table->Last();
        } else {
            ASSERT_TRUE(Table->RangeApplyF({Case.S + 1}, {2147483647}));
            Table->First();
        }
        EXPECT_EQ(Current(*Table), Case.Found);
        Table->RangeClear();
        ASSERT_TRUE(Table->FilterRemove("Start"));
        EXPECT_EQ(Table->GetRecordCount(), kMeasurements);
    }

    // The jump to the log's time, and a channel read through the stored procedure.
    Table->SetActiveIndex("Time");
    ASSERT_TRUE(Table->SeekF({TidaValue(TDateTime(Base.Value + 1234.5 / 1440))}, false));
    TRecords Rec(*Table, 1);
    ASSERT_TRUE(Table->RecordRead(Rec.Data(), false));
    EXPECT_EQ(NumberOf(*Table, Rec.Data()), 1235);
    EXPECT_EQ(Table->GetValue(Rec.Data(), "Data3").AsString(), "123503");
    Table->ActivatePrimaryIndex();
}

TEST_F(LogTablesEndToEndTest, DataSetOverTheLogTable)
{
    auto Table = OpenLog();
    ASSERT_TRUE(Table);
    Download(*Table, 300);
    auto Browse = Table->Duplicate();
    ASSERT_TRUE(Browse);
    TidaDataSet* DataSet = Browse->GetDataSet();
    ASSERT_TRUE(DataSet);
    EXPECT_EQ(DataSet->rowCount(), 300);
    ASSERT_EQ(DataSet->columnCount(), 7);
    const QStringList Headers {
        "Pořadí", "Modul", "Typ zprávy", "Projekt", "Vlákno", "Čas", "Zpráva"};
    for (int Column = 0; Column < 7; ++Column)
        EXPECT_EQ(DataSet->headerData(Column, Qt::Horizontal).toString(), Headers[Column]);
    EXPECT_EQ(DataSet->data(DataSet->index(0, 0)).toString(), "1");
    EXPECT_EQ(DataSet->data(DataSet->index(299, 6)).toString(), MsgOf(300));
    EXPECT_EQ(DataSet->data(DataSet->index(149, 3)).toString(), QString::fromUtf8(ProjectOf(150)));
    EXPECT_EQ(DataSet->data(DataSet->index(7, 0)).toString(), "8");

    ASSERT_TRUE(Browse->FilterApply("Filter", LogFilterText({3}, {}, {}, "", 0, "")));
    EXPECT_EQ(DataSet->rowCount(), 30);
    EXPECT_EQ(DataSet->data(DataSet->index(1, 0)).toString(), "13");
    EXPECT_EQ(DataSet->data(DataSet->index(29, 6)).toString(), MsgOf(293));
    ASSERT_TRUE(Browse->FilterRemove("Filter"));
    EXPECT_EQ(DataSet->rowCount(), 300);
}

}  // namespace
