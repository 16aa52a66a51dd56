/*
 * Maps engine result codes to texts in two languages and checks table and object names. One table
 * pairs each code with an English text and a Czech text. NxResultText and NxResultUserText scan it
 * from the front, give an empty string for nxeOk and give a numbered message for a code the table
 * lacks. TnxResult adds its detail to either text. Both name checks share the same length and edge
 * rules, and the table-name check also limits names to Latin-1 and refuses characters not allowed
 * in file names.
 */
#include "platform/nexus/NxResult.h"

namespace {

// One row of kCodeTexts: Text is decoded as Latin-1 and UserText as UTF-8.
struct TnxCodeText
{
    quint32 Code;
    const char* Text;  // the engine's own text, English
    const char* UserText;  // what the console's user reads, Czech (UTF-8)
};

// Lookups scan this array from the front, so the first row with a matching code gives the text.
constexpr TnxCodeText kCodeTexts[] = {
    {nxeReadError, "Read failure.", "Soubor tabulky nelze přečíst."},
    {nxeWriteError, "Write failure.", "Do souboru tabulky nelze zapisovat."},
    {nxeDiskFull, "Disk full.", "Disk je plný."},
    {nxeFileCorrupt, "The table file is damaged or is not a table of this engine.",
        "Soubor tabulky je poškozený nebo to není tabulka této databáze."},
    {nxeBof, "At beginning of table.", "Začátek tabulky."},
    {nxeEof, "At end of table.", "Konec tabulky."},
    {nxeNoCurrentRecord, "No current record.", "Není vybrán žádný záznam."},
    {nxeRecordNotFound, "Could not find record.", "Záznam nebyl nalezen."},
    {nxeEndOfBlob, "End of BLOB.", "Konec dat pole BLOB."},
    {nxeKeyViolation, "Key violation.", "Záznam se stejným klíčem už v tabulce je."},
    {nxeInvalidHandle, "Invalid handle to the function.", "Neplatný odkaz na objekt databáze."},
    {nxeUnknownDatabase, "Unknown database.", "Neznámá databáze."},
    {nxeInvalidPassword, "Invalid password given.", "Neplatné heslo."},
    {nxeAliasFolderMissing, "The alias references a directory that does not exist.",
        "Alias odkazuje na adresář, který neexistuje."},
    {nxeTableNotFound, "Table does not exist.", "Tabulka neexistuje."},
    {nxeTableOpen, "Table is open.", "Tabulka je otevřená."},
    {nxeUnknownUser, "Unknown user name or password.", "Neznámé jméno uživatele nebo heslo."},
    {nxeInvalidTableName, "Invalid table name.", "Neplatné jméno tabulky."},
    {nxeInvalidAliasName, "Invalid alias name.", "Neplatné jméno aliasu."},
    {nxeNotExclusive, "Object cannot be opened for exclusive use.",
        "Objekt nelze otevřít pro výhradní použití."},
    {nxeNoTransaction, "No user transaction is currently in progress.",
        "Neprobíhá žádná transakce."},
    {nxeConnectionLost, "Lost communication with network server.",
        "Spojení se serverem databáze se přerušilo."},
    {nxeIncompatibleServer, "Server is incompatible version.", "Server databáze je jiné verze."},
    {nxeNotSupported, "Capability not supported.", "Tato možnost není podporována."},
    {nxeTableExists, "Table already exists.", "Tabulka už existuje."},
    {nxeExternalBlobFile, "An error occurred when opening the external file for a file BLOB",
        "Vnější soubor pole BLOB nelze otevřít."},
    {nxeTimeout, "The operation could not be completed in the allotted time.",
        "Operaci se nepodařilo dokončit ve stanoveném čase."},
    {nxeInvalidFieldDef, "Invalid field definition.", "Neplatná definice pole."},
    {nxeInvalidIndexDef, "Invalid index definition.", "Neplatná definice indexu."},
    {nxeValueOutOfRange, "The value does not fit the field.", "Hodnota se do pole nevejde."},
    {nxeRequiredField, "A required field has no value.", "Povinné pole nemá hodnotu."},
    {nxeReservedStream, "The table stream is reserved and cannot be changed.",
        "Proud tabulky je vyhrazený a nelze jej změnit."},
    {nxeInvalidParameter, "Invalid parameter.", "Neplatný parametr."},
    {nxeNoSuchIndex, "Index does not exist.", "Index neexistuje."},
    {nxeCursorReadOnly, "The table is open for reading only.",
        "Tabulka je otevřená jen pro čtení."},
    {nxeInvalidBlob, "Invalid BLOB handle.", "Neplatný odkaz na data pole BLOB."},
    {nxeOutOfMemory, "Out of memory.", "Nedostatek paměti."},
    {nxeTransactionCorrupt, "The transaction was marked corrupt and has been rolled back.",
        "Transakce byla označena za poškozenou a byla vrácena."},
    {nxeEngineInactive, "The server engine is not active.", "Databázový stroj neběží."},
    {nxeAliasExists, "Alias already exists.", "Alias už existuje."},
    {nxeInternal, "Internal engine error.", "Vnitřní chyba databázového stroje."},
    {nxeSqlSyntax, "SQL syntax error.", "Chyba syntaxe SQL."},
    {nxeUnknownField, "Unknown field name.", "Neznámé jméno pole."},
    {nxeSqlNotAllowed, "The statement is not allowed.", "Příkaz není dovolen."},
    {nxeSqlError, "The SQL statement failed.", "Příkaz SQL selhal."},
    {nxeNoSuchFilter, "Filter does not exist.", "Filtr neexistuje."},
};

bool IsControl(ushort Unit)
{
    // C0 controls below 0x20, and DEL together with the C1 controls from 0x7F to 0x9F.
    return Unit < 0x20 || (Unit >= 0x7F && Unit <= 0x9F);
}

bool IsNameTextAcceptable(const QString& Name)
{
    // At most 128 UTF-16 units, and the name may not begin or end with a space; controls are
    // checked by the callers.
    return !Name.isEmpty() && Name.size() <= 128 && Name.front() != u' ' && Name.back() != u' ';
}

}  // namespace

QString TnxResult::Text() const
{
    const QString Base = NxResultText(FCode);
    // A detail is joined with one space: nxeTableNotFound with detail "X" gives "Table does not
    // exist. X".
    return FDetail.isEmpty() ? Base : Base + u' ' + FDetail;
}

QString TnxResult::UserText() const
{
    const QString Base = NxResultUserText(FCode);
    return FDetail.isEmpty() ? Base : Base + u' ' + FDetail;
}

QString NxResultText(quint32 Code)
{
    // nxeOk has no text, so a successful result reads as empty.
    if (Code == nxeOk)
        return {};
    for (const auto& Entry : kCodeTexts) {
        if (Entry.Code == Code)
            return QString::fromLatin1(Entry.Text);
    }
    // A code missing from the table still gives a message, with the number appended, for example
    // "Unknown error N.".
    return QStringLiteral("Unknown error %1.").arg(Code);
}

QString NxResultUserText(quint32 Code)
{
    if (Code == nxeOk)
        return {};
    for (const auto& Entry : kCodeTexts) {
        if (Entry.Code == Code)
            return QString::fromUtf8(Entry.UserText);
    }
    // The user text falls back the same way, with the code number appended.
    return QStringLiteral("Neznámá chyba databázového stroje %1.").arg(Code);
}

TnxResult NxValidateTableName(const QString& Name)
{
    QString Bare = Name;
    // The brackets of an in-memory name are stripped as a pair before the checks, so "<temp>" is
    // judged as "temp"; "<>" leaves an empty name that fails, and a lone "<" is not stripped and
    // fails on the forbidden-character check.
    if (Bare.size() >= 2 && Bare.front() == u'<' && Bare.back() == u'>')
        Bare = Bare.mid(1, Bare.size() - 2);
    // IsNameTextAcceptable runs first, so front() is never taken on an empty string; names
    // starting with "$" are refused.
    if (!IsNameTextAcceptable(Bare) || Bare.front() == u'$')
        return nxeInvalidTableName;
    bool OnlyDots = true;
    for (const QChar Char : Bare) {
        const ushort Unit = Char.unicode();
        // Only Latin-1 characters pass; anything above 0xFF, or any control character, is refused.
        if (Unit > 0xFF || IsControl(Unit))
            return nxeInvalidTableName;
        // The angle brackets are in this set, so a "<" or ">" left inside a name, such as "<<a>>"
        // after stripping, fails here.
        if (QStringView(u"/\\:*?\"<>|").contains(Char))
            return nxeInvalidTableName;
        // Names made only of dots, such as "." or "..", pass the loop but are refused after it.
        OnlyDots = OnlyDots && Char == u'.';
    }
    return OnlyDots ? TnxResult(nxeInvalidTableName) : TnxResult(nxeOk);
}

bool NxIsValidObjectName(const QString& Name)
{
    // Object names are looser than table names: any character except a control passes, under the
    // same length and edge rules.
    if (!IsNameTextAcceptable(Name))
        return false;
    for (const QChar Char : Name) {
        if (IsControl(Char.unicode()))
            return false;
    }
    return true;
}
