#include "tests/server/TestServer.h"

#include "console/soap/ControllerFactory.h"
#include "console/soap/LoginSalt.h"
#include "foundation/Hashes.h"
#include "platform/soap/CurlTransport.h"
#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapError.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace {

QByteArray Envelope(const QByteArray& Body)
{
    return "<?xml version=\"1.0\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        + Body + "</soap:Body></soap:Envelope>";
}

// A request of the operation Version, which needs no login.
QByteArray VersionRequest(const QByteArray& Inside)
{
    return Envelope("<NS1:Version xmlns:NS1=\"urn:I_lxManager-LumerixController\">" + Inside
        + "</NS1:Version>");
}

class TestServerTest : public testing::Test
{
protected:
    static TTestServerOptions SmallBodies()
    {
        TTestServerOptions Options;
        Options.MaxBodyBytes = 256 << 10;
        return Options;
    }

    // Posts Body over HTTP as the console does; returns the status and the fault text, if any.
    std::pair<int, QString> Post(const QByteArray& Body)
    {
        TCurlSoapTransport Transport;
        const TSoapHttpReply Reply = Transport.Post(
            {FServer.Url(), "urn:I_lxManager-LumerixController#Version", Body});
        try {
            ThrowIfSoapFault(ReadSoapBodyEntry(Reply.Body));
        } catch (const ESoapFault& Fault) {
            return {Reply.StatusCode, Fault.Message()};
        }
        return {Reply.StatusCode, QString()};
    }

    TTestServer FServer {SmallBodies()};
};

TEST_F(TestServerTest, HostileRequestsGetAFaultAndTheServerKeepsServing)
{
    QByteArray Bomb = "<x href=\"#n0\"/>";
    for (int Level = 0; Level < 21; ++Level)
        Bomb += QByteArray("<m id=\"n%1\"><a href=\"#n%2\"/><a href=\"#n%2\"/></m>")
                    .replace("%1", QByteArray::number(Level))
                    .replace("%2", QByteArray::number(Level + 1));
    Bomb += "<m id=\"n21\">x</m>";
    QByteArray Attributes = "<x";
    for (int Index = 0; Index < 10000; ++Index)
        Attributes += " a" + QByteArray::number(Index) + "=\"1\"";
    const struct
    {
        const char* What;
        QByteArray Body;
        const char* Expected;
    } Cases[] = {
        {"reference bomb", VersionRequest(Bomb), "po rozvinutí odkazů"},
        {"many attributes, twice one", VersionRequest(Attributes + " a7=\"2\"/>"), "dvakrát"},
        {"deep nesting", VersionRequest(QByteArray("<a>").repeated(20000)), "hluboké"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        const auto [Status, Fault] = Post(Case.Body);
        EXPECT_EQ(Status, 500);
        EXPECT_TRUE(Fault.contains(QString::fromUtf8(Case.Expected))) << Fault.toStdString();
    }
    EXPECT_TRUE(FServer.Journal().empty());
    EXPECT_EQ(Post(VersionRequest(Attributes + "/>")).first, 200);
}

// Sends a chunked body of Total bytes through libcurl; returns the status (0 when the server
// broke the connection) and how many bytes the read callback handed over.
struct TChunkedUpload
{
    qsizetype Total = 0;
    qsizetype Sent = 0;
};

size_t ReadChunk(char* Buffer, size_t Size, size_t Count, void* UserData)
{
    auto* Upload = static_cast<TChunkedUpload*>(UserData);
    const size_t Bytes = std::min<size_t>(Size * Count, size_t(Upload->Total - Upload->Sent));
    std::memset(Buffer, ' ', Bytes);
    Upload->Sent += qsizetype(Bytes);
    return Bytes;
}

TEST_F(TestServerTest, BodyLimitHoldsForChunkedAndDeclaredLengths)
{
    for (const bool Chunked : {true, false}) {
        SCOPED_TRACE(Chunked ? "chunked" : "with length");
        TChunkedUpload Upload;
        Upload.Total = qsizetype(4) << 20;
        CURL* Handle = curl_easy_init();
        const QByteArray Url = FServer.Url().toUtf8();
        curl_slist* Headers = curl_slist_append(nullptr,
            Chunked ? "Transfer-Encoding: chunked" : "Content-Type: text/xml");
        curl_easy_setopt(Handle, CURLOPT_URL, Url.constData());
        curl_easy_setopt(Handle, CURLOPT_POST, 1L);
        curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, Headers);
        curl_easy_setopt(Handle, CURLOPT_READFUNCTION, ReadChunk);
        curl_easy_setopt(Handle, CURLOPT_READDATA, &Upload);
        if (!Chunked)
            curl_easy_setopt(Handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Upload.Total));
        curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION,
            +[](char*, size_t Size, size_t Count, void*) { return Size * Count; });
        curl_easy_perform(Handle);
        long Status = 0;
        curl_easy_getinfo(Handle, CURLINFO_RESPONSE_CODE, &Status);
        curl_slist_free_all(Headers);
        curl_easy_cleanup(Handle);
        // Either the refusal arrived, or the server closed the connection before the client
        // finished sending; it never read the whole body.
        if (Status != 0) {
            EXPECT_EQ(Status, 413);
        }
        EXPECT_TRUE(FServer.Journal().empty());
    }
    EXPECT_EQ(Post(VersionRequest(QByteArray())).first, 200);
}

TEST_F(TestServerTest, JournalTellsDirectFromRemoteCalls)
{
    FServer.Edit([](TTestServerState& State) {
        State.AddRemoteUser(QStringLiteral("admin"), QStringLiteral("heslo"));
        State.MachineIdentifier = QStringLiteral("MW-0123456789");
    });
    const auto Lumerix = CreateControllerProxy(false, FServer.Url());
    TCID Remote = 0;
    QString Challenge;
    Lumerix->RemoteConnect(QStringLiteral("admin"), QStringLiteral("PC-01"), Remote, Challenge);
    const QString RemoteAuth = Md5Hex(Challenge + LoginSalt() + QStringLiteral("heslo"));
    ASSERT_TRUE(Lumerix->IsRunning(Remote, RemoteAuth));
    TCID Direct = 0;
    Lumerix->DirectConnect(Direct, Challenge);
    const QString DirectAuth
        = Md5Hex(Challenge + LoginSalt() + Md5Hex(LoginSalt() + QStringLiteral("MW-0123456789")));
    ASSERT_TRUE(Lumerix->IsRunning(Direct, DirectAuth));
    Lumerix->GetLicenceList(Remote, RemoteAuth);
    Lumerix->GetLicenceList(Direct, DirectAuth);
    Lumerix->Version();
    EXPECT_FALSE(Lumerix->IsRunning(Direct, RemoteAuth));
    Lumerix->Disconnect(Remote, RemoteAuth);
    EXPECT_FALSE(Lumerix->IsRunning(Remote, RemoteAuth));

    // clang-format off
    const struct
    {
        const char* Operation;
        TSessionKind Session;
    } Expected[] = {
        {"RemoteConnect", skRemote},
        {"IsRunning", skRemote},
        {"DirectConnect", skDirect},
        {"IsRunning", skDirect},
        {"GetLicenceList", skRemote},
        {"GetLicenceList", skDirect},
        {"Version", skNone},
        {"IsRunning", skNone},  // the remote session's string with the direct identifier
        {"Disconnect", skRemote},
        {"IsRunning", skNone},  // after the session ended
    };
    // clang-format on
    const std::vector<TJournalEntry> Journal = FServer.Journal();
    ASSERT_EQ(Journal.size(), std::size(Expected));
    for (size_t Index = 0; Index < Journal.size(); ++Index) {
        SCOPED_TRACE(Index);
        EXPECT_EQ(Journal[Index].Operation, QLatin1StringView(Expected[Index].Operation));
        EXPECT_EQ(Journal[Index].Session, Expected[Index].Session);
    }
}

// A socket listening on the loopback port Port, as another program's server would, asking for
// address and port reuse; -1 when it cannot.
int ForeignListener(quint16 Port)
{
    const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int Yes = 1;
    ::setsockopt(Socket, SOL_SOCKET, SO_REUSEADDR, &Yes, sizeof Yes);
    ::setsockopt(Socket, SOL_SOCKET, SO_REUSEPORT, &Yes, sizeof Yes);
    sockaddr_in Address {};
    Address.sin_family = AF_INET;
    Address.sin_port = htons(Port);
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) != 0
        || ::listen(Socket, 1) != 0) {
        ::close(Socket);
        return -1;
    }
    return Socket;
}

// Two servers never listen on one port, whoever asks for sharing it: a later server refuses the
// port, and every call still reaches the one that holds it.
TEST_F(TestServerTest, APortThatAnotherSocketListensOnIsRefused)
{
    TTestServerOptions Options;
    Options.Port = FServer.Port();
    EXPECT_THROW(TTestServer {Options}, std::runtime_error);
    for (int Call = 0; Call < 8; ++Call)
        EXPECT_EQ(Post(VersionRequest({})).first, 200);
    EXPECT_EQ(FServer.Journal().size(), 8u);

    // Another program's listener, one that would share its port.
    const int Foreign = ForeignListener(0);
    ASSERT_GE(Foreign, 0);
    sockaddr_in Address {};
    socklen_t Length = sizeof Address;
    ASSERT_EQ(::getsockname(Foreign, reinterpret_cast<sockaddr*>(&Address), &Length), 0);
    Options.Port = ntohs(Address.sin_port);
    EXPECT_THROW(TTestServer {Options}, std::runtime_error);
    ::close(Foreign);
}

// A down server refuses connections and holds its port; back up, it serves on the same port, and
// it keeps refusing a second server there.
TEST_F(TestServerTest, DownAndUpAgainItKeepsItsPort)
{
    const quint16 Port = FServer.Port();
    FServer.SetDown(true);
    EXPECT_THROW(Post(VersionRequest({})), ESoapTransportError);
    FServer.SetDown(false);
    EXPECT_EQ(FServer.Port(), Port);
    EXPECT_EQ(Post(VersionRequest({})).first, 200);
    TTestServerOptions Options;
    Options.Port = Port;
    EXPECT_THROW(TTestServer {Options}, std::runtime_error);
}

// A refusing server refuses new connections while the call it holds stays open: answered, that
// call gets its answer; ended, its connection breaks. Back from refusing, it serves on the same
// port at once, beside the call it still holds.
TEST_F(TestServerTest, RefusingItKeepsTheHeldCallOpen)
{
    enum TEnd { enAnswered, enBroken, enAnsweredOnceBack };
    for (const TEnd End : {enAnswered, enBroken, enAnsweredOnceBack}) {
        SCOPED_TRACE(End);
        const quint16 Port = FServer.Port();
        FServer.InjectFault(QStringLiteral("Version"), TTestFault::Delay(600000).Times(1));
        std::optional<int> Status;
        bool Broken = false;
        std::thread Held([&] {
            try {
                Status = Post(VersionRequest({})).first;
            } catch (const ESoapTransportError&) {
                Broken = true;
            }
        });
        while (FServer.HeldCalls() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        FServer.SetRefusing(true);
        try {
            Post(VersionRequest({}));
            ADD_FAILURE() << "a new connection was taken";
        } catch (const ESoapTransportError& Error) {
            EXPECT_EQ(Error.Kind(), ESoapTransportError::tkConnect)
                << Error.Message().toStdString();
        }
        EXPECT_EQ(FServer.HeldCalls(), 1);
        if (End == enAnsweredOnceBack) {
            FServer.SetRefusing(false);
            EXPECT_EQ(Post(VersionRequest({})).first, 200);
            EXPECT_EQ(FServer.HeldCalls(), 1);
        }
        if (End == enBroken)
            FServer.ClearFaults();
        else
            FServer.AnswerHeld();
        Held.join();
        EXPECT_EQ(Status, End == enBroken ? std::nullopt : std::optional<int>(200));
        EXPECT_EQ(Broken, End == enBroken);
        FServer.SetRefusing(false);
        EXPECT_EQ(FServer.Port(), Port);
        EXPECT_EQ(Post(VersionRequest({})).first, 200);
    }
}

}  // namespace
