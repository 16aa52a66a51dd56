#include "console/TlxSession.h"

#include "console/ConnectionManager.h"
#include "ui/forms/Messages.h"

#include <exception>
#include <stdexcept>

TlxSession::TlxSession(const TConnectionManager& Connection)
    : FConnection(Connection)
{
}

LumerixController* TlxSession::Lumerix() const
{
    return FConnection.Lumerix.get();
}

bool TlxSession::Connected() const
{
    return FConnection.Connected;
}

TCID TlxSession::ClientId() const
{
    return FConnection.ClientId;
}

const QString& TlxSession::Auth() const
{
    return FConnection.Auth;
}

bool TlxSession::FullAccess() const
{
    return FConnection.FullAccess();
}

QString TlxSession::ConnectionName() const
{
    return FConnection.ConnectionName();
}

bool TlxSession::Guarded(const std::function<void()>& Action)
{
    try {
        Action();
        return true;
    } catch (const std::exception& Error) {
        MessageError(MessageText(Error));
        return false;
    }
}

LumerixController& TlxSession::LiveProxy() const
{
    if (!FConnection.Connected || !FConnection.Lumerix)
        throw std::runtime_error(kNotConnectedText);
    return *FConnection.Lumerix;
}
