#include "platform/soap/SoapError.h"

#include <utility>

ESoapError::ESoapError(const QString& Message)
    : Exception(Message)
{
}

ESoapFault::ESoapFault(QString FaultCode, QString FaultString)
    : ESoapError(FaultString)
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
