#pragma once
#include "data/IdaErrors.h"

#include <QString>

#include <cstdint>
#include <functional>

// The embedded engine's result codes as errors of the data-access layer. Every engine operation
// answers with a 32-bit code, 0 for success; the codes below are the ones the back end knows by
// number.

enum : std::uint32_t {
    kNexusAtBof = 8705,
    kNexusAtEof = 8706,
    kNexusRecordNotFound = 8710,
    kNexusEndOfBlob = 8711,
    kNexusInvalidHandle = 9990,
    kNexusUnknownDatabase = 10014,
    kNexusInvalidPassword = 10015,
    kNexusAliasFolderMissing = 10018,
    kNexusNoSuchTable = 10024,
    kNexusTableOpen = 10031,
    kNexusUnknownUser = 10036,
    kNexusInvalidTableName = 10039,
    kNexusInvalidAlias = 10067,
    kNexusNotExclusive = 10253,
    kNexusNoTransaction = 10257,
    kNexusConnectionLost = 11276,
    kNexusIncompatibleServer = 12039,
    kNexusNotSupported = 12289,
    kNexusTableExists = 13060,
    kNexusFileBlobError = 15440,
    kNexusTimeout = 15461
};

// The engine's text of a code: the texts of the codes above are fixed here; other codes get the
// engine's own text (see SetNexusResultTextFunction), or a generic text naming the code. Empty
// for 0.
QString NexusResultText(std::uint32_t Code);
// The engine registers how it names its other codes; an empty function removes it.
using TNexusResultTextFunction = std::function<QString(std::uint32_t Code)>;
void SetNexusResultTextFunction(TNexusResultTextFunction Function);

// The layer's error number for a non-zero code (idaError for codes it does not map).
TidaErrorNumber NexusResultToIdaError(std::uint32_t Code);
// Returns for 0; otherwise raises EidaException with the mapped number and the engine's text.
void CheckNexusResult(std::uint32_t Code);
// Raises EidaException for Number with Message as info, or with the engine's text of Code when
// Message is empty (empty for Code 0). Database and table names stay empty. Nothing for idaNone.
void RaiseNexusError(TidaErrorNumber Number, std::uint32_t Code, const QString& Message);

// The engine's table-name check. A name in angle brackets is checked without them; the name must
// not be empty, begin or end with a blank, or be longer than 128 characters; every character
// must have a code of at most 255 and be no control character, "/", "\" or ":"; a name beginning
// with "$" is reserved; "." and ".." are refused (table names become file names).
bool IsValidNexusTableName(const QString& Name);
