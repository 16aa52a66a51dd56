/*
 * Runs DisableCoreDumps in a forked child, then checks that the soft and hard core size limits are
 * both zero and that the process is no longer dumpable. The child reports each failed check as one
 * bit of its exit status.
 */
#include "platform/system/CoreDumps.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(CoreDumps, SwitchedOffLeaveNoCoreLimitAndAProcessThatCannotBeDumped)
{
    // In a child, so that this test process keeps its own settings.
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        int Failures = 0;
        if (!DisableCoreDumps())
            Failures |= 1;
        rlimit Limit {};
        if (::getrlimit(RLIMIT_CORE, &Limit) != 0 || Limit.rlim_cur != 0 || Limit.rlim_max != 0)
            Failures |= 2;
        if (::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0)
            Failures |= 4;
        ::_exit(Failures);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0) << "1: refused, 2: core limit kept, 4: still dumpable";
}
