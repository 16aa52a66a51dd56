#pragma once
// Inner workings of the engine; not part of its interface.
#include <QString>

#include <map>
#include <mutex>

struct sqlite3;

// The in-memory tables of one engine (names in angle brackets): each an in-memory SQLite
// database of the table layout, named after the engine and the table so that no other engine
// can reach it, and kept alive by one connection of the engine's own (its keeper) until the
// table is deleted or the engine closes. Table names are compared ignoring letter case. Every
// operation is one step under the object's own mutex.
class TnxMemoryTables
{
public:
    TnxMemoryTables();
    ~TnxMemoryTables();
    TnxMemoryTables(const TnxMemoryTables&) = delete;
    TnxMemoryTables& operator=(const TnxMemoryTables&) = delete;

    // A table name that names an in-memory table: it begins with "<".
    static bool IsMemoryName(const QString& Name);
    // A path made by PathOf.
    static bool IsMemoryPath(const QString& Path);

    // The SQLite URI of the table's database (in the registry of open tables, its path).
    QString PathOf(const QString& Name) const;
    bool Exists(const QString& Name) const;
    // The password of the table at Path; false when there is no such table.
    bool PasswordOf(const QString& Path, QString& Password) const;
    // Takes over Keeper, a connection to the new table's database at PathOf(Name); false, with
    // Keeper left to the caller, when the name is taken.
    bool Add(const QString& Name, sqlite3* Keeper, const QString& Password);
    // Closes the keeper of the table: its database goes with the last connection to it.
    // False when there is no such table.
    bool Remove(const QString& Name);
    // Removes every table.
    void Clear();

private:
    struct TTable
    {
        sqlite3* Keeper = nullptr;
        QString Password;
    };

    const quint64 FSerial;  // tells the databases of this engine from those of others
    mutable std::mutex FMutex;
    std::map<QString, TTable> FTables;  // by path; guarded by FMutex
};
