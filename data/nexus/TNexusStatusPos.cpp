/*
 * Moves the engine cursor for TNexusStatusPos, which tracks a lazy position for a table or query.
 * Rewind puts the cursor outside the records. Settle makes the one deferred step onto the current
 * record, and Step, Move and BatchStart build on it. Every step goes through StepOnce, with no
 * lock and no record buffer.
 */
#include "data/nexus/TNexusStatusPos.h"

#include "data/nexus/NexusTableOps.h"
#include "platform/nexus/NxCursor.h"

namespace {

// One step of the cursor to the next (Forward) or previous record, without a lock or buffer.
TnxResult StepOnce(TnxCursor& Cursor, bool Forward)
{
    return Forward ? Cursor.RecordGetNext(nxltNoLock, nullptr)
                   : Cursor.RecordGetPrior(nxltNoLock, nullptr);
}

}  // namespace

void TNexusStatusPos::Rewind(TnxCursor& Cursor, bool ToEnd)
{
    const TnxResult Result = ToEnd ? Cursor.SetToEnd() : Cursor.SetToBegin();
    // Adjusted and Direction change before the result is checked, so a Rewind that raises still
    // leaves the cursor counted as outside the records.
    Adjusted = false;
    Direction = ToEnd ? rdBackward : rdForward;
    NexusFail(idaTblEmpty, Result);
}

void TNexusStatusPos::Settle(TnxCursor& Cursor)
{
    if (Adjusted)
        return;
    (void)StepOnce(Cursor, Direction != rdBackward);
    Adjusted = true;
}

void TNexusStatusPos::Step(TnxCursor& Cursor, bool Forward)
{
    Settle(Cursor);
    NexusFail(Forward ? idaTblEof : idaTblBof, StepOnce(Cursor, Forward));
}

bool TNexusStatusPos::Move(TnxCursor& Cursor, int Count)
{
    Settle(Cursor);
    bool All = true;
    // A Count of 0 makes no step and returns true.
    for (int I = 0; I < Count && All; ++I)
        All = StepOnce(Cursor, true).Ok();
    for (int I = 0; I > Count && All; --I)
        All = StepOnce(Cursor, false).Ok();
    return All;
}

void TNexusStatusPos::BatchStart(TnxCursor& Cursor, TidaTableReadingDirection ReadDirection)
{
    if (!Adjusted)
        return;
    (void)StepOnce(Cursor, ReadDirection != rdForward);
    Adjusted = false;
}
