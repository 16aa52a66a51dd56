#include "tests/server/areas/Databases.h"

#include "foundation/XmlDocument.h"
#include "tests/server/TestServerState.h"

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
    const bool Top = Path == QLatin1String("/") || (Path.size() == 3 && Path.at(1) == QLatin1Char(':'));
    return Path.endsWith(Separator(Path)) && !Top ? Path.chopped(1) : Path;
}

bool SamePath(const QString& Left, const QString& Right)
{
    return IsSlashRooted(Left) == IsSlashRooted(Right)
        && Trimmed(Left).compare(Trimmed(Right), CaseOf(Left)) == 0;
}

// Folder, then its separator when it does not end with one, then Name.
QString Join(const QString& Folder, const QString& Name)
{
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
    return {Last == 0 ? Plain.left(1) : Plain.left(Last), Plain.mid(Last + 1)};
}

// The server keeps every folder inside its parent: a name is one plain name.
bool IsPlainName(const QString& Name)
{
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
    const QString Rest = Path.size() >= 2 && Path.at(1) == QLatin1Char(':') ? Path.mid(2) : Path;
    const QStringList Parts = Rest.split(Separator(Path), Qt::SkipEmptyParts);
    return std::all_of(Parts.cbegin(), Parts.cend(), IsPlainName);
}

// Whether Path may name a new folder: a plain path that ends with a plain name.
bool IsNewFolderPath(const QString& Path)
{
    return IsPlainPath(Path) && !Path.endsWith(Separator(Path));
}

const char kBadName[] = "Neplatné jméno adresáře.";

}  // namespace

QString TTestDatabasesState::PathOf(const TTestServerFolder& Folder)
{
    return Join(Trimmed(Folder.Parent), Folder.Name);
}

qsizetype TTestDatabasesState::Find(const QString& Path) const
{
    for (qsizetype Index = 0; Index < Folders.size(); ++Index)
        if (SamePath(PathOf(Folders.at(Index)), Path))
            return Index;
    return -1;
}

bool TTestDatabasesState::Exists(const QString& Path) const
{
    return Find(Path) >= 0
        || std::any_of(Folders.cbegin(), Folders.cend(),
            [&](const TTestServerFolder& Folder) { return SamePath(Folder.Parent, Path); });
}

QString TTestDatabasesArea::GetDatabaseRoot(TCID, const QString&)
{
    return State().Databases.DatabaseRoot;
}

QString TTestDatabasesArea::DirList(TCID, const QString&, const QString& Path)
{
    const TTestDatabasesState& Databases = State().Databases;
    if (!IsPlainPath(Path))
        Refuse(QString::fromUtf8(kBadName));
    if (!Databases.Exists(Path))
        Refuse(QStringLiteral("Adresář %1 neexistuje.").arg(Path));
    const auto Xml = TXmlDocument::Create(QStringLiteral("dirs"));
    const auto Root = Xml->GetDocumentElement();
    for (const TTestServerFolder& Folder : Databases.Folders)
        if (SamePath(Folder.Parent, Path))
            Root->WriteStr(QStringLiteral("dir"), Folder.Name);
    return Xml->SaveToXml();
}

void TTestDatabasesArea::DirInsert(TCID, const QString&, const QString& Path)
{
    TTestDatabasesState& Databases = State().Databases;
    const auto [Parent, Name] = SplitPath(Path);
    if (!IsNewFolderPath(Path) || !IsPlainName(Name))
        Refuse(QString::fromUtf8(kBadName));
    if (!Databases.Exists(Parent))
        Refuse(QStringLiteral("Adresář %1 neexistuje.").arg(Parent));
    if (Databases.Find(Path) >= 0)
        Refuse(QStringLiteral("Adresář %1 již existuje.").arg(Path));
    Databases.Folders.append({Trimmed(Parent), Name});
}

void TTestDatabasesArea::DirDelete(TCID, const QString&, const QString& Path)
{
    TTestDatabasesState& Databases = State().Databases;
    if (!IsPlainPath(Path))
        Refuse(QString::fromUtf8(kBadName));
    const qsizetype Index = Databases.Find(Path);
    if (Index < 0)
        Refuse(QStringLiteral("Adresář %1 neexistuje.").arg(Path));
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
    if (SamePath(NewParent, Path) || IsBelow(NewParent, Path))
        Refuse(QStringLiteral("Adresář nelze přesunout do sebe sama."));

    const QString OldPath = TTestDatabasesState::PathOf(Databases.Folders.at(Index));
    Databases.Folders[Index] = {Trimmed(NewParent), NewName};
    const QString MovedPath = TTestDatabasesState::PathOf(Databases.Folders.at(Index));
    for (TTestServerFolder& Folder : Databases.Folders)
        if (SamePath(Folder.Parent, OldPath) || IsBelow(Folder.Parent, OldPath))
            Folder.Parent = MovedPath + Trimmed(Folder.Parent).mid(OldPath.size());
}

void SeedDatabasesSample(TTestServerState& State)
{
    const QString Root = QStringLiteral("D:\\Lumerix\\Data");
    State.Databases.DatabaseRoot = Root;
    const auto Below = [&](const char* Folder) { return Root + QLatin1Char('\\') + QString::fromUtf8(Folder); };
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
}
