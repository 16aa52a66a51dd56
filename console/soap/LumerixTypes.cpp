/*
 * Czech captions for the four SMTP security choices, indexed by the TSmtpUseTLS ordinal.
 */
#include "console/soap/LumerixTypes.h"

const std::array<QString, 4> SmtpUseTLSCaptions = {
    QStringLiteral("Nepoužívat zabezpečené připojení"),
    QStringLiteral("Použít SSL/TLS pokud je dostupné"),
    QStringLiteral("Vynutit použití SSL/TLS"),
    QStringLiteral("Použít SSL/TLS na zvláštním portu (Legacy)"),
};
