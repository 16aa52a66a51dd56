#include "foundation/Exception.h"

void RaiseError(const QString& Message)
{
    throw Exception(Message);
}
