#pragma once
#include "data/TidaDatabase.h"
#include "platform/nexus/NxDictionary.h"

#include <QString>
#include <QStringList>

#include <memory>

class TnxDatabase;

// What the back end's tables and queries need of their database.
class IidaNexusDatabase
{
public:
    virtual ~IidaNexusDatabase() = default;
    // The engine database; owned by the database object.
    virtual TnxDatabase* GetNexusDatabase() = 0;
};

// The engine field type of a layer type (nxtNone for idaUnknown) and back (idaUnknown for an
// engine type that the layer does not use).
inline constexpr int nxtNone = 255;
int IdaToNexusFieldType(TidaFieldType Type);
TidaFieldType NexusToIdaFieldType(TnxFieldType Type);

// A database of the embedded engine: an alias, or a plain folder name inside the engine's data
// folder. It builds, restructures, packs, empties, deletes and renames tables, reads their
// headers and creation parameters and runs transactions. The constructor raises EidaException when
// the database cannot be opened; the other operations report through the last error.
class TidaNexusDatabase : public TidaDatabase, public IidaNexusDatabase
{
public:
    TidaNexusDatabase(const std::shared_ptr<IidaSession>& Session, const QString& Name);
    ~TidaNexusDatabase() override;

    TidaTableClass GetTableClass() override;
    TidaQueryClass GetQueryClass() override;
    TnxDatabase* GetNexusDatabase() override;

    // Params: comma text of "block-size" (4, 8, 16, 32, 64 KiB; else 8), "init-size" and
    // "grow-size" (blocks, at least 1) and "record-engine". The header goes into "INFO" with the
    // current time as its creation time.
    bool TableCreate(const QString& Name, const QString& Password, const TidaFields& Fields,
        const TidaIndices& Indices, const TidaTableInfo& TableInfo, bool CanOverwrite,
        const QString& Params) override;
    // Rebuilds the table with the new fields and indices, keeping block, initial and growth
    // sizes, filling the new fields through FieldMapping, and writes NewVersion into the header.
    // Progress goes to the session's callback.
    bool TableRestructure(const QString& Name, const QString& Password, const TidaFields& NewFields,
        const TidaIndices& NewIndices, TVersion NewVersion, const QString& FieldMapping) override;
    bool TableDelete(const QString& Name) override;
    bool TablePack(const QString& Name, const QString& Password) override;
    // Removes every record; the header stays.
    bool TableEmpty(const QString& Name, const QString& Password) override;
    void TableList(QStringList& List) override;
    bool TableExists(const QString& Name) override;
    bool TableRename(const QString& OldName, const QString& NewName) override;
    bool TableChangePassword(
        const QString& Name, const QString& OldPassword, const QString& NewPassword) override;
    bool TransactionStart(bool Snapshot) override;
    bool TransactionCommit() override;
    void TransactionRollback() override;
    void TransactionMarkCorrupted() override;
    // False without error when no transaction is open.
    bool TransactionInProgress() override;
    bool TableInfo(const QString& Table, const QString& Password, TidaTableInfo& Info) override;
    bool TableParams(const QString& Table, const QString& Password, QString& Params) override;

    // The engine's description of a table of these fields (data fields only) and indices.
    // Initial and growth sizes count only their low 8 bits (0 becomes 1). Raises EidaException
    // (idaTblInvalidIndexDef) for an index over a missing field or a second primary index.
    static TnxDataDictionary BuildDataDictionary(const TidaFields& Fields,
        const TidaIndices& Indices, TnxBlockSize BlockSize, quint32 InitialSize, quint32 GrowSize,
        const QString& RecordEngine);

private:
    // The table as stored: no expected fields, indices or header, no open options.
    std::shared_ptr<IidaTable> OpenAsStored(const QString& Table, const QString& Password);

    std::unique_ptr<TnxDatabase> FDatabase;
};

// The query class of the back end (TidaNexusQuery).
TidaQueryClass NexusQueryClass();
