#pragma once
#include "data/IdaTypes.h"

class TnxCursor;

// Where the engine cursor of a table or query stands relative to its current record. The cursor
// moves lazily: while Adjusted is false it stands between records (after First, Last, a change of
// index or a batch read) and the current record is the one that one step in Direction reaches
// (the next record for rdForward, the previous one for rdBackward); once Adjusted is true it
// stands on the current record. Direction keeps the side of the last First or Last.
//
// The operations below that raise do so with EidaException carrying the engine's code; the
// others take the engine's answer as it comes. Holds no reference to the cursor.
struct TNexusStatusPos
{
    bool Adjusted = false;
    TidaTableReadingDirection Direction = rdForward;

    // First (ToEnd false) or Last: the cursor goes before the first or after the last record and
    // the current record is reached from there. A failure raises idaTblEmpty.
    void Rewind(TnxCursor& Cursor, bool ToEnd);
    // Steps onto the current record when the cursor is not on it (the step's result does not
    // matter: at an end the cursor stays outside the records); Adjusted becomes true.
    void Settle(TnxCursor& Cursor);
    // Settles, then one step forwards or backwards; a failed step raises idaTblEof (forwards) or
    // idaTblBof.
    void Step(TnxCursor& Cursor, bool Forward);
    // Settles, then Count steps forwards (positive) or backwards, stopping at the first failed
    // one; true when all were made.
    bool Move(TnxCursor& Cursor, int Count);
    // Before a batch read in ReadDirection: a cursor standing on the current record steps back
    // over it (against ReadDirection), so that the batch begins with it; Adjusted becomes false.
    // Direction is not changed.
    void BatchStart(TnxCursor& Cursor, TidaTableReadingDirection ReadDirection);
};
