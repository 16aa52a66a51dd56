/*
 * Raises the program's Exception and reads any exception's message, preferring an Exception's
 * stored QString.
 */
#include "foundation/Exception.h"

void RaiseError(const QString& Message)
{
    throw Exception(Message);
}

QString ExceptionText(const std::exception& Error)
{
    if (const auto* Own = dynamic_cast<const Exception*>(&Error))
        return Own->Message();
    return QString::fromUtf8(Error.what());
}
