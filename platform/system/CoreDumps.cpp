/*
 * Sets the core-size limit to zero and clears the dumpable flag, trying both steps even when the
 * first fails.
 */
#include "platform/system/CoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

bool DisableCoreDumps()
{
    const rlimit NoCore {0, 0};
    const bool Limited = ::setrlimit(RLIMIT_CORE, &NoCore) == 0;
    const bool Undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return Limited && Undumpable;
}
