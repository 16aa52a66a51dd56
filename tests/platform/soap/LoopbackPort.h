#pragma once
#include <QString>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback port of the test's own. Silent: it takes connections and never answers (the
// system completes the handshake and keeps what the client sends, but nobody reads it).
// Refusing: bound without listening, so connections to it are refused. Until destroyed.
class TLoopbackPort
{
public:
    enum TMode { lpSilent, lpRefusing };

    explicit TLoopbackPort(TMode Mode = lpSilent)
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in Address {};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Length = sizeof Address;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&Address), Length) != 0
            || (Mode == lpSilent && ::listen(FSocket, 16) != 0)
            || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
            return;
        FPort = ntohs(Address.sin_port);
    }
    ~TLoopbackPort()
    {
        if (FSocket >= 0)
            ::close(FSocket);
    }
    TLoopbackPort(const TLoopbackPort&) = delete;
    TLoopbackPort& operator=(const TLoopbackPort&) = delete;

    // 0 when the socket could not be made.
    quint16 Port() const { return FPort; }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/soap").arg(FPort); }

private:
    int FSocket = -1;
    quint16 FPort = 0;
};
