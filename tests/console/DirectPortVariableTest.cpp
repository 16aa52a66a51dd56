// The direct local connection's port given for one run in the environment (kDirectPortVariable),
// in place of the address file, which stays as it was, and beside it the loopback address it asks
// (kDirectHostVariable).

#include "console/ConnectionManager.h"

#include "console/soap/MachineIdentity.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/server/TestServer.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>

namespace {

class DirectPortVariable : public TConsoleFixture
{
protected:
    void SetUp() override
    {
        TConsoleFixture::SetUp();
        Manager.SlowServerMs = kNeverSlowMs;
        FHadOld = qEnvironmentVariableIsSet(kDirectPortVariable);
        FOld = qgetenv(kDirectPortVariable);
        FHadOldHost = qEnvironmentVariableIsSet(kDirectHostVariable);
        FOldHost = qgetenv(kDirectHostVariable);
        qunsetenv(kDirectHostVariable);
        Server.Edit([](TTestServerState& State) { State.MachineIdentifier = MachineIdentifier(); });
    }

    void TearDown() override
    {
        if (FHadOld)
            qputenv(kDirectPortVariable, FOld);
        else
            qunsetenv(kDirectPortVariable);
        if (FHadOldHost)
            qputenv(kDirectHostVariable, FOldHost);
        else
            qunsetenv(kDirectHostVariable);
        TConsoleFixture::TearDown();
    }

    static void Give(const QByteArray& Value) { qputenv(kDirectPortVariable, Value); }
    static void GiveHost(const QByteArray& Value) { qputenv(kDirectHostVariable, Value); }

    // The user's own address file, pointing elsewhere, over SSL.
    QByteArray WriteOwnFile() const
    {
        const QByteArray Text = "[Lumerix]\nPort=1\nSSLUrl=https://elsewhere.invalid/\n";
        QFile File(LocalServerIniFileName());
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Text);
        return Text;
    }

    QByteArray FileText() const
    {
        QFile File(LocalServerIniFileName());
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(missing)");
    }

    TTestServer Server;
    bool Asked = false;
    TConnectionManager Manager {TConnectionManager::THooks {[] {},
        [this](quint16&, QString&) {
            Asked = true;
            return false;
        }}};
    bool FHadOld = false;
    QByteArray FOld;
    bool FHadOldHost = false;
    QByteArray FOldHost;
};

}  // namespace

// The given port is the one the console connects to, over plain HTTP, whatever the user's file
// says, and the file is left byte for byte as it was.
TEST_F(DirectPortVariable, TheGivenPortStandsInPlaceOfTheFileAndTheFileStays)
{
    const QByteArray Own = WriteOwnFile();
    Give(QByteArray::number(Server.Port()));
    Manager.Connect();
    EXPECT_EQ(Manager.State, csOk) << Manager.Result.toStdString();
    EXPECT_TRUE(Manager.Connected);
    EXPECT_TRUE(Manager.SSLUrl.isEmpty());
    EXPECT_EQ(Server.Calls(QStringLiteral("DirectConnect")).size(), 1u);
    EXPECT_FALSE(Asked);
    EXPECT_EQ(FileText(), Own);
}

// Without a file the console neither asks for the address nor writes a file.
TEST_F(DirectPortVariable, WithoutAFileNothingIsAskedOrWritten)
{
    Give(QByteArray::number(Server.Port()));
    Manager.Connect();
    EXPECT_EQ(Manager.State, csOk) << Manager.Result.toStdString();
    EXPECT_FALSE(Asked);
    EXPECT_FALSE(QFileInfo::exists(LocalServerIniFileName()));
}

// A value that is no port from 1 to 65535 fails the connection with its reason; nothing is called,
// asked or written, and the file is not used in its place.
TEST_F(DirectPortVariable, AValueThatIsNoPortFailsTheConnection)
{
    const QByteArray Own = WriteOwnFile();
    for (const QByteArray& Value : {QByteArray::number(65536 + Server.Port()), QByteArray("0"),
             QByteArray("-1"), QByteArray("abc"), QByteArray("84 04"), QByteArray(" ")}) {
        SCOPED_TRACE(Value.toStdString());
        Give(Value);
        Manager.Connect();
        EXPECT_EQ(Manager.State, csError);
        EXPECT_FALSE(Manager.Connected);
        EXPECT_EQ(Manager.Result,
            QStringLiteral("Proměnná prostředí LUMERIX_DIRECT_PORT uvádí neplatný port „%1“ "
                           "(platný je 1 až 65535).")
                .arg(QString::fromUtf8(Value)));
        EXPECT_TRUE(Server.Journal().empty());
        EXPECT_FALSE(Asked);
        EXPECT_EQ(FileText(), Own);
    }
}

// An empty value is no value: the file is read as without the variable.
TEST_F(DirectPortVariable, AnEmptyValueLeavesTheFileInUse)
{
    WriteLocalServerIni(Server.Port());
    Give(QByteArray());
    Manager.Connect();
    EXPECT_EQ(Manager.State, csOk) << Manager.Result.toStdString();
    EXPECT_EQ(Server.Calls(QStringLiteral("DirectConnect")).size(), 1u);
}

// The given loopback address is the one asked, not "localhost", which may reach another program
// on the same port of the other loopback address first: here one on [::1] that never answers.
TEST_F(DirectPortVariable, TheGivenHostIsTheAddressAsked)
{
    QTcpServer Other;
    if (!Other.listen(QHostAddress::LocalHostIPv6, Server.Port()))
        GTEST_SKIP() << "no IPv6 loopback address here: " << Other.errorString().toStdString();
    // A connection to it is in its backlog, or taken in by the events that ran while a call
    // waited, once the calls have ended.
    const auto Reached
        = [&Other] { return Other.hasPendingConnections() || Other.waitForNewConnection(0); };
    Give(QByteArray::number(Server.Port()));
    GiveHost("127.0.0.1");
    Manager.Connect();
    EXPECT_EQ(Manager.State, csOk) << Manager.Result.toStdString();
    EXPECT_EQ(Server.Calls(QStringLiteral("DirectConnect")).size(), 1u);
    EXPECT_FALSE(Reached());

    // An IPv6 address is asked in the URL's brackets; the program there does not answer, so the
    // login fails when its call gives up.
    GiveHost("::1");
    Manager.QuickCallTimeoutMs = 1000;
    Manager.Connect();
    EXPECT_EQ(Manager.State, csError);
    EXPECT_TRUE(Reached()) << Manager.Result.toStdString();
    EXPECT_EQ(Server.Calls(QStringLiteral("DirectConnect")).size(), 1u);
}

// A value that is no loopback address (a name included: it could resolve anywhere) fails the
// connection with its reason; nothing is called.
TEST_F(DirectPortVariable, AHostThatIsNoLoopbackAddressFailsTheConnection)
{
    Give(QByteArray::number(Server.Port()));
    for (const QByteArray& Value :
        {QByteArray("localhost"), QByteArray("192.0.2.1"), QByteArray("::ffff:192.0.2.1"),
            QByteArray("127.0.0.1:8404"), QByteArray("[::1]"), QByteArray(" ")}) {
        SCOPED_TRACE(Value.toStdString());
        GiveHost(Value);
        Manager.Connect();
        EXPECT_EQ(Manager.State, csError);
        EXPECT_EQ(Manager.Result,
            QStringLiteral("Proměnná prostředí LUMERIX_DIRECT_HOST uvádí neplatnou adresu „%1“ "
                           "(platná je adresa zpětné smyčky, jako 127.0.0.1).")
                .arg(QString::fromUtf8(Value)));
        EXPECT_TRUE(Server.Journal().empty());
    }
}

// Without the port variable the address variable is not read: the address file's connection
// stays as it was.
TEST_F(DirectPortVariable, TheHostIsReadOnlyWithThePort)
{
    WriteLocalServerIni(Server.Port());
    GiveHost("192.0.2.1");
    Manager.Connect();
    EXPECT_EQ(Manager.State, csOk) << Manager.Result.toStdString();
    EXPECT_EQ(Server.Calls(QStringLiteral("DirectConnect")).size(), 1u);
}
