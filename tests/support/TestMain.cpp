#include "tests/support/TestFileOption.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The main of every test program that does not bring its own: GoogleTest under a Qt core
// application, so that tests may use timers and queued signals. Widget tests define their own main
// with a QApplication. --test-file=PATH runs the tests of that file only (TestFileOption.h).
int main(int argc, char** argv)
{
    const std::string File = TakeTestFileOption(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication Application(argc, argv);
    return RunTestsOfFile(File);
}
