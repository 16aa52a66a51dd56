#include "platform/nexus/NxResult.h"

namespace {

struct TnxCodeText
{
    quint32 Code;
    const char* Text;
};

constexpr TnxCodeText kCodeTexts[] = {
    {nxeReadError, "Read failure."},
    {nxeWriteError, "Write failure."},
    {nxeDiskFull, "Disk full."},
    {nxeFileCorrupt, "The table file is damaged or is not a table of this engine."},
    {nxeBof, "At beginning of table."},
    {nxeEof, "At end of table."},
    {nxeNoCurrentRecord, "No current record."},
    {nxeRecordNotFound, "Could not find record."},
    {nxeEndOfBlob, "End of BLOB."},
    {nxeKeyViolation, "Key violation."},
    {nxeInvalidHandle, "Invalid handle to the function."},
    {nxeUnknownDatabase, "Unknown database."},
    {nxeInvalidPassword, "Invalid password given."},
    {nxeAliasFolderMissing, "The alias references a directory that does not exist."},
    {nxeTableNotFound, "Table does not exist."},
    {nxeTableOpen, "Table is open."},
    {nxeUnknownUser, "Unknown user name or password."},
    {nxeInvalidTableName, "Invalid table name."},
    {nxeInvalidAliasName, "Invalid alias name."},
    {nxeNotExclusive, "Object cannot be opened for exclusive use."},
    {nxeNoTransaction, "No user transaction is currently in progress."},
    {nxeConnectionLost, "Lost communication with network server."},
    {nxeIncompatibleServer, "Server is incompatible version."},
    {nxeNotSupported, "Capability not supported."},
    {nxeTableExists, "Table already exists."},
    {nxeExternalBlobFile, "An error occurred when opening the external file for a file BLOB"},
    {nxeTimeout, "The operation could not be completed in the allotted time."},
    {nxeInvalidFieldDef, "Invalid field definition."},
    {nxeInvalidIndexDef, "Invalid index definition."},
    {nxeValueOutOfRange, "The value does not fit the field."},
    {nxeRequiredField, "A required field has no value."},
    {nxeReservedStream, "The table stream is reserved and cannot be changed."},
    {nxeInvalidParameter, "Invalid parameter."},
    {nxeNoSuchIndex, "Index does not exist."},
    {nxeCursorReadOnly, "The table is open for reading only."},
    {nxeInvalidBlob, "Invalid BLOB handle."},
    {nxeOutOfMemory, "Out of memory."},
    {nxeTransactionCorrupt, "The transaction was marked corrupt and has been rolled back."},
    {nxeEngineInactive, "The server engine is not active."},
    {nxeAliasExists, "Alias already exists."},
    {nxeInternal, "Internal engine error."},
    {nxeSqlSyntax, "SQL syntax error."},
    {nxeUnknownField, "Unknown field name."},
    {nxeSqlNotAllowed, "The statement is not allowed."},
    {nxeSqlError, "The SQL statement failed."},
    {nxeNoSuchFilter, "Filter does not exist."},
};

bool IsControl(ushort Unit)
{
    return Unit < 0x20 || (Unit >= 0x7F && Unit <= 0x9F);
}

bool IsNameTextAcceptable(const QString& Name)
{
    return !Name.isEmpty() && Name.size() <= 128 && Name.front() != u' ' && Name.back() != u' ';
}

}  // namespace

QString TnxResult::Text() const
{
    const QString Base = NxResultText(FCode);
    return FDetail.isEmpty() ? Base : Base + u' ' + FDetail;
}

QString NxResultText(quint32 Code)
{
    if (Code == nxeOk)
        return {};
    for (const auto& Entry : kCodeTexts) {
        if (Entry.Code == Code)
            return QString::fromLatin1(Entry.Text);
    }
    return QStringLiteral("Unknown error %1.").arg(Code);
}

TnxResult NxValidateTableName(const QString& Name)
{
    QString Bare = Name;
    if (Bare.size() >= 2 && Bare.front() == u'<' && Bare.back() == u'>')
        Bare = Bare.mid(1, Bare.size() - 2);
    if (!IsNameTextAcceptable(Bare) || Bare.front() == u'$')
        return nxeInvalidTableName;
    bool OnlyDots = true;
    for (const QChar Char : Bare) {
        const ushort Unit = Char.unicode();
        if (Unit > 0xFF || IsControl(Unit))
            return nxeInvalidTableName;
        if (QStringView(u"/\\:*?\"<>|").contains(Char))
            return nxeInvalidTableName;
        OnlyDots = OnlyDots && Char == u'.';
    }
    return OnlyDots ? TnxResult(nxeInvalidTableName) : TnxResult(nxeOk);
}

bool NxIsValidObjectName(const QString& Name)
{
    if (!IsNameTextAcceptable(Name))
        return false;
    for (const QChar Char : Name) {
        if (IsControl(Char.unicode()))
            return false;
    }
    return true;
}
