/*
 * Checks the LumerixController SOAP client in two ways. First it compares the operation table,
 * entry by entry, with a text listing of the interface's operations read from the source tree.
 * Then it makes real calls through a proxy from CreateControllerProxy to a loopback TTestServer
 * whose controller is TEchoController, so values go to the server and come back. For values that
 * only travel one way, it reads the server's call journal instead. The fixture keeps its own curl
 * transport and RIO under the proxy, which lets SetTimeout change later calls; most tests Login
 * first to get the client identifier and authentication string.
 */
#include "console/soap/LumerixController.h"

#include "console/soap/ControllerFactory.h"
#include "console/soap/LoginSalt.h"
#include "foundation/Hashes.h"
#include "platform/soap/CurlTransport.h"
#include "platform/soap/HTTPRIO.h"
#include "platform/soap/SoapError.h"
#include "tests/server/TestServer.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// ---- the operation table against the interface's list of operations --------------------------

struct TListedOperation
{
    QString Name;
    QStringList Params;  // "[kind ]Name: Type" as listed
    QString Result;
    // Set when the listed line ends in "— open"; only operations without this flag lead with the
    // ClientID and Auth pair.
    bool Open = false;
};

// The file is found through the LUMERIX_SOURCE_DIR environment variable. If it is missing, the
// empty result fails the count assertion instead of crashing. Each line that is not blank and not
// a # comment reads Name(params) → Result — open, with params split on "; ". For example,
// "Foo(const A: string; out B: Integer) → Boolean — open" gives Foo, two params, Boolean and Open.
std::vector<TListedOperation> ReadListedOperations()
{
    QFile File(qEnvironmentVariable("LUMERIX_SOURCE_DIR")
        + QStringLiteral("/tests/console/soap/LumerixControllerOperations.txt"));
    if (!File.open(QIODevice::ReadOnly))
        return {};
    std::vector<TListedOperation> Operations;
    for (const QString& Line : QString::fromUtf8(File.readAll()).split(u'\n')) {
        if (Line.trimmed().isEmpty() || Line.startsWith(u'#'))
            continue;
        TListedOperation Operation;
        const qsizetype Open = Line.indexOf(u'(');
        const qsizetype Close = Line.indexOf(u')');
        Operation.Name = Line.left(Open);
        const QString Params = Line.mid(Open + 1, Close - Open - 1);
        if (!Params.isEmpty())
            Operation.Params = Params.split(QStringLiteral("; "));
        QString Tail = Line.mid(Close + 1).trimmed();
        if (Tail.endsWith(QStringLiteral("— open"))) {
            Operation.Open = true;
            // The six characters are the dash, the space and the four letters. Any space left
            // before them is trimmed with the result below.
            Tail.chop(6);
        }
        // The arrow is a single QChar, so mid(1) drops it. Lines without an arrow leave Result
        // empty.
        if (Tail.startsWith(QStringLiteral("→")))
            Operation.Result = Tail.mid(1).trimmed();
        Operations.push_back(Operation);
    }
    return Operations;
}

// Spells a parameter as the listing does. Kind indexes Kinds, so 0 adds no prefix and 1 to 3 add
// const, var and out; Kind must lie in 0..3.
QString ParamText(const TSoapParamInfo& Param)
{
    static const char* const Kinds[] = {"", "const ", "var ", "out "};
    return QLatin1StringView(Kinds[Param.Kind]) + QLatin1StringView(Param.Name)
        + QStringLiteral(": ") + QLatin1StringView(Param.TypeName);
}

// The listing must hold exactly 189 operations, and the table the same count in the same order.
// For each entry, Find must map the name back to its own index.
TEST(LumerixController, OperationTableHasEveryListedOperationAsSpelled)
{
    const std::vector<TListedOperation> Listed = ReadListedOperations();
    const auto Table = LumerixControllerOperations();
    ASSERT_EQ(Listed.size(), 189u);
    ASSERT_EQ(Table.size(), Listed.size());
    for (size_t Index = 0; Index < Listed.size(); ++Index) {
        const TListedOperation& Expected = Listed[Index];
        const TLumerixControllerOperation& Actual = Table[Index];
        SCOPED_TRACE(Expected.Name.toStdString());
        EXPECT_EQ(QLatin1StringView(Actual.Soap.Name), Expected.Name);
        EXPECT_EQ(Actual.Open, Expected.Open);
        EXPECT_EQ(QLatin1StringView(Actual.Soap.ResultTypeName), Expected.Result);
        QStringList Params;
        for (const TSoapParamInfo& Param : Actual.Soap.Params)
            Params.append(ParamText(Param));
        if (!Expected.Open) {
            // The listing leaves out the ClientID and Auth pair that every non-open operation
            // starts with. The pair is checked and taken off before the rest is compared, and
            // ASSERT_GE stops the test before takeFirst could run on too short a list.
            ASSERT_GE(Params.size(), 2);
            EXPECT_EQ(Params.takeFirst(), QStringLiteral("const ClientID: TCID"));
            EXPECT_EQ(Params.takeFirst(), QStringLiteral("const Auth: string"));
        }
        EXPECT_EQ(Params, Expected.Params);
        EXPECT_EQ(FindLumerixControllerOperation(Expected.Name), int(Index));
    }
}

// ---- calls through the loopback server --------------------------------------------------------

// Serves a few operations by echoing what it received, so that every wire type travels to the
// server and back.
class TEchoController : public TTestController
{
public:
    using TTestController::TTestController;

    // Returns the key, so a string makes the round trip.
    QString GetKeyValue(TCID, const QString&, const QString& aKey) override { return aKey; }
    // Stores Value where Version reads it; the test sends 65535 to check the full word.
    void SetAppVersion(
        TCID, const QString&, const QString&, TAppVersionKind, quint16 Value) override
    {
        FState.Version = Value;
    }
    void SetAppActive(TCID, const QString&, const QString&, bool Value) override
    {
        // The Boolean comes back through ServerIsSingle.
        FState.ServerIsSingle = Value;
    }
    void SyncProjectServerDelete(TCID, const QString&, const QString&, TServerId ServerId) override
    {
        // The 32-bit id comes back through ServerId.
        FState.ServerId = ServerId;
    }
    // Casts the module to a state with the same ordinal, so the test expects smWeb to come back as
    // ssSuspend.
    TServerState ServerModuleState(TServerModule Module) override
    {
        return static_cast<TServerState>(Module);
    }
    void SetArchiveAutoTime(TCID, const QString&, const QString&, TTime Value) override
    {
        FTime = Value;
    }
    TTime GetArchiveAutoTime(TCID, const QString&, const QString&) override { return FTime; }
    // Byte values 0 to 255, repeated FromNumber times: 3 gives 768 bytes with 0xFF at index 255,
    // and 0 gives an empty array, so NUL and high bytes must survive.
    QByteArray LogDownload(TCID, const QString&, qint32 FromNumber) override
    {
        QByteArray Bytes;
        for (int Byte = 0; Byte < 256; ++Byte)
            Bytes.append(char(Byte));
        return Bytes.repeated(FromNumber);
    }
    // Splits on '|', so one string comes back as a list; the test's items contain no '|'.
    QStringList DatabaseListTables(TCID, const QString&, const QString& Database) override
    {
        return Database.split(u'|');
    }
    // FileMark goes up by one and Count doubles, so the client must see both var values changed.
    void LogFileInfo(TCID, const QString&, qint32& FileMark, qint32& Count) override
    {
        FileMark += 1;
        Count *= 2;
    }
    // Echoes Data into the out parameter Err and returns true only for CRC 4294967295. One call
    // therefore checks true with text and another false with empty text.
    bool UpdateFileAddPart(TCID, const QString&, const QString&, qint32, qint32,
        const QString& Data, quint32 Crc, QString& Err) override
    {
        Err = Data;
        return Crc == 4294967295u;
    }

    // Received values are read from the journal.
    void UpdateFileAccept(
        TCID, const QString&, const QString&, qint32, qint64, quint32, TDateTime) override
    {
    }
    void PostMessage(TCID, const QString&, TCID, TAscMsgType, const QString&) override { }
    void PluginSetup(TCID, const QString&, const QString&, THandle) override { }

private:
    // Holds the value set by SetArchiveAutoTime for GetArchiveAutoTime to return.
    TTime FTime;
};

class LumerixControllerCalls : public testing::Test
{
protected:
    // Adds the remote user admin on the server and builds the proxy over FRio. FServer, FTransport
    // and FRio are declared earlier, so they already exist when the constructor body runs.
    LumerixControllerCalls()
    {
        FServer.Edit([](TTestServerState& State) {
            State.AddRemoteUser(QStringLiteral("admin"), QStringLiteral("tajné"));
        });
        FLumerix = CreateControllerProxy(false, FServer.Url(), FRio);
    }

    // Logs in as a saved connection and keeps the client identifier and authentication string.
    void Login()
    {
        // RemoteConnect fills FClientId and a challenge. The authentication string is the MD5 hex
        // of challenge, LoginSalt and password in that order, and IsRunning confirms it is
        // accepted.
        QString Challenge;
        FLumerix->RemoteConnect(
            QStringLiteral("admin"), QStringLiteral("PC"), FClientId, Challenge);
        FAuth = Md5Hex(Challenge + LoginSalt() + QStringLiteral("tajné"));
        ASSERT_TRUE(FLumerix->IsRunning(FClientId, FAuth));
    }

    void SetTimeout(int Milliseconds)
    {
        // Replaces all transport options with defaults plus the timeout. Because FRio shares
        // FTransport, the change applies to the proxy's later calls.
        TCurlTransportOptions Options;
        Options.TimeoutMs = Milliseconds;
        FTransport->SetOptions(Options);
    }

    // The factory gives the server a TEchoController built over its state.
    TTestServer FServer {TTestServerOptions {
        0, [](TTestServerState& State) { return std::make_unique<TEchoController>(State); }}};
    std::shared_ptr<TCurlSoapTransport> FTransport = std::make_shared<TCurlSoapTransport>();
    std::shared_ptr<THTTPRIO> FRio = std::make_shared<THTTPRIO>(FTransport);
    std::shared_ptr<LumerixController> FLumerix;
    TCID FClientId = 0;
    QString FAuth;
};

TEST_F(LumerixControllerCalls, EveryWireTypeTravelsBothWays)
{
    Login();
    // Covers the empty string, markup characters with a CDATA end marker, CR LF, tab and trailing
    // spaces that XML could otherwise normalise, and characters beyond the BMP, which are stored
    // as surrogate pairs.
    const QString Texts[] = {
        QString(),
        QStringLiteral("<&\"'> ]]> &amp;"),
        QStringLiteral("řádek\r\ndruhý\ttab  "),
        QStringLiteral("mimo BMP: ") + QString::fromUcs4(U"\U0001F600\U00020000"),
    };
    for (const QString& Text : Texts) {
        SCOPED_TRACE(Text.toStdString());
        EXPECT_EQ(FLumerix->GetKeyValue(FClientId, FAuth, Text), Text);
    }

    FLumerix->SetAppVersion(FClientId, FAuth, QStringLiteral("APP"), avkApp, 65535);
    EXPECT_EQ(FLumerix->Version(), 65535);
    FLumerix->SetAppActive(FClientId, FAuth, QStringLiteral("APP"), true);
    EXPECT_TRUE(FLumerix->ServerIsSingle());
    FLumerix->SetAppActive(FClientId, FAuth, QStringLiteral("APP"), false);
    EXPECT_FALSE(FLumerix->ServerIsSingle());
    FLumerix->SyncProjectServerDelete(FClientId, FAuth, QStringLiteral("P"), 4294967295u);
    EXPECT_EQ(FLumerix->ServerId(), 4294967295u);
    EXPECT_EQ(FLumerix->ServerModuleState(smWeb), ssSuspend);
    // 23/24 of a day is 23:00.
    FLumerix->SetArchiveAutoTime(FClientId, FAuth, QStringLiteral("APP"), TTime(23.0 / 24));
    EXPECT_EQ(
        FLumerix->GetArchiveAutoTime(FClientId, FAuth, QStringLiteral("APP")), TTime(23.0 / 24));

    const QByteArray Bytes = FLumerix->LogDownload(FClientId, FAuth, 3);
    ASSERT_EQ(Bytes.size(), 768);
    EXPECT_EQ(Bytes.at(255), char(0xFF));
    EXPECT_TRUE(FLumerix->LogDownload(FClientId, FAuth, 0).isEmpty());
    const QStringList Tables
        = {QStringLiteral("a<&>"), QString(), QString::fromUcs4(U"\U0001F600")};
    EXPECT_EQ(FLumerix->DatabaseListTables(FClientId, FAuth, Tables.join(u'|')), Tables);

    // Int64, date-time and enumerations only go to the server: the journal shows what arrived.
    const TDateTime Stamp(45292 + 45296789 / 86400000.0);
    // -9000000000000 does not fit 32 bits, so it tests both the sign and the width of Int64.
    FLumerix->UpdateFileAccept(
        FClientId, FAuth, QStringLiteral("P"), -1, -9000000000000LL, 0, Stamp);
    FLumerix->PostMessage(FClientId, FAuth, 7, mtUpdateCodeBook, QStringLiteral("zpráva"));
    // The largest 64-bit unsigned value.
    FLumerix->PluginSetup(FClientId, FAuth, QStringLiteral("{P}"), 18446744073709551615ULL);
    // at(0) is the operation's first journal entry; arguments are looked up by their wire names.
    const TJournalEntry Accept = FServer.Calls(QStringLiteral("UpdateFileAccept")).at(0);
    EXPECT_EQ(Accept.Arg(u"Size").AsInt64(), -9000000000000LL);
    EXPECT_EQ(Accept.Arg(u"Id").AsInteger(), -1);
    EXPECT_EQ(Accept.Arg(u"DateTime").AsDateTime(), Stamp);
    const TJournalEntry Post = FServer.Calls(QStringLiteral("PostMessage")).at(0);
    EXPECT_EQ(Post.Arg(u"MsgType").AsEnum(), int(mtUpdateCodeBook));
    EXPECT_EQ(Post.Arg(u"Recipient").AsCardinal(), 7u);
    EXPECT_EQ(FServer.Calls(QStringLiteral("PluginSetup")).at(0).Arg(u"hApplication").AsUInt64(),
        18446744073709551615ULL);
}

TEST_F(LumerixControllerCalls, VarAndOutParametersComeBack)
{
    Login();
    qint32 FileMark = -5;
    qint32 Count = 21;
    FLumerix->LogFileInfo(FClientId, FAuth, FileMark, Count);
    EXPECT_EQ(FileMark, -4);
    EXPECT_EQ(Count, 42);
    const TJournalEntry Sent = FServer.Calls(QStringLiteral("LogFileInfo")).at(0);
    // The journal keeps the -5 that was sent, while the client now holds -4.
    EXPECT_EQ(Sent.Arg(u"FileMark").AsInteger(), -5);

    // Err starts as stale to prove the out value replaces it. The second call then clears it with
    // empty Data.
    QString Err = QStringLiteral("stale");
    EXPECT_TRUE(FLumerix->UpdateFileAddPart(
        FClientId, FAuth, QStringLiteral("P"), 1, 2, QStringLiteral("data <&>"), 4294967295u, Err));
    EXPECT_EQ(Err, QStringLiteral("data <&>"));
    EXPECT_FALSE(FLumerix->UpdateFileAddPart(
        FClientId, FAuth, QStringLiteral("P"), 1, 2, QString(), 0, Err));
    EXPECT_EQ(Err, QString());
}

struct TFailureCase
{
    const char* What;
    TTestFault Fault;
    const char* Message;  // the start of the exception's text
};

TEST_F(LumerixControllerCalls, FailuresBecomeExceptionsWithReadableTexts)
{
    // A SOAP fault must keep the server's text exactly. HTTP 500 and a dropped connection are
    // checked only by how their message begins.
    const TFailureCase Cases[] = {
        {"SOAP fault", TTestFault::SoapFault(QStringLiteral("Databáze „X“ neexistuje <chyba>")),
            "Databáze „X“ neexistuje <chyba>"},
        {"HTTP 500 without a body", TTestFault::Http500(),
            "Server odpověděl na volání ServerName chybou HTTP 500."},
        {"dropped connection", TTestFault::Drop(), "Spojení se serverem"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        // Clearing first leaves only this case's fault on ServerName.
        FServer.ClearFaults();
        FServer.InjectFault(QStringLiteral("ServerName"), Case.Fault);
        try {
            FLumerix->ServerName();
            ADD_FAILURE() << "no exception";
        } catch (const ESoapFault& Fault) {
            // The server's own text follows a sentence that names the operation.
            EXPECT_EQ(Fault.FaultString(), QString::fromUtf8(Case.Message));
            EXPECT_EQ(Fault.Message(),
                QStringLiteral("Server při volání ServerName ohlásil chybu: ") + QString::fromUtf8(Case.Message));
        } catch (const ESoapError& Error) {
            EXPECT_TRUE(Error.Message().startsWith(QString::fromUtf8(Case.Message)))
                << Error.what();
        }
    }
    FServer.ClearFaults();
    // With no fault set, the same proxy answers normally again.
    EXPECT_EQ(FLumerix->ServerName(), QStringLiteral("Testovací server"));
}

TEST_F(LumerixControllerCalls, TimeOutIsReportedAsSuch)
{
    // A 500 ms limit against a 600 s delay; Times(1) limits the delay to a single call.
    SetTimeout(500);
    FServer.InjectFault(QStringLiteral("Version"), TTestFault::Delay(600000).Times(1));
    try {
        FLumerix->Version();
        ADD_FAILURE() << "no exception";
    } catch (const ESoapTransportError& Error) {
        EXPECT_EQ(Error.Kind(), ESoapTransportError::tkTimeout);
        EXPECT_TRUE(Error.Message().contains(FServer.Url())) << Error.what();
    }
}

TEST_F(LumerixControllerCalls, ServerDownRefusesTheConnectionUntilItIsBack)
{
    // While down, the server refuses connections. The message must begin with a sentence naming
    // the server's URL, and the same proxy works again once the server is back.
    FServer.SetDown(true);
    try {
        FLumerix->Version();
        ADD_FAILURE() << "no exception";
    } catch (const ESoapTransportError& Error) {
        EXPECT_EQ(Error.Kind(), ESoapTransportError::tkConnect);
        EXPECT_TRUE(Error.Message().startsWith(
            QStringLiteral("Nelze se připojit k serveru ") + FServer.Url()))
            << Error.what();
    }
    FServer.SetDown(false);
    EXPECT_EQ(FLumerix->Version(), kInterfaceVersion.ToWord());
}

TEST_F(LumerixControllerCalls, OperationNotServedYetAnswersAFaultSayingSo)
{
    // The test server does not serve SetKeyValue, so it answers with a fault naming the operation,
    // wrapped in the usual client sentence.
    Login();
    try {
        FLumerix->SetKeyValue(FClientId, FAuth, QStringLiteral("Klic"), QStringLiteral("hodnota"));
        ADD_FAILURE() << "no exception";
    } catch (const ESoapFault& Fault) {
        EXPECT_EQ(Fault.FaultString(),
            QStringLiteral("Operace SetKeyValue není na tomto serveru obsloužena."));
        EXPECT_EQ(Fault.Message(),
            QStringLiteral("Server při volání SetKeyValue ohlásil chybu: Operace SetKeyValue není na "
                           "tomto serveru obsloužena."));
    }
}

}  // namespace
