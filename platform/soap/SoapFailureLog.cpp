/*
 * Writes a warning for a failed operation once while that same failure lasts, and clears the
 * record when a later answer ends it.
 */
#include "platform/soap/SoapFailureLog.h"

#include "foundation/Log.h"

bool TSoapFailureLog::Write(
    const QString& Operation, TKind Kind, const QString& Failure, const QString& Text)
{
    {
        const std::lock_guard Lock(FMutex);
        const auto Found = FLasting.constFind(Operation);
        if (Found != FLasting.constEnd() && Found->Kind == Kind && Found->Failure == Failure)
            return false;
        FLasting.insert(Operation, TLasting {Kind, Failure});
    }
    // The record is updated under the lock, but the warning is written after the lock is released.
    WriteLog(mtWrn, Text);
    return true;
}

void TSoapFailureLog::Answered(const QString& Operation, int StatusCode)
{
    const std::lock_guard Lock(FMutex);
    const auto Found = FLasting.find(Operation);
    // A transport failure ends on any status, and an HTTP failure only on 200. A lasting HTTP 500
    // therefore stays if the next answer is 500 too.
    if (Found != FLasting.end() && (StatusCode == 200 || Found->Kind == fkTransport))
        FLasting.erase(Found);
}
