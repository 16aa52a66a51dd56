#include "data/nexus/NexusTableOps.h"

#include "data/IdaInterfaces.h"
#include "data/nexus/NexusResult.h"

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

void NexusRewind(TnxCursor& Cursor, bool ToEnd, bool& Adjusted,
    TidaTableReadingDirection& Direction, bool& ReadStop)
{
    const TnxResult Result = ToEnd ? Cursor.SetToEnd() : Cursor.SetToBegin();
    Adjusted = false;
    Direction = ToEnd ? rdBackward : rdForward;
    ReadStop = false;
    NexusFail(idaTblEmpty, Result);
}

void NexusFilterApply(TnxCursor& Cursor, const TidaFilterInfo* Applied, bool MappedRemoveError,
    const QString& Name, const QString& Definition, const std::function<void()>& Unlist,
    const std::function<void(const TidaFilterInfo&)>& List)
{
    if (Applied) {
        const TnxResult Removed = Cursor.FilterRemove(int(Applied->FilterID));
        if (MappedRemoveError)
            NexusCheck(Removed);
        else
            NexusFail(idaError, Removed);
        Unlist();
    }
    if (Definition.isEmpty())
        return;
    int FilterId = 0;
    NexusCheck(Cursor.FilterAddCustom(Definition, true, FilterId));
    try {
        List({Name, std::uint32_t(FilterId), Definition});
    } catch (...) {
        (void)Cursor.FilterRemove(FilterId);
        throw;
    }
}

void NexusFilterRemove(TnxCursor& Cursor, const QString& Name, const TidaFilterInfo* Applied,
    bool Deactivate, const std::function<void()>& Unlist)
{
    const bool All = Name == QStringLiteral("*");
    if (!All && !Applied)
        return;
    // The engine takes the id 0 as every filter of the cursor.
    const int FilterId = All ? 0 : int(Applied->FilterID);
    if (Deactivate)
        NexusCheck(Cursor.FilterDeactivate(FilterId));
    NexusCheck(Cursor.FilterRemove(FilterId));
    Unlist();
}
