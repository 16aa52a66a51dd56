/*
 * Maps the engine's result codes to the layer's error numbers through a fixed table and raises
 * them as layer exceptions. CheckNexusResult maps a code and then raises it. RaiseNexusError
 * supplies the engine's user text of the code whenever no message is given.
 */
#include "data/nexus/NexusResult.h"

namespace {

struct TNexusMapping
{
    quint32 Code;
    TidaErrorNumber Number;  // what CheckNexusResult raises
};

const TNexusMapping kMappings[] = {
    {nxeRecordNotFound, idaTblNoRecord},
    {nxeUnknownDatabase, idaDbUnknown},
    {nxeInvalidPassword, idaTblInvalidPassword},
    {nxeAliasFolderMissing, idaDbUnknown},
    {nxeTableNotFound, idaTblUnknown},
    {nxeTableOpen, idaTblOpened},
    {nxeUnknownUser, idaConnInvalidUserPass},
    // An invalid name is reported as an unknown table.
    {nxeInvalidTableName, idaTblUnknown},
    {nxeNotExclusive, idaTblNotExclusive},
    {nxeIncompatibleServer, idaConnInvalidServerVersion},
    {nxeNotSupported, idaNotSupported},
    {nxeTableExists, idaTblExists},
    {nxeTimeout, idaTimeout},
};

}  // namespace

TidaErrorNumber NexusResultToIdaError(quint32 Code)
{
    // The search is linear and the first match wins; any code not in the table gives idaError.
    for (const TNexusMapping& Entry : kMappings)
        if (Entry.Code == Code)
            return Entry.Number;
    return idaError;
}

void CheckNexusResult(quint32 Code)
{
    if (Code != nxeOk)
        RaiseNexusError(NexusResultToIdaError(Code), Code, QString());
}

void RaiseNexusError(TidaErrorNumber Number, quint32 Code, const QString& Message)
{
    const QString Info = Message.isEmpty() ? NxResultUserText(Code) : Message;
    RaiseIdaError(Number, Info, QString(), QString());
}

bool IsValidNexusTableName(const QString& Name)
{
    return NxValidateTableName(Name).Ok();
}
