#include "platform/soap/CurlTransport.h"

#include "platform/soap/SoapError.h"
#include "tests/platform/soap/LoopbackPort.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// A failure is one Czech sentence that names the operation; curl's own English words go to the
// log only, once while the same failure lasts.
TEST(CurlTransportFailure, ACzechSentenceNamesTheOperationAndCurlsDetailGoesToTheLog)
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
        QString Sentence;
    };
    const TCase Cases[] = {
        {"refused", Closed.Url(), ESoapTransportError::tkConnect,
            QStringLiteral("Nelze se připojit k serveru %1 (volání Version).").arg(Closed.Url())},
        {"silent", Silent.Url(), ESoapTransportError::tkTimeout,
            QStringLiteral("Server %1 neodpověděl v časovém limitu (volání Version).").arg(Silent.Url())},
    };
    TCurlTransportOptions Options;
    Options.TimeoutMs = 300;
    TCurlSoapTransport Transport(Options);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TLogCapture Log;
        for (int Call = 0; Call < 2; ++Call) {
            try {
                TSoapHttpRequest Request {Case.Url, "a", "<a/>"};
                Request.Operation = QStringLiteral("Version");
                Request.Resendable = true;
                Transport.Post(Request);
                ADD_FAILURE() << "no failure";
            } catch (const ESoapTransportError& Error) {
                EXPECT_EQ(Error.Kind(), Case.Kind);
                EXPECT_EQ(Error.Message(), Case.Sentence);
            }
        }
        const QStringList Lines = Log.Lines();
        ASSERT_EQ(Lines.size(), 1) << Lines.join(u'\n').toStdString();
        EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("WRN: ") + Case.Sentence + QStringLiteral(" Knihovna libcurl: ")))
            << Lines[0].toStdString();
        EXPECT_GT(Lines[0].size(), Case.Sentence.size() + 30);
    }
}

}  // namespace
