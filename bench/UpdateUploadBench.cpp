// The upload of a 100 MB file into an update project over loopback HTTP against the loopback test
// server (read, checksum, compress, Base64, one call per 512 KiB part, the server inflating and
// checking each part), against its floor: zlib compression of the same bytes in the same parts
// plus one plain libcurl POST of all the compressed bytes to a receiver that only reads them.
// The goal is an upload at most 1.3 times the floor: compare the two times.
// The upload's time holds the server's side too, which the floor's receiver does not have: each
// call waits for the test server to read the envelope, decode, inflate and check its part (and
// to keep the call in its journal). On one core that work adds to the time; given cores enough,
// the calls and the server's side run beside the compression of the parts after them.

#include "bench/BenchConsole.h"
#include "console/ConnectionManager.h"
#include "console/TlxSession.h"
#include "console/soap/MachineIdentity.h"
#include "pages/update/UpdateUpload.h"
#include "tests/pages/update/UpdateTestFiles.h"
#include "tests/server/SampleData.h"
#include "tests/server/TestServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <zlib.h>

#include <chrono>
#include <thread>

namespace {

constexpr qsizetype kFileSize = 100 * 1024 * 1024;
const QString kProject = QStringLiteral("MESTO_PROGRAMY");

struct TWorld
{
    QTemporaryDir Scratch;
    QString Path;
    std::unique_ptr<TTestServer> Server;
    std::unique_ptr<TConnectionManager> Connection;
    std::unique_ptr<TlxSession> Session;

    TWorld()
    {
        Path = Scratch.filePath(QStringLiteral("data.bin"));
        QFile File(Path);
        if (!File.open(QIODevice::WriteOnly) || File.write(UpdateTestBytes(kFileSize, 17)) != kFileSize)
            qFatal("the file cannot be written");
        File.close();
        Server = std::make_unique<TTestServer>();
        Server->Edit([](TTestServerState& State) { SeedSampleData(State, MachineIdentifier()); });
        UseScratchConsole(Scratch, Server->Port());
        Connection = std::make_unique<TConnectionManager>(
            TConnectionManager::THooks {[] {}, [](quint16&, QString&) { return false; }});
        Connection->Connect();
        if (!Connection->Connected)
            qFatal("no login to the loopback server");
        Session = std::make_unique<TlxSession>(*Connection);
    }

    // Forgets the files uploaded and the calls journalled, so that each run starts alike and
    // memory stays flat.
    void Reset()
    {
        Server->ClearJournal();
        Server->Edit([](TTestServerState& State) {
            State.Update.Projects[kProject].Files.clear();
            State.Update.Projects[kProject].Uploads.clear();
        });
    }
};

TWorld& World()
{
    static TWorld Instance;
    return Instance;
}

void BM_Upload(benchmark::State& State)
{
    TWorld& Live = World();
    std::int64_t Sent = 0;
    for (auto _ : State) {
        TUpdateUploader Uploader(*Live.Session, kProject, {});
        const TUpdateUploadOutcome Outcome = Uploader.Upload(QStringLiteral("BIN"), {Live.Path}, {});
        if (Outcome.Result != TUpdateUploadResult::urDone || Outcome.Accepted.size() != 1)
            State.SkipWithError("the upload failed");
        Sent += kFileSize;
        State.PauseTiming();
        Live.Reset();
        State.ResumeTiming();
    }
    State.SetBytesProcessed(Sent);
}

std::size_t Discard(char*, std::size_t Size, std::size_t Count, void*)
{
    return Size * Count;
}

void BM_Floor(benchmark::State& State)
{
    World();
    QFile File(World().Path);
    if (!File.open(QIODevice::ReadOnly))
        State.SkipWithError("no file");
    httplib::Server Receiver;
    Receiver.Post("/", [](const httplib::Request& Request, httplib::Response& Response) {
        Response.set_content(std::to_string(Request.body.size()), "text/plain");
    });
    Receiver.set_payload_max_length(std::size_t(1) << 31);
    const int Port = Receiver.bind_to_any_port("127.0.0.1");
    std::thread Serving([&Receiver] { Receiver.listen_after_bind(); });
    while (!Receiver.is_running())
        std::this_thread::yield();
    CURL* Curl = curl_easy_init();
    const std::string Url = "http://127.0.0.1:" + std::to_string(Port) + "/";
    std::int64_t Sent = 0;
    for (auto _ : State) {
        File.seek(0);
        std::string Compressed;
        for (;;) {
            const QByteArray Part = File.read(kUpdatePartSize);
            if (Part.isEmpty())
                break;
            uLongf Length = compressBound(uLong(Part.size()));
            const std::size_t At = Compressed.size();
            Compressed.resize(At + Length);
            compress2(reinterpret_cast<Bytef*>(Compressed.data() + At), &Length,
                reinterpret_cast<const Bytef*>(Part.constData()), uLong(Part.size()), Z_DEFAULT_COMPRESSION);
            Compressed.resize(At + Length);
        }
        curl_easy_setopt(Curl, CURLOPT_URL, Url.c_str());
        curl_easy_setopt(Curl, CURLOPT_POSTFIELDS, Compressed.data());
        curl_easy_setopt(Curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Compressed.size()));
        curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, Discard);
        if (curl_easy_perform(Curl) != CURLE_OK)
            State.SkipWithError("the post failed");
        State.counters["compressed_MB"] = double(Compressed.size()) / 1048576.0;
        Sent += kFileSize;
    }
    curl_easy_cleanup(Curl);
    Receiver.stop();
    Serving.join();
    State.SetBytesProcessed(Sent);
}

}  // namespace

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Upload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication Application(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    World().Connection->Disconnect();
    curl_global_cleanup();
    return 0;
}
