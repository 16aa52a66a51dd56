/*
 * Serves the clients part of the test server from State().Clients. The client table is built fresh
 * on each call from Connected, so a change to the state shows up at the next call. PostMessage
 * appends to Posted, ClientKick removes an entry from Connected, and ClearBans empties Bans.
 * PostMessage and ClientKick refuse a recipient that is not in Connected. SeedClientsSample fills
 * the state with four sample clients and two bans.
 */
#include "tests/server/areas/Clients.h"

#include "console/soap/AscCodecs.h"
#include "foundation/XmlDocument.h"
#include "tests/server/TestServerState.h"

QString TTestClientsArea::ClientDataTable(TCID, const QString&)
{
    // A non-empty TableText replaces the whole answer and Connected is ignored; tests use it to
    // hand the console a damaged document.
    if (!State().Clients.TableText.isEmpty())
        return State().Clients.TableText;
    const auto Xml = TXmlDocument::Create(QStringLiteral("Clients"));
    const auto Root = Xml->GetDocumentElement();
    for (const TTestClient& Client : State().Clients.Connected) {
        // One empty "client" element per connected client, in the order of Connected, which is the
        // order a reader finds them in by index.
        const auto Node = Root->Write(QStringLiteral("client"), Variant());
        ClientDataListToXml(*Node, Client.Data);
        Node->WriteInteger(QStringLiteral("last-receive-interval"), Client.LastReceiveInterval);
    }
    return Xml->SaveToXml();
}

void TTestClientsArea::PostMessage(
    TCID, const QString&, TCID Recipient, TAscMsgType MsgType, const QString& MsgData)
{
    // Refuse ends the call with an error (the tests see an exception), so nothing is queued for a
    // client that is not connected.
    if (!State().Clients.Find(Recipient))
        Refuse(QStringLiteral("Klient %1 není připojen.").arg(Recipient));
    State().Clients.Posted.append({Recipient, MsgType, MsgData});
}

void TTestClientsArea::ClearBans(TCID, const QString&)
{
    State().Clients.Bans.clear();
}

void TTestClientsArea::ClientKick(TCID, const QString&, TCID Recipient)
{
    QList<TTestClient>& Connected = State().Clients.Connected;
    for (auto Each = Connected.begin(); Each != Connected.end(); ++Each) {
        if (Each->Data.CID == Recipient) {
            // Returning right after erase matters because the iterator is no longer valid. Only
            // the first client with that identifier is removed.
            Connected.erase(Each);
            return;
        }
    }
    Refuse(QStringLiteral("Klient %1 není připojen.").arg(Recipient));
}

TTestClient* TTestClientsState::Find(TCID Id)
{
    // Returns a pointer into Connected, which stays valid only until the list is changed.
    for (TTestClient& Client : Connected) {
        if (Client.Data.CID == Id)
            return &Client;
    }
    return nullptr;
}

namespace {

TTestClient SampleClient(TCID Id, const QString& LicName, const QString& AppName,
    TAppPlatform Platform, const QString& Device, const QString& Ip, quint32 UserId,
    const QString& UserName, int Hour, int Minute, qint32 Interval)
{
    TTestClient Client;
    TClientData& Data = Client.Data;
    Data.CID = Id;
    Data.LicName = LicName;
    Data.AppName = AppName;
    Data.AppPlatform = Platform;
    Data.AppVersion = kInterfaceVersion;
    Data.BindingIp = Ip;
    Data.DeviceName = Device;
    Data.VersionInfo = QStringLiteral("Lumerix 4.10.3.118");
    Data.BuildTime = EncodeDate(2024, 3, 18);
    Data.ConnectTime = EncodeDateTime(2024, 3, 19, Hour, Minute, 0, 0);
    // A client without a user name, such as the web map, keeps the default LoginTime.
    if (!UserName.isEmpty())
        Data.LoginTime = EncodeDateTime(2024, 3, 19, Hour, Minute, 15, 0);
    // The seconds are 59 minus the interval modulo 60, set against a fixed clock time. An interval
    // of 3 gives 56 and 45 gives 14, while 120 and 10800 both give 59.
    Data.LastReceive = EncodeDateTime(2024, 3, 19, 11, 59, 59 - Interval % 60, 0);
    Data.UserID = UserId;
    Data.UserName = UserName;
    Client.LastReceiveInterval = Interval;
    return Client;
}

}  // namespace

void SeedClientsSample(TTestServerState& State)
{
    State.Clients.Connected = {
        SampleClient(7, QStringLiteral("MESTO"), QStringLiteral("Mapa města"), apMap,
            QStringLiteral("PC-PODATELNA"), QStringLiteral("10.0.1.21"), 12,
            QStringLiteral("novakova"), 7, 42, 3),
        SampleClient(9, QStringLiteral("MESTO"), QStringLiteral("Mapa města"), apMap,
            QStringLiteral("PC-STAVEBNI-02"), QStringLiteral("10.0.1.37"), 15,
            QStringLiteral("dvorak"), 8, 5, 120),
        SampleClient(12, QStringLiteral("UZEMNI_PLAN"), QStringLiteral("Územní plán"), apIMap,
            QStringLiteral("webový prohlížeč"), QStringLiteral("192.168.40.7"), 0, QString(), 9, 30,
            10800),
        SampleClient(15, QStringLiteral("VODA"), QStringLiteral("Vodovody a kanalizace"),
            apPortable, QStringLiteral("Tablet terén 1"), QStringLiteral("10.0.7.102"), 21,
            QStringLiteral("svoboda"), 6, 58, 45),
    };
    // Only the last entry, the tablet, carries a device identifier.
    State.Clients.Connected.last().Data.DeviceId = QStringLiteral("35-118830-900172-5");
    State.Clients.Bans = {QStringLiteral("10.0.9.14"), QStringLiteral("192.168.40.66")};
}
