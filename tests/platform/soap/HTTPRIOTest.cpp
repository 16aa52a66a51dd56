/*
 * Tests THTTPRIO calls. Most tests go through the fixture's in-process transport, which records
 * each request and answers with FReply. The logging test instead runs a real httplib server and
 * the curl transport. The fixture registers IEcho with a default SOAPAction template, and ILiteral
 * with document invoke options, in the shared registry. Call invokes Echo with the one string "hi"
 * and returns the string result.
 */
#include "platform/soap/HTTPRIO.h"

#include "platform/soap/CurlTransport.h"
#include "platform/soap/InProcessTransport.h"
#include "platform/soap/InvokableRegistry.h"
#include "platform/soap/SoapError.h"
#include "tests/support/LogCapture.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Empty structs that serve only as typeid keys for the registry.
struct IEcho
{
};
struct ILiteral
{
};

// Echo takes one const string parameter, "Text", and returns a string.
const TSoapParamInfo kParams[] = {{"Text", pkConst, stString, nullptr, "string"}};
const TSoapOperation kEcho {"Echo", kParams, stString, nullptr, "string"};

class HTTPRIOTest : public testing::Test
{
protected:
    HTTPRIOTest()
    {
        InvRegistry().RegisterInterface(typeid(IEcho), QStringLiteral("IEcho"), QUuid(),
            QStringLiteral("urn:echo"), QStringLiteral("utf-8"));
        // %operationName% is replaced by the operation's name, so Echo's action becomes
        // urn:echo#Echo, as the first test checks.
        InvRegistry().RegisterDefaultSOAPAction(
            typeid(IEcho), QStringLiteral("urn:echo#%operationName%"));
        InvRegistry().RegisterInterface(typeid(ILiteral), QStringLiteral("ILiteral"), QUuid(),
            QStringLiteral("urn:lit"), QStringLiteral("utf-8"));
        // ILiteral has document invoke options only; RefusesCallsItCannotMake expects calls
        // through it to throw ESoapError.
        InvRegistry().RegisterInvokeOptions(typeid(ILiteral), ioDocument);
        FRio.SetURL(QStringLiteral("http://server:8404/soap/AppServerController"));
    }

    QString Call(std::type_index Interface = typeid(IEcho))
    {
        TSoapArgs Args {TSoapValue::String(QStringLiteral("hi"))};
        return FRio.Invoke(Interface, kEcho, Args).AsString();
    }

    TSoapHttpRequest FRequest;
    TSoapHttpReply FReply;
    // The lambda stores each request and returns whatever reply the test set beforehand, so FReply
    // must be assigned before Call.
    THTTPRIO FRio {
        std::make_shared<TInProcessSoapTransport>([this](const TSoapHttpRequest& Request) {
            FRequest = Request;
            return FReply;
        })};
};

TEST_F(HTTPRIOTest, PostsToTheUrlWithTheActionOfTheOperation)
{
    TSoapArgs None {TSoapValue::String(QString())};
    FReply = {200, "OK",
        WriteSoapResponse(
            QStringLiteral("urn:echo"), kEcho, None, TSoapValue::String(QStringLiteral("back")))};
    EXPECT_EQ(Call(), QStringLiteral("back"));
    EXPECT_EQ(FRequest.Url, QStringLiteral("http://server:8404/soap/AppServerController"));
    EXPECT_EQ(FRequest.SoapAction, QByteArray("urn:echo#Echo"));
    // The body's entry carries the namespace registered for the interface.
    EXPECT_EQ(ReadSoapBodyEntry(FRequest.Body).NamespaceUri, QStringLiteral("urn:echo"));
}

TEST_F(HTTPRIOTest, StatusAndBodyDecideTheException)
{
    const QByteArray Fault
        = WriteSoapFault(QStringLiteral("Server"), QStringLiteral("Neznámý klient"));
    // A SOAP fault body gives ESoapFault under any status, even 200 or 400. A non-200 status
    // without a fault gives ESoapHttpError. A 200 reply whose body is not SOAP gives a plain
    // ESoapError.
    const struct
    {
        TSoapHttpReply Reply;
        const char* Kind;
        const char* Message;
    } Cases[] = {
        {{500, "Internal Server Error", Fault}, "fault", "Neznámý klient"},
        {{200, "OK", Fault}, "fault", "Neznámý klient"},
        {{400, "Bad Request", Fault}, "fault", "Neznámý klient"},
        {{500, "Internal Server Error", QByteArray()}, "http",
            "Server odpověděl na volání Echo chybou HTTP 500."},
        {{404, "", "<html>Not found</html>"}, "http",
            "Server odpověděl na volání Echo chybou HTTP 404."},
        {{200, "OK", "<html>Not found</html>"}, "soap",
            "Odpověď serveru na Echo: Neplatná zpráva SOAP"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Message);
        FReply = Case.Reply;
        try {
            Call();
            // Reached only if Call returned instead of throwing.
            ADD_FAILURE() << "no exception";
        } catch (const ESoapFault& Error) {
            // The server's own text follows a sentence that names the operation.
            EXPECT_STREQ(Case.Kind, "fault");
            EXPECT_EQ(Error.FaultString(), QString::fromUtf8(Case.Message));
            EXPECT_EQ(Error.Message(),
                QStringLiteral("Server při volání Echo ohlásil chybu: ") + QString::fromUtf8(Case.Message));
        } catch (const ESoapHttpError& Error) {
            // Each handler checks Kind, so a case caught by the wrong handler fails.
            EXPECT_STREQ(Case.Kind, "http");
            EXPECT_EQ(Error.StatusCode(), Case.Reply.StatusCode);
            EXPECT_EQ(Error.Message(), QString::fromUtf8(Case.Message));
        } catch (const ESoapError& Error) {
            EXPECT_STREQ(Case.Kind, "soap");
            // Only the start of the message is fixed; whatever follows it is not checked.
            EXPECT_TRUE(Error.Message().startsWith(QString::fromUtf8(Case.Message)))
                << Error.what();
        }
    }
}

// An HTTP status is told in Czech without the server's English reason phrase, which goes to the
// log once while the same failure of the operation lasts: other operations answering between
// its calls do not end it, its own answer does.
TEST_F(HTTPRIOTest, TheReasonPhraseOfAnHttpErrorIsLoggedOnceWhileTheFailureLasts)
{
    // Ping shares Echo's parameters. The server always answers it with 200, so it succeeds between
    // Echo's failures.
    const TSoapOperation Ping {"Ping", kParams, stString, nullptr, "string"};
    // Atomic because the server thread reads it while the test thread changes it.
    std::atomic<int> EchoStatus = 302;
    httplib::Server Server;
    Server.Post("/soap", [&](const httplib::Request& Request, httplib::Response& Response) {
        // The action arrives in quotes, so the comparison includes them.
        const bool Echo = Request.get_header_value("SOAPAction") == "\"urn:echo#Echo\"";
        TSoapArgs None {TSoapValue::String(QString())};
        const QByteArray Body = WriteSoapResponse(QStringLiteral("urn:echo"), Echo ? kEcho : Ping,
            None, TSoapValue::String(QStringLiteral("ok")));
        Response.status = Echo ? EchoStatus.load() : 200;
        Response.set_header("Connection", "close");  // nothing kept open when the server stops
        Response.set_content(
            Echo && Response.status != 200 ? std::string() : Body.toStdString(), "text/xml");
    });
    const int Port = Server.bind_to_any_port("127.0.0.1");
    std::thread Thread([&] { Server.listen_after_bind(); });
    while (!Server.is_running())
        std::this_thread::yield();
    THTTPRIO Rio(std::make_shared<TCurlSoapTransport>());
    Rio.SetURL(QStringLiteral("http://127.0.0.1:%1/soap").arg(Port));
    const auto Invoke = [&Rio](const TSoapOperation& Operation) {
        TSoapArgs Args {TSoapValue::String(QStringLiteral("hi"))};
        Rio.Invoke(typeid(IEcho), Operation, Args);
    };
    const QString Sentence = QStringLiteral("Server odpověděl na volání Echo chybou HTTP 302.");
    const QString Logged
        = QStringLiteral("WRN: ") + Sentence + QStringLiteral(" Stav HTTP: 302 Found");

    TLogCapture Log;
    // Three Echo failures with a successful Ping after each must still yield exactly one log line.
    for (int Tick = 0; Tick < 3; ++Tick) {
        try {
            Invoke(kEcho);
            ADD_FAILURE() << "no failure";
        } catch (const ESoapHttpError& Error) {
            EXPECT_EQ(Error.Message(), Sentence);
        }
        EXPECT_NO_THROW(Invoke(Ping));
    }
    // Take empties the capture; each later expectation of a single line relies on that.
    EXPECT_EQ(Log.Take(), QStringList {Logged});
    // Another status is another failure.
    EchoStatus = 500;
    EXPECT_THROW(Invoke(kEcho), ESoapHttpError);
    EXPECT_EQ(Log.Take(),
        QStringList {QStringLiteral("WRN: Server odpověděl na volání Echo chybou HTTP 500. Stav "
                                    "HTTP: 500 Internal Server Error")});
    // Answered again, the operation's failure has ended: the next one is logged anew.
    EchoStatus = 200;
    EXPECT_NO_THROW(Invoke(kEcho));
    EchoStatus = 302;
    EXPECT_THROW(Invoke(kEcho), ESoapHttpError);
    EXPECT_EQ(Log.Take(), QStringList {Logged});
    // Stops the server before the join, which would otherwise wait forever.
    Server.stop();
    Thread.join();
}

TEST_F(HTTPRIOTest, RefusesCallsItCannotMake)
{
    struct IUnregistered
    {
    };
    // Three refusals follow: an unregistered interface, a document-style interface, and an empty
    // URL with only a WSDL location set.
    EXPECT_THROW(Call(typeid(IUnregistered)), ESoapError);
    EXPECT_THROW(Call(typeid(ILiteral)), ESoapError);
    FRio.SetURL(QString());
    FRio.SetWSDLLocation(QStringLiteral("http://server/wsdl/IEcho"));
    EXPECT_THROW(Call(), ESoapError);
    // FRequest is written only by the transport, so an empty Url shows that none of the three
    // calls reached it.
    EXPECT_TRUE(FRequest.Url.isEmpty());  // nothing was sent
}

}  // namespace
