#pragma once
#include "console/Connections.h"

#include <QString>

class QWidget;

// The two small forms of the connection bar.

// "Přímé připojení": the direct local connection's port (1 to 65535) and SSL address. False on
// cancel.
bool EditLocalServerAddress(QWidget* Parent, quint16& Port, QString& SslUrl);

// "Přidat připojení": a new saved connection (caption, address, HTTPS, port 1 to 65535, user of
// at most 10 characters, password of at most 10 characters shown as "*"). False on cancel.
bool EditNewConnection(QWidget* Parent, TConnection& Connection);
