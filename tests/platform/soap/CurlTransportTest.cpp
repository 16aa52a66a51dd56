#include "platform/soap/CurlTransport.h"

#include "platform/soap/SoapError.h"

#include <httplib.h>

#include <gtest/gtest.h>
#include <thread>

namespace {

// A plain HTTP server on a loopback port that answers every POST with a fixed reply.
class TFixedServer
{
public:
    TFixedServer(int Status, std::string Body)
    {
        FServer.Post("/soap",
            [this, Status, Body](const httplib::Request& Request, httplib::Response& Response) {
                FSoapAction = Request.get_header_value("SOAPAction");
                FContentType = Request.get_header_value("Content-Type");
                Response.status = Status;
                Response.set_content(Body, "text/xml");
            });
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        while (!FServer.is_running())
            std::this_thread::yield();
    }
    ~TFixedServer()
    {
        FServer.stop();
        FThread.join();
    }

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/soap").arg(FPort); }

    std::string FSoapAction;
    std::string FContentType;

private:
    httplib::Server FServer;
    int FPort = 0;
    std::thread FThread;
};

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

}  // namespace
