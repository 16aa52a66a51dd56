#pragma once
#include "data/IdaTypes.h"
#include "pages/log/LumerixLogCfg.h"
#include "pages/log/LumerixLogRec.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class IidaDataSource;
class IidaManager;
class IidaTable;
class TlxSession;

// What the user chose when the server holds more new messages than are downloaded without asking.
enum TLogBacklogChoice {
    lbCancel,  // download nothing
    lbAll,  // download every message
    lbNewest,  // empty the local table and download only the newest kLogAskAbove
};

// Backlogs above this many messages ask first; the second choice keeps this many.
inline constexpr int kLogAskAbove = 10000;
// The download writes what it received in blocks of about this many messages.
inline constexpr int kLogWriteBlock = 50000;
// Read-back asks for blocks of this many older messages.
inline constexpr int kLogReadBackBlock = 500;

// The text of the browser's time cell: the short date, a blank and hours:minutes:seconds:
// milliseconds (two, two, two and three digits) of the date-time rounded to the nearest
// millisecond; 0.5 gives "30.12.1899 12:00:00:000".
QString LogTimeText(TDateTime Time);
// The image of a cell (shared image list), -1 for none: the message type's picture in the
// "MsgType" column (field 2), the start and stop marks for a message "Start" or "Stop" (any
// letter case) in the "Msg" column (field 6).
int LogCellImage(int FieldIndex, TMsgType MsgType, const QString& Msg);

// The server log page without its widgets: the connection's local table "Lumerix_log", the
// download of new messages, the read-back of older ones, the delete of the server's file and the
// log settings, each through the live session. Failures are told with the message routines
// (calls made inside a progress run as its error lines). The table is opened with a stored
// procedure that reads the module and message type as their names and signs. Main thread.
class TLogModel
{
public:
    // Session is borrowed and must outlive the model.
    TLogModel(const TlxSession& Session, std::shared_ptr<IidaManager> Ida, QString ConnectionName);
    ~TLogModel();
    TLogModel(const TLogModel&) = delete;
    TLogModel& operator=(const TLogModel&) = delete;

    // Asked with the number of new messages when it exceeds kLogAskAbove. None: lbAll.
    std::function<TLogBacklogChoice(std::int64_t Backlog)> AskBacklog;

    const std::shared_ptr<IidaTable>& Table() const { return FTable; }
    const QString& ConnectionName() const { return FConnectionName; }
    QString DatabaseName() const;

    // Makes the connection's database known and opens (or creates) the table; false, with the
    // table-open error shown, when it cannot (a file that another program holds is told so).
    bool Open();
    void Close();
    // The last operation since Open found the table's file held by another program (told once):
    // nothing of the table can be read until that program lets it go.
    bool Locked() const { return FLocked; }
    // After a failed operation on the table: tells, in an error line, that another program holds
    // the table's file, when one does (on the window's thread the engine waits for no lock, so
    // such a lock fails an operation at once), and marks the model Locked then. False, telling
    // nothing, when none does.
    bool ToldLocked() const;

    // Downloads the messages that the server added since the newest local one; a changed file
    // mark empties the local table first. Only messages numbered below the file's Count are
    // kept, each past the one before (AppendRising); a next number that the server cannot be
    // asked for is refused with a message. Received messages are written in blocks of
    // kLogWriteBlock; the batches are asked for on a call thread meanwhile, at most about a block
    // ahead of the writes. A batch that does not advance the numbers, a damaged batch and a
    // failed write end the download with an error line; what was received before is written
    // (after a failed write, the blocks written before it stay). A call that the page's leaving
    // dropped unwinds it (ECallDropped) without writing. False when another program holds the
    // table's file (told once): what the page shows of the table stays, since reading it again
    // would fail as well.
    bool Download();
    // Fetches older messages below the oldest local one, block by block, until the server has
    // none older. Only messages below the oldest local one are added, a block at a time once it is
    // complete, so that a read-back cut short leaves the table without a gap. False as Download.
    bool ReadBack();
    // Deletes the server's log file (a failure is told and the deletion goes on), then empties the
    // local table under the server's new mark; BeforeRenew runs first, once the mark is known (the
    // table is closed then). When the mark cannot be read (told) nothing local changes and
    // BeforeRenew does not run. True when the table is open afterwards.
    bool DeleteServerFile(const std::function<void()>& BeforeRenew);

    // The server's log settings; nothing after a failure (told).
    std::optional<TLumerixLogCfg> ReadSettings() const;
    bool WriteSettings(const TLumerixLogCfg& Cfg) const;

    // The first and the last message of the table in number order; nothing for an empty table and
    // for one that cannot be read (a file that another program holds is told).
    std::optional<TLumerixLogRec> FirstRecord() const;
    std::optional<TLumerixLogRec> LastRecord() const;

    // The message in a record buffer of the table, and back. Rec must have been emptied (all
    // reference slots released) before FillRecord.
    static TLumerixLogRec RecordOf(IidaDataSource& Source, const void* Rec);
    static void FillRecord(IidaDataSource& Source, void* Rec, const TLumerixLogRec& Message);

    // Moves Cursor to the first message at or after Time (by the "Time" index) and reads it;
    // the primary index is active again afterwards. Nothing when there is none.
    static std::optional<TLumerixLogRec> SeekTime(IidaDataSource& Cursor, TDateTime Time);

    // The stored procedure of the table: the module and the message type read as names.
    static TidaStoredProcedure StoredProc();

private:
    bool OpenTable();
    void DropTable();
    // Drops, re-creates and empties the table with FileMark as its comment; false without table.
    bool Renew(std::int32_t FileMark);
    // The server file's mark and message count; false after a failure (shown).
    bool FileInfo(qint32& FileMark, qint32& Count) const;
    std::int32_t StoredFileMark() const;
    // Adds the messages to the table in one call; false when the write fails.
    bool WriteRecords(const TLumerixLogRecs1& Messages);
    // Tells a failed write in an error line; true when it failed because another program holds
    // the table's file (which the line says).
    bool WriteFailed() const;
    // The first or the last message into Found (none for an empty table); false when another
    // program holds the table's file (told).
    bool ReadEdge(bool Last, std::optional<TLumerixLogRec>& Found) const;
    // The batch from From on, read; nothing after a failed call or a damaged batch (error line).
    std::optional<TLumerixLogRecs1> FetchBatch(std::int32_t From) const;

    const TlxSession& FSession;
    std::shared_ptr<IidaManager> FIda;
    QString FConnectionName;
    std::shared_ptr<IidaTable> FTable;
    mutable bool FLocked = false;
};
