#pragma once
// A session of the embedded engine with one database in a scratch folder, the console's message
// log and telemetry layouts, and helpers that fill and read their record buffers.
#include "data/IdaInterfaces.h"
#include "data/nexus/TidaNexusDatabase.h"
#include "data/nexus/TidaNexusSession.h"
#include "foundation/DateTime.h"
#include "tests/data/nexus/NexusTestFixture.h"
#include "tests/support/LogTableLayout.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Record buffers of a source: Count consecutive zero-filled buffers, emptied when they go.
class TRecords
{
public:
    TRecords(IidaDataSource& Source, int Count)
        : FSource(Source)
        , FSize(Source.GetRecordSize())
        , FData(qsizetype(FSize) * Count, '\0')
    {
    }
    ~TRecords()
    {
        for (int I = 0; I < Count(); ++I)
            FSource.RecordNull(At(I));
    }
    TRecords(const TRecords&) = delete;
    TRecords& operator=(const TRecords&) = delete;

    void* At(int Index) { return FData.data() + qsizetype(Index) * FSize; }
    void* Data() { return FData.data(); }
    int Count() const { return FSize ? int(FData.size() / FSize) : 0; }

private:
    IidaDataSource& FSource;
    int FSize;
    QByteArray FData;
};

class TNexusTableFixture : public TNexusFixture
{
public:
    // The message log page's table (LogFields, LogIndices, LogInfo) is in LogTableLayout.h.
    static TidaTableOpenOptions LogOptions() { return LogTableOptions(); }

    // The telemetry page's table: five stored fields and calculated channel fields.
    static constexpr int kChannels = 47;
    static TidaFields TelemetryFields()
    {
        TidaFields Fields {TidaField::Make("Number", "", idaInt32, 0, fmData, "Číslo"),
            TidaField::Make("Start", "", idaBoolean, 0, fmData, "Zahájení"),
            TidaField::Make("Stop", "", idaBoolean, 0, fmData, "Ukončení"),
            TidaField::Make("Time", "", idaDateTime, 0, fmData, "Čas"),
            TidaField::Make("Data", "", idaByteArray, 200, fmData, "Telemetrie")};
        for (int N = 0; N < kChannels; ++N)
            Fields.push_back(TidaField::Make(QStringLiteral("Data%1").arg(N), "", idaUniText, 0,
                fmCalculated, QStringLiteral("Kanál %1").arg(N)));
        return Fields;
    }
    static TidaIndices TelemetryIndices()
    {
        return {TidaIndex::Make("Number", "Number", "Číslo", true, true, false, false),
            TidaIndex::Make("Time", "Time", "Čas", false, false, false, false)};
    }
    static TidaTableInfo TelemetryInfo()
    {
        TidaTableInfo Info;
        Info.FileType = ftLumerixTelemetry;
        Info.Version = TVersion {3, 1};
        Info.RecordSize = 214;
        return Info;
    }
    static TidaTableOpenOptions TelemetryOptions()
    {
        return {
            ooCanCreate, ooTestType, ooTestVersion, ooTestRecordSize, ooTestFields, ooTestIndices};
    }

    // The time of log record N: one record a minute from 1 May 2024 on.
    static TDateTime LogTime(int Number)
    {
        return TDateTime(EncodeDate(2024, 5, 1).Value + Number / 1440.0);
    }
    static const char* ProjectOf(int Number)
    {
        static const char* const Projects[] = {"Praha", "Brno", "Ostrava", "Plzeň"};
        return Projects[Number % 4];
    }
    static QString MsgOf(int Number)
    {
        return QStringLiteral("Zpráva %1 %2").arg(Number).arg(Number % 7 == 0 ? "CHYBA" : "ok");
    }
    // The log's fields by their numbers in Table, looked up once for a run of records.
    struct TLogColumns
    {
        explicit TLogColumns(IidaDataSource& Table)
            : Number(Table.FieldIndex("Number"))
            , Module(Table.FieldIndex("Module"))
            , MsgType(Table.FieldIndex("MsgType"))
            , Project(Table.FieldIndex("Project"))
            , ThreadId(Table.FieldIndex("ThreadId"))
            , Time(Table.FieldIndex("Time"))
            , Msg(Table.FieldIndex("Msg"))
        {
        }
        int Number, Module, MsgType, Project, ThreadId, Time, Msg;
    };
    // Fills a log record: module Number % 10, type Number % 5, thread 4000 + Number % 3.
    static void FillLog(IidaDataSource& Table, void* Rec, int Number)
    {
        FillLog(Table, TLogColumns(Table), Rec, Number);
    }
    static void FillLog(IidaDataSource& Table, const TLogColumns& Columns, void* Rec, int Number)
    {
        Table.SetValue(Rec, Columns.Number, Number);
        Table.SetValue(Rec, Columns.Module, Number % 10);
        Table.SetValue(Rec, Columns.MsgType, Number % 5);
        Table.SetValue(Rec, Columns.Project, QString::fromUtf8(ProjectOf(Number)));
        Table.SetValue(Rec, Columns.ThreadId, 4000 + Number % 3);
        Table.SetValue(Rec, Columns.Time, TidaValue(LogTime(Number)));
        Table.SetValue(Rec, Columns.Msg, MsgOf(Number));
    }
    static int NumberOf(IidaDataSource& Table, const void* Rec)
    {
        return Table.GetTrueValue(Rec, "Number").AsInteger();
    }

protected:
    void SetUp() override
    {
        TNexusFixture::SetUp();
        FSession = Session;
        FDatabase = Db;
    }
    void TearDown() override
    {
        FDatabase.reset();
        FSession.reset();
        TNexusFixture::TearDown();
    }

    std::shared_ptr<IidaTable> OpenLog()
    {
        auto Table = FDatabase->TableOpen(
            "Lumerix_log", "", LogFields(), LogIndices(), LogInfo(), LogOptions(), {}, {});
        EXPECT_TRUE(Table) << FDatabase->GetLastErrorText().toStdString();
        return Table;
    }
    std::shared_ptr<IidaTable> OpenTelemetry()
    {
        auto Table = FDatabase->TableOpen("Lumerix_tlm", "", TelemetryFields(), TelemetryIndices(),
            TelemetryInfo(), TelemetryOptions(), {}, {});
        EXPECT_TRUE(Table) << FDatabase->GetLastErrorText().toStdString();
        return Table;
    }
    // Adds log records First .. Last in one batch.
    static void AddLog(IidaTable& Table, int First, int Last)
    {
        TRecords Recs(Table, Last - First + 1);
        const TLogColumns Columns(Table);
        for (int N = First; N <= Last; ++N)
            FillLog(Table, Columns, Recs.At(N - First), N);
        ASSERT_TRUE(Table.RecordsAdd(Recs.Data(), Recs.Count()))
            << Table.GetLastErrorText().toStdString();
    }
    // The number of the current record; -1 when it cannot be read.
    static int Current(IidaTable& Table)
    {
        TRecords Rec(Table, 1);
        return Table.RecordRead(Rec.Data(), false) ? NumberOf(Table, Rec.Data()) : -1;
    }

    std::shared_ptr<IidaSession> FSession;
    std::shared_ptr<IidaDatabase> FDatabase;
};

// The fixture with the message log table open in FTable.
class TNexusLogFixture : public TNexusTableFixture
{
protected:
    void SetUp() override
    {
        TNexusTableFixture::SetUp();
        FTable = OpenLog();
        ASSERT_TRUE(FTable);
    }
    void TearDown() override
    {
        FTable.reset();
        TNexusTableFixture::TearDown();
    }

    std::shared_ptr<IidaTable> FTable;
};
