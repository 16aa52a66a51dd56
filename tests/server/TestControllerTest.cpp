/*
 * Tests of the test server through the console's real SOAP proxy over the in-process transport.
 * They cover the login digests, the session a handler sees, refusals of unknown or forbidden
 * users, the journal, injected faults and answers, and malformed requests. Each test of the
 * fixture starts from a server with the remote user Novak (password "heslo") and a machine
 * identifier.
 */
#include "tests/server/TestController.h"

#include "console/soap/ControllerFactory.h"
#include "console/soap/LoginSalt.h"
#include "foundation/Hashes.h"
#include "platform/soap/HTTPRIO.h"
#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapError.h"
#include "tests/server/TestServer.h"

#include <gtest/gtest.h>

namespace {

// Calls the test server in process through the real SOAP layer.
class TestControllerTest : public testing::Test
{
protected:
    TestControllerTest()
    {
        FServer.Edit([](TTestServerState& State) {
            State.AddRemoteUser(QStringLiteral("Novak"), QStringLiteral("heslo"));
            State.MachineIdentifier = QStringLiteral("MW-0123456789");
        });
    }

    // FServer is declared before FLumerix so that the server exists when the proxy is built from
    // its Url and transport.
    TTestServer FServer;
    std::shared_ptr<LumerixController> FLumerix = CreateControllerProxy(
        false, FServer.Url(), std::make_shared<THTTPRIO>(FServer.InProcessTransport()));
};

TEST_F(TestControllerTest, SavedConnectionLogsInWithTheDigestOfChallengeSaltAndPassword)
{
    TCID ClientId = 0;
    QString Challenge;
    // The name is passed in lower case while the user was added as "Novak", so the login must
    // match names without regard to case. The test pins the client id and challenge that a fresh
    // server hands out first.
    FLumerix->RemoteConnect(QStringLiteral("novak"), QStringLiteral("PC-01"), ClientId, Challenge);
    EXPECT_EQ(ClientId, 1001u);
    EXPECT_EQ(Challenge, QStringLiteral("challenge-1"));
    // The saved connection's auth is the MD5 hex of the challenge, the salt and the password,
    // concatenated in that order.
    const QString Auth = Md5Hex(Challenge + LoginSalt() + QStringLiteral("heslo"));

    EXPECT_TRUE(FLumerix->IsRunning(ClientId, Auth));
    // A digest of the wrong password is refused, and so is the right digest under another client
    // id.
    EXPECT_FALSE(
        FLumerix->IsRunning(ClientId, Md5Hex(Challenge + LoginSalt() + QStringLiteral("jiné"))));
    EXPECT_FALSE(FLumerix->IsRunning(ClientId + 1, Auth));
    // An operation that needs a login faults on a bad auth, where IsRunning only answers false.
    EXPECT_THROW(FLumerix->GetLicenceList(ClientId, QStringLiteral("x")), ESoapFault);
    EXPECT_NO_THROW(FLumerix->GetLicenceList(ClientId, Auth));

    // Disconnect ends the session, so the same auth no longer counts as running.
    FLumerix->Disconnect(ClientId, Auth);
    EXPECT_FALSE(FLumerix->IsRunning(ClientId, Auth));
}

TEST_F(TestControllerTest, DirectConnectionUsesTheDigestOfSaltAndMachineIdentifier)
{
    TCID ClientId = 0;
    QString Challenge;
    FLumerix->DirectConnect(ClientId, Challenge);
    const QString Secret = Md5Hex(LoginSalt() + QStringLiteral("MW-0123456789"));
    EXPECT_TRUE(FLumerix->IsRunning(ClientId, Md5Hex(Challenge + LoginSalt() + Secret)));
    // Edit returns what its lambda returns, here whether the session was opened as a direct one.
    EXPECT_TRUE(FServer.Edit(
        [&](TTestServerState& State) { return State.Sessions.value(ClientId).Direct; }));
}

// Answers GetKeyValue with the name of the caller's user, or "(přímý)" over the direct
// connection, as an area that looks at its caller would.
class TCallerController : public TTestController
{
public:
    using TTestController::TTestController;

    // The server has already checked the login before dispatching, so Caller finds the session
    // here.
    QString GetKeyValue(TCID ClientID, const QString& Auth, const QString&) override
    {
        const TTestSession& Session = Caller(ClientID, Auth);
        return Session.Direct ? QStringLiteral("(přímý)") : Session.UserName;
    }
};

TEST(TestControllerCaller, HandlersSeeTheSessionOfTheirCaller)
{
    // Port 0 lets the kernel pick a free port. The factory puts TCallerController in place of the
    // default controller.
    TTestServer Server {TTestServerOptions {
        0, [](TTestServerState& State) { return std::make_unique<TCallerController>(State); }}};
    Server.Edit([](TTestServerState& State) {
        State.AddRemoteUser(QStringLiteral("Novak"), QStringLiteral("heslo"));
        State.MachineIdentifier = QStringLiteral("MW-0123456789");
    });
    const auto Lumerix = CreateControllerProxy(
        false, Server.Url(), std::make_shared<THTTPRIO>(Server.InProcessTransport()));
    TCID Remote = 0;
    QString Challenge;
    Lumerix->RemoteConnect(QStringLiteral("novak"), QStringLiteral("PC"), Remote, Challenge);
    const QString RemoteAuth = Md5Hex(Challenge + LoginSalt() + QStringLiteral("heslo"));
    TCID Direct = 0;
    Lumerix->DirectConnect(Direct, Challenge);
    const QString DirectAuth
        = Md5Hex(Challenge + LoginSalt() + Md5Hex(LoginSalt() + QStringLiteral("MW-0123456789")));
    EXPECT_EQ(Lumerix->GetKeyValue(Remote, RemoteAuth, QString()), QStringLiteral("Novak"));
    EXPECT_EQ(Lumerix->GetKeyValue(Direct, DirectAuth, QString()), QStringLiteral("(přímý)"));
}

TEST_F(TestControllerTest, UnknownOrForbiddenUsersGetNoSessionOrPassword)
{
    FServer.Edit([](TTestServerState& State) {
        State.AddRemoteUser(QStringLiteral("zakazany"), QStringLiteral("x"));
        State.RemoteUsers[QStringLiteral("zakazany")].Permited = false;
    });
    TCID ClientId = 0;
    QString Text;
    // Neither a user the server does not know nor one whose Permited is false may connect or ask
    // for a password.
    for (const QString& User : {QStringLiteral("nikdo"), QStringLiteral("zakazany")}) {
        SCOPED_TRACE(User.toStdString());
        EXPECT_THROW(
            FLumerix->RemoteConnect(User, QStringLiteral("PC"), ClientId, Text), ESoapFault);
        EXPECT_THROW(FLumerix->RequestConnect(User, QStringLiteral("PC"), Text), ESoapFault);
    }
    // RequestConnect gives the password of a permitted user as Text, again matching the name
    // regardless of case.
    FLumerix->RequestConnect(QStringLiteral("NOVAK"), QStringLiteral("PC"), Text);
    EXPECT_EQ(Text, QStringLiteral("heslo"));
    // None of the calls above, including the successful RequestConnect, leaves a session behind.
    EXPECT_TRUE(FServer.Edit([](TTestServerState& State) { return State.Sessions.isEmpty(); }));
}

TEST_F(TestControllerTest, JournalKeepsEveryCallWithItsArguments)
{
    FLumerix->ServerModuleStateMsg(smPortable);
    // An empty operation name matches every operation. Times(1) plays the fault once and then
    // removes it, so the first Version call faults and the second succeeds.
    FServer.InjectFault(QString(), TTestFault::SoapFault(QStringLiteral("vadný")).Times(1));
    EXPECT_THROW(FLumerix->Version(), ESoapFault);
    EXPECT_EQ(FLumerix->Version(), kInterfaceVersion.ToWord());

    const std::vector<TJournalEntry> Journal = FServer.Journal();
    // There are three entries because a call is journaled before its injected fault is taken, so
    // the faulted Version call is kept as well.
    ASSERT_EQ(Journal.size(), 3u);
    EXPECT_EQ(Journal[0].Operation, QStringLiteral("ServerModuleStateMsg"));
    // Arg finds the argument by the parameter's name in the operation's list.
    EXPECT_EQ(Journal[0].Arg(u"Module").AsEnum(), int(smPortable));
    EXPECT_EQ(FServer.Calls(QStringLiteral("Version")).size(), 2u);
    FServer.ClearJournal();
    EXPECT_TRUE(FServer.Journal().empty());
}

TEST_F(TestControllerTest, InProcessTransportPlaysTransportFaults)
{
    FServer.InjectFault(QStringLiteral("ServerName"), TTestFault::Drop().Times(1));
    // Over the in-process transport, a dropped answer becomes a broken-connection transport error.
    // A downed server gives a connection error, and after SetDown(false) the server listens again.
    EXPECT_THROW(FLumerix->ServerName(), ESoapTransportError);
    FServer.SetDown(true);
    EXPECT_THROW(FLumerix->ServerName(), ESoapTransportError);
    FServer.SetDown(false);
    EXPECT_EQ(FLumerix->ServerName(), QStringLiteral("Testovací server"));
}

// A given answer is what the server returns for the operation, here for one call; then its own.
TEST_F(TestControllerTest, AGivenAnswerIsReturnedForTheCallsItWasGivenFor)
{
    FServer.InjectFault(
        QStringLiteral("ServerName"), TTestFault::Answer(QStringLiteral("<jiný>")).Times(1));
    // For a string result, the given text replaces the server's answer. Both calls are still
    // journaled.
    EXPECT_EQ(FLumerix->ServerName(), QStringLiteral("<jiný>"));
    EXPECT_EQ(FLumerix->ServerName(), QStringLiteral("Testovací server"));
    EXPECT_EQ(FServer.Calls(QStringLiteral("ServerName")).size(), 2u);
}

// A fault given after some calls lets those calls of its operation pass, other operations not
// counted, then plays once.
TEST_F(TestControllerTest, AFaultGivenAfterSomeCallsPlaysAtTheNextOne)
{
    // After(2) lets two matching calls pass first. Trace: ServerName passes with 2 left, Version
    // is not counted, ServerName passes with 1 left, the third ServerName faults (its count goes 1
    // to 0 and the fault is removed), and the fourth is served normally.
    FServer.InjectFault(QStringLiteral("ServerName"),
        TTestFault::SoapFault(QStringLiteral("třetí")).After(2).Times(1));
    EXPECT_EQ(FLumerix->ServerName(), QStringLiteral("Testovací server"));
    EXPECT_EQ(FLumerix->Version(), kInterfaceVersion.ToWord());
    EXPECT_EQ(FLumerix->ServerName(), QStringLiteral("Testovací server"));
    EXPECT_THROW(FLumerix->ServerName(), ESoapFault);
    EXPECT_EQ(FLumerix->ServerName(), QStringLiteral("Testovací server"));
}

TEST_F(TestControllerTest, RefusesRequestsThatAreNotTheInterfacesCalls)
{
    const TSoapArgs NoArgs;
    // A request with no arguments is built by hand and each case alters one piece of it. The cases
    // are sent to Handle directly, bypassing the proxy's own checks.
    const QByteArray Version = WriteSoapRequest(QLatin1StringView(kControllerNamespace),
        LumerixControllerOperations()[FindLumerixControllerOperation(u"Version")].Soap, NoArgs);
    const struct
    {
        const char* What;
        TSoapHttpRequest Request;
        const char* Message;
    } Cases[] = {
        {"wrong action", {FServer.Url(), "urn:I_lxManager-LumerixController#ServerName", Version},
            "SOAPAction „urn:I_lxManager-LumerixController#ServerName“ neodpovídá operaci "
            "Version."},
        {"other namespace",
            {FServer.Url(), "urn:I_lxManager-LumerixController#Version",
                QByteArray(Version).replace("urn:I_lxManager", "urn:Other")},
            "Neznámý jmenný prostor „urn:Other-LumerixController“."},
        {"unknown operation",
            {FServer.Url(), "urn:I_lxManager-LumerixController#Verze",
                QByteArray(Version).replace("NS1:Version", "NS1:Verze")},
            "Neznámá operace Verze."},
        {"missing argument",
            {FServer.Url(), "urn:I_lxManager-LumerixController#ServerModulePort",
                QByteArray(Version).replace("NS1:Version", "NS1:ServerModulePort")},
            "Požadavek ServerModulePort neobsahuje parametr Module."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const TSoapHttpReply Reply = FServer.Handle(Case.Request);
        // Every refusal comes back as status 500 carrying a SOAP fault. ThrowIfSoapFault turns
        // that fault into the exception whose message is compared.
        EXPECT_EQ(Reply.StatusCode, 500);
        try {
            ThrowIfSoapFault(ReadSoapBodyEntry(Reply.Body));
            ADD_FAILURE() << "no fault";
        } catch (const ESoapFault& Fault) {
            EXPECT_EQ(Fault.Message(), QString::fromUtf8(Case.Message));
        }
    }
    // All of these refusals happen before the call would be journaled, so the journal stays empty.
    EXPECT_TRUE(FServer.Journal().empty());
}

}  // namespace
