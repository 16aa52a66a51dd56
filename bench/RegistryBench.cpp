// The settings file as a window placement meets it: a registry opened, one key opened and one
// value read (or written), on files of about 16 KB, 1 MB and 4 MB (the bound). Each file holds
// the placements and column layouts of a console, a saved connection, and one tree layout (a
// comma list of node paths) that brings it to its size.
//
// Rows, each beside its floor:
// - Unchanged: the file has not changed since this process read it; floor: one lstat of the
//   file, the least that can tell it has not changed.
// - Changed: the file was replaced by another program before each round, so it is read and
//   parsed; floor: QSettings reading the same file and one value of it.
// - Write: one value written (the file replaced whole); floor: WriteFileWhole of the same bytes.
#include "foundation/WholeFile.h"
#include "platform/registry/Registry.h"

#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

namespace {

const QString kFormKey = QStringLiteral("\\Software\\lumerix\\Forms\\TlxSetup");

// A scratch folder with the settings file of about Size bytes.
class TSettingsFile
{
public:
    explicit TSettingsFile(qint64 Size)
    {
        TRegistryValues Values;
        for (int Form = 0; Form < 40; ++Form) {
            const QString Group = QStringLiteral("Software/lumerix/Forms/TForm%1/").arg(Form);
            Values.insert(Group + QStringLiteral("@"), QStringLiteral("key"));
            Values.insert(Group + QStringLiteral("NormPos"), QStringLiteral("sz:10,20,810,620"));
            Values.insert(Group + QStringLiteral("ShowCmd"), QStringLiteral("dword:1"));
            for (int Column = 0; Column < 8; ++Column)
                Values.insert(Group + QStringLiteral("Tree") + QChar(0x1C)
                        + QStringLiteral("Column%1").arg(Column) + QChar(0x1C) + QStringLiteral("Width"),
                    QStringLiteral("dword:%1").arg(80 + Column));
        }
        Values.insert(QStringLiteral("Software/lumerix/Forms/TlxSetup/@"), QStringLiteral("key"));
        Values.insert(QStringLiteral("Software/lumerix/Forms/TlxSetup/NormPos"), QStringLiteral("sz:0,0,1024,768"));
        Values.insert(QStringLiteral("Software/Orvinel/Pelkor/Cfg/Connection0/Caption"), QStringLiteral("sz:Praha"));
        // Node paths in plain ASCII, which the file keeps byte for byte.
        const qint64 Base = RegistryText(Values).size() + 100;
        QString Layout;
        for (int Node = 0; Base + Layout.size() < Size; ++Node)
            Layout += QStringLiteral("Server 1/Sekce %1,").arg(Node);
        Values.insert(QStringLiteral("Software/lumerix/TlxPortable/Tree") + QChar(0x1C)
                + QStringLiteral("ExpandedNodes"),
            QStringLiteral("sz:") + Layout);
        FBytes = RegistryText(Values);
        WriteFileWhole(Name(), FBytes);
    }

    QString Name() const { return FDir.filePath(QStringLiteral("registry.ini")); }
    const QByteArray& Bytes() const { return FBytes; }
    // Replaces the file by a new one of the same bytes, as another program's write would.
    void Replace() const { WriteFileWhole(Name(), FBytes); }

private:
    QTemporaryDir FDir;
    QByteArray FBytes;
};

void Sizes(benchmark::internal::Benchmark* Bench)
{
    Bench->Arg(16 * 1024)->Arg(1024 * 1024)->Arg(RegistryFileLimit() - 4096);
}

void ReadPlacement(const QString& FileName, benchmark::State& State)
{
    TRegistry Registry(FileName);
    if (!Registry.OpenKey(kFormKey, false))
        State.SkipWithError("no key");
    benchmark::DoNotOptimize(Registry.ReadString(QStringLiteral("NormPos")));
}

void BM_Unchanged(benchmark::State& State)
{
    const TSettingsFile File(State.range(0));
    ReadPlacement(File.Name(), State);
    for (auto _ : State)
        ReadPlacement(File.Name(), State);
    State.counters["bytes"] = double(File.Bytes().size());
}
BENCHMARK(BM_Unchanged)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

void BM_UnchangedFloorStat(benchmark::State& State)
{
    const TSettingsFile File(State.range(0));
    const QByteArray Name = QFile::encodeName(File.Name());
    for (auto _ : State) {
        struct stat Status
        {
        };
        benchmark::DoNotOptimize(::lstat(Name.constData(), &Status));
    }
}
BENCHMARK(BM_UnchangedFloorStat)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

void BM_Changed(benchmark::State& State)
{
    const TSettingsFile File(State.range(0));
    for (auto _ : State) {
        State.PauseTiming();
        File.Replace();
        State.ResumeTiming();
        ReadPlacement(File.Name(), State);
    }
}
BENCHMARK(BM_Changed)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_ChangedFloorQSettings(benchmark::State& State)
{
    const TSettingsFile File(State.range(0));
    for (auto _ : State) {
        QSettings Settings(File.Name(), QSettings::IniFormat);
        benchmark::DoNotOptimize(Settings.value(QStringLiteral("Software/lumerix/Forms/TlxSetup/NormPos")));
    }
}
BENCHMARK(BM_ChangedFloorQSettings)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State& State)
{
    const TSettingsFile File(State.range(0));
    int Round = 0;
    for (auto _ : State) {
        TRegistry Registry(File.Name());
        if (!Registry.OpenKey(kFormKey, false))
            State.SkipWithError("no key");
        Registry.WriteString(QStringLiteral("NormPos"), QStringLiteral("0,0,1024,%1").arg(768 + Round++ % 2));
    }
}
BENCHMARK(BM_Write)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_WriteFloorWholeFile(benchmark::State& State)
{
    const TSettingsFile File(State.range(0));
    for (auto _ : State)
        benchmark::DoNotOptimize(WriteFileWhole(File.Name(), File.Bytes()));
}
BENCHMARK(BM_WriteFloorWholeFile)->Apply(Sizes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
