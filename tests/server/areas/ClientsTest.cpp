/*
 * Tests of the clients area that read the server's client table back through the console's XML
 * codec and check the state with Held() after each operation. The tests check that each call
 * builds the table from the current state, that a kicked client disappears, and that messages are
 * queued only for connected clients. They also check that ClearBans empties the ban list.
 */
#include "tests/server/areas/Clients.h"

#include "console/soap/AscCodecs.h"
#include "foundation/XmlDocument.h"
#include "tests/server/SampleServerTest.h"

#include <tuple>

namespace {

auto Fields(const TClientData& Data)
{
    // std::tie builds a tuple of references to every field, so a single == compares all of them in
    // order.
    return std::tie(Data.CID, Data.LicName, Data.AppName, Data.AppPlatform, Data.AppVersion,
        Data.DeviceId, Data.BindingIp, Data.DeviceName, Data.VersionInfo, Data.BuildTime,
        Data.ConnectTime, Data.LoginTime, Data.LastReceive, Data.UserID, Data.UserName);
}

using ClientsArea = TSampleServerTest;

TEST_F(ClientsArea, SampleTableReadsBackThroughTheConsolesCodec)
{
    const QList<TTestClient> Sent = Held().Clients.Connected;
    const auto Xml = TXmlDocument::CreateFromXml(FLumerix.ClientDataTable(FId, FAuth), false);
    const auto Root = Xml->GetDocumentElement();
    // The number of "client" elements must equal the number of connected clients before the
    // elements are compared by index.
    ASSERT_EQ(Root->NameCount(QStringLiteral("client")), Sent.size());
    for (int Index = 0; Index < Sent.size(); ++Index) {
        SCOPED_TRACE(Index);
        const auto Node = Root->Find(QStringLiteral("client"), Index);
        TClientData Read;
        ClientDataListFromXml(*Node, Read);
        EXPECT_TRUE(Fields(Read) == Fields(Sent[Index].Data));
        EXPECT_EQ(Node->ReadInteger(QStringLiteral("last-receive-interval"), 0, -1),
            Sent[Index].LastReceiveInterval);
    }
}

TEST_F(ClientsArea, AClientAddedToTheRecordsShowsUpAtTheNextCall)
{
    // Edit changes the held state directly, and the next ClientDataTable call must reflect it.
    // This shows the table is built anew on each call.
    FServer.Edit([](TTestServerState& State) {
        State.Clients.Connected.clear();
        TTestClient Client;
        Client.Data.CID = 77;
        Client.Data.UserName = QStringLiteral("nový");
        State.Clients.Connected.append(Client);
    });
    const auto Xml = TXmlDocument::CreateFromXml(FLumerix.ClientDataTable(FId, FAuth), false);
    const auto Root = Xml->GetDocumentElement();
    ASSERT_EQ(Root->NameCount(QStringLiteral("client")), 1);
    TClientData Read;
    ClientDataListFromXml(*Root->Find(QStringLiteral("client")), Read);
    EXPECT_EQ(Read.CID, 77u);
    EXPECT_EQ(Read.UserName, QStringLiteral("nový"));
}

TEST_F(ClientsArea, AKickedClientLeavesTheTableAndAMessageReachesOnlyAConnectedOne)
{
    // The message goes to client 9 while it is still connected, so this is the one entry Posted
    // must hold.
    FLumerix.PostMessage(FId, FAuth, 9, mtDialog, QStringLiteral("Příliš žluťoučký kůň"));
    FLumerix.ClientKick(FId, FAuth, 9);
    // After the kick, client 9 is gone, so a second kick and a new message to it must both be
    // refused.
    EXPECT_THROW(FLumerix.ClientKick(FId, FAuth, 9), std::exception);
    EXPECT_THROW(FLumerix.PostMessage(FId, FAuth, 9, mtHalt, QString()), std::exception);

    const TTestClientsState Clients = Held().Clients;
    ASSERT_EQ(Clients.Posted.size(), 1);
    EXPECT_EQ(Clients.Posted[0].Recipient, 9u);
    EXPECT_EQ(Clients.Posted[0].MsgType, mtDialog);
    EXPECT_EQ(Clients.Posted[0].MsgData, QStringLiteral("Příliš žluťoučký kůň"));
    QList<TCID> Left;
    for (const TTestClient& Client : Clients.Connected)
        Left.append(Client.Data.CID);
    // Removing 9 leaves the other clients in their original order.
    EXPECT_EQ(Left, QList<TCID>({7, 12, 15}));
}

TEST_F(ClientsArea, ClearBansEmptiesTheBans)
{
    ASSERT_FALSE(Held().Clients.Bans.isEmpty());
    FLumerix.ClearBans(FId, FAuth);
    EXPECT_TRUE(Held().Clients.Bans.isEmpty());
}

}  // namespace
