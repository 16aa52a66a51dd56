/*
 * Implements the lookup of the caller's session by client id and auth, and the server fault with
 * which a handler ends its call.
 */
#include "tests/server/TestServant.h"

#include "platform/soap/SoapError.h"
#include "tests/server/TestServerState.h"

const TTestSession& TTestServant::Caller(TCID ClientId, const QString& Auth) const
{
    const TTestSession* Session = State().FindSession(ClientId, Auth);
    // A missing session ends the call with the not-logged-in fault.
    if (!Session)
        Refuse(QStringLiteral("Klient %1 není přihlášen.").arg(ClientId));
    return *Session;
}

void TTestServant::Refuse(const QString& Text)
{
    throw ESoapFault(QStringLiteral("SOAP-ENV:Server"), Text);
}
