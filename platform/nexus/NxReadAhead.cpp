/*
 * Manages the rows a cursor has read ahead. Slot and BeginBatch let the walk fill rows, Hold
 * records how many rows are held and which one is current, and Next, Advance, Current and Find
 * serve them. Current and Find check Valid, which compares the change stamp and snapshot serial
 * recorded by Stamp and, across transactions, SQLite's data version.
 */
#include "platform/nexus/NxReadAhead.h"

#include <utility>

void TnxReadAhead::Stamp(TnxTableFile& File)
{
    FStamp = File.ChangeStamp();
    FSnapshot = File.SnapshotSerial();
    // -1 marks the version as unknown, so Valid drops these rows in any later snapshot.
    if (!File.DataVersion(FDataVersion))
        FDataVersion = -1;
}

bool TnxReadAhead::Valid(TnxTableFile& File)
{
    if (FCount == 0 || !File.InSnapshot() || !(FStamp == File.ChangeStamp()))
        return false;
    // The rows are still in the snapshot they were read in, so the stamp check above is enough.
    if (FSnapshot == File.SnapshotSerial())
        return true;
    // Rows of an earlier transaction: served when no other connection has committed since.
    qint64 Version = 0;
    if (FDataVersion < 0 || !File.DataVersion(Version) || Version != FDataVersion) {
        Drop();
        return false;
    }
    // Records the current snapshot, so later checks in it return early without reading the data
    // version again.
    FSnapshot = File.SnapshotSerial();
    return true;
}

TnxReadAhead::TRow* TnxReadAhead::Current(TnxTableFile& File, const TnxPosition& Position)
{
    if (FCount == 0 || Position.Kind != TnxPosition::pkOnRecord || FRows[FAt].Rid != Position.Rid
        || !Valid(File))
        return nullptr;
    return &FRows[FAt];
}

TnxReadAhead::TNext TnxReadAhead::Next(
    TnxTableFile& File, const TnxPosition& Position, bool Forward, bool WantRecord)
{
    if (!Continues(File, Position, Forward))
        return nxNotHeld;
    // nxTakenRow is given only when the step wants the record; a step that needs just the position
    // can use a taken row.
    if (FAt + 1 < FCount)
        return FRows[FAt + 1].Taken && WantRecord ? nxTakenRow : nxRow;
    // Past the last held row: nxEnd when the walk met the end, otherwise the step must read.
    return FAtEnd ? nxEnd : nxNotHeld;
}

void TnxReadAhead::Take(TRow& Row, TnxRecord* Record)
{
    if (Record == nullptr)
        return;
    std::swap(*Record, Row.Record);
    Row.Taken = true;
}

size_t TnxReadAhead::BeginBatch(bool Continues)
{
    // Moves the current row to index 0 to head the new batch; Drop only clears the counts, and the
    // rows stay for reuse.
    if (Continues && FAt != 0)
        std::swap(FRows[0], FRows[FAt]);
    Drop();
    return Continues ? 1 : 0;
}

TnxReadAhead::TRow& TnxReadAhead::Slot(size_t Index)
{
    // Index may be at most the current size, because rows are added one at a time.
    if (Index == FRows.size())
        FRows.emplace_back();
    return FRows[Index];
}

TnxReadAhead::TRow& TnxReadAhead::Hold(
    TnxTableFile& File, size_t Count, size_t At, size_t Wanted, bool Forward, bool AtEnd)
{
    FCount = Count;
    FAt = At;
    TRow& Row = FRows[At];
    // A batch that asked for one row serves no walk, so the count just set is cleared and nothing
    // stays held.
    if (Wanted == 1) {
        Drop();
        return Row;
    }
    FWalking = true;
    FForward = Forward;
    FAtEnd = AtEnd;
    FBatch = Wanted;
    Stamp(File);
    return Row;
}

TnxReadAhead::TRow* TnxReadAhead::Find(TnxTableFile& File, qint64 Rid)
{
    if (!Valid(File))
        return nullptr;
    for (size_t Row = 0; Row < FCount; ++Row) {
        if (FRows[Row].Rid == Rid) {
            FAt = Row;
            return &FRows[Row];
        }
    }
    return nullptr;
}

TnxReadAhead::TRow& TnxReadAhead::Single()
{
    Drop();
    FAt = 0;
    return Slot(0);
}

void TnxReadAhead::HoldSingle(TnxTableFile& File)
{
    // Outside a transaction nothing is held, and the next read goes to the file.
    if (!File.InSnapshot())
        return;
    FCount = 1;
    FAt = 0;
    Stamp(File);
}
