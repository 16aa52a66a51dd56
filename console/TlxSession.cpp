#include "console/TlxSession.h"

#include "console/ConnectionManager.h"
#include "console/TlxSetup.h"
#include "console/soap/CallFate.h"
#include "console/soap/ControllerFactory.h"
#include "foundation/EventDelivery.h"
#include "foundation/Task.h"
#include "ui/forms/Messages.h"

#include <QWidget>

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
    return GuardedAction(Action) == aeDone;
}

TlxSession::TActionEnd TlxSession::GuardedAction(const std::function<void()>& Action)
{
    try {
        Action();
        return aeDone;
    } catch (const ECallDropped&) {
        // The user left the work that made the call: nothing to tell.
        return aeDropped;
    } catch (const EControllerCallSkipped& Error) {
        // The failure was told when the piece of work first met it; a change it stopped did not
        // happen, and the user is told which.
        if (Error.Change().isEmpty())
            MessageErrorRepeated(MessageText(Error));
        else
            MessageError(TMarkup("Požadavek %1 nebyl serveru odeslán: %2")
                             .Arg(MessageText(Error.Change()))
                             .Arg(MessageText(Error)));
        return aeRefused;
    } catch (const std::exception& Error) {
        // A change whose answer was lost or unreadable says so in its text (the transport's and
        // the proxy's one way, UnknownFateText): it is told as of unknown fate, not as failed.
        MessageError(MessageText(Error));
        return CallFateUnknown(Error) ? aeFateUnknown : aeRefused;
    }
}

void TlxSession::Act(QObject* Host, std::function<void()> Action)
{
    RunTask(Host, tkAction, [Action = std::move(Action)] { Guarded(Action); });
}

void TlxSession::Read(QObject* Host, std::function<void()> Read)
{
    // Nothing is read for a page that is not shown or while a login is under way: leaving the
    // page and the login end reads anyway, and the page's next showing and the login's end read
    // again.
    const auto* Page = qobject_cast<const QWidget*>(Host);
    if ((Page && !Page->isVisible()) || (lxSetup && lxSetup->Connecting()))
        return;
    RunTask(Host, tkRead, [Read = std::move(Read)] { Guarded(Read); });
}

LumerixController& TlxSession::LiveProxy() const
{
    if (!FConnection.Connected || !FConnection.Lumerix)
        ThrowNotConnected();
    return *FConnection.Lumerix;
}

void TlxSession::ThrowNotConnected() const
{
    if (FConnection.LostBy) {
        // One user action tells the loss once; its later calls are stopped as repeats.
        const quint64 Action = OutermostDelivery();
        if (Action != 0 && Action == FLossToldIn)
            throw EControllerCallSkipped(*FConnection.LostBy);
        FLossToldIn = Action;
        throw *FConnection.LostBy;
    }
    throw std::runtime_error(kNotConnectedText);
}

TControllerJob TlxSession::StartFetch(std::function<void(LumerixController&, TCID, const QString&)> Job) const
{
    LiveProxy();
    return StartControllerJob(FConnection.Lumerix,
        [Job = std::move(Job), Id = FConnection.ClientId, Token = FConnection.Auth](LumerixController& Server) {
            Job(Server, Id, Token);
        },
        jcOwnCalls);
}
