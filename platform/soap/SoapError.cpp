/*
 * Builds the messages of the SOAP failure exceptions. The base class keeps the text it is given.
 * ESoapFault puts its message together from code, text and operation before it keeps the code and
 * the text. The HTTP and transport errors add a status or a kind to the text given, and
 * ECallDropped is a tkDropped transport error with a fixed text.
 */
#include "platform/soap/SoapError.h"

#include <utility>

ESoapError::ESoapError(const QString& Message)
    : Exception(Message)
{
}

namespace {

// Only an operation and a non-empty text pick the sentence. For example, Operation "Login" with an
// empty Text and Code "Server" gives "…Login ohlásil chybu bez popisu (kód Server)."
QString FaultMessage(const QString& Code, const QString& Text, const QString& Operation)
{
    if (Operation.isEmpty()) {
        if (!Text.isEmpty())
            return Text;
        return Code.isEmpty() ? QStringLiteral("Server ohlásil chybu bez popisu.")
                              : QStringLiteral("Server ohlásil chybu bez popisu (kód %1).").arg(Code);
    }
    if (!Text.isEmpty())
        return QStringLiteral("Server při volání %1 ohlásil chybu: %2").arg(Operation, Text);
    return Code.isEmpty()
        ? QStringLiteral("Server při volání %1 ohlásil chybu bez popisu.").arg(Operation)
        : QStringLiteral("Server při volání %1 ohlásil chybu bez popisu (kód %2).").arg(Operation, Code);
}

}  // namespace

// The base is built first, so FaultMessage reads both strings before they are moved into the
// fields.
ESoapFault::ESoapFault(QString FaultCode, QString FaultString, const QString& Operation)
    : ESoapError(FaultMessage(FaultCode, FaultString, Operation))
    , FFaultCode(std::move(FaultCode))
    , FFaultString(std::move(FaultString))
{
}

ESoapHttpError::ESoapHttpError(int StatusCode, QString Message)
    : ESoapError(std::move(Message))
    , FStatusCode(StatusCode)
{
}

ESoapTransportError::ESoapTransportError(TKind Kind, QString Message)
    : ESoapError(std::move(Message))
    , FKind(Kind)
{
}

ECallDropped::ECallDropped()
    : ESoapTransportError(tkDropped, QStringLiteral("Volání serveru bylo zrušeno: jeho odpověď už není třeba."))
{
}
