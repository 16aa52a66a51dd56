#include "platform/soap/CurlTransport.h"

#include "platform/soap/SoapError.h"
#include "tests/platform/soap/FixedServer.h"

#include <QUrl>

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The sockets of this process connected to the loopback Port: the client's ends of its
// connections to a server there (the server's ends have Port as their own).
int ConnectionsTo(int Port)
{
    DIR* Descriptors = ::opendir("/proc/self/fd");
    if (Descriptors == nullptr)
        return -1;
    int Count = 0;
    while (const dirent* Entry = ::readdir(Descriptors)) {
        sockaddr_in Peer {};
        socklen_t Size = sizeof Peer;
        if (::getpeername(std::atoi(Entry->d_name), reinterpret_cast<sockaddr*>(&Peer), &Size) == 0
            && Peer.sin_family == AF_INET && ntohs(Peer.sin_port) == Port)
            ++Count;
    }
    ::closedir(Descriptors);
    return Count;
}

TEST(CurlTransport, PostsWithSoapHeadersAndReturnsStatusReasonAndBody)
{
    TFixedServer Server(500, "<fault/>");
    TCurlSoapTransport Transport;
    const TSoapHttpReply Reply = Transport.Post({Server.Url(), "urn:x#Op", "<a/>"});
    EXPECT_EQ(Reply.StatusCode, 500);
    EXPECT_EQ(Reply.ReasonPhrase, QByteArray("Internal Server Error"));
    EXPECT_EQ(Reply.Body, QByteArray("<fault/>"));
    EXPECT_EQ(Server.FSoapAction, "\"urn:x#Op\"");
    EXPECT_EQ(Server.FContentType, "text/xml; charset=utf-8");
}

// Each request that may not be sent twice opens a connection of its own; the ones before stay open
// only as far as the next request can use them. A transport keeps one: idle connections held
// open would each keep a worker of a server that serves a connection per thread, and the calls of
// several transports would wait for those workers.
TEST(CurlTransport, KeepsOneConnectionOpenBetweenCalls)
{
    TFixedServer Server(200, "<a/>");
    const int Port = QUrl(Server.Url()).port();
    TCurlSoapTransport Transport;
    for (int Call = 1; Call <= 4; ++Call) {
        TSoapHttpRequest Request {Server.Url(), "a", "<a/>"};
        Request.Resendable = Call % 2 == 0;
        ASSERT_EQ(Transport.Post(Request).StatusCode, 200);
        EXPECT_EQ(ConnectionsTo(Port), 1) << "after call " << Call;
    }
}

TEST(CurlTransport, RefusesAnswersLongerThanTheLimit)
{
    TFixedServer Server(200, std::string(5000, 'x'));
    TCurlTransportOptions Options;
    Options.MaxResponseBytes = 4096;
    TCurlSoapTransport Transport(Options);
    try {
        Transport.Post({Server.Url(), "a", "<a/>"});
        ADD_FAILURE() << "accepted";
    } catch (const ESoapTransportError& Error) {
        EXPECT_EQ(Error.Kind(), ESoapTransportError::tkTooLarge);
        EXPECT_TRUE(Error.Message().contains(QStringLiteral("4096"))) << Error.what();
    }
    Options.MaxResponseBytes = 5000;
    Transport.SetOptions(Options);
    EXPECT_EQ(Transport.Post({Server.Url(), "a", "<a/>"}).Body.size(), 5000);
}

TEST(CurlTransport, ChunkedAnswersArriveWholeAndWithinTheLimit)
{
    // 300 pieces of 1000 bytes without a declared length, each piece its own digit.
    httplib::Server Chunked;
    Chunked.Post("/soap", [](const httplib::Request&, httplib::Response& Response) {
        Response.set_chunked_content_provider("text/xml",
            [Piece = 0](std::size_t, httplib::DataSink& Sink) mutable {
                if (Piece == 300) {
                    Sink.done();
                    return true;
                }
                const std::string Bytes(1000, char('0' + Piece++ % 10));
                return Sink.write(Bytes.data(), Bytes.size());
            });
    });
    const int Port = Chunked.bind_to_any_port("127.0.0.1");
    std::thread Thread([&] { Chunked.listen_after_bind(); });
    while (!Chunked.is_running())
        std::this_thread::yield();
    const QString Url = QStringLiteral("http://127.0.0.1:%1/soap").arg(Port);

    TCurlSoapTransport Transport;
    const QByteArray Body = Transport.Post({Url, "a", "<a/>"}).Body;
    ASSERT_EQ(Body.size(), 300000);
    for (int Piece = 0; Piece < 300; ++Piece) {
        SCOPED_TRACE(Piece);
        ASSERT_EQ(Body.mid(Piece * 1000, 1000), QByteArray(1000, char('0' + Piece % 10)));
    }
    TCurlTransportOptions Options;
    Options.MaxResponseBytes = 299999;
    Transport.SetOptions(Options);
    try {
        Transport.Post({Url, "a", "<a/>"});
        ADD_FAILURE() << "accepted";
    } catch (const ESoapTransportError& Error) {
        EXPECT_EQ(Error.Kind(), ESoapTransportError::tkTooLarge);
    }
    Chunked.stop();
    Thread.join();
}

// A hostile server's answer is parsed as its pieces arrive: past a bound it is refused, and one the
// parse cannot read is received no further, its status and parse handed to the reader (which
// tells an HTTP error or an unreadable answer as it did after a whole answer).
TEST(CurlTransport, AnAnswerIsParsedAndRefusedAsItArrives)
{
    const std::string Head = "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">";
    const std::string Text(4 << 20, 'a');
    const struct
    {
        const char* What;
        int Status;
        std::string Answer;
        int Kind;  // TSoapRefusal::TKind; -1: received no further, unreadable
    } Cases[] = {
        {"an empty Fault in the header", 200,
            Head + "<S:Header><h:Fault xmlns:h=\"urn:h\"/></S:Header><S:Body><R><return>" + Text,
            TSoapRefusal::rkField},
        {"a fault's text", 500, Head + "<S:Body><S:Fault><faultstring>" + Text, TSoapRefusal::rkFault},
        {"lone carriage returns", 200, Head + "<S:Body><R><return>" + std::string(4 << 20, '\r'),
            TSoapRefusal::rkField},
        {"an & without its ;", 200, Head + "<S:Body><R><return>&" + Text, -1},
        {"an error page", 502, "<html><body>" + Text, -1},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TFixedServer Server(Case.Status, Case.Answer);
        TCurlTransportOptions Options;
        TSoapTextBounds Bounds;
        Bounds.Field = 4096;
        Bounds.Fault = 4096;
        TSoapReadLimits Limits;
        Limits.MaxMarkupBytes = 64 << 10;
        Options.Parse = std::make_shared<TSoapAnswerParse>(Limits, Bounds);
        TCurlSoapTransport Transport(Options);
        try {
            const TSoapHttpReply Reply = Transport.Post({Server.Url(), "a", "<a/>"});
            EXPECT_EQ(Case.Kind, -1);
            EXPECT_EQ(Reply.StatusCode, Case.Status);
            EXPECT_LT(Reply.Body.size(), qsizetype(Case.Answer.size()) / 2);
            ASSERT_EQ(Reply.Parse, Options.Parse);
            EXPECT_THROW(Reply.Parse->Finish(), ESoapError);
        } catch (const ESoapTransportError& Error) {
            EXPECT_EQ(Error.Kind(), ESoapTransportError::tkRefused);
            ASSERT_TRUE(Options.Parse->Refusal());
            EXPECT_EQ(Options.Parse->Refusal()->Kind, Case.Kind);
        }
    }
}

}  // namespace
