/*
 * Helpers for the engine back end that turn engine results into layer exceptions, read the status
 * of a record batch, hold a record-sized key buffer, and add or remove cursor filters. The filter
 * helpers change the engine first and call Unlist or List only after that step succeeds, so the
 * caller's filter list follows the engine's.
 */
#include "data/nexus/NexusTableOps.h"

#include "data/IdaInterfaces.h"
#include "data/nexus/NexusResult.h"

void NexusFail(TidaErrorNumber Number, const TnxResult& Result)
{
    // NexusFail raises with the given number only for a failed result, using that result's own
    // user text.
    if (!Result.Ok())
        RaiseNexusError(Number, Result.Code(), Result.UserText());
}

void NexusCheck(const TnxResult& Result)
{
    NexusFail(NexusResultToIdaError(Result.Code()), Result);
}

bool NexusBatchStatus(const TnxRecordBatch& Batch)
{
    return NexusBatchStatus(Batch.Status, Batch.Records.size());
}

bool NexusBatchStatus(quint32 Status, size_t Count)
{
    // An nxeEof status with 3 records returns true and the caller keeps the 3 rows. With 0 records
    // it raises idaTblEof. Any status other than ok, BOF or EOF is raised as idaError.
    switch (Status) {
    case nxeOk:
        return false;
    case nxeBof:
    case nxeEof:
        if (Count == 0)
            NexusFail(Status == nxeBof ? idaTblBof : idaTblEof, Status);
        return true;
    default:
        NexusFail(idaError, Status);
        return false;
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

void NexusFilterApply(TnxCursor& Cursor, const TidaFilterInfo* Applied, bool MappedRemoveError,
    const QString& Name, const QString& Definition, const std::function<void()>& Unlist,
    const std::function<void(const TidaFilterInfo&)>& List)
{
    // A filter already applied under this name is removed first. MappedRemoveError chooses between
    // the mapped error number and idaError for a failed removal.
    if (Applied) {
        const TnxResult Removed = Cursor.FilterRemove(int(Applied->FilterID));
        if (MappedRemoveError)
            NexusCheck(Removed);
        else
            NexusFail(idaError, Removed);
        Unlist();
    }
    // An empty definition only removes the old filter.
    if (Definition.isEmpty())
        return;
    int FilterId = 0;
    NexusCheck(Cursor.FilterAddCustom(Definition, true, FilterId));
    // When List throws, the new engine filter is removed again, with its result ignored, and the
    // exception is passed on, so the engine keeps no filter that the list lacks.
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
    // A named filter that is not applied returns without touching the engine, while "*" goes ahead
    // even when nothing is listed.
    if (!All && !Applied)
        return;
    // The engine takes the id 0 as every filter of the cursor.
    const int FilterId = All ? 0 : int(Applied->FilterID);
    if (Deactivate)
        NexusCheck(Cursor.FilterDeactivate(FilterId));
    NexusCheck(Cursor.FilterRemove(FilterId));
    Unlist();
}
