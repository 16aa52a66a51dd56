// A plug-in set-up module for the tick tests whose set-up shows a modal dialog of its own over the
// console's window, as a plug-in's administration does; whoever drives the test closes it.
#include "pages/plugins/PluginSetupAbi.h"

#include <QDialog>

extern "C" int PluginSetupVersion()
{
    return LUMERIX_PLUGIN_SETUP_VERSION;
}

extern "C" void PluginSetup(void* ApplicationWindow, LumerixController*)
{
    QDialog Dialog(static_cast<QWidget*>(ApplicationWindow));
    Dialog.setWindowTitle(QStringLiteral("Administrace modulu"));
    Dialog.setModal(true);
    Dialog.exec();
}
