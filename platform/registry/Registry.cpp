#include "platform/registry/Registry.h"

#include "foundation/FileLock.h"
#include "foundation/Log.h"
#include "foundation/ProgramPaths.h"
#include "foundation/WholeFile.h"
#include "platform/registry/RegistryFileReads.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex GFileNameLock;
QString GFileName;

// Every existing key holds this value, so that keys without values survive in the file. It is
// not a name a value may take.
const QString kKeyMarker = QStringLiteral("@");
const QString kString = QStringLiteral("sz");
const QString kInteger = QStringLiteral("dword");
const QString kBinary = QStringLiteral("hex");
constexpr qsizetype kMaxKeyName = 255;
constexpr qsizetype kMaxValueName = 16383;
// The largest settings file read or written. A console's file holds a few kilobytes: window
// placements, column layouts and the saved connections. What grows with a server's data is a
// tree's layout (its expanded and checked node paths, some tens of bytes each): about a megabyte
// for 30 000 nodes, and the bound leaves room for four times that. A file at the bound is read
// and parsed in a few tens of milliseconds, once per change of the file, and written in about as
// long; one far larger is damage, not settings.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

// The values of each settings file as last read or written by this process (none for a file that
// was missing), with the identity of the file's version they came from, so that a registry opened
// on an unchanged file takes them without reading and parsing it again. The maps share their data
// until one is changed. A file that has an entry here was usable once in this process: when it
// cannot be read later (another program put a link in its place or made it too large), its last
// values stay what the process works with.
struct TCachedFile
{
    TRegistryFileStamp Stamp;
    TRegistryValues Values;
};
std::mutex GCacheLock;
std::map<QString, TCachedFile> GCache;
std::atomic<int> GFileReads {0};

std::optional<TRegistryValues> CachedValues(const QString& FileName, const TRegistryFileStamp& Stamp)
{
    const std::lock_guard<std::mutex> Guard(GCacheLock);
    const auto Found = GCache.find(FileName);
    if (Found == GCache.end() || !(Found->second.Stamp == Stamp))
        return std::nullopt;
    return Found->second.Values;
}

void KeepValues(const QString& FileName, const TRegistryFileStamp& Stamp, const TRegistryValues& Values)
{
    const std::lock_guard<std::mutex> Guard(GCacheLock);
    GCache[FileName] = TCachedFile {Stamp, Stamp.Exists ? Values : TRegistryValues()};
}

// The values of FileName as this process last read or wrote them, whatever the file holds now;
// none when it never could.
std::optional<TRegistryValues> LastValues(const QString& FileName)
{
    const std::lock_guard<std::mutex> Guard(GCacheLock);
    const auto Found = GCache.find(FileName);
    if (Found == GCache.end())
        return std::nullopt;
    return Found->second.Values;
}

// The changes of each settings file that found its lock held by another process: kept, shown by
// every registry of the process over what the file holds, and written by the next change that has
// the lock or by the retry (TRegistry::RetryDeferred). The generation changes with them, so that a
// registry shows them at its next key.
std::map<QString, TRegistryChanges> GDeferred;
std::atomic<quint64> GDeferredGeneration {0};

TRegistryChanges DeferredChanges(const QString& FileName)
{
    const std::lock_guard<std::mutex> Guard(GCacheLock);
    const auto Found = GDeferred.find(FileName);
    return Found == GDeferred.end() ? TRegistryChanges() : Found->second;
}

bool HasDeferred(const QString& FileName)
{
    const std::lock_guard<std::mutex> Guard(GCacheLock);
    return GDeferred.count(FileName) > 0;
}

void KeepDeferred(const QString& FileName, const TRegistryChanges& Changes)
{
    const std::lock_guard<std::mutex> Guard(GCacheLock);
    GDeferred[FileName].insert(Changes);
    ++GDeferredGeneration;
}

// Forgets the kept changes of FileName that Written holds alike (those written); all of them when
// Written is none.
void ForgetDeferred(const QString& FileName, const std::optional<TRegistryChanges>& Written)
{
    const std::lock_guard<std::mutex> Guard(GCacheLock);
    const auto Found = GDeferred.find(FileName);
    if (Found == GDeferred.end())
        return;
    if (Written) {
        for (auto Change = Written->cbegin(); Change != Written->cend(); ++Change) {
            const auto Kept = Found->second.constFind(Change.key());
            if (Kept != Found->second.cend() && *Kept == Change.value())
                Found->second.erase(Kept);
        }
    }
    if (!Written || Found->second.isEmpty())
        GDeferred.erase(Found);
    ++GDeferredGeneration;
}

void ApplyChanges(TRegistryValues& Values, const TRegistryChanges& Changes)
{
    for (auto Change = Changes.cbegin(); Change != Changes.cend(); ++Change) {
        if (Change.value())
            Values.insert(Change.key(), *Change.value());
        else
            Values.remove(Change.key());
    }
}

QString DefaultFileName()
{
    QString Base = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (!Base.startsWith(QLatin1Char('/')))
        Base = QFile::decodeName(qgetenv("HOME")) + QStringLiteral("/.config");
    return Base + QStringLiteral("/Orvinel/registry.ini");
}

bool HasControlOrSlash(const QString& Name)
{
    for (const QChar Unit : Name)
        if (Unit.unicode() < 0x20 || Unit == QLatin1Char('/'))
            return true;
    return false;
}

bool ValidValueName(const QString& Name)
{
    return !Name.isEmpty() && Name.size() <= kMaxValueName && Name != kKeyMarker
        && !HasControlOrSlash(Name);
}

// A value name may hold "\" (a page keeps "Tree\FocusedColumn" beside its other values), which the
// settings file would take for a group separator: it is stored as a control character, which no
// valid name holds.
constexpr QChar kStoredBackslash(0x1C);

QString StoredValueName(QString Name)
{
    return Name.replace(QLatin1Char('\\'), kStoredBackslash);
}

QString ValueNameOf(QString Stored)
{
    return Stored.replace(kStoredBackslash, QLatin1Char('\\'));
}

QString Join(const QString& Group, const QString& Name)
{
    return Group.isEmpty() ? Name : Group + QLatin1Char('/') + Name;
}

QString Matching(const QStringList& Names, const QString& Name)
{
    for (const QString& Candidate : Names)
        if (Candidate.compare(Name, Qt::CaseInsensitive) == 0)
            return Candidate;
    return QString();
}

// The keys of Values below Group ("/"-separated; empty for the top), in order, each without the
// group's path and its "/".
QStringList KeysBelow(const TRegistryValues& Values, const QString& Group)
{
    const QString Prefix = Group.isEmpty() ? QString() : Group + QLatin1Char('/');
    QStringList Rests;
    for (auto Item = Values.lowerBound(Prefix);
        Item != Values.cend() && Item.key().startsWith(Prefix); ++Item)
        Rests.append(Item.key().mid(Prefix.size()));
    return Rests;
}

// Hands Visit the name of every value and child group directly in Group, in order, each once,
// with whether it is a group. The keys inside a child group are passed over with one lookup, so
// that the walk costs a step per child, not per key below it.
template <typename TVisit>
void ForEachChild(const TRegistryValues& Values, const QString& Group, TVisit&& Visit)
{
    const QString Prefix = Group.isEmpty() ? QString() : Group + QLatin1Char('/');
    auto Item = Values.lowerBound(Prefix);
    while (Item != Values.cend() && Item.key().startsWith(Prefix)) {
        const QString& Key = Item.key();
        const qsizetype Slash = Key.indexOf(QLatin1Char('/'), Prefix.size());
        if (Slash < 0) {
            Visit(Key.mid(Prefix.size()), false);
            ++Item;
            continue;
        }
        Visit(Key.mid(Prefix.size(), Slash - Prefix.size()), true);
        // "0" follows "/" in code order: the first key after every key of this child.
        Item = Values.lowerBound(Key.left(Slash) + QLatin1Char('0'));
    }
}

// Whether Group holds a key (a value or a child group) below it.
bool HasKeysBelow(const TRegistryValues& Values, const QString& Group)
{
    const QString Prefix = Group + QLatin1Char('/');
    const auto Item = Values.lowerBound(Prefix);
    return Item != Values.cend() && Item.key().startsWith(Prefix);
}

[[noreturn]] void Fail(const char* What, const QString& Name)
{
    throw ERegistryException(std::string(What) + " '" + Name.toStdString() + "'");
}

// The folder locks this process holds: one open folder per path and how many hold it.
struct THeldFolder
{
    int Folder = -1;
    int Holders = 0;
};
std::mutex GHeldFoldersLock;
std::map<QString, THeldFolder> GHeldFolders;

// The folder's lock is shared among the registries of the process, which may live on different
// threads (a settings write awaited off the window's thread): their writes, each a read of the
// file, the change over it and its replacement, go one at a time, so that none writes over a
// change that another thread made meanwhile.
std::recursive_mutex GWritingLock;

// The text of a value refused for its size (Path: its key path as the file keeps it).
QString TooLargeText(const QString& FileName, const QString& Path)
{
    QString Shown = QStringLiteral("\\") + Path;
    Shown.replace(QLatin1Char('/'), QLatin1Char('\\')).replace(kStoredBackslash, QLatin1Char('\\'));
    return QStringLiteral("Hodnotu „%1“ nelze uložit: soubor nastavení „%2“ by s ní byl příliš "
                          "velký (nejvýše %3 bajtů).")
        .arg(Shown, FileName)
        .arg(kMaxFileSize);
}

QString BusyText(const QString& FileName)
{
    return QStringLiteral("Soubor nastavení „%1“ nelze uložit: %2.").arg(FileName, LockBusyText());
}

}  // namespace

// The registry file's folder, locked against other processes (flock) while an object lives.
// Within the process the lock is shared, so that two registries of one file never wait for each
// other. Another process's lock is never waited for: Busy() is then true and the change must be
// kept for later. When the folder cannot be opened or locked at all the change goes on unlocked.
class TRegistryFolderLock
{
public:
    explicit TRegistryFolderLock(QString Folder)
        : FFolder(std::move(Folder))
    {
        const std::lock_guard<std::mutex> Guard(GHeldFoldersLock);
        THeldFolder& Held = GHeldFolders[FFolder];
        if (Held.Holders > 0) {
            ++Held.Holders;
            return;
        }
        Held.Folder = ::open(QFile::encodeName(FFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (Held.Folder >= 0 && !TryLockExclusive(Held.Folder) && errno == EWOULDBLOCK) {
            ::close(Held.Folder);
            GHeldFolders.erase(FFolder);
            FBusy = true;
            return;
        }
        ++Held.Holders;
    }
    ~TRegistryFolderLock()
    {
        if (FBusy)
            return;
        const std::lock_guard<std::mutex> Guard(GHeldFoldersLock);
        THeldFolder& Held = GHeldFolders[FFolder];
        if (--Held.Holders > 0)
            return;
        if (Held.Folder >= 0) {
            ::flock(Held.Folder, LOCK_UN);
            ::close(Held.Folder);
        }
        GHeldFolders.erase(FFolder);
    }
    TRegistryFolderLock(const TRegistryFolderLock&) = delete;
    TRegistryFolderLock& operator=(const TRegistryFolderLock&) = delete;

    bool Busy() const { return FBusy; }

private:
    QString FFolder;
    bool FBusy = false;
};

int RegistryFileReads()
{
    return GFileReads.load();
}

qint64 RegistryFileLimit()
{
    return kMaxFileSize;
}

QString RegistryFileName()
{
    const std::lock_guard<std::mutex> Guard(GFileNameLock);
    return GFileName.isEmpty() ? DefaultFileName() : GFileName;
}

void SetRegistryFileName(const QString& FileName)
{
    const std::lock_guard<std::mutex> Guard(GFileNameLock);
    GFileName = FileName;
}

TRegistry::TRegistry(const QString& FileName)
    : FFileName(FileName.isEmpty() ? RegistryFileName() : FileName)
{
    try {
        ForcePrivateDirectory(QFileInfo(FFileName).absolutePath());
        FUsable = true;
    } catch (const EProgramPathError& Error) {
        FUsable = false;  // every key then fails to open
        FReadError = QStringLiteral("Složku souboru nastavení nelze použít: %1.").arg(Error.Message());
    }
    if (FUsable)
        Refresh(true);
}

TRegistry::~TRegistry() = default;

bool TRegistry::Resolve(const QString& Key, QStringList& Segments) const
{
    QString Path = Key;
    const bool Absolute = Path.startsWith(QLatin1Char('\\'));
    if (Absolute)
        Path.remove(0, 1);
    if (Path.endsWith(QLatin1Char('\\')))
        Path.chop(1);
    Segments = Absolute || FCurrentGroup.isEmpty() ? QStringList()
                                                   : FCurrentGroup.split(QLatin1Char('/'));
    if (!Path.isEmpty()) {
        for (const QString& Segment : Path.split(QLatin1Char('\\'))) {
            if (Segment.isEmpty() || Segment == QLatin1String(".") || Segment == QLatin1String("..")
                || Segment.size() > kMaxKeyName || HasControlOrSlash(Segment))
                return false;
            Segments.append(Segment);
        }
    }
    return !Segments.isEmpty();
}

QStringList TRegistry::ChildGroups(const QString& Group) const
{
    QStringList Children;
    ForEachChild(FValues, Group, [&Children](const QString& Name, bool IsGroup) {
        if (IsGroup)
            Children.append(Name);
    });
    return Children;
}

QStringList TRegistry::ChildKeys(const QString& Group) const
{
    QStringList Names;
    ForEachChild(FValues, Group, [&Names](const QString& Name, bool IsGroup) {
        if (!IsGroup)
            Names.append(Name);
    });
    return Names;
}

void TRegistry::RemoveGroup(const QString& Group, TRegistryChanges& Changes) const
{
    for (const QString& Rest : KeysBelow(FValues, Group))
        Changes.insert(Join(Group, Rest), std::nullopt);
}

TRegistry::TLocation TRegistry::Locate(const QStringList& Segments) const
{
    TLocation Location;
    Location.Exists = true;
    for (const QString& Segment : Segments) {
        QString Stored;
        // The spelling asked for is looked up first: one lookup instead of a walk of the children.
        if (Location.Exists)
            Stored = HasKeysBelow(FValues, Join(Location.Group, Segment))
                ? Segment
                : Matching(ChildGroups(Location.Group), Segment);
        if (Stored.isEmpty()) {
            Location.Exists = false;
            Stored = Segment;
        }
        Location.Group = Join(Location.Group, Stored);
    }
    return Location;
}

bool TRegistry::Create(const QStringList& Segments, QString& Group)
{
    Refresh();
    // Each level gets its marker, so that intermediate keys exist as keys too.
    QStringList Prefix;
    TRegistryChanges Changes;
    for (const QString& Segment : Segments) {
        Prefix.append(Segment);
        const TLocation Level = Locate(Prefix);
        Prefix.last() = Level.Group.section(QLatin1Char('/'), -1);
        const QString Marker = Join(Level.Group, kKeyMarker);
        if (!FValues.contains(Marker))
            Changes.insert(Marker, QStringLiteral("key"));
        Group = Level.Group;
    }
    return Changes.isEmpty() || Store(Changes);
}

bool TRegistry::Usable() const
{
    // A file that could not be read is never written over: it stays as it is.
    return FUsable && FReadError.isEmpty();
}

TRegistryFileStamp TRegistry::FileStamp() const
{
    struct stat Info
    {
    };
    TRegistryFileStamp Stamp;
    if (::lstat(QFile::encodeName(FFileName).constData(), &Info) != 0)
        return Stamp;
    Stamp.Exists = true;
    Stamp.Device = Info.st_dev;
    Stamp.Inode = Info.st_ino;
    Stamp.Size = Info.st_size;
    Stamp.ModifiedNs = std::int64_t(Info.st_mtim.tv_sec) * 1000000000 + Info.st_mtim.tv_nsec;
    Stamp.ChangedNs = std::int64_t(Info.st_ctim.tv_sec) * 1000000000 + Info.st_ctim.tv_nsec;
    return Stamp;
}

bool TRegistry::ReadStored(TRegistryValues& Values)
{
    Values.clear();
    FReadError.clear();
    FSpoiled.clear();
    const TRegistryFileStamp Now = FileStamp();
    if (std::optional<TRegistryValues> Cached = CachedValues(FFileName, Now)) {
        Values = std::move(*Cached);
        return true;
    }
    // The version is looked at before it is read: a file replaced meanwhile is read again next
    // time, as its version then differs.
    QByteArray Bytes;
    QString Error;
    QString Reason;
    switch (ReadFileWholeReason(FFileName, kMaxFileSize, Bytes, &Error, &Reason)) {
    case rwRead:
        ++GFileReads;
        Values = ParseRegistryText(Bytes);
        KeepValues(FFileName, Now, Values);
        return true;
    case rwMissing:
        KeepValues(FFileName, Now, Values);
        return true;
    default:
        // Not kept: a file that could not be read may become readable without a new version.
        if (std::optional<TRegistryValues> Last = LastValues(FFileName)) {
            // Spoiled since this process could use it: the process goes on with what it had, and
            // each write is refused, saying why.
            Values = std::move(*Last);
            FSpoiled = QStringLiteral("Soubor nastavení „%1“ nelze uložit: %2.").arg(FFileName, Reason);
            return true;
        }
        FReadError = Error;
        return false;
    }
}

void TRegistry::Refresh(bool Force)
{
    if (FUpdating && !Force)
        return;
    const TRegistryFileStamp Now = FileStamp();
    const quint64 Generation = GDeferredGeneration.load();
    if (!Force && Now == FStamp && Generation == FDeferredGeneration)
        return;
    FStamp = Now;
    FDeferredGeneration = Generation;
    if (ReadStored(FValues))
        ApplyChanges(FValues, DeferredChanges(FFileName));
    if (FUpdating)
        ApplyChanges(FValues, FPending);
}

QString TRegistry::Folder() const
{
    return QFileInfo(FFileName).absolutePath();
}

bool TRegistry::Store(const TRegistryChanges& Changes, QStringList* RefusedOwn)
{
    if (FUpdating) {
        FPending.insert(Changes);
        ApplyChanges(FValues, Changes);
        return true;
    }
    const TRegistryFolderLock Lock(Folder());
    if (Lock.Busy()) {
        Defer(Changes);
        return true;
    }
    return WriteLocked(Changes, RefusedOwn);
}

void TRegistry::Defer(const TRegistryChanges& Changes)
{
    KeepDeferred(FFileName, Changes);
    ApplyChanges(FValues, Changes);
    FDeferredGeneration = GDeferredGeneration.load();
    const QString FileName = FFileName;
    RetryLockedWrite(QStringLiteral("registry:") + FileName,
        [FileName](bool Last) { return RetryDeferred(FileName, Last); });
}

bool TRegistry::WriteLocked(const TRegistryChanges& Own, QStringList* RefusedOwn, bool Merged)
{
    const std::lock_guard<std::recursive_mutex> Writing(GWritingLock);
    TRegistryValues Stored;
    if (!FUsable || !ReadStored(Stored)) {
        FLastWriteError = !FUsable
            ? QStringLiteral("Soubor nastavení „%1“ nelze uložit: jeho složku nelze vyhradit "
                             "jen pro uživatele.")
                  .arg(FFileName)
            : QStringLiteral("Soubor nastavení nelze uložit: ") + FReadError;
        Refresh(true);
        return false;
    }
    if (!FSpoiled.isEmpty()) {
        // What the file holds now is not known: it is not written over. The changes stay in
        // memory, shown by every registry of the process and written with the first change that
        // finds the file usable again; but those of a merged update are refused whole: its owner
        // made them from what it read (a list merged with another program's), keeps them as its
        // own changes and makes them again over what the file then holds.
        FLastWriteError = FSpoiled;
        if (!Merged)
            KeepDeferred(FFileName, Own);
        Refresh(true);
        return false;
    }
    const TRegistryChanges Kept = DeferredChanges(FFileName);
    TRegistryChanges All = Kept;
    All.insert(Own);
    TRegistryValues Target = Stored;
    ApplyChanges(Target, All);
    QByteArray Text = RegistryText(Target);
    // A file that would not be read again is not written: the largest values changed are refused
    // one by one until the rest fits, so that one oversized value never costs the others.
    QStringList Refused;
    while (Text.size() > kMaxFileSize) {
        QString Largest;
        qsizetype Size = -1;
        for (auto Change = All.cbegin(); Change != All.cend(); ++Change) {
            if (Change.value() && Change.value()->size() > Size) {
                Largest = Change.key();
                Size = Change.value()->size();
            }
        }
        if (Size < 0)
            break;  // only removals left: the file as stored fits
        All.remove(Largest);
        if (Stored.contains(Largest))
            Target.insert(Largest, Stored.value(Largest));
        else
            Target.remove(Largest);
        Refused.append(Largest);
        Text = RegistryText(Target);
    }
    if (Target != Stored && !WriteFileWhole(FFileName, Text, &FLastWriteError)) {
        Refresh(true);
        return false;
    }
    // The values written are the values the file now holds.
    FStamp = FileStamp();
    KeepValues(FFileName, FStamp, Target);
    ForgetDeferred(FFileName, Kept);
    FDeferredGeneration = GDeferredGeneration.load();
    FValues = Target;
    ApplyChanges(FValues, DeferredChanges(FFileName));
    for (const QString& Path : Refused) {
        const QString Why = TooLargeText(FFileName, Path);
        if (RefusedOwn && Own.contains(Path)) {
            RefusedOwn->append(Why);
            continue;
        }
        WriteLog(mtErr, Why);
        FRefused.append(Why);
    }
    return true;
}

TLockedWriteResult TRegistry::RetryDeferred(const QString& FileName, bool Last)
{
    if (!HasDeferred(FileName))
        return {true, QString()};
    TRegistry Registry(FileName);
    const TRegistryFolderLock Lock(Registry.Folder());
    if (Lock.Busy()) {
        if (!Last)
            return {false, BusyText(FileName)};
        ForgetDeferred(FileName, std::nullopt);
        return {true, BusyText(FileName)};
    }
    if (Registry.WriteLocked({}, nullptr))
        return {true, QString()};
    // Written for good or not at all: a file that cannot be written (a full disk) or must not be
    // (one that cannot be read) keeps what it holds, and the user hears of it once. The changes
    // that a file spoiled since refused stay in memory for the next change.
    if (Registry.FSpoiled.isEmpty())
        ForgetDeferred(FileName, std::nullopt);
    WriteLog(mtErr, Registry.LastWriteError());
    return {true, Registry.LastWriteError()};
}

void TRegistry::BeginUpdate()
{
    // Under the lock when it can be had at once, so that what the update reads is what it
    // writes over; else its changes are kept at the commit until the lock is free.
    FUpdateLock = std::make_unique<TRegistryFolderLock>(Folder());
    Refresh();
    FPending.clear();
    FUpdating = true;
}

bool TRegistry::UpdateLocked() const
{
    return FUpdating && FUpdateLock && !FUpdateLock->Busy();
}

bool TRegistry::CommitUpdate(TUpdateCommit How)
{
    const bool Merged = How == ucMerged;
    FUpdating = false;
    TRegistryChanges Changes;
    Changes.swap(FPending);
    std::unique_ptr<TRegistryFolderLock> Lock = std::move(FUpdateLock);
    // The lock, when it is held, stays until ReleaseUpdateLock.
    const auto Keep = qScopeGuard([this, &Lock, Merged] {
        if (Merged && Lock && !Lock->Busy())
            FUpdateLock = std::move(Lock);
    });
    // An update that changed nothing writes nothing (and so cannot fail).
    if (Changes.isEmpty()) {
        Lock.reset();
        Refresh();
        return true;
    }
    // The holder may have let go since the update began.
    if (!Lock || Lock->Busy())
        Lock = std::make_unique<TRegistryFolderLock>(Folder());
    if (Lock->Busy()) {
        Defer(Changes);
        return true;
    }
    return WriteLocked(Changes, nullptr, Merged);
}

void TRegistry::ReleaseUpdateLock()
{
    if (!FUpdating)
        FUpdateLock.reset();
}

void TRegistry::CancelUpdate()
{
    FUpdating = false;
    FPending.clear();
    FUpdateLock.reset();
    Refresh(true);
}

QStringList TRegistry::TakeRefused()
{
    QStringList Taken;
    Taken.swap(FRefused);
    return Taken;
}

bool TRegistry::OpenKey(const QString& Key, bool CanCreate)
{
    QStringList Segments;
    FOpenKeyError.clear();
    if (FUsable)
        Refresh();  // changes of other processes, and a file that can be read again
    if (!Usable()) {
        FOpenKeyError = FReadError.isEmpty()
            ? QStringLiteral("Soubor nastavení „%1“ nelze použít.").arg(FFileName)
            : FReadError;
        return false;
    }
    if (!Resolve(Key, Segments)) {
        FOpenKeyError = QStringLiteral("Klíč %1 nelze otevřít: cesta klíče není platná.").arg(Key);
        return false;
    }
    const TLocation Location = Locate(Segments);
    QString Group = Location.Group;
    if (!Location.Exists && !CanCreate) {
        FOpenKeyError = QStringLiteral("Klíč %1 neexistuje.").arg(Key);
        return false;
    }
    if (!Location.Exists && !Create(Segments, Group)) {
        FOpenKeyError = QStringLiteral("Klíč %1 nelze vytvořit: %2").arg(Key, FLastWriteError);
        return false;
    }
    FCurrentGroup = Group;
    return true;
}

void TRegistry::CloseKey()
{
    FCurrentGroup.clear();
}

QString TRegistry::CurrentPath() const
{
    return QString(FCurrentGroup).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

bool TRegistry::KeyExists(const QString& Key)
{
    QStringList Segments;
    if (FUsable)
        Refresh();
    if (!Usable() || !Resolve(Key, Segments))
        return false;
    return Locate(Segments).Exists;
}

bool TRegistry::CreateKey(const QString& Key)
{
    QStringList Segments;
    if (!Usable() || !Resolve(Key, Segments))
        return false;
    QString Group;
    return Create(Segments, Group);
}

bool TRegistry::DeleteKey(const QString& Key)
{
    QStringList Segments;
    if (!Usable() || !Resolve(Key, Segments))
        return false;
    Refresh();
    const TLocation Location = Locate(Segments);
    if (!Location.Exists)
        return false;
    TRegistryChanges Changes;
    RemoveGroup(Location.Group, Changes);
    if (FCurrentGroup == Location.Group
        || FCurrentGroup.startsWith(Location.Group + QLatin1Char('/')))
        CloseKey();
    return Store(Changes);
}

QStringList TRegistry::GetKeyNames()
{
    if (FCurrentGroup.isEmpty())
        return {};
    return ChildGroups(FCurrentGroup);
}

QStringList TRegistry::GetValueNames()
{
    if (FCurrentGroup.isEmpty())
        return {};
    QStringList Names;
    for (const QString& Stored : ChildKeys(FCurrentGroup))
        if (Stored != kKeyMarker)
            Names.append(ValueNameOf(Stored));
    return Names;
}

QString TRegistry::FindValue(const QString& Name) const
{
    if (FCurrentGroup.isEmpty() || !ValidValueName(Name))
        return QString();
    const QString Stored = StoredValueName(Name);
    if (FValues.contains(Join(FCurrentGroup, Stored)))
        return Stored;
    return Matching(ChildKeys(FCurrentGroup), Stored);
}

bool TRegistry::ValueExists(const QString& Name)
{
    return !FindValue(Name).isEmpty();
}

bool TRegistry::DeleteValue(const QString& Name)
{
    if (!Usable())
        return false;
    Refresh();
    const QString Stored = FindValue(Name);
    if (Stored.isEmpty())
        return false;
    return Store({{Join(FCurrentGroup, Stored), std::nullopt}});
}

bool TRegistry::ReadRaw(const QString& Name, QString& Kind, QString& Data) const
{
    const QString Stored = FindValue(Name);
    if (Stored.isEmpty())
        return false;
    const QString Text = FValues.value(Join(FCurrentGroup, Stored));
    const qsizetype Colon = Text.indexOf(QLatin1Char(':'));
    Kind = Colon < 0 ? QString() : Text.left(Colon);
    Data = Text.mid(Colon + 1);
    return true;
}

void TRegistry::WriteRaw(const QString& Name, const QString& Text)
{
    const auto FailToSet = [&Name](const QString& Why) {
        throw ERegistryException(QStringLiteral("Hodnotu „%1“ nelze uložit%2")
                                     .arg(Name, Why.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + Why));
    };
    if (FCurrentGroup.isEmpty() || !ValidValueName(Name))
        FailToSet(QString());
    if (!Usable()) {
        FLastWriteError = QStringLiteral("Soubor nastavení nelze uložit: ") + FReadError;
        FailToSet(FLastWriteError);
    }
    Refresh();
    const QString Stored = FindValue(Name);
    const QString Key = Join(FCurrentGroup, Stored.isEmpty() ? StoredValueName(Name) : Stored);
    // A text longer than the file's bound (a character takes a byte at least) never fits: it is
    // refused before its file text is made.
    if (Text.size() > kMaxFileSize)
        throw ERegistryValueTooLarge(TooLargeText(FFileName, Key));
    const auto Now = FValues.constFind(Key);
    if (Now != FValues.cend() && *Now == Text)
        return;  // stored, or kept to be stored, already
    QStringList Refused;
    if (!Store({{Key, Text}}, &Refused))
        FailToSet(FLastWriteError);
    if (!Refused.isEmpty())
        throw ERegistryValueTooLarge(Refused.first());
}

QString TRegistry::ReadString(const QString& Name)
{
    QString Kind;
    QString Data;
    if (!ReadRaw(Name, Kind, Data))
        return QString();
    if (Kind != kString)
        Fail("Invalid data type for", Name);
    return Data;
}

void TRegistry::WriteString(const QString& Name, const QString& Value)
{
    WriteRaw(Name, kString + QLatin1Char(':') + Value);
}

std::int32_t TRegistry::ReadInteger(const QString& Name)
{
    QString Kind;
    QString Data;
    if (!ReadRaw(Name, Kind, Data))
        Fail("Failed to get data for", Name);
    bool Ok = false;
    const int Value = Data.toInt(&Ok);
    if (Kind != kInteger || !Ok)
        Fail("Invalid data type for", Name);
    return Value;
}

void TRegistry::WriteInteger(const QString& Name, std::int32_t Value)
{
    WriteRaw(Name, kInteger + QLatin1Char(':') + QString::number(Value));
}

bool TRegistry::ReadBool(const QString& Name)
{
    return ReadInteger(Name) != 0;
}

void TRegistry::WriteBool(const QString& Name, bool Value)
{
    WriteInteger(Name, Value ? 1 : 0);
}

QByteArray TRegistry::ReadBinaryData(const QString& Name)
{
    QString Kind;
    QString Data;
    if (!ReadRaw(Name, Kind, Data))
        Fail("Failed to get data for", Name);
    const bool HexDigits = std::all_of(Data.begin(), Data.end(), [](QChar Unit) {
        return (Unit >= QLatin1Char('0') && Unit <= QLatin1Char('9'))
            || (Unit >= QLatin1Char('a') && Unit <= QLatin1Char('f'));
    });
    if (Kind != kBinary || !HexDigits || Data.size() % 2 != 0)
        Fail("Invalid data type for", Name);
    return QByteArray::fromHex(Data.toLatin1());
}

void TRegistry::WriteBinaryData(const QString& Name, const QByteArray& Value)
{
    WriteRaw(Name, kBinary + QLatin1Char(':') + QString::fromLatin1(Value.toHex()));
}

TDateTime TRegistry::ReadDateTime(const QString& Name)
{
    const QByteArray Bytes = ReadBinaryData(Name);
    TDateTime Value;
    if (Bytes.size() != sizeof(Value.Value))
        Fail("Invalid data type for", Name);
    std::memcpy(&Value.Value, Bytes.constData(), sizeof(Value.Value));
    return Value;
}

void TRegistry::WriteDateTime(const QString& Name, TDateTime Value)
{
    WriteBinaryData(
        Name, QByteArray(reinterpret_cast<const char*>(&Value.Value), sizeof(Value.Value)));
}
