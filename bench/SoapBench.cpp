// Round trips of the server interface over loopback HTTP (one kept-alive connection) against the
// loopback test server, and the reading of a large response against QXmlStreamReader alone.
// Byte-array calls go to a server in a child process, so that the peak memory of this process
// ("peak_rss_MB") is the client's; run one of them alone to read its peak.

#include "console/soap/ControllerFactory.h"
#include "console/soap/LoginSalt.h"
#include "foundation/Hashes.h"
#include "platform/soap/HTTPRIO.h"
#include "platform/soap/SoapEnvelope.h"
#include "platform/soap/SoapError.h"
#include "tests/server/TestServer.h"

#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// About 1 MB of XML text, as a settings document would travel.
QString Document()
{
    // The loop tests the length before each row, so the text ends up to one row past 1 MiB minus
    // 64 characters before the closing tag is added. Length counts UTF-16 units, and each row's
    // "á" takes two bytes in UTF-8, so the bytes sent are somewhat more.
    QString Text = QStringLiteral("<?xml version=\"1.0\"?>\r\n<rows>");
    for (int Row = 0; Text.size() < (1 << 20) - 64; ++Row)
        Text += QStringLiteral("<row><name>Novák &amp; syn %1</name><value>%2</value></row>\r\n")
                    .arg(Row)
                    .arg(Row * 7);
    return Text + QStringLiteral("</rows>\r\n");
}

// Keeps the SMTP settings as the text it was sent, so that a large document travels both ways.
class TDocumentController : public TTestController
{
public:
    using TTestController::TTestController;

    // Starts out as the document itself, so a receive returns the full text even if nothing was
    // sent first.
    QString GetSmtpSettings() override { return FText; }
    void SetSmtpSettings(TCID, const QString&, const QString& Settings) override
    {
        // Later GetSmtpSettings calls return exactly what was last sent.
        FText = Settings;
    }

private:
    QString FText = Document();
};

// Members initialise in declaration order, so Server exists and has its Url before Lumerix is made
// from it. The constructor body then logs in as admin, and the Auth it keeps is the MD5 hex of the
// challenge, the salt and the password.
struct TFixture
{
    TFixture()
    {
        Server.Edit([](TTestServerState& State) {
            State.AddRemoteUser(QStringLiteral("admin"), QStringLiteral("admin"));
        });
        QString Challenge;
        Lumerix->RemoteConnect(
            QStringLiteral("admin"), QStringLiteral("BENCH"), ClientId, Challenge);
        Auth = Md5Hex(Challenge + LoginSalt() + QStringLiteral("admin"));
    }

    // Every controller this server makes is a TDocumentController, so the SMTP calls keep and
    // return the text.
    TTestServer Server {TTestServerOptions {
        0, [](TTestServerState& State) { return std::make_unique<TDocumentController>(State); }}};
    std::shared_ptr<LumerixController> Lumerix = CreateControllerProxy(false, Server.Url());
    TCID ClientId = 0;
    QString Auth;
};

TFixture& Fixture()
{
    // Built on first use by whichever benchmark runs first, then shared by all of them until exit.
    static TFixture Instance;
    return Instance;
}

void BM_SmallCall(benchmark::State& State)
{
    // The rate counter divides iterations by elapsed wall time, because the benchmark uses real
    // time.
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
    // Counts the UTF-8 size of the document per call, not the larger envelope that carries it.
    State.SetBytesProcessed(State.iterations() * Text.toUtf8().size());
    State.counters["calls/s"]
        = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SendDocument1MB)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ReceiveDocument1MB(benchmark::State& State)
{
    TFixture& F = Fixture();
    // Puts the document into the server's store before timing, whatever ran earlier.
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
    // Finds the operation's descriptor by name, then writes a complete response envelope whose
    // return value is the document as one string.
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
        // Args is fresh in each round, so no earlier result is carried into the next read.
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
        // Collects every Characters event, the escaped document inside the return element as well
        // as any text between elements.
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

void ReportPeak(benchmark::State& State)
{
    rusage Usage {};
    ::getrusage(RUSAGE_SELF, &Usage);
    // ru_maxrss is in kilobytes here, so dividing by 1024 gives MB. It is the whole process's peak
    // so far.
    State.counters["peak_rss_MB"] = double(Usage.ru_maxrss) / 1024;
}

// ---- hostile messages ----------------------------------------------------------------------

QByteArray HostileEnvelope(const QByteArray& Body)
{
    // Wraps Body in a SOAP 1.1 envelope and body with no header.
    return "<?xml version=\"1.0\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        + Body + "</soap:Body></soap:Envelope>";
}

// 0: each of 21 levels refers twice to the next (1.4 KB); 1: 100 000 attributes on one element;
// 2: 100 000 elements of one name; 3: 100 000 levels of nesting.
QByteArray HostileMessage(int Kind)
{
    QByteArray Body;
    switch (Kind) {
    case 0:
        // Followed in full, these references reach n21 2^21 = 2 097 152 times, while the message
        // stays about 1.4 KB.
        Body = "<R><return href=\"#n0\"/></R>";
        for (int Level = 0; Level < 21; ++Level)
            Body += QByteArray("<m id=\"n%1\"><a href=\"#n%2\"/><a href=\"#n%2\"/></m>")
                        .replace("%1", QByteArray::number(Level))
                        .replace("%2", QByteArray::number(Level + 1));
        // The last target holds text and refers to nothing, which ends the chain.
        Body += "<m id=\"n21\">x</m>";
        break;
    case 1:
        Body = "<R><return";
        for (int Index = 0; Index < 100000; ++Index)
            Body += " a" + QByteArray::number(Index) + "=\"1\"";
        Body += ">7</return></R>";
        break;
    case 2:
        Body = "<R><return>" + QByteArray("<item>x</item>").repeated(100000) + "</return></R>";
        break;
    default:
        // 100 000 opening tags and then 100 000 closing ones, properly nested, with no R or return
        // wrapper.
        Body = QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000);
        break;
    }
    return HostileEnvelope(Body);
}

// Reading (or refusing) each hostile message with the default limits.
void BM_HostileMessage(benchmark::State& State)
{
    const QByteArray Xml = HostileMessage(int(State.range(0)));
    QString Outcome;
    for (auto _ : State) {
        try {
            benchmark::DoNotOptimize(ReadSoapBodyEntry(Xml));
            // Only the last round's outcome reaches the label, cut to 60 characters.
            Outcome = QStringLiteral("read");
        } catch (const ESoapError& Error) {
            // The refusal's message becomes the label, so the row shows whether the message was
            // read or refused.
            Outcome = Error.Message();
        }
    }
    State.SetLabel(Outcome.left(60).toStdString());
    State.counters["message_KB"] = double(Xml.size()) / 1024;
    ReportPeak(State);
}
BENCHMARK(BM_HostileMessage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// ---- byte arrays from a server in a child process ----------------------------------------

// Serves LogDownload with as many bytes as FromNumber asks for.
class TByteController : public TTestController
{
public:
    using TTestController::TTestController;

    QByteArray LogDownload(TCID, const QString&, qint32 FromNumber) override
    {
        // The buffer is rebuilt only when the requested size differs from the one held, so
        // repeated calls of one size return the same bytes. Each byte is computed from its index.
        if (FBytes.size() != FromNumber) {
            FBytes.resize(FromNumber);
            for (qint32 Index = 0; Index < FromNumber; ++Index)
                FBytes[Index] = char(Index * 131 + Index / 977);
        }
        return FBytes;
    }

private:
    QByteArray FBytes;
};

// Set by StartByteServer in main before any benchmark runs. TByteFixture reads it when first
// built, so that fixture must not be made earlier.
quint16 gBytePort = 0;

// Starts the byte server in a child process that ends when this process closes its pipe.
pid_t StartByteServer(int& KeepAlive)
{
    int ToChild[2];
    int FromChild[2];
    // One pipe carries the port from the child to the parent. The other stays open only to keep
    // the child alive.
    if (::pipe(ToChild) != 0 || ::pipe(FromChild) != 0)
        std::abort();
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(ToChild[1]);
        ::close(FromChild[0]);
        TTestServerOptions Options;
        Options.MakeController
            = [](TTestServerState& State) { return std::make_unique<TByteController>(State); };
        TTestServer Server(Options);
        Server.Edit([](TTestServerState& State) {
            State.AddRemoteUser(QStringLiteral("admin"), QStringLiteral("admin"));
        });
        const quint16 Port = Server.Port();
        // The port goes as two raw bytes. Parent and child are one program image, so both read
        // them the same way.
        if (::write(FromChild[1], &Port, sizeof Port) != sizeof Port)
            std::_Exit(1);
        char Byte;
        // Blocks until the parent closes its end (read returns 0) or the read fails. _Exit then
        // ends the child without running the atexit handlers or static destructors of its copy of
        // the parent.
        while (::read(ToChild[0], &Byte, 1) > 0) {
        }
        std::_Exit(0);
    }
    ::close(ToChild[0]);
    ::close(FromChild[1]);
    // The parent waits here until the child's server is listening and has reported its port, and
    // aborts on a short read.
    if (::read(FromChild[0], &gBytePort, sizeof gBytePort) != sizeof gBytePort)
        std::abort();
    ::close(FromChild[0]);
    // Closing this descriptor after the benchmarks is what tells the child to stop.
    KeepAlive = ToChild[1];
    return Child;
}

struct TByteFixture
{
    TByteFixture()
    {
        QString Challenge;
        Lumerix->RemoteConnect(
            QStringLiteral("admin"), QStringLiteral("BENCH"), ClientId, Challenge);
        Auth = Md5Hex(Challenge + LoginSalt() + QStringLiteral("admin"));
    }

    // Both members use gBytePort, which is already set when the static instance is first built.
    QString Url = ControllerEndpointUrl(false, QStringLiteral("127.0.0.1"), gBytePort);
    std::shared_ptr<LumerixController> Lumerix = CreateControllerProxy(false, Url);
    TCID ClientId = 0;
    QString Auth;
};

TByteFixture& ByteFixture()
{
    static TByteFixture Instance;
    return Instance;
}

void BM_ByteArrayCall(benchmark::State& State)
{
    TByteFixture& F = ByteFixture();
    const auto Size = qint32(State.range(0));
    for (auto _ : State) {
        const QByteArray Bytes = F.Lumerix->LogDownload(F.ClientId, F.Auth, Size);
        // Marks the run as failed if the decoded array's length differs from the size asked for.
        if (Bytes.size() != Size)
            State.SkipWithError("wrong size");
    }
    State.SetBytesProcessed(State.iterations() * Size);
    ReportPeak(State);
}
BENCHMARK(BM_ByteArrayCall)->Arg(1 << 20)->Arg(32 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);

size_t AppendReceived(char* Data, size_t Size, size_t Count, void* Target)
{
    // libcurl's write callback must return the number of bytes it took. Returning less would make
    // curl abort the transfer.
    static_cast<std::string*>(Target)->append(Data, Size * Count);
    return Size * Count;
}

// The floor: the same request bytes posted with libcurl alone (kept-alive connection), and the
// Base64 text of the answer decoded.
void BM_ByteArrayFloor(benchmark::State& State)
{
    TByteFixture& F = ByteFixture();
    const auto Size = qint32(State.range(0));
    const TSoapOperation& Operation
        = LumerixControllerOperations()[FindLumerixControllerOperation(u"LogDownload")].Soap;
    const QByteArray Request = WriteSoapRequest(QLatin1StringView(kControllerNamespace), Operation,
        {TSoapValue::Cardinal(F.ClientId), TSoapValue::String(F.Auth), TSoapValue::Integer(Size)});
    const QByteArray Url = F.Url.toUtf8();
    // One handle for all rounds, so libcurl reuses the connection as the proxy does.
    CURL* Handle = curl_easy_init();
    curl_slist* Headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    Headers = curl_slist_append(
        Headers, "SOAPAction: \"urn:I_lxManager-LumerixController#LogDownload\"");
    // A header with an empty value removes curl's default "Expect: 100-continue" on large POSTs,
    // which would otherwise add a round trip.
    Headers = curl_slist_append(Headers, "Expect:");
    curl_easy_setopt(Handle, CURLOPT_URL, Url.constData());
    curl_easy_setopt(Handle, CURLOPT_HTTPHEADER, Headers);
    // CURLOPT_POSTFIELDS does not copy the data, so Request must outlive every curl_easy_perform
    // below, which it does.
    curl_easy_setopt(Handle, CURLOPT_POSTFIELDS, Request.constData());
    curl_easy_setopt(Handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Request.size()));
    curl_easy_setopt(Handle, CURLOPT_WRITEFUNCTION, AppendReceived);
    std::string Received;  // kept between calls: no allocation once it has grown
    curl_easy_setopt(Handle, CURLOPT_WRITEDATA, &Received);
    for (auto _ : State) {
        Received.clear();
        curl_easy_perform(Handle);
        // Wraps the received bytes without copying, so Received must stay unchanged while Reply is
        // in use.
        const QByteArray Reply
            = QByteArray::fromRawData(Received.data(), qsizetype(Received.size()));
        // Skips past the attributes of the opening return tag to the first character of its text.
        // End is where the closing tag starts.
        const qsizetype Start = Reply.indexOf('>', Reply.indexOf("<return")) + 1;
        const qsizetype End = Reply.indexOf("</return>", Start);
        // Decodes the Base64 text in place. A correct answer gives exactly Size bytes.
        const QByteArray Bytes = QByteArray::fromBase64(
            QByteArray::fromRawData(Reply.constData() + Start, End - Start));
        if (Bytes.size() != Size)
            State.SkipWithError("wrong size");
    }
    curl_slist_free_all(Headers);
    curl_easy_cleanup(Handle);
    State.SetBytesProcessed(State.iterations() * Size);
    ReportPeak(State);
}
BENCHMARK(BM_ByteArrayFloor)->Arg(1 << 20)->Arg(32 << 20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Gets the write end of the pipe that keeps the child server alive.
    int KeepAlive = -1;
    const pid_t Server = StartByteServer(KeepAlive);  // before any thread of this process
    benchmark::Initialize(&argc, argv);
    // Stops with status 1 if any argument is left that the benchmark library did not recognise.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    rusage Usage {};
    ::getrusage(RUSAGE_SELF, &Usage);
    // This peak is taken before any benchmark runs, so a single benchmark's peak_rss_MB can be
    // compared with it.
    std::fprintf(stderr, "peak RSS before the benchmarks: %.1f MB\n", double(Usage.ru_maxrss) / 1024);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::close(KeepAlive);
    ::waitpid(Server, nullptr, 0);
    // Reached only after the child has seen its pipe close and has been reaped by waitpid.
    return 0;
}
