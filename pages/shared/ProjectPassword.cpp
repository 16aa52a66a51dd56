/*
 * Maps between the password field's text and the stored hash, with the mask standing for the
 * unchanged password.
 */
#include "pages/shared/ProjectPassword.h"

#include "foundation/Hashes.h"

QString ProjectPasswordText(std::uint32_t Stored)
{
    return Stored != 0 ? kProjectPasswordMask : QString();
}

std::uint32_t ProjectPasswordHash(const QString& Entered, std::uint32_t Stored)
{
    if (Entered == kProjectPasswordMask)
        return Stored;
    return Entered.isEmpty() ? 0 : StrElfHash(Entered);
}
