#include "tests/app/SmokeRun.h"

#include "console/TlxSetup.h"
#include "foundation/Exception.h"
#include "tests/pages/PageFixture.h"
#include "tests/support/LogCapture.h"
#include "ui/forms/Messages.h"
#include "ui/forms/TxApplication.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// What the planted page does once it is shown with a server.
enum TPlanted {
    plFills,  // shows the server's computer name
    plUnread,  // shows only the console's word for a value it did not get, and its list as before
    plThrows,  // shows the name, then throws
    plMessage,  // shows the name, then a message
    plCloses,  // shows the name, then closes the window (as Escape closes it)
};

// A page with a value label and a list, both filled without a server too.
class TPlantedPage : public TlxBaseSetupFrame
{
public:
    TPlantedPage(QWidget* Owner, TPlanted Plant, const char* Name)
        : TlxBaseSetupFrame(Owner)
        , FPlant(Plant)
        , FName(QString::fromLatin1(Name))
    {
        auto* Layout = new QVBoxLayout(this);
        FValue = new QLabel(QStringLiteral("-"), this);
        Layout->addWidget(FValue);
        auto* List = new QListWidget(this);
        List->addItem(QStringLiteral("Bez dat"));
        Layout->addWidget(List);
    }

    QString ClassName() const override { return FName; }

    void DoOnShow() override
    {
        if (!lxSetup->Connected())
            return;
        if (FPlant == plUnread) {
            FValue->setText(QStringLiteral("nezjištěno"));
            return;
        }
        FValue->setText(lxSetup->Session()
                            .Call([](LumerixController& Server, TCID, const QString&) {
                                return Server.ServerComputerName();
                            })
                            .value_or(QString()));
        if (FPlant == plThrows)
            throw Exception(QStringLiteral("Zasazená chyba stránky"));
        if (FPlant == plMessage)
            MessageError("Zasazená zpráva");
        // The window closes while the page shows, before the run's step that waits for it.
        if (FPlant == plCloses)
            lxSetup->reject();
    }

private:
    TPlanted FPlant;
    QString FName;
    QLabel* FValue = nullptr;
};

struct TSmokeCase
{
    const char* Name;
    TPlanted Plant;
    const char* Failure;  // a part of a failure of the run; nullptr: the run passes
};

class SmokeRun : public TPageFixture, public testing::WithParamInterface<TSmokeCase>
{
};

// The smoke run over a console of the planted page and a page that fills against the loopback
// server, from a window not yet connected, as the program runs it.
TEST_P(SmokeRun, FailsOnWhatWasPlanted)
{
    const TSmokeCase& Case = GetParam();
    TLogCapture Log;
    OpenConsole(lkNone,
        {[Plant = Case.Plant](QWidget* Owner) { return new TPlantedPage(Owner, Plant, "TPlantedPage"); },
            [](QWidget* Owner) { return new TPlantedPage(Owner, plFills, "TFillingPage"); }});
    TSmokeWatch Watch;
    Watch.WatchDialogs();
    TSmokeRun Run(*Window, Watch, 1000);
    QTimer Stuck;
    Stuck.setSingleShot(true);
    QObject::connect(&Stuck, &QTimer::timeout, qApp, &QCoreApplication::quit);
    Stuck.start(60000);
    const QStringList Failures = Run.Finish(TxApplication::exec());
    ASSERT_TRUE(Stuck.isActive()) << "the run did not end";

    if (!Case.Failure) {
        EXPECT_TRUE(Failures.isEmpty()) << Failures.join(QLatin1Char('\n')).toStdString();
        return;
    }
    const QString All = Failures.join(QLatin1Char('\n'));
    EXPECT_TRUE(All.contains(QString::fromUtf8(Case.Failure))) << All.toStdString();
    // The page beside it, which fills, fails nothing.
    EXPECT_FALSE(All.contains(QStringLiteral("TFillingPage"))) << All.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Planted, SmokeRun,
    testing::Values(TSmokeCase {"Fills", plFills, nullptr},
        TSmokeCase {"Unread", plUnread, "TPlantedPage shows nothing that came from the server"},
        TSmokeCase {"Throws", plThrows, "ERR: Zasazená chyba stránky"},
        TSmokeCase {"Message", plMessage, "a message was shown: "},
        TSmokeCase {"Closes", plCloses,
            "the run ended before its step 8 of 19 (wait until TPlantedPage shows the server's data)"}),
    [](const testing::TestParamInfo<TSmokeCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
