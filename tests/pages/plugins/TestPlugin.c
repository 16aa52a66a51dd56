/* A plug-in set-up module for the loader's tests. TEST_PLUGIN_VERSION, when defined, is the
 * interface version it exports; TEST_PLUGIN_KIND, when defined, makes it export "PluginSetup",
 * which appends "<kind> <window> <controller>" (the pointers in hexadecimal) as a line to the file
 * named by LUMERIX_TEST_PLUGIN_RECORD. */
#include "pages/plugins/PluginSetupAbi.h"

#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#ifdef TEST_PLUGIN_VERSION
int PluginSetupVersion(void)
{
    return TEST_PLUGIN_VERSION;
}
#endif

#ifdef TEST_PLUGIN_KIND
void PluginSetup(void* ApplicationWindow, LumerixController* Controller)
{
    const char* Record = getenv("LUMERIX_TEST_PLUGIN_RECORD");
    FILE* File = Record != NULL ? fopen(Record, "a") : NULL;
    if (File == NULL)
        return;
    fprintf(File, "%s %" PRIxPTR " %" PRIxPTR "\n", TEST_PLUGIN_KIND, (uintptr_t)ApplicationWindow,
        (uintptr_t)Controller);
    fclose(File);
}
#endif
