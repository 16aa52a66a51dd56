#pragma once
#include "pages/server/TRemoteAccessDlg.h"
#include "pages/server/TSMTPConfig.h"
#include "pages/server/TSSLConfig.h"

class QWidget;

// The dialogs and settings editors that the server page opens. Each works on the live session
// of the console (lxSetup->Session()); the page only calls them and refreshes itself afterwards.
//
// TSSLConfig::Execute(TSSLSettings&, QWidget*): "Nastavení připojení pomocí SSL protokolu",
// edits the record in memory; true when confirmed with OK.
// TSMTPConfig::Execute(TSmtpSettings&, QWidget*): "Nastavení SMTP protokolu", likewise.
// TRemoteAccessDlg::Execute(QWidget*): "Uživatelé pro vzdálený přístup", sends every change to
// the server at once and handles its own failures.

// The settings editors of the three server modules ("Databázový server", "Aplikační server",
// "Přenosný server"): ask the server for the module's settings, show them in the input dialog
// (read-only without full access), send the new settings on OK and tell about a needed restart.
// True when new settings were sent, so that the page reloads itself. A failure is shown and
// ends the editor: nothing is sent after a failed read.
bool EditDataServerSettings(QWidget* Owner);
bool EditAppServerSettings(QWidget* Owner);
bool EditPortableServerSettings(QWidget* Owner);
