#pragma once
#include "data/IdaInterfaces.h"
#include "data/IdaTypes.h"
#include "data/TidaDatabase.h"
#include "data/TidaDataSource.h"

#include <QString>
#include <QStringList>

#include <memory>

// The part of an open table that is the same for every back end: how it was opened, a second
// cursor on it, writing a record whether or not its key exists, the header's comment and the
// application data kept in it, and all table streams packed into one stream and back. A back end
// derives from it, runs this constructor first and then opens, creates or checks the table
// (raising when it cannot), filling the field and index descriptions and FStateOptions and
// FAuthenticVersion.
//
// Errors and threading as for every data source: one thread, failures in the last error.
class TidaTable : public TidaDataSource, public virtual IidaTable
{
public:
    // Keeps Database, Name, Password and StoredProc; the other arguments are the back end's.
    TidaTable(const std::shared_ptr<IidaDatabase>& Database, const QString& Name,
        const QString& Password, const TidaFields& Fields, const TidaIndices& Indices,
        const TidaTableInfo& TableInfo, const TidaTableOpenOptions& OpenOptions,
        const TidaStoredProcedure& StoredProc,
        const TidaBeforeRestructureProcedure& BeforeRestructure);

    // The constructor of this table's own class.
    virtual TidaTableClass GetTableClass() = 0;

    TidaTableStateOptions GetStateOptions() override;
    TVersion GetAuthenticVersion() override;
    // The header's comment, whole.
    QString GetComment() override;
    // Rewrites the header with another comment.
    void SetComment(const QString& Value) override;
    // The value of the first comment line "Name=value" (name ignoring letter case), or "".
    QString GetAppData(const QString& Name) override;
    // Replaces that line's value or appends the line; an empty Value removes it. The comment is
    // rewritten as its lines, each ending in CR LF.
    void SetAppData(const QString& Name, const QString& Value) override;
    // A new memory stream, positioned after its end, holding a 2-byte count and per table stream
    // its name (4-byte byte count, ANSI) and content (8-byte size, bytes), in list order.
    std::shared_ptr<IStream> GetTableStreams() override;
    // Reads such a packed stream from its position and writes each entry as a table stream (an
    // entry of size 0 as an empty stream). The whole packed stream is read before anything is
    // written: a malformed one writes nothing and leaves idaError.
    void SetTableStreams(const std::shared_ptr<IStream>& Value) override;
    // Deletes every listed table stream, ignoring the results.
    void TableStreamClear() override;
    // Modifies the record with Rec's key (active index, all key fields) or adds Rec.
    bool RecordWrite(const void* Rec) override;
    // A new cursor on the same table: the same fields, indices, read-only, in-memory and
    // temporary state, active index and filters (no range). Empty on failure, with the failure's
    // own error.
    std::shared_ptr<IidaDataSource> Duplicate() override;
    void RecordInfo(const void* Rec, QStringList& Strings) override;

protected:
    TidaTableStateOptions FStateOptions;
    TVersion FAuthenticVersion;  // the header's version when opened, before any restructure
};

// The part of a query result that is the same for every back end: its SQL text and counts, and
// the result as one XML document. A back end derives from it, runs this constructor first and
// executes the statement (raising when it cannot), setting FRowsAffected and FRowsReaded.
class TidaQuery : public TidaDataSource, public virtual IidaQuery
{
public:
    // Keeps Database, Passwords (as the source's password) and Query; names the source
    // "TidaQuery(n)" with a number of its own. Timeout is the back end's.
    TidaQuery(const std::shared_ptr<IidaDatabase>& Database, const QString& Passwords,
        const QString& Query, std::uint32_t Timeout);

    // Copies the result into a new table; the back end's.
    virtual bool CopyToTable(const QString& Session, const QString& Database, const QString& Table,
        const TidaIndices& Indices, const TidaTableInfo& TableInfo)
        = 0;

    QString GetQuery() override;
    int GetRowsAffected() override;
    // The result as a document with the root RootNodeName: with FldDesc "query-text" and
    // "fields" (per field "name" and "data-type" with the attribute "size"); always "records"
    // with the attributes "readed" and "affected" and one "record" element per row. With BinRec
    // "records" holds instead the rows in the record stream form, one after another, in Base64:
    // for rows without string, text or blob fields that is their record image, and those fields
    // are carried by value, never as the references of a record buffer.
    std::shared_ptr<IXmlDocument> XML(
        const QString& RootNodeName, bool FldDesc, bool BinRec) override;
    void RecordInfo(const void* Rec, QStringList& Strings) override;

protected:
    // A second object on an executed query's result, made by a back end's duplicate: it keeps
    // Database and Query only; its name and passwords stay empty.
    TidaQuery(const std::shared_ptr<IidaDatabase>& Database, const QString& Query);

    QString FQuery;
    int FRowsAffected = 0;  // rows changed by the statement
    int FRowsReaded = 0;  // rows in the result
};
