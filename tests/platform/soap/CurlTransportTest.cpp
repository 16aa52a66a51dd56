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

}  // namespace
