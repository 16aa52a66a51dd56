#pragma once
#include "console/Connections.h"

#include <QString>

class QWidget;
class TInputEditDlg;

// The two small forms of the connection bar, built as input dialogs owned by Parent's window.

// The title of the direct local connection's form.
inline constexpr char kLocalServerAddressTitle[] = "Přímé připojení";
// The title of the form of a new saved connection.
inline constexpr char kNewConnectionTitle[] = "Přidat připojení";

// Adds the rows of the direct local connection's form: "Port" (1 to 65535, required) and
// "SSL URL" with its hint, bound to Port and SslUrl.
void AddLocalServerAddressRows(TInputEditDlg& Dialog, quint16& Port, QString& SslUrl);
// Adds the rows of a new saved connection's form bound to Connection's fields: "Jméno připojení"
// and "Adresa" (required), "HTTPS", "Port" (1 to 65535, required), "Uživatel" (at most 10
// characters, required) and "Heslo" (at most 10 characters, shown as "*").
void AddNewConnectionRows(TInputEditDlg& Dialog, TConnection& Connection);

// "Přímé připojení": the direct local connection's port and SSL address. False on cancel, with
// Port and SslUrl unchanged.
bool EditLocalServerAddress(QWidget* Parent, quint16& Port, QString& SslUrl);

// "Přidat připojení": a new saved connection. False on cancel, with Connection unchanged.
bool EditNewConnection(QWidget* Parent, TConnection& Connection);
