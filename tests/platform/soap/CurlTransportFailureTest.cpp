#include "platform/soap/CurlTransport.h"

#include "platform/soap/SoapError.h"
#include "tests/platform/soap/LoopbackPort.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(CurlTransportFailure, CzechSentenceLeadsAndCurlsDetailFollowsInBrackets)
{
    const TLoopbackPort Closed(TLoopbackPort::lpRefusing);
    const TLoopbackPort Silent;
    ASSERT_NE(Closed.Port(), 0);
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
