#pragma once
#include "tests/server/TestServant.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <utility>

// The database root, the server's folders and its databases.
//
// Operations: GetDatabaseRoot, SetDatabaseRoot, DirList, DirInsert, DirDelete, DirRename,
// DatabaseCreate, DatabaseAutoDetect, DatabaseModify, DatabaseRename, DatabaseDrop,
// GetDatabaseList, GetDatabaseInfo, DatabaseListTables, GetCfgDbName.
// Served: all of them.
// SetDatabaseRoot is refused to a remote session: only the direct local connection may move the
// default folder. The folder operations refuse every path with a "." or ".."
// step, the other form's separator or a control character ("Neplatné jméno adresáře."), so that no call reaches a
// folder outside the one it names.

// One folder of the server's disk: its parent folder's full path and its own name. The full
// path is the parent, its separator and the name. The server's paths are Windows paths
// ("D:\Data", separated by "\", compared ignoring case) or "/"-rooted paths (separated by "/",
// compared exactly); the sample server's are Windows paths.
struct TTestServerFolder
{
    QString Parent;
    QString Name;
};

// One database (a "zástupce"): its name and the folder it points to, with what the information
// document tells of it.
struct TTestDatabase
{
    QString Name;
    QString DiskPath;
    int TableCount = 0;
    qint64 Size = 0;
};

struct TTestDatabasesState
{
    // The databases in the server's order; names are compared ignoring case.
    QList<TTestDatabase> List;
    // The folders that hold a "$Proxy.ini": DatabaseAutoDetect adds a database for each of them
    // that no database points to yet, named after the folder.
    QStringList ProxyFolders;
    // The system database of each application (licence name, database name), as GetCfgDbName
    // answers it; an application not listed has none.
    QList<std::pair<QString, QString>> SystemDatabases;
    // The table names of each database (by its name as listed), as DatabaseListTables answers
    // them; a database not listed here has none.
    QMap<QString, QStringList> TableNames;

    // The server's default database folder, as GetDatabaseRoot answers it.
    QString DatabaseRoot;
    // The folders of the server's disk that the folder operations see, in the server's order.
    // The top folders (drives, roots) are the parents that are no folder of the list themselves.
    // Tests may put names here that no real disk would hold (".." or paths) to play a hostile
    // server: DirList sends them as they stand.
    QList<TTestServerFolder> Folders;
    // When not empty, DirList answers this text as it stands for every folder (a damaged list).
    QString DirListText;

    // The full path of a listed folder.
    static QString PathOf(const TTestServerFolder& Folder);
    // The index of the folder at Path (ignoring case and a trailing "\"), -1 when none.
    qsizetype Find(const QString& Path) const;
    // Whether Path is a listed folder or the parent of one (a drive or a top folder).
    bool Exists(const QString& Path) const;
    // The index of the database Name (ignoring case), -1 when none.
    qsizetype FindDatabase(const QString& Name) const;
};

class TTestDatabasesArea : public virtual TTestServant
{
public:
    QString GetDatabaseRoot(TCID ClientID, const QString& Auth) override;
    // A document "dirs" with one "dir" per subfolder of Path, its name as text; refused for a
    // folder that does not exist.
    QString DirList(TCID ClientID, const QString& Auth, const QString& Path) override;
    // Creates the last folder of Path in its existing parent; refused for a name that would
    // leave that parent ("..", separators, drive letters, control characters), an existing
    // folder or a missing parent.
    void DirInsert(TCID ClientID, const QString& Auth, const QString& Path) override;
    // Removes an empty folder; refused for a folder with subfolders, a top folder or a missing
    // one.
    void DirDelete(TCID ClientID, const QString& Auth, const QString& Path) override;
    // Renames or moves a folder with everything below it to NewPath, whose parent must exist and
    // whose name is checked as DirInsert checks it; refused for a top folder, a missing folder,
    // an existing target or a target inside the folder itself.
    void DirRename(TCID ClientID, const QString& Auth, const QString& Path, const QString& NewPath) override;

    void SetDatabaseRoot(TCID ClientID, const QString& Auth, const QString& Value) override;
    // A document "databases" with one "database" per database: "name", "disk-path" and
    // "exists" (whether the folder tree holds the folder).
    QString GetDatabaseList(TCID ClientID, const QString& Auth) override;
    // A document "database" with "name", "table-count", "size" and "disk-path"; refused for an
    // unknown name.
    QString GetDatabaseInfo(TCID ClientID, const QString& Auth, const QString& Database) override;
    // False for an empty or taken name or an empty folder; the database starts with no tables.
    bool DatabaseCreate(TCID ClientID, const QString& Auth, const QString& Name, const QString& Location) override;
    // False for an unknown name or an empty folder.
    bool DatabaseModify(TCID ClientID, const QString& Auth, const QString& Name, const QString& Location) override;
    // False for an unknown name, an empty new name or one another database has.
    bool DatabaseRename(TCID ClientID, const QString& Auth, const QString& Name, const QString& NewName) override;
    // False for an unknown name.
    bool DatabaseDrop(TCID ClientID, const QString& Auth, const QString& Name) override;
    // The number of databases added for ProxyFolders.
    int DatabaseAutoDetect(TCID ClientID, const QString& Auth) override;
    // The names of the database's tables; refused for an unknown database.
    QStringList DatabaseListTables(TCID ClientID, const QString& Auth, const QString& Database) override;
    // The application's system database; empty when it has none.
    QString GetCfgDbName(TCID ClientID, const QString& Auth, const QString& LicName) override;
};

// The default folder D:\Lumerix\Data with a small tree: the town's folders with parcels and
// buildings, the water works' folders, an empty archive and a name with diacritics; databases in
// some of them (one pointing to a missing folder), a "$Proxy.ini" in the archive and the system
// databases of the applications MESTO and VODA.
void SeedDatabasesSample(TTestServerState& State);
