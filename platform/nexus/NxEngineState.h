#pragma once
// Inner workings of the engine, shared by its source files; not part of its interface.
#include "platform/nexus/NxMemoryTables.h"
#include "platform/nexus/NxOpenTables.h"
#include "platform/nexus/NxResult.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class TnxTableFile;

// State of a server engine, shared by its sessions, databases, cursors and open files.
struct TnxEngineState
{
    struct TAlias
    {
        QString Name;
        QString Path;
    };

    std::mutex Mutex;  // guards DataFolder, Active and Aliases
    QString DataFolder;  // folder against which relative paths are resolved
    bool Active = false;
    std::vector<TAlias> Aliases;
    TnxOpenTables OpenTables;  // locks itself
    TnxMemoryTables MemoryTables;  // locks itself
};

// Passwords that an engine session offers for tables.
struct TnxSessionState
{
    QStringList Passwords;
};

// State of an open database (a folder): its transaction and its open table files.
struct TnxDatabaseState
{
    std::shared_ptr<TnxEngineState> Engine;
    std::shared_ptr<TnxSessionState> Session;
    QString Folder;  // canonical absolute folder
    int Level = 0;  // open transaction levels (0: none)
    bool Corrupted = false;
    std::vector<std::shared_ptr<TnxTableFile>>
        Enlisted;  // files written or read in the transaction
    std::map<QString, std::weak_ptr<TnxTableFile>> Files;  // open files of this database by path

    ~TnxDatabaseState();
    // The path of a table's file in the folder (the name in lower case plus the extension).
    QString TablePath(const QString& TableName) const;
    TnxResult TransactionEnd(bool Commit);
};
