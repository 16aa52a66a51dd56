#include "tests/support/TestFileOption.h"
#include "ui/forms/TxApplication.h"

#include <QFont>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <cstdlib>

// The main of the widget tests: GoogleTest under the console's application object on the offscreen
// platform, with the Fusion style and DejaVu Sans at a fixed pixel size, so that sizes and colours
// do not depend on the machine or the desktop. --test-file=PATH runs the tests of that file only
// (TestFileOption.h).
int main(int argc, char** argv)
{
    const std::string File = TakeTestFileOption(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TxApplication Application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPixelSize(11);
    QApplication::setFont(Font);
    return RunTestsOfFile(File);
}
