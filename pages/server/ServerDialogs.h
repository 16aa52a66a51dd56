#pragma once
#include "console/soap/LumerixTypes.h"

class QWidget;

// The dialogs and settings editors that the server page opens. Each works on the live session
// of the console (lxSetup->Session()); the page only calls them and refreshes itself afterwards.

// "Nastavení připojení pomocí SSL protokolu": edits Cfg in memory; true when the user confirmed
// with OK and Cfg now holds the edited values.
class TSSLConfig
{
public:
    static bool Execute(TSSLSettings& Cfg, QWidget* Owner = nullptr);
};

// "Nastavení SMTP protokolu": edits Cfg in memory; true when the user confirmed with OK.
class TSMTPConfig
{
public:
    static bool Execute(TSmtpSettings& Cfg, QWidget* Owner = nullptr);
};

// "Uživatelé pro vzdálený přístup": sends every change to the server at once and handles its own
// failures.
class TRemoteAccessDlg
{
public:
    static void Execute(QWidget* Owner = nullptr);
};

// The settings editors of the three server modules ("Databázový server", "Aplikační server",
// "Přenosný server"): ask the server for the module's settings, show them in the input dialog
// (read-only without full access), send the new settings on OK and tell about a needed restart.
// True when new settings were sent, so that the page reloads itself.
bool EditDataServerSettings(QWidget* Owner);
bool EditAppServerSettings(QWidget* Owner);
bool EditPortableServerSettings(QWidget* Owner);
