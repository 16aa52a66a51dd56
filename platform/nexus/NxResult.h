#pragma once
#include <QString>
#include <QtGlobal>

// Result codes of the embedded engine, each defined here once with its English text
// (NxResultText) and the Czech text its user reads (NxResultUserText). Every engine operation
// answers with a TnxResult: 0 for success, otherwise one of the codes below. Callers know the codes
// up to 15461 by number; the codes from 16100 on name finer failures, which callers treat alike.
enum : quint32 {
    nxeOk = 0,
    nxeReadError = 8449,
    nxeWriteError = 8450,
    nxeDiskFull = 8451,
    nxeFileCorrupt = 8453,
    nxeBof = 8705,
    nxeEof = 8706,
    nxeNoCurrentRecord = 8709,
    nxeRecordNotFound = 8710,
    nxeEndOfBlob = 8711,
    nxeKeyViolation = 9729,
    nxeInvalidHandle = 9990,
    nxeUnknownDatabase = 10014,
    nxeInvalidPassword = 10015,
    nxeAliasFolderMissing = 10018,
    nxeTableNotFound = 10024,
    nxeTableOpen = 10031,
    nxeUnknownUser = 10036,
    nxeInvalidTableName = 10039,
    nxeInvalidAliasName = 10067,
    nxeNotExclusive = 10253,
    nxeNoTransaction = 10257,
    nxeConnectionLost = 11276,
    nxeIncompatibleServer = 12039,
    nxeNotSupported = 12289,
    nxeTableExists = 13060,
    nxeExternalBlobFile = 15440,
    nxeTimeout = 15461,
    // Our own failures.
    nxeInvalidFieldDef = 16101,
    nxeInvalidIndexDef = 16102,
    nxeValueOutOfRange = 16103,
    nxeRequiredField = 16104,
    nxeReservedStream = 16105,
    nxeInvalidParameter = 16106,
    nxeNoSuchIndex = 16107,
    nxeCursorReadOnly = 16108,
    nxeInvalidBlob = 16109,
    nxeOutOfMemory = 16110,
    nxeTransactionCorrupt = 16111,
    nxeEngineInactive = 16112,
    nxeAliasExists = 16113,
    nxeInternal = 16114,
    nxeSqlSyntax = 16120,
    nxeUnknownField = 16121,
    nxeSqlNotAllowed = 16122,
    nxeSqlError = 16123,
    nxeNoSuchFilter = 16124,
};

// The answer of an engine operation: a code and, for some failures, a detail that says more than
// the code's fixed text (the position of a syntax error, the name of an unknown field). Converts
// to the bare code, so that callers compare and map codes as plain numbers.
class [[nodiscard]] TnxResult
{
public:
    TnxResult(quint32 Code = nxeOk)
        : FCode(Code)
    {
    }
    TnxResult(quint32 Code, QString Detail)
        : FCode(Code)
        , FDetail(std::move(Detail))
    {
    }

    operator quint32() const { return FCode; }
    quint32 Code() const { return FCode; }
    bool Ok() const { return FCode == nxeOk; }
    const QString& Detail() const { return FDetail; }
    // The code's text, followed by the detail when there is one.
    QString Text() const;
    // The same with the code's Czech text (NxResultUserText).
    QString UserText() const;

private:
    quint32 FCode;
    QString FDetail;
};

// The engine's English text of a code; "Unknown error <code>." for a code it does not know and
// the empty text for 0.
QString NxResultText(quint32 Code);
// The Czech text of a code, for the console's user, whose messages are Czech; "Neznámá chyba
// databázového stroje <code>." for a code the engine does not know and the empty text for 0.
QString NxResultUserText(quint32 Code);

// The engine's check of a table name: 0 or nxeInvalidTableName. A name in angle brackets is
// checked without them. The name must not be empty, must not begin or end with a blank, must not
// be longer than 128 characters, must consist of characters up to U+00FF other than control
// characters and / \ : * ? " < > |, must not begin with "$" and must not consist of full stops
// only (table names become file names).
TnxResult NxValidateTableName(const QString& Name);

// The same rules for field, index, alias and stream names, which never become file names: not
// empty, no blank at either end, at most 128 characters, no control characters.
bool NxIsValidObjectName(const QString& Name);
