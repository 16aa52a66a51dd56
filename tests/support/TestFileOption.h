#pragma once
#include <string>

// A test program may hold the tests of several source files (the files of a test folder compile
// in batches, cmake/Library.cmake); each file's tests still run as a process of their own, the
// program started with --test-file=PATH, PATH the file's path from the source root
// ("tests/pages/log/TlxSetupLogTest.cpp").

// Takes --test-file=PATH out of the arguments, before GoogleTest and Qt read them: PATH, or empty
// when the option is not given.
std::string TakeTestFileOption(int& Argc, char** Argv);

// RUN_ALL_TESTS() for the tests of File only (all tests when File is empty), within GoogleTest's
// own filter (--gtest_filter). Fails, saying so on stderr, when no test of the program comes from
// File or when the filter leaves none of them: a run of no test is no pass.
int RunTestsOfFile(const std::string& File);
