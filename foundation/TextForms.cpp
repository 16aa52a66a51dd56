#include "foundation/TextForms.h"

void RaiseError(const QString& Message)
{
    throw Exception(Message);
}
