#include <gtest/gtest.h>

#include <QByteArray>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

extern char** environ;

namespace {

// A limit that only a hang reaches.
constexpr auto kHangLimit = std::chrono::seconds(30);

// lumerix-two-signals (TwoSignals.cpp) started with its output on a pipe.
struct TChild
{
    pid_t Pid = -1;
    int Output = -1;
};

TChild Start()
{
    TChild Child;
    int Pipe[2];
    if (::pipe(Pipe) != 0)
        return Child;
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    posix_spawn_file_actions_addclose(&Actions, Pipe[1]);
    // The child starts as from a shell: no signal blocked, each with its default action.
    posix_spawnattr_t Attributes;
    posix_spawnattr_init(&Attributes);
    sigset_t None, All;
    sigemptyset(&None);
    sigfillset(&All);
    posix_spawnattr_setsigmask(&Attributes, &None);
    posix_spawnattr_setsigdefault(&Attributes, &All);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char Program[] = LUMERIX_TWO_SIGNALS_PROGRAM;
    char* Arguments[] = {Program, nullptr};
    if (::posix_spawn(&Child.Pid, Program, &Actions, &Attributes, Arguments, environ) != 0)
        Child.Pid = -1;
    posix_spawnattr_destroy(&Attributes);
    posix_spawn_file_actions_destroy(&Actions);
    ::close(Pipe[1]);
    Child.Output = Pipe[0];
    return Child;
}

// Reads the child's output until it holds Line; false when the output ends first or the limit
// passes.
bool AwaitLine(int Output, const std::string& Line)
{
    std::string Read;
    const auto End = std::chrono::steady_clock::now() + kHangLimit;
    while (Read.find(Line + "\n") == std::string::npos) {
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
            End - std::chrono::steady_clock::now());
        pollfd Poll {Output, POLLIN, 0};
        if (Left.count() <= 0 || ::poll(&Poll, 1, int(Left.count())) != 1)
            return false;
        char Buffer[256];
        const ssize_t Got = ::read(Output, Buffer, sizeof Buffer);
        if (Got <= 0)
            return false;
        Read.append(Buffer, std::size_t(Got));
    }
    return true;
}

// The child's status once it has ended; -1 when it is still running at the limit (it is killed
// then).
int AwaitEnd(pid_t Pid)
{
    const auto End = std::chrono::steady_clock::now() + kHangLimit;
    for (;;) {
        int Status = 0;
        if (::waitpid(Pid, &Status, WNOHANG) == Pid)
            return Status;
        if (std::chrono::steady_clock::now() > End) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, &Status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Two signals sent to the program at once, each from a thread of its own, round after round: the
// first asks for the close (which never ends the program by itself here), the second ends the
// program by its default action, whichever of the program's threads the kernel would have given
// either of them to.
TEST(TwoSignals, TheSecondOfTwoSignalsSentAtOnceAlwaysEndsTheProgram)
{
    constexpr int kRounds = 100;
    // Two different signals: two of one kind sent at once may arrive as one, as the kernel keeps
    // one of each kind pending.
    const std::pair<int, int> Pairs[] = {{SIGTERM, SIGINT}, {SIGINT, SIGHUP}, {SIGHUP, SIGTERM}};
    for (int Round = 0; Round < kRounds; ++Round) {
        const auto [First, Second] = Pairs[Round % std::size(Pairs)];
        SCOPED_TRACE("round " + std::to_string(Round) + ": signals " + std::to_string(First)
            + " and " + std::to_string(Second));
        const TChild Child = Start();
        ASSERT_GT(Child.Pid, 0) << "lumerix-two-signals did not start";
        ASSERT_TRUE(AwaitLine(Child.Output, "ready"));
        std::atomic<int> Waiting = 2;
        const auto Send = [&Waiting, Pid = Child.Pid](int Signal) {
            --Waiting;
            while (Waiting > 0) { }
            ::kill(Pid, Signal);
        };
        std::thread One(Send, First);
        std::thread Two(Send, Second);
        One.join();
        Two.join();
        const int Status = AwaitEnd(Child.Pid);
        ::close(Child.Output);
        ASSERT_NE(Status, -1) << "the program lived on after two signals";
        ASSERT_TRUE(WIFSIGNALED(Status))
            << "the program ended by itself with " << WEXITSTATUS(Status);
        EXPECT_TRUE(WTERMSIG(Status) == First || WTERMSIG(Status) == Second) << WTERMSIG(Status);
    }
}

}  // namespace
