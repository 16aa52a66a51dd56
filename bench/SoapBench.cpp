// Round trips of the server interface over loopback HTTP (one kept-alive connection) against the
// loopback test server, and the reading of a large response against QXmlStreamReader alone.

#include "console/soap/ControllerFactory.h"
#include "console/soap/LoginSalt.h"
#include "foundation/Hashes.h"
#include "platform/soap/HTTPRIO.h"
#include "platform/soap/SoapEnvelope.h"
#include "tests/server/TestServer.h"

#include <QXmlStreamReader>
#include <benchmark/benchmark.h>

namespace {

// About 1 MB of XML text, as a settings document would travel.
QString Document()
{
    QString Text = QStringLiteral("<?xml version=\"1.0\"?>\r\n<rows>");
    for (int Row = 0; Text.size() < (1 << 20) - 64; ++Row)
        Text += QStringLiteral("<row><name>Novák &amp; syn %1</name><value>%2</value></row>\r\n")
                    .arg(Row)
                    .arg(Row * 7);
    return Text + QStringLiteral("</rows>\r\n");
}

struct TFixture
{
    TFixture()
    {
        Server.Edit([](TTestServerState& State) {
            State.AddRemoteUser(QStringLiteral("admin"), QStringLiteral("admin"));
            State.SmtpSettings = Document();
        });
        QString Challenge;
        Lumerix->RemoteConnect(
            QStringLiteral("admin"), QStringLiteral("BENCH"), ClientId, Challenge);
        Auth = Md5Hex(Challenge + LoginSalt() + QStringLiteral("admin"));
    }

    TTestServer Server;
    std::shared_ptr<LumerixController> Lumerix = CreateControllerProxy(false, Server.Url());
    TCID ClientId = 0;
    QString Auth;
};

TFixture& Fixture()
{
    static TFixture Instance;
    return Instance;
}

void BM_SmallCall(benchmark::State& State)
{
    auto& Lumerix = *Fixture().Lumerix;
    for (auto _ : State)
        benchmark::DoNotOptimize(Lumerix.ServerName());
    State.counters["calls/s"]
        = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SmallCall)->UseRealTime();

void BM_SendDocument1MB(benchmark::State& State)
{
    TFixture& F = Fixture();
    const QString Text = Document();
    for (auto _ : State)
        F.Lumerix->SetSmtpSettings(F.ClientId, F.Auth, Text);
    State.SetBytesProcessed(State.iterations() * Text.toUtf8().size());
    State.counters["calls/s"]
        = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SendDocument1MB)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReceiveDocument1MB(benchmark::State& State)
{
    TFixture& F = Fixture();
    F.Lumerix->SetSmtpSettings(F.ClientId, F.Auth, Document());
    qint64 Bytes = 0;
    for (auto _ : State)
        Bytes += F.Lumerix->GetSmtpSettings().toUtf8().size();
    State.SetBytesProcessed(Bytes);
    State.counters["calls/s"]
        = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReceiveDocument1MB)->UseRealTime()->Unit(benchmark::kMillisecond);

// The response of GetSmtpSettings carrying the document, as the proxy reads it.
QByteArray Response()
{
    const TSoapOperation& Operation
        = LumerixControllerOperations()[FindLumerixControllerOperation(u"GetSmtpSettings")].Soap;
    return WriteSoapResponse(QLatin1StringView(kControllerNamespace), Operation, TSoapArgs(),
        TSoapValue::String(Document()));
}

void BM_ReadResponse1MB(benchmark::State& State)
{
    const QByteArray Xml = Response();
    const TSoapOperation& Operation
        = LumerixControllerOperations()[FindLumerixControllerOperation(u"GetSmtpSettings")].Soap;
    for (auto _ : State) {
        TSoapArgs Args;
        benchmark::DoNotOptimize(ReadSoapResponse(Xml, Operation, Args));
    }
    State.SetBytesProcessed(State.iterations() * Xml.size());
}
BENCHMARK(BM_ReadResponse1MB)->Unit(benchmark::kMillisecond);

// The nearest raw work: QXmlStreamReader collecting the text of the same response.
void BM_RawXmlReader1MB(benchmark::State& State)
{
    const QByteArray Xml = Response();
    for (auto _ : State) {
        QXmlStreamReader Reader(Xml);
        QString Text;
        while (!Reader.atEnd())
            if (Reader.readNext() == QXmlStreamReader::Characters)
                Text.append(Reader.text());
        benchmark::DoNotOptimize(Text);
    }
    State.SetBytesProcessed(State.iterations() * Xml.size());
}
BENCHMARK(BM_RawXmlReader1MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
