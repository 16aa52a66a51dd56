#pragma once
#include <QString>

#include <httplib.h>

#include <string>
#include <thread>

// A plain HTTP server on a loopback port that answers every POST with a fixed reply.
class TFixedServer
{
public:
    TFixedServer(int Status, std::string Body)
    {
        FServer.Post("/soap",
            [this, Status, Body](const httplib::Request& Request, httplib::Response& Response) {
                // The handler runs on the server's thread, so these fields are written there, once
                // for each request.
                FSoapAction = Request.get_header_value("SOAPAction");
                FContentType = Request.get_header_value("Content-Type");
                Response.status = Status;
                Response.set_content(Body, "text/xml");
            });
        FPort = FServer.bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer.listen_after_bind(); });
        // Yields until the listening thread reports running, so the server is up before the
        // constructor returns.
        while (!FServer.is_running())
            std::this_thread::yield();
    }
    ~TFixedServer()
    {
        // stop ends listen_after_bind, without which the join below would never return.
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
