#include "data/nexus/NexusTableOps.h"

#include "data/IdaInterfaces.h"
#include "data/NexusResult.h"

void NexusFail(TidaErrorNumber Number, const TnxResult& Result)
{
    if (!Result.Ok())
        RaiseNexusError(Number, Result.Code(), Result.Text());
}

void NexusCheck(const TnxResult& Result)
{
    NexusFail(NexusResultToIdaError(Result.Code()), Result);
}

void NexusBatchStatus(const TnxRecordBatch& Batch, bool& Stop)
{
    switch (Batch.Status) {
    case nxeOk:
        return;
    case nxeBof:
    case nxeEof:
        if (Batch.Records.empty())
            NexusFail(Batch.Status == nxeBof ? idaTblBof : idaTblEof, Batch.Status);
        Stop = true;
        return;
    default:
        NexusFail(idaError, Batch.Status);
    }
}

TNexusKeyBuffer::TNexusKeyBuffer(IidaDataSource& Source)
    : FSource(Source)
    , FData(Source.GetRecordSize(), '\0')
{
}

TNexusKeyBuffer::~TNexusKeyBuffer()
{
    FSource.RecordNull(FData.data());
}

void NexusSettle(TnxCursor& Cursor, bool& Adjusted, TidaTableReadingDirection Direction)
{
    if (Adjusted)
        return;
    if (Direction == rdBackward)
        (void)Cursor.RecordGetPrior(nxltNoLock, nullptr);
    else
        (void)Cursor.RecordGetNext(nxltNoLock, nullptr);
    Adjusted = true;
}

void NexusStep(TnxCursor& Cursor, bool Forward)
{
    if (Forward)
        NexusFail(idaTblEof, Cursor.RecordGetNext(nxltNoLock, nullptr));
    else
        NexusFail(idaTblBof, Cursor.RecordGetPrior(nxltNoLock, nullptr));
}

bool NexusMove(TnxCursor& Cursor, int Count)
{
    bool All = true;
    for (int I = 0; I < Count && All; ++I)
        All = Cursor.RecordGetNext(nxltNoLock, nullptr).Ok();
    for (int I = 0; I > Count && All; --I)
        All = Cursor.RecordGetPrior(nxltNoLock, nullptr).Ok();
    return All;
}

void NexusBatchStart(TnxCursor& Cursor, bool& Adjusted, TidaTableReadingDirection Direction)
{
    if (!Adjusted)
        return;
    if (Direction == rdForward)
        (void)Cursor.RecordGetPrior(nxltNoLock, nullptr);
    else
        (void)Cursor.RecordGetNext(nxltNoLock, nullptr);
    Adjusted = false;
}
