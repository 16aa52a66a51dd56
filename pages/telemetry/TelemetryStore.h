#pragma once
#include "data/IdaInterfaces.h"
#include "pages/telemetry/LumerixTelemetryRec.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TlxSession;

// The local copy of one connection's telemetry: the table "Lumerix_tlm" in the connection's
// database of the default session (pages/shared/ConnectionDatabase.h), and the work on it that
// the telemetry page offers: the download of new measurements, the deletion of the server's file,
// and the searches for a server start and for a time. Questions, errors and the progress run go
// through the console's message and progress routines; server calls through the session, which
// shows their failures. Main thread.
class TTelemetryStore
{
public:
    // Both are borrowed: Manager is the local data-access manager, Session the live connection.
    TTelemetryStore(std::shared_ptr<IidaManager> Manager, const TlxSession& Session);
    TTelemetryStore(const TTelemetryStore&) = delete;
    TTelemetryStore& operator=(const TTelemetryStore&) = delete;

    // Opens the table of ConnectionName's database, making the database when it is missing. A
    // table of another layout is re-created after the user agrees; one whose file another program
    // holds is told so and left alone. False, with the failure shown, when no table is open
    // afterwards.
    bool Open(const QString& ConnectionName);
    void Close();
    const std::shared_ptr<IidaTable>& Table() const { return FTable; }
    const QString& DatabaseName() const { return FDatabase; }

    // Adds the server's measurements after the last local one. A file mark other than the one
    // the table keeps re-creates the table first, after BeforeRenew, in which whoever holds a
    // cursor of the table lets go of it (a table with an open cursor cannot be dropped); more
    // than kAskAbove new measurements are downloaded only after the user agrees; a next number
    // that the server cannot be asked for is refused with a message. Of each batch only the records
    // below the file's Count, each past the one before, are kept (AppendRising), and added in one
    // call under a progress run; a failed call, a damaged batch, a batch whose numbers do not go
    // past the last local one and a failed write end the run with an error line, so that the next
    // download asks again from the newest local record. A call that the page's leaving dropped
    // unwinds it (ECallDropped). Returns how many records were added.
    int Download(const std::function<void()>& BeforeRenew = nullptr);
    // The last open or download found the table's file held by another program (told once): the
    // local table cannot be read now, so whoever shows it keeps what it shows.
    bool Locked() const { return FLocked; }
    // After a failed operation on the table: tells, in an error line, that another program holds
    // the table's file, when one does (on the window's thread the engine waits for no lock, so
    // such a lock fails an operation at once), and marks the store Locked then. False, telling
    // nothing, when none does.
    bool ToldLocked();
    // Deletes the server's file (a failure is shown and the deletion goes on), then empties the
    // table under the server's new mark; BeforeRenew runs first, once the mark is known (the table
    // is still open then). When the mark cannot be read (shown) nothing local changes and
    // BeforeRenew does not run. True when the table is open afterwards.
    bool DeleteServerFile(const std::function<void()>& BeforeRenew = nullptr);

    // The newest record; none for an empty table.
    std::optional<TLumerixTelemetryRec> LastRecord();
    // The nearest measurement before (Next false) or after (Next true) number From at which the
    // server started. The table's filter and range are removed again in every case.
    std::optional<TLumerixTelemetryRec> FindRestart(std::int32_t From, bool Next);
    // The first measurement at or after Time by its time; the primary index is active again
    // afterwards.
    std::optional<TLumerixTelemetryRec> FindTime(TDateTime Time);

    // The backlog above which a download asks first.
    static constexpr int kAskAbove = 20000;

private:
    std::shared_ptr<IidaTable> OpenTable();
    bool DropTable();
    // Runs BeforeRenew, then drops, re-opens and empties the table under Mark. False when no
    // table results.
    bool Recreate(std::int32_t Mark, const std::function<void()>& BeforeRenew);
    // The server file's mark and record count; false after a failure (shown).
    bool FileInfo(qint32& Mark, qint32& Count) const;
    // The file mark kept in the table's comment; 0 when it is no number.
    std::int32_t TableMark();

    std::shared_ptr<IidaManager> FManager;
    const TlxSession& FSession;
    QString FConnectionName;
    QString FDatabase;  // the connection's database; empty before Open
    std::shared_ptr<IidaTable> FTable;
    bool FLocked = false;
};
