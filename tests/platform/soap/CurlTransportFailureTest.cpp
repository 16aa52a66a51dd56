#include "platform/soap/CurlTransport.h"

#include "platform/soap/SoapError.h"
#include "tests/platform/soap/FixedServer.h"
#include "tests/platform/soap/LoopbackPort.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Posts "<a/>" as a call of Operation to Url; false when the transport threw.
bool Post(TCurlSoapTransport& Transport, const QString& Url, const char* Operation)
{
    TSoapHttpRequest Request {Url, "a", "<a/>"};
    Request.Operation = QString::fromLatin1(Operation);
    try {
        Transport.Post(Request);
        return true;
    } catch (const ESoapTransportError&) {
        return false;
    }
}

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

// A poll that the connection breaks at every tick, with the session's check answered between two
// ticks, writes curl's words once: the failure is that operation's, and lasts until it is
// answered again. Another operation failing the same way is a failure of its own.
TEST(CurlTransportFailure, ALastingFailureOfAnOperationIsLoggedOnce)
{
    const TLoopbackPort Resetting(TLoopbackPort::lpResetting);
    TFixedServer Answering(200, "<ok/>");
    ASSERT_NE(Resetting.Port(), 0);
    TCurlTransportOptions Options;
    Options.TimeoutMs = 30000;  // reached only by a hang
    TCurlSoapTransport Transport(Options);
    TLogCapture Log;
    const auto LoggedOnce = [&Log](const char* Operation) {
        const QStringList Lines = Log.Take();
        ASSERT_EQ(Lines.size(), 1) << Lines.join(u'\n').toStdString();
        EXPECT_TRUE(Lines[0].contains(QStringLiteral("(volání %1)").arg(QLatin1String(Operation)))
            || Lines[0].contains(QStringLiteral("požadavku %1").arg(QLatin1String(Operation))))
            << Lines[0].toStdString();
        EXPECT_TRUE(Lines[0].contains(QStringLiteral(" Knihovna libcurl: ")))
            << Lines[0].toStdString();
    };
    for (int Tick = 0; Tick < 5; ++Tick) {
        EXPECT_FALSE(Post(Transport, Resetting.Url(), "ClientDataTable"));
        EXPECT_TRUE(Post(Transport, Answering.Url(), "IsRunning"));
    }
    LoggedOnce("ClientDataTable");
    EXPECT_FALSE(Post(Transport, Resetting.Url(), "DeviceList"));
    LoggedOnce("DeviceList");
    // Answered again, the failure has ended: the next one is another.
    EXPECT_TRUE(Post(Transport, Answering.Url(), "ClientDataTable"));
    EXPECT_FALSE(Post(Transport, Resetting.Url(), "ClientDataTable"));
    LoggedOnce("ClientDataTable");
}

// A call that the program itself ends (Abort) failed no connection: nothing of it is logged, and
// the next failure of its operation still is.
TEST(CurlTransportFailure, ACallEndedByAbortLogsNothing)
{
    const TLoopbackPort Silent;
    ASSERT_NE(Silent.Port(), 0);
    TCurlTransportOptions Options;
    Options.TimeoutMs = 30000;  // reached only by a hang
    TCurlSoapTransport Transport(Options);
    TLogCapture Log;
    Transport.Abort();
    EXPECT_FALSE(Post(Transport, Silent.Url(), "ClientDataTable"));
    EXPECT_TRUE(Log.Lines().isEmpty()) << Log.Lines().join(u'\n').toStdString();
    Transport.ClearAbort();
    const TLoopbackPort Closed(TLoopbackPort::lpRefusing);
    EXPECT_FALSE(Post(Transport, Closed.Url(), "ClientDataTable"));
    EXPECT_EQ(Log.Lines().size(), 1);
}

}  // namespace
