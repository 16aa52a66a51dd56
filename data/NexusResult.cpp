/*
 * Turns engine result codes into texts and layer error numbers, and raises layer errors for them.
 * A fixed table pairs each known code with its text and number, and FindCode scans it for both
 * NexusResultText and NexusResultToIdaError. Texts fall back to a registered function, then to a
 * generic text naming the code. CheckNexusResult and RaiseNexusError join both lookups and pass
 * the result to RaiseIdaError; the table-name check stands apart from them.
 */
#include "data/NexusResult.h"

namespace {

struct TNexusCode
{
    std::uint32_t Code;
    const char* Text;
    TidaErrorNumber Number;  // what CheckNexusResult raises
};

const TNexusCode NexusCodes[] = {
    {kNexusAtBof, "At beginning of table.", idaError},
    {kNexusAtEof, "At end of table.", idaError},
    {kNexusRecordNotFound, "Could not find record.", idaTblNoRecord},
    {kNexusEndOfBlob, "End of BLOB.", idaError},
    {kNexusInvalidHandle, "Invalid handle to the function.", idaError},
    {kNexusUnknownDatabase, "Unknown database.", idaDbUnknown},
    {kNexusInvalidPassword, "Invalid password given.", idaTblInvalidPassword},
    {kNexusAliasFolderMissing, "The alias references a directory that does not exist.",
        idaDbUnknown},
    {kNexusNoSuchTable, "Table does not exist.", idaTblUnknown},
    {kNexusTableOpen, "Table is open.", idaTblOpened},
    {kNexusUnknownUser, "Unknown user name or password.", idaConnInvalidUserPass},
    // An invalid name is reported as an unknown table.
    {kNexusInvalidTableName, "Invalid table name.", idaTblUnknown},
    {kNexusInvalidAlias, "Invalid alias name.", idaError},
    {kNexusNotExclusive, "Object cannot be opened for exclusive use.", idaTblNotExclusive},
    {kNexusNoTransaction, "No user transaction is currently in progress.", idaError},
    {kNexusConnectionLost, "Lost communication with network server.", idaError},
    {kNexusIncompatibleServer, "Server is incompatible version.", idaConnInvalidServerVersion},
    {kNexusNotSupported, "Capability not supported.", idaNotSupported},
    {kNexusTableExists, "Table already exists.", idaTblExists},
    {kNexusFileBlobError, "An error occurred when opening the external file for a file BLOB",
        idaError},
    {kNexusTimeout, "The operation could not be completed in the allotted time.", idaTimeout},
};

// Scans in table order, so the first entry with the code wins. nullptr means the code is not in
// the table, and 0 is never in it.
const TNexusCode* FindCode(std::uint32_t Code)
{
    for (const TNexusCode& Entry : NexusCodes)
        if (Entry.Code == Code)
            return &Entry;
    return nullptr;
}

// A function-local static is built on first use, so a registration made from another file's static
// initializer cannot find it unconstructed.
TNexusResultTextFunction& ResultTextFunction()
{
    static TNexusResultTextFunction Function;
    return Function;
}

}  // namespace

QString NexusResultText(std::uint32_t Code)
{
    if (Code == 0)
        return QString();
    if (const TNexusCode* Entry = FindCode(Code))
        return QString::fromUtf8(Entry->Text);
    // The fixed table wins over the registered function, and an empty answer from the function
    // falls through. With no function registered, code 4242 gives "Unknown engine error 4242."
    if (ResultTextFunction()) {
        const QString Text = ResultTextFunction()(Code);
        if (!Text.isEmpty())
            return Text;
    }
    return QStringLiteral("Unknown engine error %1.").arg(Code);
}

void SetNexusResultTextFunction(TNexusResultTextFunction Function)
{
    ResultTextFunction() = std::move(Function);
}

TidaErrorNumber NexusResultToIdaError(std::uint32_t Code)
{
    const TNexusCode* Entry = FindCode(Code);
    // Unknown codes, 0 among them, map to idaError; CheckNexusResult filters out 0 before asking.
    return Entry ? Entry->Number : idaError;
}

void CheckNexusResult(std::uint32_t Code)
{
    if (Code != 0)
        RaiseNexusError(NexusResultToIdaError(Code), Code, QString());
}

void RaiseNexusError(TidaErrorNumber Number, std::uint32_t Code, const QString& Message)
{
    const QString Info = Message.isEmpty() ? NexusResultText(Code) : Message;
    RaiseIdaError(Number, Info, QString(), QString());
}

bool IsValidNexusTableName(const QString& Name)
{
    QString Bare = Name;
    // Only one pair of brackets is stripped: "<Orders>" is checked as "Orders", and "<>" becomes
    // empty and is refused.
    if (Bare.size() >= 2 && Bare.front() == QLatin1Char('<') && Bare.back() == QLatin1Char('>'))
        Bare = Bare.mid(1, Bare.size() - 2);
    if (Bare.isEmpty() || Bare.size() > 128)
        return false;
    if (Bare.front() == QLatin1Char(' ') || Bare.back() == QLatin1Char(' '))
        return false;
    if (Bare.front() == QLatin1Char('$'))
        return false;
    if (Bare == QLatin1String(".") || Bare == QLatin1String(".."))
        return false;
    for (const QChar Char : Bare) {
        const char16_t Unit = Char.unicode();
        // Every UTF-16 unit must be Latin-1, so the 128 limit above counts characters. 0x7F to
        // 0x9F are DEL and the C1 control characters.
        if (Unit > 255 || Unit < 0x20 || (Unit >= 0x7F && Unit <= 0x9F))
            return false;
        if (Unit == u'/' || Unit == u'\\' || Unit == u':')
            return false;
    }
    return true;
}
