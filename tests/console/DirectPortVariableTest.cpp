// The direct local connection's port given for one run in the environment (kDirectPortVariable),
// in place of the address file, which stays as it was.

#include "console/ConnectionManager.h"

#include "console/soap/MachineIdentity.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/server/TestServer.h"

#include <QFile>
#include <QFileInfo>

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
        Server.Edit([](TTestServerState& State) { State.MachineIdentifier = MachineIdentifier(); });
    }

    void TearDown() override
    {
        if (FHadOld)
            qputenv(kDirectPortVariable, FOld);
        else
            qunsetenv(kDirectPortVariable);
        TConsoleFixture::TearDown();
    }

    static void Give(const QByteArray& Value) { qputenv(kDirectPortVariable, Value); }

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
            QStringLiteral("Proměnná prostředí LUMERIX_DIRECT_PORT uvádí neplatný port \"%1\" "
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
