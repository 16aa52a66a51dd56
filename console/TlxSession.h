#pragma once
#include "console/soap/ControllerFactory.h"
#include "console/soap/LumerixController.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class QObject;

class TConnectionManager;

// The live server session as the pages see it: the proxy, the connected flag, the client
// identifier and authentication string of the login, whether the direct local connection is in
// use and the connection's name. It is a view over the connection manager's state, which only the
// login and the main window's timer change; pages read it and call the server through Call, which
// passes the client identifier and authentication string and shows any failure with
// MessageError (which also logs it). Main thread.
class TlxSession
{
public:
    // Connection is borrowed and must outlive the session.
    explicit TlxSession(const TConnectionManager& Connection);

    // The proxy to call; null until a login set one up. Call it only while Connected.
    LumerixController* Lumerix() const;
    bool Connected() const;
    TCID ClientId() const;
    const QString& Auth() const;
    // True while the direct local connection is the current connection (also before a login).
    bool FullAccess() const;
    QString ConnectionName() const;

    // Runs Op(Lumerix, ClientId, Auth) while connected. A failure (a fault of the server, a lost
    // or refused connection, no live session) is shown with MessageError. For an operation without
    // a result: true when it succeeded; otherwise the result, or nothing after a failure. Operations
    // that take no client identifier simply ignore the last two arguments.
    template <class F> auto Call(F&& Op) const
    {
        using TResult = std::invoke_result_t<F&, LumerixController&, TCID, const QString&>;
        if constexpr (std::is_void_v<TResult>) {
            return Guarded([&] { Op(LiveProxy(), ClientId(), Auth()); });
        } else {
            std::optional<TResult> Result;
            Guarded([&] { Result.emplace(Op(LiveProxy(), ClientId(), Auth())); });
            return Result;
        }
    }

    // How a call that changes the server ended: done; refused by the server or never made
    // (nothing changed); of unknown fate (it went out and its answer was lost or could not be
    // read, so the server may hold the change: told so, never as failed); dropped (the work
    // that made it was ended, nothing told).
    enum TActionEnd { aeDone, aeRefused, aeFateUnknown, aeDropped };

    // Call for an operation without a result that changes the server, telling how it ended.
    // Failures are shown as Call shows them.
    template <class F> TActionEnd CallAction(F&& Op) const
    {
        return GuardedAction([&] { Op(LiveProxy(), ClientId(), Auth()); });
    }
    // Guarded for an action, telling how it ended.
    static TActionEnd GuardedAction(const std::function<void()>& Action);

    // Runs Job(Lumerix, ClientId, Auth) on a call thread of the live proxy, as the window's poll
    // does (RunControllerJob), and returns what it returns: a call and the decoding of its answer
    // together, so that neither holds the window's thread while the task waits. Job runs on
    // another thread: it owns what it uses (it may outlive a caller that stopped waiting) and
    // touches no widget. Throws what LiveProxy throws without a live session and what Job threw
    // (ECallDropped when the task was ended meanwhile); nothing is shown. A call of Job that got
    // no answer in time counts as the caller's own (ControllerTimeOuts).
    template <class F> auto Fetch(F Job) const
    {
        using TResult = std::invoke_result_t<F&, LumerixController&, TCID, const QString&>;
        if constexpr (std::is_void_v<TResult>) {
            StartFetch(std::move(Job)).Wait();
        } else {
            auto Result = std::make_shared<std::optional<TResult>>();
            StartFetch([Job = std::move(Job), Result](LumerixController& Server, TCID Id, const QString& Token) mutable {
                Result->emplace(Job(Server, Id, Token));
            }).Wait();
            return std::move(**Result);
        }
    }
    // Fetch's first half: the job starts on a call thread at once, and the caller waits for it
    // (TControllerJob::Wait) after doing other work meanwhile.
    TControllerJob StartFetch(std::function<void(LumerixController&, TCID, const QString&)> Job) const;

    // Runs Action; an exception that leaves it is shown with MessageError (a query that a piece
    // of work's earlier failure skipped, EControllerCallSkipped, is logged only: that failure was
    // told; a change it skipped is told by its operation, since it did not happen). False after a
    // failure. Every slot and handler that can throw goes through here (or
    // through Act): no exception may leave a Qt slot.
    static bool Guarded(const std::function<void()>& Action);
    // Runs Action as the user's action on Host (a page, a dialog; foundation/Task.h) through
    // Guarded: every handler that may call the server goes through here, so that its calls wait
    // without holding the window. Host refuses the user's input while the action waits. The
    // action runs its whole sequence, messages included, when its page is left, and a login waits
    // for it; closing its dialog or the window (after the close's wait) ends it. Inside a task's
    // own code Action runs as part of that task.
    static void Act(QObject* Host, std::function<void()> Action);
    // Runs Read, work that only reads from the server (a focused row's details, a re-read), as a
    // read of Host through Guarded: Host refuses the user's input while it waits; leaving the page,
    // a login and the window's close end it at once and drop its answer, and nothing waits for it.
    // So a Host widget that is not shown, and any Host while a login is under way, starts none:
    // the read is dropped without a word, since the next showing and the login's end read again.
    // Inside a task's own code Read runs as part of that task.
    static void Read(QObject* Host, std::function<void()> Read);

    // The proxy of a confirmed login; otherwise throws what lost the session (when the session
    // check lost it, see TConnectionManager::LostBy; after the first time in one user action as
    // EControllerCallSkipped, so that the action tells it once) or the Czech "not connected"
    // error. For calls whose failure the caller handles itself (Call shows it).
    LumerixController& LiveProxy() const;
    // Throws what LiveProxy throws without a live session.
    [[noreturn]] void ThrowNotConnected() const;

private:
    const TConnectionManager& FConnection;
    mutable quint64 FLossToldIn = 0;  // the outermost delivery that was told the session's loss
};

// The text of a call made without a live session.
inline constexpr char kNotConnectedText[] = "Ovládací centrum není připojeno k serveru.";
