/*
 * Serves the databases part of the test server: a tree of server folders kept as flat (parent,
 * name) records, and a list of databases, each with a name and a disk path. Paths are matched
 * either case-insensitively with "\" or exactly with "/", depending on whether they start with
 * "/". Folder calls check names with IsPlainPath and IsPlainName before touching Folders. Database
 * calls look names up case-insensitively through FindDatabase. Folder errors refuse the call,
 * while the database create, modify, rename and drop calls answer false. SeedDatabasesSample
 * builds the sample tree and list.
 */
#include "tests/server/areas/Databases.h"

#include "foundation/XmlDocument.h"
#include "tests/server/TestServerState.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace {

// The server's paths come in two forms: Windows paths ("D:\Data", "\\srv\share\Data"),
// separated by "\" and compared ignoring case, and "/"-rooted paths, separated by "/" and
// compared exactly.
bool IsSlashRooted(const QString& Path)
{
    return Path.startsWith(QLatin1Char('/'));
}

QChar Separator(const QString& Path)
{
    return IsSlashRooted(Path) ? QLatin1Char('/') : QLatin1Char('\\');
}

Qt::CaseSensitivity CaseOf(const QString& Path)
{
    return IsSlashRooted(Path) ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// Path without a trailing separator (but a drive's root "D:\" and "/" stay as they are).
QString Trimmed(const QString& Path)
{
    // Top covers "/" and a drive root such as "D:\", whose separator is part of the name. For
    // example, "D:\Data\" becomes "D:\Data", while "D:\" and "/" stay unchanged.
    const bool Top = Path == QLatin1String("/") || (Path.size() == 3 && Path.at(1) == QLatin1Char(':'));
    return Path.endsWith(Separator(Path)) && !Top ? Path.chopped(1) : Path;
}

bool SamePath(const QString& Left, const QString& Right)
{
    // Both paths must be of the same form; after trimming, "d:\lumerix\DATA\" equals
    // "D:\Lumerix\Data", while "/srv" and "/SRV" differ.
    return IsSlashRooted(Left) == IsSlashRooted(Right)
        && Trimmed(Left).compare(Trimmed(Right), CaseOf(Left)) == 0;
}

// Folder, then its separator when it does not end with one, then Name.
QString Join(const QString& Folder, const QString& Name)
{
    // Adding the separator only when it is missing keeps a root from doubling it: ("D:\",
    // "Lumerix") gives "D:\Lumerix", and ("D:\Lumerix", "Data") gives "D:\Lumerix\Data".
    return Folder.endsWith(Separator(Folder)) ? Folder + Name : Folder + Separator(Folder) + Name;
}

// Whether Path lies below Folder (not Folder itself).
bool IsBelow(const QString& Path, const QString& Folder)
{
    return IsSlashRooted(Path) == IsSlashRooted(Folder)
        && Trimmed(Path).startsWith(Join(Trimmed(Folder), QString()), CaseOf(Path));
}

// The parent and the name of Path: the text before and after its last separator.
std::pair<QString, QString> SplitPath(const QString& Path)
{
    const QString Plain = Trimmed(Path);
    const qsizetype Last = Plain.lastIndexOf(Separator(Plain));
    if (Last < 0)
        return {QString(), Plain};
    // A separator at index 0 means a slash-rooted path one level deep: "/srv" splits into "/" and
    // "srv". "D:\Lumerix\Data" splits into "D:\Lumerix" and "Data", and a path with no separator
    // has an empty parent.
    return {Last == 0 ? Plain.left(1) : Plain.left(Last), Plain.mid(Last + 1)};
}

// The server keeps every folder inside its parent: a name is one plain name.
bool IsPlainName(const QString& Name)
{
    // Rejects an empty name, "." and "..", and any name with "\", "/", ":" or a control character
    // below 0x20.
    return !(Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String("..")
        || std::any_of(Name.cbegin(), Name.cend(), [](QChar Character) {
               return Character == QLatin1Char('\\') || Character == QLatin1Char('/')
                   || Character == QLatin1Char(':') || Character.unicode() < 0x20;
           }));
}

// Every part of Path after its drive letter is a plain name: no "." or ".." steps, no other
// separator or control characters anywhere. Empty parts (a share's leading "\\", a trailing
// separator) pass.
bool IsPlainPath(const QString& Path)
{
    // Only a leading "X:" is removed before splitting, so a ":" anywhere else lands inside a part
    // and fails IsPlainName.
    const QString Rest = Path.size() >= 2 && Path.at(1) == QLatin1Char(':') ? Path.mid(2) : Path;
    const QStringList Parts = Rest.split(Separator(Path), Qt::SkipEmptyParts);
    return std::all_of(Parts.cbegin(), Parts.cend(), IsPlainName);
}

// Whether Path may name a new folder: a plain path that ends with a plain name.
bool IsNewFolderPath(const QString& Path)
{
    // A trailing separator would leave the last part empty, so "D:\Nova\" is not accepted as a new
    // folder.
    return IsPlainPath(Path) && !Path.endsWith(Separator(Path));
}

const char kBadName[] = "Neplatné jméno adresáře.";

}  // namespace

QString TTestDatabasesState::PathOf(const TTestServerFolder& Folder)
{
    // The parent is trimmed before joining, so a stored parent with or without a trailing
    // separator gives the same path.
    return Join(Trimmed(Folder.Parent), Folder.Name);
}

qsizetype TTestDatabasesState::Find(const QString& Path) const
{
    // A linear search that returns the first folder whose full path matches, or -1 when none does.
    for (qsizetype Index = 0; Index < Folders.size(); ++Index)
        if (SamePath(PathOf(Folders.at(Index)), Path))
            return Index;
    return -1;
}

bool TTestDatabasesState::Exists(const QString& Path) const
{
    // A path counts as existing when it is a recorded folder or the parent of one. "D:\" therefore
    // exists in the sample only because "Lumerix" lists it as its parent.
    return Find(Path) >= 0
        || std::any_of(Folders.cbegin(), Folders.cend(),
            [&](const TTestServerFolder& Folder) { return SamePath(Folder.Parent, Path); });
}

qsizetype TTestDatabasesState::FindDatabase(const QString& Name) const
{
    // Names equal but for letter case have the same length: the length is looked at first, so
    // that a list at its bound is searched quickly.
    for (qsizetype Index = 0; Index < List.size(); ++Index)
        if (List.at(Index).Name.size() == Name.size()
            && List.at(Index).Name.compare(Name, Qt::CaseInsensitive) == 0)
            return Index;
    return -1;
}

QString TTestDatabasesArea::GetDatabaseRoot(TCID, const QString&)
{
    return State().Databases.DatabaseRoot;
}

QString TTestDatabasesArea::DirList(TCID, const QString&, const QString& Path)
{
    // The checks run in order: a bad name is refused first, then a missing folder, and only after
    // both does the DirListText replacement apply.
    const TTestDatabasesState& Databases = State().Databases;
    if (!IsPlainPath(Path))
        Refuse(QString::fromUtf8(kBadName));
    if (!Databases.Exists(Path))
        Refuse(QStringLiteral("Adresář %1 neexistuje.").arg(Path));
    if (!Databases.DirListText.isEmpty())
        return Databases.DirListText;
    const auto Xml = TXmlDocument::Create(QStringLiteral("dirs"));
    const auto Root = Xml->GetDocumentElement();
    // One "dir" element per direct child, in the order of Folders; deeper descendants are not
    // listed.
    for (const TTestServerFolder& Folder : Databases.Folders)
        if (SamePath(Folder.Parent, Path))
            Root->WriteStr(QStringLiteral("dir"), Folder.Name);
    return Xml->SaveToXml();
}

void TTestDatabasesArea::DirInsert(TCID, const QString&, const QString& Path)
{
    TTestDatabasesState& Databases = State().Databases;
    // Both the whole path and its last part are checked, so a new folder cannot be named "." or
    // contain a stray separator.
    const auto [Parent, Name] = SplitPath(Path);
    if (!IsNewFolderPath(Path) || !IsPlainName(Name))
        Refuse(QString::fromUtf8(kBadName));
    if (!Databases.Exists(Parent))
        Refuse(QStringLiteral("Adresář %1 neexistuje.").arg(Parent));
    // Find uses the path's own case rule, so on a Windows path "D:\Lumerix\DATA" counts as the
    // existing "Data".
    if (Databases.Find(Path) >= 0)
        Refuse(QStringLiteral("Adresář %1 již existuje.").arg(Path));
    // The parent is stored trimmed, so PathOf and SamePath see one form of it.
    Databases.Folders.append({Trimmed(Parent), Name});
}

void TTestDatabasesArea::DirDelete(TCID, const QString&, const QString& Path)
{
    TTestDatabasesState& Databases = State().Databases;
    if (!IsPlainPath(Path))
        Refuse(QString::fromUtf8(kBadName));
    // Only recorded folders can be deleted; a path that exists only as a parent, such as "D:\",
    // has no index and is refused.
    const qsizetype Index = Databases.Find(Path);
    if (Index < 0)
        Refuse(QStringLiteral("Adresář %1 neexistuje.").arg(Path));
    // Any folder listing this path as its parent makes it non-empty, and the call is refused
    // before anything is removed.
    for (const TTestServerFolder& Folder : Databases.Folders)
        if (SamePath(Folder.Parent, Path))
            Refuse(QStringLiteral("Adresář %1 není prázdný.").arg(Path));
    Databases.Folders.removeAt(Index);
}

void TTestDatabasesArea::DirRename(TCID, const QString&, const QString& Path, const QString& NewPath)
{
    TTestDatabasesState& Databases = State().Databases;
    const qsizetype Index = Databases.Find(Path);
    if (Index < 0)
        Refuse(QStringLiteral("Adresář %1 neexistuje.").arg(Path));
    const auto [NewParent, NewName] = SplitPath(NewPath);
    if (!IsPlainPath(Path) || !IsNewFolderPath(NewPath) || !IsPlainName(NewName))
        Refuse(QString::fromUtf8(kBadName));
    if (!Databases.Exists(NewParent))
        Refuse(QStringLiteral("Adresář %1 neexistuje.").arg(NewParent));
    if (Databases.Find(NewPath) >= 0)
        Refuse(QStringLiteral("Adresář %1 již existuje.").arg(NewPath));
    // A folder cannot move into itself or into its own subtree. Besides keeping the tree sound,
    // this check is what keeps the loop below from rewriting the moved folder's own parent.
    if (SamePath(NewParent, Path) || IsBelow(NewParent, Path))
        Refuse(QStringLiteral("Adresář nelze přesunout do sebe sama."));

    // The old full path must be captured before the record is overwritten, because the children
    // are matched against it.
    const QString OldPath = TTestDatabasesState::PathOf(Databases.Folders.at(Index));
    Databases.Folders[Index] = {Trimmed(NewParent), NewName};
    const QString MovedPath = TTestDatabasesState::PathOf(Databases.Folders.at(Index));
    // Every descendant's parent is rebased by swapping the old prefix for the new one. Moving
    // "D:\Lumerix\Data\Mesto" to "D:\Lumerix\Data\Voda\Obec" turns "D:\Lumerix\Data\Mesto\Budovy"
    // into "D:\Lumerix\Data\Voda\Obec\Budovy". The prefix length comes from OldPath, so this
    // relies on a matching prefix having that length.
    for (TTestServerFolder& Folder : Databases.Folders)
        if (SamePath(Folder.Parent, OldPath) || IsBelow(Folder.Parent, OldPath))
            Folder.Parent = MovedPath + Trimmed(Folder.Parent).mid(OldPath.size());
}

void TTestDatabasesArea::SetDatabaseRoot(TCID ClientID, const QString& Auth, const QString& Value)
{
    // Only a session opened by the direct connection may change the root; Caller supplies the
    // session for the identifier and Auth.
    if (!Caller(ClientID, Auth).Direct)
        Refuse(QStringLiteral("Výchozí umístění databází lze změnit jen přímým přístupem."));
    if (Value.isEmpty())
        Refuse(QString::fromUtf8(kBadName));
    State().Databases.DatabaseRoot = Value;
}

QString TTestDatabasesArea::GetDatabaseList(TCID, const QString&)
{
    const TTestDatabasesState& Databases = State().Databases;
    // The folders that exist, as Exists finds them, looked up by key: a list at its bound answers
    // at once.
    const auto Key = [](const QString& Path) {
        // The key follows SamePath: a Windows path is case-folded and a slash-rooted one is kept
        // as is. Trimming makes "D:\Data\" and "D:\Data" one key.
        return IsSlashRooted(Path) ? Trimmed(Path) : Trimmed(Path).toCaseFolded();
    };
    QSet<QString> Existing;
    // Folder paths and parents both go into the set, matching what Exists accepts. The set is
    // built once so each database costs one lookup instead of a scan of Folders.
    for (const TTestServerFolder& Folder : Databases.Folders) {
        Existing.insert(Key(TTestDatabasesState::PathOf(Folder)));
        Existing.insert(Key(Folder.Parent));
    }
    const auto Xml = TXmlDocument::Create(QStringLiteral("databases"));
    const auto Root = Xml->GetDocumentElement();
    for (const TTestDatabase& Database : Databases.List) {
        const auto Row = Root->Write(QStringLiteral("database"), Variant());
        Row->WriteStr(QStringLiteral("name"), Database.Name);
        Row->WriteStr(QStringLiteral("disk-path"), Database.DiskPath);
        // In the sample, "Stara_data" points at a drive with no recorded folders, so its "exists"
        // is false, while the others point into the tree.
        Row->WriteBoolean(QStringLiteral("exists"), Existing.contains(Key(Database.DiskPath)));
    }
    return Xml->SaveToXml();
}

QString TTestDatabasesArea::GetDatabaseInfo(TCID, const QString&, const QString& Database)
{
    const TTestDatabasesState& Databases = State().Databases;
    // Found case-insensitively, so "parcely" reaches "Parcely". The answer carries the stored
    // name, not the name as asked.
    const qsizetype Index = Databases.FindDatabase(Database);
    if (Index < 0)
        Refuse(QStringLiteral("Databáze %1 neexistuje.").arg(Database));
    const TTestDatabase& Found = Databases.List.at(Index);
    const auto Xml = TXmlDocument::Create(QStringLiteral("database"));
    const auto Root = Xml->GetDocumentElement();
    Root->WriteStr(QStringLiteral("name"), Found.Name);
    Root->WriteInteger(QStringLiteral("table-count"), Found.TableCount);
    Root->WriteInteger(QStringLiteral("size"), Found.Size);
    Root->WriteStr(QStringLiteral("disk-path"), Found.DiskPath);
    return Xml->SaveToXml();
}

bool TTestDatabasesArea::DatabaseCreate(TCID, const QString&, const QString& Name, const QString& Location)
{
    TTestDatabasesState& Databases = State().Databases;
    // A blank name (only spaces counts as blank), an empty location or a name already taken in any
    // letter case gives false. A new database starts with no tables and size zero.
    if (Name.trimmed().isEmpty() || Location.isEmpty() || Databases.FindDatabase(Name) >= 0)
        return false;
    Databases.List.append({Name, Location, 0, 0});
    return true;
}

bool TTestDatabasesArea::DatabaseModify(TCID, const QString&, const QString& Name, const QString& Location)
{
    TTestDatabasesState& Databases = State().Databases;
    const qsizetype Index = Databases.FindDatabase(Name);
    // Only the disk path changes. The new location is not checked against the folders, so
    // GetDatabaseList may report it as not existing.
    if (Index < 0 || Location.isEmpty())
        return false;
    Databases.List[Index].DiskPath = Location;
    return true;
}

bool TTestDatabasesArea::DatabaseRename(TCID, const QString&, const QString& Name, const QString& NewName)
{
    TTestDatabasesState& Databases = State().Databases;
    const qsizetype Index = Databases.FindDatabase(Name);
    const qsizetype Taken = Databases.FindDatabase(NewName);
    // A NewName found at the database's own index is allowed, so changing only the letter case of
    // a name works. A name held by another database gives false.
    if (Index < 0 || NewName.trimmed().isEmpty() || (Taken >= 0 && Taken != Index))
        return false;
    Databases.List[Index].Name = NewName;
    return true;
}

bool TTestDatabasesArea::DatabaseDrop(TCID, const QString&, const QString& Name)
{
    TTestDatabasesState& Databases = State().Databases;
    const qsizetype Index = Databases.FindDatabase(Name);
    if (Index < 0)
        return false;
    Databases.List.removeAt(Index);
    return true;
}

int TTestDatabasesArea::DatabaseAutoDetect(TCID, const QString&)
{
    TTestDatabasesState& Databases = State().Databases;
    int Added = 0;
    // A proxy folder is skipped when a database already points at it or when its last name is
    // taken. The sample's "Archiv" is added on the first call, which returns 1, and a second call
    // returns 0.
    for (const QString& Folder : Databases.ProxyFolders) {
        const bool Known = std::any_of(Databases.List.cbegin(), Databases.List.cend(),
            [&](const TTestDatabase& Database) { return SamePath(Database.DiskPath, Folder); });
        const QString Name = SplitPath(Folder).second;
        if (Known || Databases.FindDatabase(Name) >= 0)
            continue;
        Databases.List.append({Name, Folder, 0, 0});
        ++Added;
    }
    return Added;
}

QString TTestDatabasesArea::GetCfgDbName(TCID, const QString&, const QString& LicName)
{
    // The application's name must match exactly. The first matching entry wins, and an application
    // without one gets an empty string.
    for (const auto& [Application, Database] : State().Databases.SystemDatabases)
        if (Application == LicName)
            return Database;
    return QString();
}

QStringList TTestDatabasesArea::DatabaseListTables(TCID, const QString&, const QString& Database)
{
    const TTestDatabasesState& Databases = State().Databases;
    const qsizetype Index = Databases.FindDatabase(Database);
    if (Index < 0)
        Refuse(QStringLiteral("Databáze %1 neexistuje.").arg(Database));
    // The tables are looked up by the stored name, so a differently cased request still finds
    // them. A database with no entry in TableNames gives an empty list from value().
    return Databases.TableNames.value(Databases.List.at(Index).Name);
}

void SeedDatabasesSample(TTestServerState& State)
{
    const QString Root = QStringLiteral("D:\\Lumerix\\Data");
    State.Databases.DatabaseRoot = Root;
    // Builds a path below the data root with "\" between the parts; a part may itself hold "\" to
    // reach deeper folders.
    const auto Below = [&](const char* Folder) { return Root + QLatin1Char('\\') + QString::fromUtf8(Folder); };
    // Parents are recorded down from "D:\", so every path the later lists use exists through
    // Folders. "Zalohy" and "Účetní data" have no databases.
    State.Databases.Folders = {
        {QStringLiteral("D:\\"), QStringLiteral("Lumerix")},
        {QStringLiteral("D:\\Lumerix"), QStringLiteral("Data")},
        {QStringLiteral("D:\\Lumerix"), QStringLiteral("Zalohy")},
        {Root, QStringLiteral("Mesto")},
        {Below("Mesto"), QStringLiteral("Parcely")},
        {Below("Mesto"), QStringLiteral("Budovy")},
        {Below("Mesto\\Budovy"), QStringLiteral("2023")},
        {Below("Mesto\\Budovy"), QStringLiteral("2024")},
        {Root, QStringLiteral("Voda")},
        {Below("Voda"), QStringLiteral("Vodovody")},
        {Below("Voda"), QStringLiteral("Kanalizace")},
        {Root, QStringLiteral("Archiv")},
        {Root, QStringLiteral("Účetní data")},
    };
    // Each entry gives a name, a disk path, a table count and a size. "Mesto_cfg" points at the
    // "Mesto" folder that also holds the other databases' folders.
    State.Databases.List = {
        {QStringLiteral("Parcely"), Below("Mesto\\Parcely"), 42, 1572864},
        {QStringLiteral("Budovy"), Below("Mesto\\Budovy"), 17, qint64(1073741824)},
        {QStringLiteral("Vodovody"), Below("Voda\\Vodovody"), 9, 734003},
        {QStringLiteral("Mesto_cfg"), Below("Mesto"), 5, 65536},
        {QStringLiteral("Stara_data"), QStringLiteral("E:\\Stara\\Data"), 3, 2048},
    };
    // "Archiv" is the one proxy folder with no database yet, which DatabaseAutoDetect picks up.
    State.Databases.ProxyFolders = {Below("Archiv")};
    State.Databases.TableNames = {
        {QStringLiteral("Parcely"), {"Parcely", "Budovy", "Hranice", "Stavby", "Vlastnici"}},
        {QStringLiteral("Vodovody"), {"Vodomery", "Potrubi", "Sachty"}},
    };
    // VODA's system database is "Vodovody", which the applications test reads back through the
    // settings document.
    State.Databases.SystemDatabases = {
        {QStringLiteral("MESTO"), QStringLiteral("Mesto_cfg")},
        {QStringLiteral("VODA"), QStringLiteral("Vodovody")},
    };
}
