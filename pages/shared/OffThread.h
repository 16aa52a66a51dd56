#pragma once
#include "foundation/Task.h"
#include "platform/soap/SoapError.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

// Runs Work on a thread of its own and returns what it returns, throwing what it threw: work on
// data the caller already holds that would keep the window's thread longer than a frame (reading
// a large answer of the server, sorting it). Inside a task the task gives the thread back while
// Work runs (foundation/Task.h); a task cancelled meanwhile gets ECallDropped, and Work ends on
// its own thread, its result dropped. Where the thread may block, and in code that may not wait,
// Work runs at once on the calling thread. Work runs on another thread: it owns what it uses (a
// copy of an implicitly shared text costs nothing) and touches no widget.
template <class F> auto AwaitOffThread(F Work) -> std::invoke_result_t<F&>
{
    using TResult = std::invoke_result_t<F&>;
    if (!TaskMayWait())
        return Work();
    struct TOutcome
    {
        std::conditional_t<std::is_void_v<TResult>, bool, std::optional<TResult>> Value {};
        std::exception_ptr Error;
    };
    // Written by the worker before it wakes the task, read by the task after.
    const auto Outcome = std::make_shared<TOutcome>();
    SuspendTask([&Work, &Outcome](std::function<void()> Wake) {
        std::thread([Work = std::move(Work), Outcome, Wake = std::move(Wake)]() mutable {
            try {
                if constexpr (std::is_void_v<TResult>) {
                    Work();
                    Outcome->Value = true;
                } else {
                    Outcome->Value.emplace(Work());
                }
            } catch (...) {
                Outcome->Error = std::current_exception();
            }
            Wake();
        }).detach();
    });
    if (TaskCancelled())
        throw ECallDropped();
    if (Outcome->Error)
        std::rethrow_exception(Outcome->Error);
    if constexpr (!std::is_void_v<TResult>)
        return std::move(*Outcome->Value);
}

// Inside a task, lets the window's loop run what waits (input, painting, timers) before the task
// goes on: a step between two parts of long work that has to run on the window's thread (opening
// and reading a local table), so that the window is held for one part at a time. A task cancelled
// meanwhile gets ECallDropped. Elsewhere nothing.
inline void YieldToWindow()
{
    if (!TaskMayWait())
        return;
    SuspendTask([](std::function<void()> Wake) {
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(Wake));
    });
    if (TaskCancelled())
        throw ECallDropped();
}
