#pragma once
#include "tests/server/TestServant.h"

#include <QList>
#include <QString>

// The database root, the server's folders and its databases.
//
// Operations: GetDatabaseRoot, SetDatabaseRoot, DirList, DirInsert, DirDelete, DirRename,
// DatabaseCreate, DatabaseAutoDetect, DatabaseModify, DatabaseRename, DatabaseDrop,
// GetDatabaseList, GetDatabaseInfo, DatabaseListTables, GetCfgDbName.
// Served: GetDatabaseRoot, DirList, DirInsert, DirDelete, DirRename. The others answer the
// fault that they are not served. The folder operations refuse every path with a "." or ".."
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

struct TTestDatabasesState
{
    // The server's default database folder, as GetDatabaseRoot answers it.
    QString DatabaseRoot;
    // The folders of the server's disk that the folder operations see, in the server's order.
    // The top folders (drives, roots) are the parents that are no folder of the list themselves.
    // Tests may put names here that no real disk would hold (".." or paths) to play a hostile
    // server: DirList sends them as they stand.
    QList<TTestServerFolder> Folders;

    // The full path of a listed folder.
    static QString PathOf(const TTestServerFolder& Folder);
    // The index of the folder at Path (ignoring case and a trailing "\"), -1 when none.
    qsizetype Find(const QString& Path) const;
    // Whether Path is a listed folder or the parent of one (a drive or a top folder).
    bool Exists(const QString& Path) const;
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
};

// The default folder D:\Lumerix\Data with a small tree: the town's folders with parcels and
// buildings, the water works' folders, an empty archive and a name with diacritics.
void SeedDatabasesSample(TTestServerState& State);
