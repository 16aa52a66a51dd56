#pragma once
#include "foundation/Task.h"
#include "platform/soap/SoapError.h"

#include <exception>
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
