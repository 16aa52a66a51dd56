#include "platform/soap/CurlTransport.h"

#include "platform/soap/SoapError.h"
#include "tests/platform/soap/FixedServer.h"

#include <httplib.h>

#include <gtest/gtest.h>
#include <thread>

namespace {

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
