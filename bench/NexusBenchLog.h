#pragma once
// The message-log table of the data-access benchmarks: its fields and indices, its records (one a
// minute), a layer session with the table in a temporary folder, and record buffers to fill it.
#include "bench/NexusBenchRaw.h"
#include "data/nexus/TidaNexusDatabase.h"
#include "data/nexus/TidaNexusSession.h"
#include "foundation/DateTime.h"
#include "platform/nexus/NxEngine.h"
#include "tests/support/LogTableLayout.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

constexpr int kLogBatch = 1000;
constexpr double kLogBaseDay = 45413.0;  // 1 May 2024

// One message: a record a minute.
struct TLogRecord
{
    qint32 Number;
    quint8 Module;
    quint8 MsgType;
    QString Project;
    quint32 ThreadId;
    double Time;  // days since 30 December 1899
    QString Msg;
};

inline TLogRecord MakeRecord(int Number)
{
    return {Number, quint8(Number % 10), quint8(Number % 5), QStringLiteral("Praha"),
        quint32(4000 + Number % 7), kLogBaseDay + Number / 1440.0,
        QStringLiteral("Zpráva číslo %1").arg(Number)};
}

// A session of the layer with the database "Bench" in a temporary folder.
struct TLayer
{
    QTemporaryDir Folder;
    std::shared_ptr<IidaSession> Session;
    std::shared_ptr<IidaDatabase> Database;

    TLayer()
    {
        Check(Folder.isValid(), "temporary folder");
        RegisterNexusBackEnd();
        Session = std::make_shared<TidaNexusSession>(
            nullptr, "Bench", ctLocalServer, "", 0, "", "", "", "");
        Check(Session->DatabaseCreate("Bench", {TidaValue(Folder.path())}), "database alias");
        Database = Session->DatabaseOpen("Bench");
        Check(bool(Database), "database");
    }

    std::shared_ptr<IidaTable> Open()
    {
        auto Table = Database->TableOpen(
            "Log", "", LogFields(), LogIndices(), LogInfo(), LogTableOptions(), {}, {});
        Check(bool(Table), "table");
        return Table;
    }
    // A fresh, empty table.
    std::shared_ptr<IidaTable> Rebuild()
    {
        (void)Database->TableDelete("Log");
        return Open();
    }
    QString File() const
    {
        return Folder.filePath(QStringLiteral("Log.") + TnxServerEngine::TableExtension());
    }
};

// Record buffers of a table holding records First .. First + Count - 1.
struct TBuffers
{
    IidaDataSource& Source;
    QByteArray Data;

    TBuffers(IidaDataSource& aSource, int Count)
        : Source(aSource)
        , Data(qsizetype(aSource.GetRecordSize()) * Count, '\0')
    {
    }
    ~TBuffers()
    {
        for (int I = 0; I < Count(); ++I)
            Source.RecordNull(At(I));
    }
    int Count() const { return int(Data.size() / Source.GetRecordSize()); }
    void* At(int Index) { return Data.data() + qsizetype(Index) * Source.GetRecordSize(); }
    void Fill(int First)
    {
        for (int I = 0; I < Count(); ++I) {
            const TLogRecord Log = MakeRecord(First + I);
            void* Rec = At(I);
            Source.SetValue(Rec, 0, Log.Number);
            Source.SetValue(Rec, 1, int(Log.Module));
            Source.SetValue(Rec, 2, int(Log.MsgType));
            Source.SetValue(Rec, 3, Log.Project);
            Source.SetValue(Rec, 4, Log.ThreadId);
            Source.SetValue(Rec, 5, TidaValue(TDateTime(Log.Time)));
            Source.SetValue(Rec, 6, Log.Msg);
        }
    }
};

inline void FillLayer(IidaTable& Table, int Count)
{
    TBuffers Buffers(Table, kLogBatch);
    for (int First = 1; First <= Count; First += kLogBatch) {
        Buffers.Fill(First);
        Check(Table.RecordsAdd(Buffers.Data.data(), kLogBatch), "fill");
    }
}
