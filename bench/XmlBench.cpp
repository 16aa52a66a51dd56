// Loading and writing a generated document of about 10 MB through the program's XML model,
// against QDomDocument and pugixml on the same bytes.
#include "foundation/DateTime.h"
#include "foundation/Streams.h"
#include "foundation/XmlDocument.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDomDocument>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <memory>
#include <string>

namespace {

// The document stops growing at the first size check where its saved bytes reach this, so with
// Users 0 it is never smaller than this.
constexpr qsizetype kTargetSize = 10 * 1024 * 1024;

// A user list as the server sends it: one element per user with typed fields, captions,
// attributes, Czech text and escapes; about kTargetSize bytes, or Users users.
std::shared_ptr<IXmlDocument> BuildDocument(int Users = 0)
{
    const std::shared_ptr<IXmlDocument> Document = TXmlDocument::Create(QStringLiteral("UserList"));
    const std::shared_ptr<IXmlNode> Root = Document->GetDocumentElement();
    // A placeholder, because the real count is known only when the loop stops; each return below
    // sets it first.
    Root->SetAttributes(QStringLiteral("count"), 0);
    // One stream is reused for every size check; it is emptied and rewound before each save, so
    // its size is that of the last save alone.
    TMemoryStream Probe;
    // No bound here: the loop ends only at one of the two returns, by count when Users is positive
    // or by size when it is 0.
    for (int Index = 0;; ++Index) {
        const std::shared_ptr<IXmlNode> User = Root->Write(QStringLiteral("User"), Variant());
        User->SetAttributes(QStringLiteral("id"), Index);
        User->SetCaption(QStringLiteral("Uživatel č. ") + QString::number(Index));
        User->WriteStr(
            QStringLiteral("UserName"), QStringLiteral("uzivatel") + QString::number(Index));
        User->WriteStr(
            QStringLiteral("FullName"), QStringLiteral("Jiří Řezníček & syn <%1>").arg(Index));
        User->WriteStr(
            QStringLiteral("HPassword"), QStringLiteral("5f933566e6a228758725650790720349"));
        User->WriteBoolean(QStringLiteral("Active"), Index % 3 != 0);
        User->WriteInteger(QStringLiteral("Rights"), Index * 7919);
        User->WriteFloat(QStringLiteral("Quota"), Index * 1.25, 2);
        User->WriteDateTime(QStringLiteral("Created"),
            EncodeDateTime(2025, 1 + Index % 12, 1 + Index % 28, 8, 30, 0, 0));
        const std::shared_ptr<IXmlNode> Groups = User->GetNode(QStringLiteral("Groups"));
        for (int Group = 0; Group < 3; ++Group)
            Groups->WriteStr(
                QStringLiteral("Group"), QStringLiteral("Skupina %1").arg((Index + Group) % 50));
        User->Write(QStringLiteral("Note"), Variant());
        // With BuildDocument(5) this returns after Index 4 with count 5, and no size check is ever
        // made.
        if (Index + 1 == Users) {
            Root->SetAttributes(QStringLiteral("count"), Users);
            return Document;
        }
        // Saving the whole document after every user would cost a save per user; checking after
        // each thousand does not. Checks fall at Index 999, 1999 and so on, so the count is always
        // a multiple of 1000, such as 2000.
        if (Users == 0 && Index % 1000 == 999) {
            Probe.SetSize(0);
            Probe.Seek(0, soBeginning);
            Document->SaveToStream(Probe);
            if (Probe.Bytes().size() >= kTargetSize) {
                Root->SetAttributes(QStringLiteral("count"), Index + 1);
                return Document;
            }
        }
    }
}

struct TFixture
{
    // Document is declared before Bytes, so it is built first and Bytes can save it; swapping the
    // two members would save an empty pointer.
    std::shared_ptr<IXmlDocument> Document = BuildDocument();
    QByteArray Bytes = [this] {
        TMemoryStream Stream;
        Document->SaveToStream(Stream);
        return Stream.Bytes();
    }();
};

const TFixture& Fixture()
{
    // Built on the first call only; main makes that call before any benchmark, so none of them
    // times the build.
    static const TFixture Instance;
    return Instance;
}

void SetBytes(benchmark::State& State)
{
    // Reports the fixture's size for every iteration, so bytes per second can be compared across
    // the model, QDom and pugixml.
    State.SetBytesProcessed(State.iterations() * Fixture().Bytes.size());
}

// Loads Bytes into a fresh model document once per iteration.
void LoadModel(benchmark::State& State, const QByteArray& Bytes)
{
    for (auto _ : State) {
        TXmlDocument Document {QString()};
        TMemoryStream Source(Bytes);
        if (!Document.LoadFromStream(Source, false))
            State.SkipWithError("load failed");
        benchmark::DoNotOptimize(Document.GetDocumentElement()->GetChildCount());
    }
    // Counts the bytes given, so the small document reports its own size rather than the
    // fixture's.
    State.SetBytesProcessed(State.iterations() * Bytes.size());
}

void ModelLoad(benchmark::State& State)
{
    LoadModel(State, Fixture().Bytes);
}

// A small document, as most replies are: the fixed cost of a load.
void ModelLoadSmall(benchmark::State& State)
{
    // Built on the first run, outside the timed loop, and kept for later runs.
    static const QByteArray Bytes = [] {
        TMemoryStream Stream;
        BuildDocument(5)->SaveToStream(Stream);
        return Stream.Bytes();
    }();
    LoadModel(State, Bytes);
}
BENCHMARK(ModelLoadSmall)->Unit(benchmark::kMicrosecond);

void ModelParseOnly(benchmark::State& State)
{
    const QByteArray& Bytes = Fixture().Bytes;
    for (auto _ : State) {
        // Held by pointer so that it can be destroyed with timing paused: this figure is the parse
        // alone, while ModelLoad also counts the teardown at the end of each iteration.
        auto Document = std::make_unique<TXmlDocument>(QString());
        TMemoryStream Source(Bytes);
        Document->LoadFromStream(Source, false);
        State.PauseTiming();
        Document.reset();
        State.ResumeTiming();
    }
    SetBytes(State);
}
BENCHMARK(ModelParseOnly)->Unit(benchmark::kMillisecond);

void ModelWrite(benchmark::State& State)
{
    const IXmlDocument& Document = *Fixture().Document;
    for (auto _ : State) {
        TMemoryStream Target;
        // A fresh stream each iteration, so every save starts from empty.
        Document.SaveToStream(Target);
        benchmark::DoNotOptimize(Target.Bytes().size());
    }
    SetBytes(State);
}

void QDomLoad(benchmark::State& State)
{
    const QByteArray& Bytes = Fixture().Bytes;
    for (auto _ : State) {
        QDomDocument Document;
        if (!Document.setContent(Bytes))
            State.SkipWithError("load failed");
        benchmark::DoNotOptimize(Document.documentElement().childNodes().size());
    }
    SetBytes(State);
}

void QDomWrite(benchmark::State& State)
{
    QDomDocument Document;
    // Parsed once, outside the loop, so only writing is timed; the indent of 2 matches PugiWrite's
    // two spaces.
    Document.setContent(Fixture().Bytes);
    for (auto _ : State) {
        const QByteArray Text = Document.toByteArray(2);
        benchmark::DoNotOptimize(Text.size());
    }
    SetBytes(State);
}

void PugiLoad(benchmark::State& State)
{
    const QByteArray& Bytes = Fixture().Bytes;
    for (auto _ : State) {
        pugi::xml_document Document;
        // The parse result converts to false when the load fails.
        if (!Document.load_buffer(Bytes.constData(), static_cast<std::size_t>(Bytes.size())))
            State.SkipWithError("load failed");
        benchmark::DoNotOptimize(Document.first_child());
    }
    SetBytes(State);
}

// Collects pugixml's output in memory, as the model's stream does.
class TStringWriter : public pugi::xml_writer
{
public:
    void write(const void* Data, std::size_t Size) override
    {
        // pugixml may call this many times per save, so each piece is appended.
        Text.append(static_cast<const char*>(Data), Size);
    }
    std::string Text;
};

void PugiWrite(benchmark::State& State)
{
    pugi::xml_document Document;
    Document.load_buffer(
        Fixture().Bytes.constData(), static_cast<std::size_t>(Fixture().Bytes.size()));
    for (auto _ : State) {
        TStringWriter Writer;
        Document.save(Writer, "  ", pugi::format_default, pugi::encoding_utf8);
        benchmark::DoNotOptimize(Writer.Text.size());
    }
    SetBytes(State);
}

}  // namespace

BENCHMARK(ModelLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(QDomLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(PugiLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(ModelWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(QDomWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(PugiWrite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Freed memory stays with the process, so that every parser is measured without the cost of
    // fresh pages from the system: on a shared virtual machine that cost varies a hundredfold
    // from run to run and would decide the figures. LUMERIX_BENCH_SYSTEM_PAGES=1 measures with it.
    if (qEnvironmentVariableIntValue("LUMERIX_BENCH_SYSTEM_PAGES") == 0) {
        // Blocks under 32 MiB come from the heap rather than mmap, and the heap is trimmed only
        // when more than 1 GiB lies free at its top, so freed memory is reused by the next
        // iteration.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    }
    QCoreApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Builds the fixture after the command line is checked, so a bad argument returns without
    // building it.
    Fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
