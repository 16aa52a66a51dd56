#include "tests/support/TestFileOption.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string_view>

namespace {

constexpr std::string_view kOption = "--test-file=";

// Whether a test registered from Registered (its __FILE__: the path the compiler was given, or
// the include path it found the file by) is the file Wanted, a path from the source root.
bool IsFile(std::string_view Registered, std::string_view Wanted)
{
    if (Registered == Wanted)
        return true;
    return Registered.size() > Wanted.size() && Registered.ends_with(Wanted) &&
        Registered[Registered.size() - Wanted.size() - 1] == '/';
}

}  // namespace

std::string TakeTestFileOption(int& Argc, char** Argv)
{
    std::string File;
    int Kept = 0;
    for (int Index = 0; Index < Argc; ++Index) {
        const std::string_view Argument = Argv[Index];
        if (Index > 0 && Argument.starts_with(kOption))
            File = Argument.substr(kOption.size());
        else
            Argv[Kept++] = Argv[Index];
    }
    Argc = Kept;
    Argv[Argc] = nullptr;
    return File;
}

int RunTestsOfFile(const std::string& File)
{
    if (File.empty())
        return RUN_ALL_TESTS();
    // GoogleTest's filter keeps its own patterns; the tests of the program's other files join
    // its negative patterns.
    const testing::UnitTest& Tests = *testing::UnitTest::GetInstance();
    std::string Others;
    bool Found = false;
    for (int Suite = 0; Suite < Tests.total_test_suite_count(); ++Suite) {
        const testing::TestSuite& TestSuite = *Tests.GetTestSuite(Suite);
        for (int Test = 0; Test < TestSuite.total_test_count(); ++Test) {
            const testing::TestInfo& Info = *TestSuite.GetTestInfo(Test);
            if (IsFile(Info.file(), File)) {
                Found = true;
                continue;
            }
            Others += Others.empty() ? "" : ":";
            Others += std::string(Info.test_suite_name()) + "." + Info.name();
        }
    }
    if (!Found) {
        std::cerr << "--test-file=" << File << ": no test of this program comes from that file\n";
        return 1;
    }
    if (!Others.empty()) {
        std::string Filter = GTEST_FLAG_GET(filter);
        Filter += Filter.find('-') == std::string::npos ? "-" : ":";
        GTEST_FLAG_SET(filter, Filter + Others);
    }
    const int Result = RUN_ALL_TESTS();
    if (Tests.test_to_run_count() == 0) {
        std::cerr << "--test-file=" << File << ": the filter leaves none of that file's tests\n";
        return 1;
    }
    return Result;
}
