#pragma once
#include <cstddef>
#include <functional>

// A stackful coroutine: a function that runs on a stack of its own and can give the thread back to
// whoever resumed it (Yield) at any depth of its own calls, to go on where it stopped at the next
// Resume. The thread's exception state (the exceptions being handled, std::uncaught_exceptions)
// belongs to the side that runs, so that a fiber stopped inside a catch block or an unwinding
// never mixes its exceptions with another's. AddressSanitizer and ThreadSanitizer are told of
// every switch. One thread: a fiber is made, resumed and ended on the thread that made it.
class TFiber
{
public:
    // Body must not let an exception escape (it would end the program).
    explicit TFiber(std::function<void()> Body);
    // A fiber that has not ended is dropped without unwinding its stack: end it first.
    ~TFiber();
    TFiber(const TFiber&) = delete;
    TFiber& operator=(const TFiber&) = delete;

    // Runs the fiber until it yields or its body returns. REQUIRES: !Running() && !Ended().
    void Resume();
    // From inside the fiber: back to the code that resumed it. REQUIRES: Running().
    void Yield();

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
};
