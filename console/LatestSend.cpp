#include "console/LatestSend.h"

#include "console/TlxSession.h"
#include "foundation/Task.h"

#include <utility>

struct TLatestSend::TState
{
    std::function<void()> Waiting;  // the send that waits behind the one under way
    bool Sending = false;
};

TLatestSend::TLatestSend(QObject* Host)
    : FHost(Host)
    , FState(std::make_shared<TState>())
{
}

TLatestSend::~TLatestSend()
{
    FState->Waiting = nullptr;
}

void TLatestSend::Send(std::function<void()> Send)
{
    FState->Waiting = std::move(Send);
    if (FState->Sending)
        return;
    FState->Sending = true;
    RunTask(FHost, tkSend, [State = FState] {
        while (State->Waiting) {
            const std::function<void()> Next = std::exchange(State->Waiting, nullptr);
            TlxSession::Guarded(Next);
            // A login or the window's close ended the sends: what waits is for a session that
            // is gone.
            if (TaskCancelled())
                State->Waiting = nullptr;
        }
        State->Sending = false;
    });
}

bool TLatestSend::Busy() const
{
    return FState->Sending;
}
