// A plug-in set-up module for the loader's tests whose set-up throws.
#include "pages/plugins/PluginSetupAbi.h"

#include <stdexcept>

extern "C" int PluginSetupVersion()
{
    return LUMERIX_PLUGIN_SETUP_VERSION;
}

extern "C" void PluginSetup(void*, LumerixController*)
{
    throw std::runtime_error("Nastavení pluginu selhalo");
}
