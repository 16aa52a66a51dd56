#pragma once
#include "console/soap/AscTypes.h"
#include "tests/server/TestServant.h"

#include <QList>

// The client applications connected to the server.
//
// Operations: ClientDataTable, PostMessage, ClearBans, ClientKick.

// One connected client with the seconds since it last picked up its messages.
struct TTestClient
{
    TClientData Data;
    qint32 LastReceiveInterval = 0;
};

struct TTestClientsState
{
    QList<TTestClient> Connected;  // in the order of the client table
};

class TTestClientsArea : public virtual TTestServant
{
public:
    // A document "Clients" with one element "client" per connected client: the record's elements
    // (ClientDataListToXml) followed by "last-receive-interval".
    QString ClientDataTable(TCID ClientID, const QString& Auth) override;
};

// Clients of the sample applications: desktop maps, a web map and a tablet, one of them without
// a logged-in user.
void SeedClientsSample(TTestServerState& State);
