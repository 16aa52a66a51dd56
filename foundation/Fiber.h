#pragma once
#include <cstddef>
#include <functional>

// A stackful coroutine: a function that runs on a stack of its own and can give the thread back to
// whoever resumed it (Yield) at any depth of its own calls, to go on where it stopped at the next
// Resume. The thread's exception state (the exceptions being handled, std::uncaught_exceptions)
// belongs to the side that runs, so that a fiber stopped inside a catch block or an unwinding
// never mixes its exceptions with another's. AddressSanitizer and ThreadSanitizer are told of
// every switch. One thread: a fiber is made, resumed and ended on the thread that made it.
//
// The stack has a guard below it as large as kGuardBytes, and every build probes each page of a
// larger frame (stack-clash protection, cmake/Compiler.cmake), so that an overflow faults rather
// than writing over memory below the stack.
class TFiber
{
public:
    // What a fiber's stack holds, and the inaccessible guard below it.
    static constexpr std::size_t kStackBytes = 8u * 1024 * 1024;
    static constexpr std::size_t kGuardBytes = 64u * 1024;

    // Thrown by Yield inside a fiber that is destroyed before its body has returned, so that its
    // stack unwinds. Derived from nothing: a handler of every exception (catch (...)) inside a
    // fiber must throw it on.
    struct TUnwind
    {
    };

    // Body must not let an exception escape but TUnwind (any other would end the program).
    explicit TFiber(std::function<void()> Body);
    // A fiber that has begun and not ended is unwound: it runs once more, and the Yield it stands
    // in throws TUnwind, so that the destructors of its frames run before its stack goes. Inside
    // that unwinding Yield never switches: where TUnwind may not be thrown (a destructor that runs
    // for an exception) it returns at once, elsewhere it throws TUnwind again.
    // REQUIRES: !Running().
    ~TFiber();
    TFiber(const TFiber&) = delete;
    TFiber& operator=(const TFiber&) = delete;

    // Runs the fiber until it yields or its body returns. REQUIRES: !Running() && !Ended().
    void Resume();
    // From inside the fiber: back to the code that resumed it. REQUIRES: Running().
    void Yield();
    // The fiber is being destroyed and unwinds its stack (see ~TFiber).
    bool Unwinding() const { return FUnwinding; }

    bool Running() const { return FRunning; }
    bool Ended() const { return FEnded; }
    // The fiber that runs on this thread now; null on the thread's own stack.
    static TFiber* Current();

private:
    struct TImpl;
    static void Entry();

    std::function<void()> FBody;
    TImpl* FImpl;
    bool FRunning = false;
    bool FEnded = false;
    bool FUnwinding = false;
};
