#include "foundation/Fiber.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define LUMERIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMERIX_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define LUMERIX_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LUMERIX_TSAN 1
#endif
#endif

#ifdef LUMERIX_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>

#include <dlfcn.h>
#include <gnu/lib-names.h>
#endif
#ifdef LUMERIX_TSAN
#include <sanitizer/tsan_interface.h>
#endif

// The C++ runtime's per-thread exception state (libsupc++ and libc++abi alike): the chain of the
// exceptions being handled and the count of those thrown and not yet caught.
namespace __cxxabiv1 {
struct __cxa_eh_globals;
extern "C" __cxa_eh_globals* __cxa_get_globals() noexcept;
}  // namespace __cxxabiv1

namespace {

struct TEhGlobals
{
    void* CaughtExceptions;
    unsigned int UncaughtExceptions;
};

TEhGlobals& ThreadEhGlobals()
{
    return *reinterpret_cast<TEhGlobals*>(__cxxabiv1::__cxa_get_globals());
}

// Stacks kept for the next fibers rather than returned to the system.
constexpr std::size_t kKeptStacks = 8;

// A failure of the system that leaves no way on: the switch between stacks or the return of one.
[[noreturn]] void Fatal(const char* What)
{
    const int Error = errno;
    std::fprintf(stderr, "TFiber: %s failed: %s\n", What, std::strerror(Error));
    std::abort();
}

std::size_t PageBytes()
{
    static const std::size_t Size = std::size_t(sysconf(_SC_PAGESIZE));
    return Size;
}

// The guard, whole pages of at least TFiber::kGuardBytes.
std::size_t GuardBytes()
{
    const std::size_t Page = PageBytes();
    return std::max(Page, (TFiber::kGuardBytes + Page - 1) / Page * Page);
}

// A stack with an inaccessible guard below it (the room the deepest stacks of the console need:
// its handlers run modal dialogs on it, whose painting and event handling run there too, and the
// sanitizers' builds use more stack). Only the pages touched take memory.
struct TStack
{
    char* Base = nullptr;  // the guard's start
    std::size_t Bytes = 0;  // with the guard

    char* Bottom() const { return Base + GuardBytes(); }
    std::size_t Size() const { return Bytes - GuardBytes(); }
};

thread_local std::vector<TStack> KeptStacks;

TStack TakeStack()
{
    if (!KeptStacks.empty()) {
        const TStack Stack = KeptStacks.back();
        KeptStacks.pop_back();
        return Stack;
    }
    TStack Stack;
    Stack.Bytes = TFiber::kStackBytes + GuardBytes();
    void* Memory = mmap(nullptr, Stack.Bytes, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (Memory == MAP_FAILED)
        throw std::system_error(errno, std::generic_category(), "mmap of a fiber's stack");
    Stack.Base = static_cast<char*>(Memory);
    if (mprotect(Stack.Base, GuardBytes(), PROT_NONE) != 0) {
        const int Error = errno;
        munmap(Stack.Base, Stack.Bytes);
        throw std::system_error(Error, std::generic_category(), "mprotect of a fiber's guard");
    }
    return Stack;
}

void GiveBackStack(const TStack& Stack)
{
#ifdef LUMERIX_ASAN
    // What the ended fiber's frames left poisoned would stand against the next one.
    ASAN_UNPOISON_MEMORY_REGION(Stack.Bottom(), Stack.Size());
#endif
    if (KeptStacks.size() < kKeptStacks) {
        KeptStacks.push_back(Stack);
        return;
    }
    if (munmap(Stack.Base, Stack.Bytes) != 0)
        Fatal("munmap of a fiber's stack");
}

thread_local TFiber* RunningFiber = nullptr;

// The switch below is not instrumented by ThreadSanitizer: an instrumented function would enter a
// frame of the sanitizer's shadow call stack on one side of the switch and leave it on the other.
#if defined(__has_attribute)
#if __has_attribute(disable_sanitizer_instrumentation)
#define LUMERIX_NO_TSAN_CALLS __attribute__((noinline, disable_sanitizer_instrumentation))
#endif
#endif
#ifndef LUMERIX_NO_TSAN_CALLS
#define LUMERIX_NO_TSAN_CALLS __attribute__((noinline, no_sanitize("thread")))
#endif

// Switches from one context to another, or with From null leaves the running one for good.
// ThreadSanitizer is told of the switch here, right before it (TsanTo, the sanitizer's fiber of
// To), with no instrumented call between the two. Under AddressSanitizer the C library's own
// switch, taken from the C library itself (however this file is linked, the sanitizer's stand-in
// of the same name comes first): the callers tell that sanitizer of every switch (start and finish
// of the switch), which the stand-in would only warn that it cannot do.
LUMERIX_NO_TSAN_CALLS void SwitchContext(
    ucontext_t* From, const ucontext_t* To, [[maybe_unused]] void* TsanTo)
{
#ifdef LUMERIX_TSAN
    __tsan_switch_to_fiber(TsanTo, 0);
#endif
    if (!From) {
        setcontext(To);
        Fatal("setcontext");  // returns only when it failed
    }
#ifdef LUMERIX_ASAN
    using TSwap = int (*)(ucontext_t*, const ucontext_t*);
    static const TSwap Real = [] {
        void* Libc = dlopen(LIBC_SO, RTLD_LAZY | RTLD_NOLOAD);
        void* Found = Libc ? dlsym(Libc, "swapcontext") : nullptr;
        if (!Found) {
            std::fprintf(stderr, "TFiber: no swapcontext in %s: %s\n", LIBC_SO, dlerror());
            std::abort();
        }
        return reinterpret_cast<TSwap>(Found);
    }();
    if (Real(From, To) != 0)
        Fatal("swapcontext");
#else
    if (swapcontext(From, To) != 0)
        Fatal("swapcontext");
#endif
}
thread_local TFiber* Starting = nullptr;

}  // namespace

struct TFiber::TImpl
{
    TStack Stack;
    ucontext_t Context {};  // the fiber's, while it does not run
    ucontext_t Caller {};  // the resumer's, while the fiber runs
    TEhGlobals Eh {nullptr, 0};  // the fiber's exception state, while it does not run
    TFiber* Outer = nullptr;  // the fiber that resumed this one; null for the thread's stack
    bool Started = false;
    // The resumer's stack, for the sanitizer's switch back.
    const void* CallerBottom = nullptr;
    std::size_t CallerSize = 0;
    // The sanitizer's fibers of this one and of its resumer (null without ThreadSanitizer).
    void* TsanFiber = nullptr;
    void* TsanCaller = nullptr;
};

TFiber::TFiber(std::function<void()> Body)
    : FBody(std::move(Body))
{
    auto Impl = std::make_unique<TImpl>();
    Impl->Stack = TakeStack();
    if (getcontext(&Impl->Context) != 0) {
        const int Error = errno;
        GiveBackStack(Impl->Stack);
        throw std::system_error(Error, std::generic_category(), "getcontext of a fiber");
    }
    Impl->Context.uc_stack.ss_sp = Impl->Stack.Bottom();
    Impl->Context.uc_stack.ss_size = Impl->Stack.Size();
    Impl->Context.uc_link = nullptr;
    makecontext(&Impl->Context, &TFiber::Entry, 0);  // fails only for a bad argument count
#ifdef LUMERIX_TSAN
    Impl->TsanFiber = __tsan_create_fiber(0);
#endif
    FImpl = Impl.release();
}

TFiber::~TFiber()
{
    assert(!FRunning);
    if (FImpl->Started && !FEnded) {
        FUnwinding = true;
        Resume();
        // Yield never switches while the fiber unwinds: the body has returned or thrown TUnwind.
        assert(FEnded);
    }
#ifdef LUMERIX_TSAN
    __tsan_destroy_fiber(FImpl->TsanFiber);
#endif
    GiveBackStack(FImpl->Stack);
    delete FImpl;
}

TFiber* TFiber::Current()
{
    return RunningFiber;
}

void TFiber::Entry()
{
    TFiber* Self = Starting;
    Starting = nullptr;
#ifdef LUMERIX_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &Self->FImpl->CallerBottom, &Self->FImpl->CallerSize);
#endif
    try {
        Self->FBody();
    } catch (const TUnwind&) {
        // The fiber is destroyed: its frames have run their destructors.
    }
    Self->FBody = nullptr;
    Self->FEnded = true;
    // The last switch away: the sanitizer forgets this stack's own fake frames.
#ifdef LUMERIX_ASAN
    __sanitizer_start_switch_fiber(nullptr, Self->FImpl->CallerBottom, Self->FImpl->CallerSize);
#endif
    SwitchContext(nullptr, &Self->FImpl->Caller, Self->FImpl->TsanCaller);
}

void TFiber::Resume()
{
    assert(!FRunning && !FEnded);
    FRunning = true;
    FImpl->Outer = RunningFiber;
    RunningFiber = this;
    if (!std::exchange(FImpl->Started, true))
        Starting = this;
    // The exception state travels with the side that runs.
    TEhGlobals& Eh = ThreadEhGlobals();
    const TEhGlobals Outer = Eh;
    Eh = FImpl->Eh;
#ifdef LUMERIX_TSAN
    FImpl->TsanCaller = __tsan_get_current_fiber();
#endif
#ifdef LUMERIX_ASAN
    void* FakeStack = nullptr;
    __sanitizer_start_switch_fiber(&FakeStack, FImpl->Stack.Bottom(), FImpl->Stack.Size());
#endif
    SwitchContext(&FImpl->Caller, &FImpl->Context, FImpl->TsanFiber);
#ifdef LUMERIX_ASAN
    __sanitizer_finish_switch_fiber(FakeStack, nullptr, nullptr);
#endif
    FImpl->Eh = Eh;
    Eh = Outer;
    RunningFiber = FImpl->Outer;
    FRunning = false;
}

void TFiber::Yield()
{
    assert(FRunning && RunningFiber == this);
    if (FUnwinding) {
        // Unwinding already: the thread goes back only when the body ends.
        if (std::uncaught_exceptions() > 0)
            return;
        throw TUnwind();
    }
#ifdef LUMERIX_ASAN
    void* FakeStack = nullptr;
    __sanitizer_start_switch_fiber(&FakeStack, FImpl->CallerBottom, FImpl->CallerSize);
#endif
    SwitchContext(&FImpl->Context, &FImpl->Caller, FImpl->TsanCaller);
    // Resumed, perhaps from another stack than the last time.
#ifdef LUMERIX_ASAN
    __sanitizer_finish_switch_fiber(FakeStack, &FImpl->CallerBottom, &FImpl->CallerSize);
#endif
    if (FUnwinding)
        throw TUnwind();
}
