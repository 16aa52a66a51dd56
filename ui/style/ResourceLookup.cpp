/*
 * Finds named resources in up to two external Qt resource files and in the resources built into
 * the program, and reads them as bytes or images. LoadResourceLibraries registers the external
 * files under their module roots and records them in OpenFiles. FindResourceModule searches own,
 * then common, then built-in, and the loaders read from the first module that has the entry.
 * LoadFileResource instead maps a named file briefly under a fresh root.
 */
#include "ui/style/ResourceLookup.h"

#include "foundation/ProgramPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <array>

namespace {

// The map roots of the three modules; the built-in resources are compiled under /lx/exe.
const std::array<QString, 3> ModuleRoots
    = {QStringLiteral("/lx/own"), QStringLiteral("/lx/common"), QStringLiteral("/lx/exe")};

struct TOpenFile
{
    QString FileName;  // empty when not open
};
// One slot per external module, indexed by the same value as ModuleRoots.
std::array<TOpenFile, 2> OpenFiles;

QString ResourcePath(TResourceModule Module, const QString& Type, const QString& Name)
{
    // Builds ":<root>/<Type>/<Name>"; the leading colon makes QFile and QFileInfo look in the
    // resource tree.
    return QStringLiteral(":%1/%2/%3").arg(ModuleRoots[Module], Type, Name);
}

bool SafeName(const QString& Name)
{
    // Rejects names that could step into another directory of the resource tree.
    return !Name.isEmpty() && !Name.contains(QLatin1Char('/')) && Name != QLatin1String(".")
        && Name != QLatin1String("..");
}

QByteArray ReadResource(const QString& Path)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly)) {
        // A read failure and an empty resource both give empty bytes.
        return {};
    }
    return File.readAll();
}

}  // namespace

// Registers the resources built into the program (a static library's resources register only
// when asked).
static void EnsureBuiltIn()
{
    // A function-local static runs its initialiser once, even when called from several threads.
    static const bool Registered = [] {
        Q_INIT_RESOURCE(ui_builtin);
        return true;
    }();
    (void)Registered;
}

void LoadResourceLibraries()
{
    EnsureBuiltIn();
    // Unregistering first makes a second call reload the files instead of registering them twice.
    FreeResourceLibraries();
    const QString Files[2] = {ChangeModuleFileExt(QStringLiteral(".rcc")),
        ExeDirectory() + CommonResourceFileName};
    for (int Module = rmOwn; Module <= rmCommon; ++Module) {
        // A missing file, or one that Qt cannot register, leaves the slot empty, and
        // FindResourceModule then skips that module.
        if (QFileInfo(Files[Module]).isFile()
            && QResource::registerResource(Files[Module], ModuleRoots[Module])) {
            OpenFiles[Module].FileName = Files[Module];
        }
    }
}

void FreeResourceLibraries()
{
    for (int Module = rmOwn; Module <= rmCommon; ++Module) {
        if (!OpenFiles[Module].FileName.isEmpty()) {
            QResource::unregisterResource(OpenFiles[Module].FileName, ModuleRoots[Module]);
            OpenFiles[Module].FileName.clear();
        }
    }
}

TResourceModule FindResourceModule(const QString& Name, const QString& Type)
{
    EnsureBuiltIn();
    if (!SafeName(Name) || !SafeName(Type)) {
        return rmNone;
    }
    for (int Module = rmOwn; Module <= rmExe; ++Module) {
        const auto Candidate = static_cast<TResourceModule>(Module);
        // Built-in resources are always registered, so only the external modules need an open
        // file.
        if (Module != rmExe && OpenFiles[Module].FileName.isEmpty()) {
            continue;
        }
        if (QFileInfo(ResourcePath(Candidate, Type, Name)).isFile()) {
            return Candidate;
        }
    }
    return rmNone;
}

bool LoadResourceToStream(const QString& Name, QByteArray& Stream)
{
    Stream.clear();
    const TResourceModule Module = FindResourceModule(Name, ResourceTypeRcData);
    if (Module != rmNone) {
        Stream = ReadResource(ResourcePath(Module, ResourceTypeRcData, Name));
    }
    // Also false when the entry exists but is empty.
    return !Stream.isEmpty();
}

bool LoadResourceBitmap(const QString& Name, QImage& Bitmap)
{
    Bitmap = QImage();
    TResourceModule Module = FindResourceModule(Name, ResourceTypeBitmap);
    QString Type = ResourceTypeBitmap;
    if (Module == rmNone) {
        // A bitmap missing under its own type may be stored as raw data. QImage guesses the format
        // from the bytes.
        Module = FindResourceModule(Name, ResourceTypeRcData);
        Type = ResourceTypeRcData;
    }
    if (Module == rmNone) {
        return false;
    }
    const QByteArray Data = ReadResource(ResourcePath(Module, Type, Name));
    return !Data.isEmpty() && Bitmap.loadFromData(Data);
}

QByteArray LoadFileResource(const QString& FileName, const QString& Type, const QString& Name,
    bool& FileFound)
{
    FileFound = false;
    // Backslash is rejected too, so the name cannot reach a subdirectory through either separator.
    if (!SafeName(FileName) || FileName.contains(QLatin1Char('\\')) || !SafeName(Type)
        || !SafeName(Name)) {
        return {};
    }
    const QString Path = ExeDirectory() + FileName;
    if (!QFileInfo(Path).isFile()) {
        // Without the file beside the program, the common file's copy built into it serves.
        if (FileName != CommonResourceFileName) {
            return {};
        }
        EnsureBuiltIn();
        // FileFound means a source was available, even if the entry itself is missing.
        FileFound = true;
        return ReadResource(ResourcePath(rmExe, Type, Name));
    }
    static int Serial = 0;
    // A new root on each call keeps this mapping apart from earlier ones; the third call, for
    // example, maps under /lx/file3.
    const QString Root = QStringLiteral("/lx/file%1").arg(++Serial);
    if (!QResource::registerResource(Path, Root)) {
        return {};
    }
    FileFound = true;
    const QByteArray Data = ReadResource(QStringLiteral(":%1/%2/%3").arg(Root, Type, Name));
    // Data already holds the bytes read, so unregistering at once leaves the result intact.
    QResource::unregisterResource(Path, Root);
    return Data;
}
