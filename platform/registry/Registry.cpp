#include "platform/registry/Registry.h"

#include "foundation/ProgramPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cstring>
#include <mutex>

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

// Begins a settings group for the lifetime of the object.
class TGroup
{
public:
    TGroup(QSettings& Settings, const QString& Group)
        : FSettings(Settings)
    {
        FSettings.beginGroup(Group);
    }
    ~TGroup() { FSettings.endGroup(); }
    TGroup(const TGroup&) = delete;
    TGroup& operator=(const TGroup&) = delete;

private:
    QSettings& FSettings;
};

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

[[noreturn]] void Fail(const char* What, const QString& Name)
{
    throw ERegistryException(std::string(What) + " '" + Name.toStdString() + "'");
}

}  // namespace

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
    } catch (const EProgramPathError&) {
        FUsable = false;  // every key then fails to open
    }
    FSettings = std::make_unique<QSettings>(FFileName, QSettings::IniFormat);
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

TRegistry::TLocation TRegistry::Locate(const QStringList& Segments)
{
    TLocation Location;
    Location.Exists = true;
    for (const QString& Segment : Segments) {
        QString Stored;
        if (Location.Exists) {
            const TGroup Group(*FSettings, Location.Group);
            Stored = Matching(FSettings->childGroups(), Segment);
        }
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
    // Each level gets its marker, so that intermediate keys exist as keys too.
    QStringList Prefix;
    for (const QString& Segment : Segments) {
        Prefix.append(Segment);
        const TLocation Level = Locate(Prefix);
        Prefix.last() = Level.Group.section(QLatin1Char('/'), -1);
        if (!Level.Exists || !FSettings->contains(Join(Level.Group, kKeyMarker)))
            FSettings->setValue(Join(Level.Group, kKeyMarker), QStringLiteral("key"));
        Group = Level.Group;
    }
    return Flush();
}

bool TRegistry::Usable() const
{
    // A file that is a symbolic link is never written through to its target.
    return FUsable && !QFileInfo(FFileName).isSymLink();
}

bool TRegistry::Flush()
{
    if (!Usable())
        return false;
    FSettings->sync();
    if (FSettings->status() != QSettings::NoError)
        return false;
    QFile::setPermissions(FFileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool TRegistry::OpenKey(const QString& Key, bool CanCreate)
{
    QStringList Segments;
    if (!Usable() || !Resolve(Key, Segments))
        return false;
    FSettings->sync();  // changes of other processes
    const TLocation Location = Locate(Segments);
    QString Group = Location.Group;
    if (!Location.Exists && (!CanCreate || !Create(Segments, Group)))
        return false;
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
    if (!Usable() || !Resolve(Key, Segments))
        return false;
    FSettings->sync();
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
    FSettings->sync();
    const TLocation Location = Locate(Segments);
    if (!Location.Exists)
        return false;
    FSettings->remove(Location.Group);
    if (FCurrentGroup == Location.Group
        || FCurrentGroup.startsWith(Location.Group + QLatin1Char('/')))
        CloseKey();
    return Flush();
}

QStringList TRegistry::GetKeyNames()
{
    if (FCurrentGroup.isEmpty())
        return {};
    const TGroup Group(*FSettings, FCurrentGroup);
    return FSettings->childGroups();
}

QStringList TRegistry::GetValueNames()
{
    if (FCurrentGroup.isEmpty())
        return {};
    const TGroup Group(*FSettings, FCurrentGroup);
    QStringList Names;
    for (const QString& Stored : FSettings->childKeys())
        if (Stored != kKeyMarker)
            Names.append(ValueNameOf(Stored));
    return Names;
}

QString TRegistry::FindValue(const QString& Name)
{
    if (FCurrentGroup.isEmpty() || !ValidValueName(Name))
        return QString();
    const TGroup Group(*FSettings, FCurrentGroup);
    return Matching(FSettings->childKeys(), StoredValueName(Name));
}

bool TRegistry::ValueExists(const QString& Name)
{
    return !FindValue(Name).isEmpty();
}

bool TRegistry::DeleteValue(const QString& Name)
{
    const QString Stored = FindValue(Name);
    if (Stored.isEmpty())
        return false;
    FSettings->remove(Join(FCurrentGroup, Stored));
    return Flush();
}

bool TRegistry::ReadRaw(const QString& Name, QString& Kind, QString& Data)
{
    const QString Stored = FindValue(Name);
    if (Stored.isEmpty())
        return false;
    const QString Text = FSettings->value(Join(FCurrentGroup, Stored)).toString();
    const qsizetype Colon = Text.indexOf(QLatin1Char(':'));
    Kind = Colon < 0 ? QString() : Text.left(Colon);
    Data = Text.mid(Colon + 1);
    return true;
}

void TRegistry::WriteRaw(const QString& Name, const QString& Text)
{
    if (FCurrentGroup.isEmpty() || !ValidValueName(Name))
        Fail("Failed to set data for", Name);
    const QString Stored = FindValue(Name);
    FSettings->setValue(Join(FCurrentGroup, Stored.isEmpty() ? StoredValueName(Name) : Stored), Text);
    if (!Flush())
        Fail("Failed to set data for", Name);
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
