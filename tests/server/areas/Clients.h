#pragma once
#include "console/soap/AscTypes.h"
#include "tests/server/TestServant.h"

#include <QList>
#include <QStringList>

// The client applications connected to the server.
//
// Operations: ClientDataTable, PostMessage, ClearBans, ClientKick.

// One connected client with the seconds since it last picked up its messages.
struct TTestClient
{
    TClientData Data;
    qint32 LastReceiveInterval = 0;
};

// A message that a client is to pick up.
struct TTestPostedMessage
{
    TCID Recipient = 0;
    TAscMsgType MsgType = mtNone;
    QString MsgData;
};

struct TTestClientsState
{
    QList<TTestClient> Connected;  // in the order of the client table
    QList<TTestPostedMessage> Posted;  // in the order they were posted
    // Addresses refused after wrong user names or passwords; ClearBans empties it.
    QStringList Bans;
    // When not empty, ClientDataTable answers this text as it stands in place of the table (a
    // damaged document).
    QString TableText;

    // The connected client of Id; null when none is.
    TTestClient* Find(TCID Id);
};

class TTestClientsArea : public virtual TTestServant
{
public:
    // A document "Clients" with one element "client" per connected client: the record's elements
    // (ClientDataListToXml) followed by "last-receive-interval".
    QString ClientDataTable(TCID ClientID, const QString& Auth) override;
    // Queues the message for a connected client; refused for a client that is not connected.
    void PostMessage(TCID ClientID, const QString& Auth, TCID Recipient, TAscMsgType MsgType,
        const QString& MsgData) override;
    void ClearBans(TCID ClientID, const QString& Auth) override;
    // Ends the client's connection: it leaves the client table. Refused for a client that is not
    // connected.
    void ClientKick(TCID ClientID, const QString& Auth, TCID Recipient) override;
};

// Clients of the sample applications: desktop maps, a web map and a tablet, one of them without
// a logged-in user; two login bans.
void SeedClientsSample(TTestServerState& State);
