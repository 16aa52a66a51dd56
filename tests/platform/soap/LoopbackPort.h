#pragma once
#include <QString>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>

// A loopback port of the test's own. Silent: it takes connections and never answers (the
// system completes the handshake and keeps what the client sends, but nobody reads it).
// Refusing: bound without listening, so connections to it are refused. Resetting: it reads each
// request up to the end of its body, ResetAfter, and then resets the connection (a close with no
// lingering sends RST), as a crashing server or a broken proxy does. Until destroyed.
class TLoopbackPort
{
public:
    enum TMode { lpSilent, lpRefusing, lpResetting };

    explicit TLoopbackPort(TMode Mode = lpSilent, std::string ResetAfter = "<a/>")
        : FResetAfter(std::move(ResetAfter))
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in Address {};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Length = sizeof Address;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&Address), Length) != 0
            || (Mode != lpRefusing && ::listen(FSocket, 16) != 0)
            || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
            return;
        FPort = ntohs(Address.sin_port);
        if (Mode == lpResetting)
            FThread = std::thread([this] { ResetEach(); });
    }
    ~TLoopbackPort()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        if (FSocket >= 0)
            ::close(FSocket);
    }
    TLoopbackPort(const TLoopbackPort&) = delete;
    TLoopbackPort& operator=(const TLoopbackPort&) = delete;

    // 0 when the socket could not be made.
    quint16 Port() const { return FPort; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/soap").arg(FPort); }

private:
    void ResetEach()
    {
        while (!FStop) {
            // Looks for the end of the test every so often; the wait decides nothing else.
            pollfd Waiting {FSocket, POLLIN, 0};
            if (::poll(&Waiting, 1, 50) <= 0)
                continue;
            const int Connection = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
            if (Connection < 0)
                continue;
            std::string Request;
            char Buffer[4096];
            while (Request.find(FResetAfter) == std::string::npos) {
                const ssize_t Got = ::recv(Connection, Buffer, sizeof Buffer, 0);
                if (Got <= 0)
                    break;
                Request.append(Buffer, std::size_t(Got));
            }
            const linger Reset {1, 0};
            ::setsockopt(Connection, SOL_SOCKET, SO_LINGER, &Reset, sizeof Reset);
            ::close(Connection);
        }
    }

    int FSocket = -1;
    quint16 FPort = 0;
    std::string FResetAfter;
    std::atomic<bool> FStop = false;
    std::thread FThread;
};
