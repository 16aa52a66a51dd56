#include "console/LatestSend.h"

#include "console/TlxSession.h"
#include "console/soap/ControllerFactory.h"
#include "foundation/Task.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

struct TLatestSend::TState
{
    struct TWaiting
    {
        QString Target;
        std::function<void()> Send;
    };
    QString What;
    std::function<QStringList()> Names;  // what a queue of the sender's own has not sent
    std::deque<TWaiting> Waiting;  // the sends that wait behind the one under way, one per target
    std::optional<QString> Current;  // the target of the send under way
    bool Sending = false;

    QString Name(const QString& Target) const
    {
        if (What.isEmpty())
            return Target;
        return Target.isEmpty() ? What : What + QStringLiteral(" (") + Target + QStringLiteral(")");
    }
};

std::vector<std::weak_ptr<TLatestSend::TState>>& TLatestSend::Senders()
{
    static std::vector<std::weak_ptr<TState>> All;
    return All;
}

TLatestSend::TLatestSend(QObject* Host, QString What)
    : FHost(Host)
    , FState(std::make_shared<TState>())
{
    FState->What = std::move(What);
    std::erase_if(Senders(), [](const auto& Each) { return Each.expired(); });
    Senders().push_back(FState);
}

TLatestSend::~TLatestSend()
{
    FState->Waiting.clear();
    std::erase_if(Senders(), [this](const auto& Each) {
        const std::shared_ptr<TState> Live = Each.lock();
        return !Live || Live == FState;
    });
}

void TLatestSend::Send(const QString& Target, std::function<void()> Send)
{
    std::deque<TState::TWaiting>& Waiting = FState->Waiting;
    const auto Same = std::find_if(Waiting.begin(), Waiting.end(),
        [&Target](const TState::TWaiting& Each) { return Each.Target == Target; });
    if (Same != Waiting.end())
        Same->Send = std::move(Send);
    else
        Waiting.push_back({Target, std::move(Send)});
    if (FState->Sending)
        return;
    FState->Sending = true;
    RunTask(FHost, tkSend, [State = FState] {
        while (!State->Waiting.empty()) {
            TState::TWaiting Next = std::move(State->Waiting.front());
            State->Waiting.pop_front();
            State->Current = Next.Target;
            {
                // Each send is a piece of work of its own: its failure (a time-out) is told, and
                // the next value still goes out.
                const TControllerCallPiece Piece;
                TlxSession::Guarded(Next.Send);
            }
            State->Current.reset();
            // The window's close ended the sends once it had waited for them: it named what
            // still waits.
            if (TaskCancelled())
                State->Waiting.clear();
        }
        State->Sending = false;
    });
}

bool TLatestSend::Busy() const
{
    return FState->Sending;
}

void TLatestSend::SetUnfinishedNames(std::function<QStringList()> Names)
{
    FState->Names = std::move(Names);
}

QStringList TLatestSend::Unfinished()
{
    QStringList Names;
    for (const std::weak_ptr<TState>& Each : Senders()) {
        const std::shared_ptr<TState> State = Each.lock();
        if (!State)
            continue;
        if (State->Names) {
            if (State->Current || !State->Waiting.empty())
                Names.append(State->Names());
            continue;
        }
        if (State->Current)
            Names.append(State->Name(*State->Current));
        for (const TState::TWaiting& Waiting : State->Waiting)
            Names.append(State->Name(Waiting.Target));
    }
    return Names;
}
