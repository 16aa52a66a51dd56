#include "platform/soap/CurlTransport.h"

#include "platform/soap/SoapError.h"
#include "tests/platform/soap/SilentServer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port bound without listening: connections to it are refused.
class TClosedPort
{
public:
    TClosedPort()
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in Address {};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Length = sizeof Address;
        if (::bind(FSocket, reinterpret_cast<sockaddr*>(&Address), Length) == 0
            && ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&Address), &Length) == 0)
            FPort = ntohs(Address.sin_port);
    }
    ~TClosedPort() { ::close(FSocket); }

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/soap").arg(FPort); }

private:
    int FSocket = -1;
    quint16 FPort = 0;
};

TEST(CurlTransportFailure, CzechSentenceLeadsAndCurlsDetailFollowsInBrackets)
{
    TClosedPort Closed;
    TSilentServer Silent;
    ASSERT_NE(Silent.Port(), 0);
    struct TCase
    {
        const char* Name;
        QString Url;
        ESoapTransportError::TKind Kind;
        QString Sentence;  // the Czech text before the detail
    };
    const TCase Cases[] = {
        {"refused", Closed.Url(), ESoapTransportError::tkConnect,
            QStringLiteral("Nelze se připojit k serveru %1.").arg(Closed.Url())},
        {"silent", Silent.Url(), ESoapTransportError::tkTimeout,
            QStringLiteral("Server %1 neodpověděl v časovém limitu.").arg(Silent.Url())},
    };
    TCurlTransportOptions Options;
    Options.TimeoutMs = 300;
    TCurlSoapTransport Transport(Options);
    const QRegularExpression Shape(QStringLiteral("^([^()]+\\.) \\(([^()]+)\\)$"));
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        try {
            Transport.Post({Case.Url, "a", "<a/>"});
            ADD_FAILURE() << "no failure";
        } catch (const ESoapTransportError& Error) {
            EXPECT_EQ(Error.Kind(), Case.Kind);
            const QRegularExpressionMatch Match = Shape.match(Error.Message());
            ASSERT_TRUE(Match.hasMatch()) << Error.what();
            EXPECT_EQ(Match.captured(1), Case.Sentence);
            EXPECT_FALSE(Match.captured(2).trimmed().isEmpty());
        }
    }
}

}  // namespace
