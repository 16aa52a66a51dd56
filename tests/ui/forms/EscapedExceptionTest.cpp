#include "ui/forms/EscapedException.h"

#include "foundation/Exception.h"
#include "tests/support/LogCapture.h"
#include "ui/forms/Messages.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

// An exception that escapes an event's handler (here a timer's, as a login started outside a click
// runs) stops at the application object: the event loop and the program go on, the failure is
// logged and told once per text.
TEST(EscapedException, StopsAtTheApplicationIsLoggedAndToldOnce)
{
    TLogCapture Log;
    QStringList Shown;
    SetMessagePresenter(
        [&Shown](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
            Shown << Text;
            return mrOk;
        });
    QEventLoop Loop;
    int After = 0;
    for (const char* Text :
        {"Chyba při zakládání <adresáře>", "Chyba při zakládání <adresáře>", "jiná"})
        QTimer::singleShot(0, [Text] { throw Exception(std::string(Text)); });
    QTimer::singleShot(0, [] { throw 42; });
    QTimer::singleShot(0, [&] {
        ++After;
        Loop.quit();
    });
    Loop.exec();
    SetMessagePresenter({});

    EXPECT_EQ(After, 1);
    ASSERT_EQ(Shown.size(), 3) << Shown.join('\n').toStdString();
    EXPECT_TRUE(Shown[0].contains(QStringLiteral("Chyba při zakládání &lt;adresáře&gt;")))
        << Shown[0].toStdString();
    EXPECT_TRUE(Shown[1].contains(QStringLiteral("jiná")));
    EXPECT_TRUE(Shown[2].contains(QStringLiteral("neznámá výjimka")));
    const QStringList Lines = Log.Lines();
    ASSERT_EQ(Lines.size(), 4) << Lines.join('\n').toStdString();
    EXPECT_EQ(Lines[1],
        QStringLiteral("ERR: Neošetřená výjimka v obsluze události: Chyba při "
                       "zakládání &lt;adresáře&gt;"));
}
