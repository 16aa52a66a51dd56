#pragma once
#include "data/IdaTypes.h"
#include "foundation/Exception.h"

#include <QString>

#include <array>
#include <cstdint>
#include <exception>
#include <stdexcept>

// Errors of the data-access layer as values. Every object of the layer keeps its last TIdaError;
// inside an operation failures travel as EidaException and are turned back into the value at the
// operation's boundary (ExceptionToIdaError).

enum TidaErrorNumber : std::uint8_t {
    idaNone,
    idaError,
    idaTimeout,
    idaNotSupported,
    idaNotImplemented,
    idaModuleNotCompatible,
    idaForeignThread,
    idaConnTypeNotSupported,
    idaConnInvalidParams,
    idaConnInvalidUserPass,
    idaConnNotEstablished,
    idaConnInvalidServerVersion,
    idaConnLost,
    idaSessAlreadyExists,
    idaSessNotFound,
    idaSessNotImplemented,
    idaDbUnknown,
    idaDbInvalidName,
    idaTransCorrupted,
    idaTblOldVersion,
    idaTblUnknownVersion,
    idaTblUnknown,
    idaTblOpened,
    idaTblCreate,
    idaTblExists,
    idaTblNotExclusive,
    idaTblInvalidName,
    idaTblInvalidFieldDef,
    idaTblInvalidIndexDef,
    idaTblNoIndex,
    idaTblNoRecord,
    idaTblEmpty,
    idaTblBof,
    idaTblEof,
    idaTblTestTypeFailed,
    idaTblTestVersionDataFailed,
    idaTblTestVersionProgramFailed,
    idaTblTestOwnerFailed,
    idaTblTestAppFailed,
    idaTblTestRecSizeFailed,
    idaTblTestStructureField,
    idaTblTestStructureIndex,
    idaTblInvalidPassword,
    idaTblRestructureFailed,
    idaTblCannotReadBlob,
    idaTblCannotWriteBlob,
    idaTblCannotWriteRecord,
    idaTblMapping,
    idaSqlCannotAlloc,
    idaSqlCannotPrepare,
    idaSqlCannotExec
};
inline constexpr int kIdaErrorNumberCount = 51;
// The Czech message of each error number.
extern const std::array<QString, kIdaErrorNumberCount> IdaErrorMessages;

struct TIdaError
{
    TidaErrorNumber Number = idaNone;
    QString Info;  // detail, such as a back end's own message
    QString DatabaseName;
    QString TableName;

    TIdaError() = default;
    // An error of that number with empty texts.
    TIdaError(TidaErrorNumber aNumber)
        : Number(aNumber)
    {
    }
    TIdaError(TidaErrorNumber aNumber, const QString& aInfo, const QString& aDatabaseName,
        const QString& aTableName)
        : Number(aNumber)
        , Info(aInfo)
        , DatabaseName(aDatabaseName)
        , TableName(aTableName)
    {
    }

    static TIdaError Make(TidaErrorNumber aNumber, const QString& aInfo)
    {
        return TIdaError(aNumber, aInfo, QString(), QString());
    }
    // The message of the number, without Info.
    QString ToString() const;

    // Only the numbers take part.
    bool operator==(const TIdaError& Other) const { return Number == Other.Number; }
};

// The empty error; resetting a last error means copying it.
inline const TIdaError EmptyIdaError {};

// The layer's exception; its message is IdaErrorText of its error (UTF-8).
class EidaException : public Exception
{
public:
    explicit EidaException(const TIdaError& aError);

    TIdaError Error;
};

// Raises EidaException with these four values; nothing for idaNone.
void RaiseIdaError(TidaErrorNumber Number, const QString& Info = QString(),
    const QString& DatabaseName = QString(), const QString& TableName = QString());
// Raises EidaException with Err when its number is not idaNone.
void CheckIdaError(const TIdaError& Err);
// The error of an EidaException unchanged; idaError with empty texts for any other exception
// (its message is not carried over; callers that need it log it first).
TIdaError ExceptionToIdaError(const std::exception& E);
// The message of Err's number, followed by " (Info)" when Info is not empty.
QString IdaErrorText(const TIdaError& Err);
