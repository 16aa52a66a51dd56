#pragma once

class QApplication;
class TAplikRes;
class TlxSetup;

// The process-wide settings of the console, in this order: the decimal separator ".", window
// placements in the registry, the log file in the per-user program folder, the web-service
// bindings, the data-access back end, the application's title "Lumerix ovládací centrum" and the
// resource files with the console's pictures (open until the application object is destroyed).
// Needs the application object.
void PrepareProcess();

