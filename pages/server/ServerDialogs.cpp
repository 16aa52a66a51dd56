#include "pages/server/ServerDialogs.h"

// Placeholders until the dialogs are written: every dialog is cancelled at once.

bool TSSLConfig::Execute(TSSLSettings&, QWidget*) { return false; }
bool TSMTPConfig::Execute(TSmtpSettings&, QWidget*) { return false; }
void TRemoteAccessDlg::Execute(QWidget*) {}
bool EditDataServerSettings(QWidget*) { return false; }
bool EditAppServerSettings(QWidget*) { return false; }
bool EditPortableServerSettings(QWidget*) { return false; }
