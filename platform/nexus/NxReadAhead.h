#pragma once
// Inner workings of the engine: the rows a cursor reads ahead on a walk. Not part of the
// engine's interface.
#include "platform/nexus/NxKeyOrder.h"
#include "platform/nexus/NxTableFile.h"

#include <chrono>
#include <vector>

// The read-ahead of a cursor. A walk in one direction reads the records after the current one in
// batches (kFirstBatch, doubling up to kLongestBatch while the walk goes on) that RecordGetNext,
// RecordGetPrior and RecordGet then serve, so that a walk of N records runs about N / batch
// queries and reads each record once; a batch keeps the row it was read from in front. The rows
// are exactly those that the steps would read one by one (the cursor's walk itself reads them),
// and they are served only while a fresh read must give the same: inside a transaction of the
// database on the file's connection (whose read lock keeps the commits of other connections out
// of sight) and while the file's change stamp stands, which every write through any cursor or
// database object of the process on the file, every end of a transaction level that wrote and
// every row change that SQLite counts on the connection moves. In a later transaction they are
// served again only when SQLite's data version of the file is still the one they were read under
// (no other connection has committed since). Outside a transaction every step reads its one
// record afresh. The cursor drops the rows on a change of index, range or filters, a placing by
// key, begin or end, a record lock, a batch read and a write; a step in the other direction reads
// anew. A bookmark placing keeps the one record it reads the same way, for the read that follows.
class TnxReadAhead
{
public:
    // Rows read ahead by the first query of a walk, and the most that a query of a long walk reads.
    static constexpr size_t kFirstBatch = 32;
    static constexpr size_t kLongestBatch = 256;
    // How long a query may go on reading ahead once it has found the record of the step: a filter
    // that few records pass must not make a step wait for the rest of the batch.
    static constexpr std::chrono::milliseconds kBatchTime {5};

    struct TRow
    {
        qint64 Rid = 0;
        std::vector<TnxValue> Keys;
        TnxRecord Record;  // without blob contents
        bool Taken = false;  // Record has been given away
    };

    // What the held rows say of the next step of a walk.
    enum TNext : quint8 {
        nxNotHeld,  // the step must read
        nxRow,  // the next held row answers it
        nxTakenRow,  // the next held row answers it, but its record must be read again
        nxEnd,  // the walk meets the end
    };

    void Drop()
    {
        FCount = 0;
        FWalking = false;
    }
    // The held rows may be served: nothing has changed File since they were read. Rows of an
    // earlier transaction are dropped when another connection has committed since.
    bool Valid(TnxTableFile& File);
    // The held row of the record at Position, when it may be served.
    TRow* Current(TnxTableFile& File, const TnxPosition& Position);
    // The next step of the walk from Position in the direction Forward; WantRecord: the step
    // gives the record.
    TNext Next(TnxTableFile& File, const TnxPosition& Position, bool Forward, bool WantRecord);
    // Moves onto the next held row (after nxRow or nxTakenRow) and gives it.
    TRow& Advance() { return FRows[++FAt]; }
    // Gives the record of a held row to Record (when given), swapping it in: a row's record is
    // given once, and read again when it is asked for a second time.
    static void Take(TRow& Row, TnxRecord* Record);

    // A batch read by a walk in the direction Forward. Continues: the walk goes on past the held
    // rows of the current record in that direction (see Continues), which then stays in front.
    bool Continues(TnxTableFile& File, const TnxPosition& Position, bool Forward)
    {
        return FWalking && FForward == Forward && Current(File, Position) != nullptr;
    }
    // Rows a query of the walk asks for.
    size_t BatchSize(bool Continues) const
    {
        return Continues ? std::min(FBatch * 2, kLongestBatch) : kFirstBatch;
    }
    // Begins filling a batch; gives the number of rows kept in front.
    size_t BeginBatch(bool Continues);
    // The row Index of the batch being filled (the row is reused: its keys are those of an
    // earlier row).
    TRow& Slot(size_t Index);
    // Holds the first Count rows filled, the current record being row At. When Wanted > 1 the
    // rows after it follow the walk in the direction Forward; AtEnd: the walk met the end after
    // them.
    TRow& Hold(
        TnxTableFile& File, size_t Count, size_t At, size_t Wanted, bool Forward, bool AtEnd);

    // Bookmarks: places the read-ahead on the held row of Rid when it may be served.
    TRow* Find(TnxTableFile& File, qint64 Rid);
    // Drops the rows and gives the row to read the one record of a bookmark into; HoldSingle
    // holds it once read (inside a transaction only).
    TRow& Single();
    void HoldSingle(TnxTableFile& File);

private:
    // Notes that the held rows have just been read in File's current snapshot.
    void Stamp(TnxTableFile& File);

    std::vector<TRow> FRows;  // the first FCount are held; the rest wait for reuse
    size_t FCount = 0;
    size_t FAt = 0;  // the row of the current record
    bool FWalking = false;  // the rows after FAt follow it in the direction FForward
    bool FForward = true;
    bool FAtEnd = false;  // the walk met the end after the last row held
    size_t FBatch = kFirstBatch;  // rows asked of the last query
    TnxChangeStamp FStamp;
    quint64 FSnapshot = 0;  // the file's snapshot serial the rows were last checked in
    qint64 FDataVersion = -1;  // the file's data version they were read under; -1: unknown
};
