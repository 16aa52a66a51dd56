#include <QCoreApplication>

#include <gtest/gtest.h>

// The main of every test program that does not bring its own: GoogleTest under a Qt core
// application, so that tests may use timers and queued signals. Widget tests define their own main
// with a QApplication.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication Application(argc, argv);
    return RUN_ALL_TESTS();
}
