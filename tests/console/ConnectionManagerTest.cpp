/*
 * Tests of TConnectionManager's login against a loopback test server, plus one check of the
 * machine identifier format. The Login fixture builds a manager whose hooks record the list's text
 * at each refill and page update into Shown, and record in Asked that an address was requested,
 * always declining it. UseSaved makes a single saved admin connection current. Each test calls
 * Connect or CheckRunning and then compares State, Result and Connected, the server's call journal
 * and the fixture's Messages.
 */
#include "console/ConnectionManager.h"

#include "console/soap/LoginSalt.h"
#include "console/soap/MachineIdentity.h"
#include "foundation/Hashes.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/server/TestServer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <sys/stat.h>

namespace {

// A login's visible outcome.
struct TOutcome
{
    TConnectionState State;
    QString Result;
    bool Connected;
};

class Login : public TConsoleFixture
{
protected:
    void SetUp() override
    {
        // The base fixture's SetUp runs first. The server is then given the admin/heslo user and
        // this machine's identifier, so that a saved login can succeed.
        TConsoleFixture::SetUp();
        // The loopback server is never slow here, however busy the machine.
        Manager.SlowServerMs = kNeverSlowMs;
        Server.Edit([](TTestServerState& State) {
            State.AddRemoteUser(QStringLiteral("admin"), QStringLiteral("heslo"));
            State.MachineIdentifier = MachineIdentifier();
        });
    }

    // A manager whose current connection is a saved one to the server as admin/Password.
    void UseSaved(const QString& Password)
    {
        TConnection Connection;
        Connection.Caption = QStringLiteral("Test");
        Connection.Address = QStringLiteral("127.0.0.1");
        Connection.Port = Server.Port();
        Connection.UserName = QStringLiteral("admin");
        Connection.Password = Password;
        // Items is replaced wholesale, so any entry from an earlier case sharing this manager is
        // dropped. Index 0 makes this entry current.
        Manager.List.Items = {Connection};
        Manager.List.Index = 0;
    }

    // Snapshots the three visible fields so that ExpectOutcome can check them together.
    TOutcome Outcome() const { return {Manager.State, Manager.Result, Manager.Connected}; }

    TTestServer Server;
    QStringList Shown;  // the list's current text at every refill and page update
    bool Asked = false;
    // The three hooks are, in order: the refill recorder, the address prompt, and the page update
    // recorder. The prompt returning false stands for the user cancelling it, which leaves the
    // manager in csConnecting.
    TConnectionManager Manager {TConnectionManager::THooks {
        [this] { Shown.append(Manager.CurrentItemText()); },
        [this](quint16&, QString&) {
            Asked = true;
            return false;
        },
        [this] { Shown.append(QStringLiteral("update:") + Manager.CurrentItemText()); }}};
};

// Uses EXPECT rather than ASSERT so that a mismatch in any of the three fields is reported, not
// just the first.
void ExpectOutcome(const TOutcome& Actual, TConnectionState State, const QString& Result, bool Connected)
{
    EXPECT_EQ(Actual.State, State);
    EXPECT_EQ(Actual.Result, Result);
    EXPECT_EQ(Actual.Connected, Connected);
}

}  // namespace

// The pattern requires "MW-" followed by ten digits, the first of them 0. An empty serial gives
// all zeros, exactly "MW-0000000000".
TEST(MachineIdentity, IdentifierIsMwAndTenDigitsBelowTwoToTheTwentyEighth)
{
    for (const QString& Serial : {QString(), QStringLiteral("1234-ABCD"), QStringLiteral("FFFF-FFFF"),
             MachineSerialText()}) {
        SCOPED_TRACE(Serial.toStdString());
        const QString Identifier = MachineIdentifierOf(Serial);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^MW-0\\d{9}$")).match(Identifier).hasMatch())
            << Identifier.toStdString();
    }
    EXPECT_EQ(MachineIdentifierOf(QString()), QStringLiteral("MW-0000000000"));
}

TEST_F(Login, SavedConnectionLogsInWithTheChallengeDigest)
{
    UseSaved(QStringLiteral("heslo"));
    Manager.Connect();
    ExpectOutcome(Outcome(), csOk, QStringLiteral("Připojeno"), true);
    // The confirmed login brings the active page up to date at once.
    EXPECT_EQ(Shown,
        QStringList({QStringLiteral("Test - Připojuji ..."), QStringLiteral("Test - Připojeno"),
            QStringLiteral("update:Test - Připojeno")}));

    // Exactly one RemoteConnect must reach the server, and it must carry the saved user name.
    const auto Connects = Server.Calls(QStringLiteral("RemoteConnect"));
    ASSERT_EQ(Connects.size(), 1u);
    EXPECT_EQ(Connects[0].Arg(u"UserName").AsString(), QStringLiteral("admin"));
    // Server.Edit returns its lambda's result: here the Auth value the server holds for the
    // manager's ClientId, which the manager must have computed identically.
    const QString Expected = Server.Edit([&](TTestServerState& State) {
        return State.Sessions.value(Manager.ClientId).Auth;
    });
    EXPECT_EQ(Manager.Auth, Expected);
    EXPECT_EQ(Manager.Auth.size(), 32);
    EXPECT_TRUE(Messages.isEmpty());

    // A new login ends the old session first.
    const TCID Old = Manager.ClientId;
    Manager.Connect();
    EXPECT_EQ(Server.Calls(QStringLiteral("Disconnect")).size(), 1u);
    // The old ClientId's session must be gone from the server's state, not merely reported as
    // ended.
    EXPECT_FALSE(Server.Edit([&](TTestServerState& State) { return State.Sessions.contains(Old); }));
}

TEST_F(Login, FailuresEndInTheConnectionListWithoutAMessage)
{
    struct TCase
    {
        const char* Name;
        std::function<void()> Arrange;
        QString Result;  // empty: any text
    };
    // An empty Result only requires some non-empty text. This fits cases whose wording depends on
    // how the failure surfaced.
    const TCase Cases[] = {
        {"wrong password", [this] { UseSaved(QStringLiteral("spatne")); },
            QStringLiteral("Server přihlášení odmítl")},
        {"server down",
            [this] {
                UseSaved(QStringLiteral("heslo"));
                Server.SetDown(true);
            },
            QString()},
        {"unknown user",
            [this] {
                UseSaved(QStringLiteral("heslo"));
                Manager.List.Items[0].UserName = QStringLiteral("nikdo");
            },
            QString()},
        // A stored port is never cut to 16 bits: 65536 + the server's port would reach it.
        {"port out of range",
            [this] {
                UseSaved(QStringLiteral("heslo"));
                // For example, with the server on port 8080, the stored port is 73616. Truncating
                // that to 16 bits would give back 8080 and connect, so the expected text must name
                // 73616.
                Manager.List.Items[0].Port = 65536 + Server.Port();
            },
            QStringLiteral("Uložené připojení má neplatný port %1 (platný je 1 až 65535)")
                .arg(65536 + Server.Port())},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Case.Arrange();
        Manager.Connect();
        EXPECT_EQ(Manager.State, csError);
        EXPECT_FALSE(Manager.Connected);
        EXPECT_FALSE(Manager.Result.isEmpty());
        if (!Case.Result.isEmpty()) {
            EXPECT_EQ(Manager.Result, Case.Result);
        }
        EXPECT_TRUE(Messages.isEmpty());
        // The server is brought back up after every case. Otherwise the cases after "server down"
        // would fail for the wrong reason.
        Server.SetDown(false);
    }
}

TEST_F(Login, OtherInterfaceVersionIsWarnedAboutAndUsed)
{
    // Version 0x0409 is shown to the user as "4.9": high byte 4, low byte 9. The login still
    // succeeds, with one warning message.
    Server.Edit([](TTestServerState& State) { State.Version = 0x0409; });
    UseSaved(QStringLiteral("heslo"));
    Manager.Connect();
    ExpectOutcome(Outcome(), csOk, QStringLiteral("Připojeno"), true);
    EXPECT_EQ(Messages, QStringList({QStringLiteral(
                            "Kontrolní centrum (ver. 4.10) je odlišné verze než připojený server (ver. 4.9)")}));
}

TEST_F(Login, DirectConnectionUsesTheAddressFileAndTheMachineSecret)
{
    // With the address file present, the direct connection uses DirectConnect without prompting.
    // It reports full access under the name "localhost".
    WriteLocalServerIni(Server.Port());
    Manager.Connect();
    ExpectOutcome(Outcome(), csOk, QStringLiteral("Připojeno"), true);
    EXPECT_EQ(Server.Calls(QStringLiteral("DirectConnect")).size(), 1u);
    EXPECT_FALSE(Asked);
    EXPECT_TRUE(Manager.FullAccess());
    EXPECT_EQ(Manager.ConnectionName(), QStringLiteral("localhost"));
}

TEST_F(Login, DirectConnectionWithoutAddressFileAsksAndCancelLeavesItConnecting)
{
    // No address file exists here, so the prompt hook runs and declines. The manager stays
    // csConnecting, writes no file and sends nothing to the server.
    Manager.Connect();
    EXPECT_TRUE(Asked);
    ExpectOutcome(Outcome(), csConnecting, QStringLiteral("Připojuji ..."), false);
    EXPECT_FALSE(QFile::exists(LocalServerIniFileName()));
    EXPECT_TRUE(Server.Journal().empty());
}

// A pipe in place of the address file is not waited on: the connection fails, naming the file,
// and the pipe stays.
TEST_F(Login, DirectConnectionWithAPipeForItsAddressFileFailsWithoutWaiting)
{
    const QString FileName = LocalServerIniFileName();
    // A FIFO opened for reading would block until a writer appears. The test therefore checks that
    // the manager fails with the file's name instead of opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(FileName).constData(), 0600), 0);
    Manager.Connect();
    EXPECT_FALSE(Asked);
    EXPECT_EQ(Manager.State, csError);
    EXPECT_FALSE(Manager.Connected);
    EXPECT_TRUE(Manager.Result.contains(FileName)) << Manager.Result.toStdString();
    EXPECT_TRUE(Server.Journal().empty());
    // The FIFO is left in place, still not a regular file.
    EXPECT_TRUE(QFileInfo(FileName).exists() && !QFileInfo(FileName).isFile());
}

// A link in place of the address file, even one that points nowhere, is refused before the
// console asks for the address: nothing is written through it.
TEST_F(Login, DirectConnectionWithALinkForItsAddressFileNeitherAsksNorWritesThroughIt)
{
    const QString FileName = LocalServerIniFileName();
    // Target is never created, so the link dangles.
    const QString Target = FScratch.File(QStringLiteral("elsewhere.ini"));
    ASSERT_TRUE(QFile::link(Target, FileName));
    Manager.Connect();
    EXPECT_FALSE(Asked);
    EXPECT_EQ(Manager.State, csError);
    EXPECT_EQ(Manager.Result,
        QStringLiteral("Soubor „%1“ není obyčejný soubor, ale symbolický odkaz.").arg(FileName));
    // Nothing was created at the link's target, so no write went through the link.
    EXPECT_FALSE(QFileInfo::exists(Target));
    EXPECT_TRUE(QFileInfo(FileName).isSymLink());
    EXPECT_TRUE(Server.Journal().empty());
}

// A port is taken only as a number from 1 to 65535: no other text is cut to 16 bits or read as 0.
TEST_F(Login, DirectConnectionRefusesAPortOutsideItsRange)
{
    const QString FileName = LocalServerIniFileName();
    // The values tried are: above 65535, not a number, negative, zero and empty. Each rewrites the
    // whole file with this Port and an empty SSLUrl. The expected message quotes the stored text
    // exactly as written.
    for (const QString& Stored : {QString::number(65536 + Server.Port()), QStringLiteral("abc"),
             QStringLiteral("-1"), QStringLiteral("0"), QString()}) {
        SCOPED_TRACE(Stored.toStdString());
        QFile File(FileName);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write("[Lumerix]\nPort=" + Stored.toUtf8() + "\nSSLUrl=\n");
        File.close();
        Manager.Connect();
        EXPECT_FALSE(Asked);
        EXPECT_EQ(Manager.State, csError);
        EXPECT_EQ(Manager.Result,
            QStringLiteral("Soubor „%1“ uvádí neplatný port „%2“ (platný je 1 až 65535).")
                .arg(FileName, Stored));
        EXPECT_TRUE(Server.Journal().empty());
    }
}

// The file the console writes after asking is the user's own and reads back as it was given.
TEST_F(Login, DirectConnectionWritesTheAddressFileItAskedForPrivately)
{
    // This manager gets only two hooks: a no-op refill and a prompt that supplies the server's
    // port and accepts. So the file is written from the answer.
    TConnectionManager Asking {TConnectionManager::THooks {[] {},
        [this](quint16& Port, QString&) {
            Port = quint16(Server.Port());
            return true;
        }}};
    Asking.SlowServerMs = kNeverSlowMs;
    Asking.Connect();
    ExpectOutcome({Asking.State, Asking.Result, Asking.Connected}, csOk, QStringLiteral("Připojeno"), true);
    struct stat Status
    {
    };
    // lstat rather than stat, so a link in the file's place would fail S_ISREG instead of
    // reporting its target.
    ASSERT_EQ(::lstat(QFile::encodeName(LocalServerIniFileName()).constData(), &Status), 0);
    EXPECT_TRUE(S_ISREG(Status.st_mode));
    // Masked to the permission bits, the mode must be 0600: read and write for the owner only.
    EXPECT_EQ(Status.st_mode & 07777, 0600u);
    QSettings Ini(LocalServerIniFileName(), QSettings::IniFormat);
    EXPECT_EQ(Ini.value(QStringLiteral("Lumerix/Port")).toInt(), Server.Port());
    EXPECT_EQ(Ini.value(QStringLiteral("Lumerix/SSLUrl")).toString(), QString());
}

TEST_F(Login, WatchMarksAnErrorWhenTheServerStopsAndALoginRecoversIt)
{
    UseSaved(QStringLiteral("heslo"));
    Manager.Connect();
    ASSERT_TRUE(Manager.Connected);
    // While the server is up, a check leaves the connection as it was.
    Manager.CheckRunning();
    ExpectOutcome(Outcome(), csOk, QStringLiteral("Připojeno"), true);

    Server.SetDown(true);
    Shown.clear();
    Manager.CheckRunning();
    EXPECT_EQ(Manager.State, csError);
    EXPECT_FALSE(Manager.Connected);
    // Losing the server triggers exactly one refill, still showing the saved caption.
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Test - "))) << Shown[0].toStdString();
    // Not connected any more: the watch asks nothing.
    const size_t Calls = Server.Journal().size();
    // Once disconnected, CheckRunning sends no call; the journal size stays the same.
    Manager.CheckRunning();
    EXPECT_EQ(Server.Journal().size(), Calls);

    Server.SetDown(false);
    Manager.Connect();
    ExpectOutcome(Outcome(), csOk, QStringLiteral("Připojeno"), true);
    Manager.CheckRunning();
    EXPECT_TRUE(Manager.Connected);
}

TEST_F(Login, WatchMarksARefusedSessionAsAnError)
{
    UseSaved(QStringLiteral("heslo"));
    Manager.Connect();
    // Dropping every session makes the server refuse the existing ClientId. The result text is the
    // same as for a wrong password.
    Server.Edit([](TTestServerState& State) { State.Sessions.clear(); });
    Manager.CheckRunning();
    ExpectOutcome(Outcome(), csError, QStringLiteral("Server přihlášení odmítl"), false);
}

namespace {

// A store whose reads fail until it is healed.
class TUnreadableStore : public TSecretStore
{
public:
    bool Read(const QString&, QString& Secret) override
    {
        if (!Healed)
            return false;
        Secret = QStringLiteral("heslo");
        return true;
    }
    bool Write(const QString&, const QString&) override { return true; }
    bool Remove(const QString&) override { return true; }

    bool Healed = false;
};

}  // namespace

TEST_F(Login, PasswordThatCouldNotBeReadIsLookedUpAgainAndNeverSentEmpty)
{
    // An empty password marked PasswordUnread must be fetched again from Secrets at each Connect.
    // It is never sent as the empty string.
    UseSaved(QString());
    Manager.List.Items[0].PasswordUnread = true;
    TUnreadableStore Store;
    Manager.Secrets = &Store;

    Manager.Connect();
    ExpectOutcome(Outcome(), csError, QStringLiteral("Uložené heslo připojení nelze přečíst"), false);
    // The failed read stops the login before any call reaches the server.
    EXPECT_TRUE(Server.Journal().empty());

    Store.Healed = true;
    Manager.Connect();
    ExpectOutcome(Outcome(), csOk, QStringLiteral("Připojeno"), true);
    // A successful reread clears PasswordUnread on the saved entry.
    EXPECT_FALSE(Manager.List.Items[0].PasswordUnread);
}
