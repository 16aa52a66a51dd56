/*
 * Keeps a local table of one connection's telemetry in step with the server's telemetry file. Open
 * makes sure the connection's database exists and opens the table, offering to drop and re-create
 * it when it cannot be opened. Download compares the server file's mark with the mark kept in the
 * table's comment and re-creates the table when they differ. It then fetches batches from the
 * number after the last local record and appends them. Open and Download clear FLocked at their
 * start, and ToldLocked sets it whenever a failure comes from another program's lock. The searches
 * change the table's index, filter and range and restore them before returning.
 */
#include "pages/telemetry/TelemetryStore.h"

#include "console/TlxSession.h"
#include "foundation/TextForms.h"
#include "pages/shared/ConnectionDatabase.h"
#include "pages/shared/DownloadBatch.h"
#include "pages/telemetry/LumerixTelemetryTable.h"
#include "pages/telemetry/TelemetryChannels.h"
#include "platform/soap/SoapError.h"
#include "ui/forms/Messages.h"
#include "ui/reports/Progress.h"

#include <QByteArray>

#include <exception>
#include <limits>

namespace {

// The channel texts of the calculated fields, filled when a field is read.
void TelemetryStoredProc(const void* Rec, int FieldIndex, const QString&, TidaValue& Value)
{
    // Fields 0 to 4 are stored and already carry their value; only the calculated channel fields
    // are filled here.
    if (FieldIndex < kTelemetryFirstChannelField)
        return;
    // A field past the last channel gets no text, and Value is left as it came.
    if (const auto Text
        = TelemetryDisplayValue(TLumerixTelemetryRec::FromRecordBuffer(Rec), FieldIndex))
        Value = TidaValue(*Text);
}

QByteArray RecordBuffer()
{
    return QByteArray(TLumerixTelemetryRec::kSize, '\0');
}

// The current record of Source; none when it cannot be read.
std::optional<TLumerixTelemetryRec> ReadCurrent(IidaDataSource& Source)
{
    // The buffer is zero-filled and holds exactly one record.
    QByteArray Buffer = RecordBuffer();
    if (!Source.RecordRead(Buffer.data(), false))
        return std::nullopt;
    return TLumerixTelemetryRec::FromRecordBuffer(Buffer.constData());
}

}  // namespace

TTelemetryStore::TTelemetryStore(std::shared_ptr<IidaManager> Manager, const TlxSession& Session)
    : FManager(std::move(Manager))
    , FSession(Session)
{
}

bool TTelemetryStore::Open(const QString& ConnectionName)
{
    // Everything from the previous connection is reset before the database is looked up, so a
    // failure anywhere below leaves no table open.
    Close();
    FLocked = false;
    FConnectionName = ConnectionName;
    FDatabase.clear();
    if (!TlxSession::Guarded(
            [&] { FDatabase = EnsureConnectionDatabase(*FManager, ConnectionName); }))
        return false;
    FTable = OpenTable();
    if (FTable)
        return true;
    // A table that another program holds is no table of another layout: it is never dropped.
    if (ToldLocked())
        return false;
    // The question is asked only when no lock explains the failed open, and the table is dropped
    // only after the user agrees.
    if (!MessageQuestion(
            "Založit na Pelkor znovu tabulku s telemetrií nové verze?"))
        return false;
    // A failed drop is shown by DropTable but does not stop the retry; only a failed reopen is
    // reported here.
    DropTable();
    FTable = OpenTable();
    if (!FTable)
        TellLocalTableOpenError(
            *FManager, FDatabase, kTelemetryTableName, FManager->GetLastError());
    return FTable != nullptr;
}

void TTelemetryStore::Close()
{
    if (FTable)
        FTable->Close();
    FTable.reset();
}

std::shared_ptr<IidaTable> TTelemetryStore::OpenTable()
{
    // Passing TelemetryTableFields with the stored procedure is what gives the table its
    // calculated channel columns, filled on each read.
    return FManager->TableOpen(FManager->GetDefaultSession(), FDatabase, kTelemetryTableName,
        QString(), TelemetryTableFields(), TelemetryTableIndices(), TelemetryTableInfo(),
        TelemetryTableOptions(), &TelemetryStoredProc, nullptr);
}

bool TTelemetryStore::DropTable()
{
    if (FManager->TableDelete(FManager->GetDefaultSession(), FDatabase, kTelemetryTableName))
        return true;
    MessageError("Chyba při mazání souboru _" + MessageText(FConnectionName)
        + MessageText(kTelemetryTableName));
    return false;
}

bool TTelemetryStore::Recreate(std::int32_t Mark, const std::function<void()>& BeforeRenew)
{
    // BeforeRenew runs while the table is still open, so that whoever holds a cursor can let go of
    // it before the drop.
    if (BeforeRenew)
        BeforeRenew();
    Close();
    // The drop result is not checked: the reopen decides success, and DropTable has already shown
    // any drop error.
    DropTable();
    FTable = OpenTable();
    if (!FTable) {
        TellLocalTableOpenError(
            *FManager, FDatabase, kTelemetryTableName, FManager->GetLastError());
        return false;
    }
    // The server file's mark goes into the table comment, where TableMark reads it back at the
    // next download.
    FTable->SetComment(QString::number(Mark));
    // When Clear fails, the table is closed so that no table stays open under a mark it does not
    // match.
    if (!FTable->Clear()) {
        MessageError("Tabulku telemetrie nelze vyprázdnit: "
            + MessageText(FTable->GetLastErrorText()));
        Close();
        return false;
    }
    return true;
}

bool TTelemetryStore::FileInfo(qint32& Mark, qint32& Count) const
{
    // Call runs the lambda against the live server and returns false after a failure, which the
    // session shows.
    return FSession.Call([&](LumerixController& Lumerix, TCID Id, const QString& Auth) {
        Lumerix.TelemetryFileInfo(Id, Auth, Mark, Count);
        CheckFileInfoCount(QStringLiteral("TelemetryFileInfo"), Count);
    });
}

std::int32_t TTelemetryStore::TableMark()
{
    bool Ok = false;
    // A comment such as " 42 " gives 42. A comment that is no number gives 0, so any server mark
    // other than 0 re-creates that table.
    const int Mark = FTable->GetComment().trimmed().toInt(&Ok);
    return Ok ? Mark : 0;
}

bool TTelemetryStore::ToldLocked()
{
    // FLocked is only ever raised here, so one lock during an Open or Download stays visible
    // through Locked.
    const bool Held = TellTableLocked(*FManager, FDatabase, kTelemetryTableName);
    FLocked = FLocked || Held;
    return Held;
}

std::optional<TLumerixTelemetryRec> TTelemetryStore::LastRecord()
{
    if (!FTable)
        return std::nullopt;
    // Last on the primary index reaches the highest record number.
    FTable->ActivatePrimaryIndex();
    FTable->Last();
    return ReadCurrent(*FTable);
}

int TTelemetryStore::Download(const std::function<void()>& BeforeRenew)
{
    FLocked = false;
    if (!FTable)
        return 0;
    qint32 Mark = 0, Count = 0;
    if (!FileInfo(Mark, Count))
        return 0;
    // A mismatch re-creates the table before its last record is read, so the download then starts
    // from 1.
    if (Mark != TableMark() && !Recreate(Mark, BeforeRenew))
        return 0;
    const auto Last = LastRecord();
    // An empty table and one that cannot be read fail alike; a table whose file another program
    // holds is no empty one.
    if (!Last && ToldLocked())
        return 0;
    // Example: when the last local number is 41, From is 42; an empty table starts at 1. The
    // 64-bit type keeps Number + 1 from overflowing before the range check.
    std::int64_t From = Last ? std::int64_t(Last->Number) + 1 : 1;
    if (!IsWireRecordNumber(From)) {
        MessageError(RecordNumberOutOfRangeText(From));
        return 0;
    }
    // Count works as an exclusive bound on record numbers. With Count 100 and From 42 the backlog
    // is 58 records, and a From of 100 or more fetches nothing.
    if (Count <= From)
        return 0;
    const std::int64_t Backlog = Count - From;
    // Example: a backlog of 25000 exceeds kAskAbove (20000) and asks first; a backlog of exactly
    // 20000 does not.
    if (Backlog > kAskAbove
        && !MessageQuestion("Stáhnout " + MessageText(FormatNumber(double(Backlog), 3, false))
            + " záznamů?"))
        return 0;

    int Added = 0;
    // The progress total is the backlog, and each written batch steps it by the number of records
    // kept.
    TProgressLevel Level(pmProgress, int(Backlog), QStringLiteral("Nahrávání telemetrie"));
    QByteArray Buffers;
    // Every written batch ends at the newest local record, where the next download starts: a
    // batch is kept only from From on and below the file's Count, each record past the one
    // before, and a batch that cannot be written ends the download.
    while (From < Count) {
        TLumerixTelemetryRecs Batch;
        try {
            // Asked for and read on a call thread.
            Batch = FSession.Fetch([At = qint32(From)](LumerixController& Server, TCID Id, const QString& Auth) {
                const auto Answer = Server.TelemetryDownload(Id, Auth, At);
                try {
                    return ReadTelemetryBatch(Answer);
                } catch (const EDownloadBatchError& Refused) {
                    ThrowUnreadableBatch(QStringLiteral("TelemetryDownload"), Refused);
                }
            });
        } catch (const ECallDropped&) {
            // ECallDropped is rethrown so that leaving the page unwinds the whole download. Any
            // other failure ends only this run, with an error line.
            throw;
        } catch (const std::exception& Error) {
            ProgressError(MessageText(Error));
            break;
        }
        // An empty batch means the server has nothing more from From on.
        if (Batch.empty())
            break;
        TLumerixTelemetryRecs Records;
        // AppendRising returns how many records it kept. When it keeps none, asking again from the
        // same From would never progress, so the loop ends.
        if (AppendRising(Batch, From, Count, Records) == 0) {
            // Records past the bound were written after the download began; the next one brings
            // them. A server that answers records we already have would be asked the same forever.
            if (!AllPastBound(Batch, Count))
                ProgressError(
                    TMarkup("Server neposlal záznamy od čísla %1, stahování je ukončeno.").Arg(From));
            break;
        }
        // All kept records are laid out back to back in one buffer so that a single RecordsAdd
        // writes them; fill also resizes the buffer to count × kSize bytes.
        Buffers.fill('\0', qsizetype(Records.size()) * TLumerixTelemetryRec::kSize);
        for (std::size_t Index = 0; Index < Records.size(); ++Index)
            Records[Index].ToRecordBuffer(
                Buffers.data() + qsizetype(Index) * TLumerixTelemetryRec::kSize);
        // A failed write leaves From at the newest written record, so the next download resumes
        // there.
        if (!FTable->RecordsAdd(Buffers.constData(), int(Records.size()))) {
            if (!ToldLocked())
                ProgressError("Chyba při zápisu záznamů");
            break;
        }
        Added += int(Records.size());
        // From moves to one past the last kept record, not by the batch size, so numbers that are
        // missing from the batch are skipped.
        From = std::int64_t(Records.back().Number) + 1;
        ProgressStep(int(Records.size()), false);
        if (ProgressCanceled())
            break;
    }
    return Added;
}

bool TTelemetryStore::DeleteServerFile(const std::function<void()>& BeforeRenew)
{
    try {
        // A failed server delete is only shown. The mark is then read anyway, and the table is
        // renewed under whatever mark the server reports.
        FSession.LiveProxy().TelemetryDelete(FSession.ClientId(), FSession.Auth());
    } catch (const ECallDropped&) {
        throw;
    } catch (const std::exception& Error) {
        ProgressError(MessageText(Error));
    }
    qint32 Mark = 0, Count = 0;
    if (!FileInfo(Mark, Count))
        return false;
    return Recreate(Mark, BeforeRenew);
}

std::optional<TLumerixTelemetryRec> TTelemetryStore::FindRestart(std::int32_t From, bool Next)
{
    if (!FTable)
        return std::nullopt;
    const QString Filter = QStringLiteral("Start");
    FTable->ActivatePrimaryIndex();
    // The filter is added under the name "Start" and removed by that same name at the end.
    FTable->FilterApply(Filter, QStringLiteral("\"Start\""));
    std::optional<TLumerixTelemetryRec> Found;
    // The ranges cover record numbers on the primary index: From+1 up to the int32 maximum for
    // Next, and 0 up to From−1 otherwise. The From checks keep From+1 and From−1 from overflowing;
    // without a range, nothing is searched. Example: From 10 and Next false give range 0..9, and
    // Last picks the nearest start below 10.
    const bool Ranged = Next ? From < std::numeric_limits<std::int32_t>::max()
            && FTable->RangeApplyF({TidaValue::Integer(From + 1, TidaValue::itInt32)},
                {TidaValue::Integer(std::numeric_limits<std::int32_t>::max(), TidaValue::itInt32)})
                             : From > 0
            && FTable->RangeApplyF({TidaValue::Integer(0, TidaValue::itInt32)},
                {TidaValue::Integer(From - 1, TidaValue::itInt32)});
    if (Ranged) {
        if (Next)
            FTable->First();
        else
            FTable->Last();
        Found = ReadCurrent(*FTable);
    }
    // The range and the filter are cleared whether or not a record was found.
    FTable->RangeClear();
    FTable->FilterRemove(Filter);
    return Found;
}

std::optional<TLumerixTelemetryRec> TTelemetryStore::FindTime(TDateTime Time)
{
    if (!FTable)
        return std::nullopt;
    std::optional<TLumerixTelemetryRec> Found;
    FTable->SetActiveIndex(QStringLiteral("Time"));
    if (FTable->SeekF({TidaValue(Time)}, false))
        Found = ReadCurrent(*FTable);
    // The primary index is restored whether or not the seek succeeded, because LastRecord and
    // FindRestart position on it.
    FTable->ActivatePrimaryIndex();
    return Found;
}
