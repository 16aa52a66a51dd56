#include "console/TlxSetup.h"

#include "console/soap/AnswerBounds.h"
#include "console/soap/MachineIdentity.h"
#include "data/nexus/TidaNexusSession.h"
#include "foundation/EventDelivery.h"
#include "foundation/ProgramPaths.h"
#include "foundation/Task.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/console/WindowWork.h"
#include "tests/server/TestServer.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/DeliveredCall.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/reports/Progress.h"
#include "ui/style/ColorProfile.h"
#include "ui/style/SystemBeep.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <memory>

namespace {

// A page that writes every call it gets into a shared journal as "<name>.<call>".
class TFakePage : public TlxBaseSetupFrame
{
public:
    TFakePage(QString Name, QStringList& Journal, QWidget* Owner)
        : TlxBaseSetupFrame(Owner)
        , FName(std::move(Name))
        , FJournal(Journal)
    {
    }
    ~TFakePage() override { Note("destroyed"); }

    QString ClassName() const override { return FName; }
    void DoOnCreate() override { Note("DoOnCreate"); }
    void DoOnDestroy() override { Note("DoOnDestroy"); }
    void DoOnShow() override
    {
        Note("DoOnShow");
        if (OnShow)
            OnShow();
    }
    void DoOnHide() override { Note("DoOnHide"); }
    QString Caption() const override
    {
        FJournal.append(FName + QStringLiteral(".Caption"));
        return Text.isEmpty() ? QStringLiteral("Stránka ") + FName : Text;
    }
    void LoadConfiguration(TCustomIniFile&) override { Note("LoadConfiguration"); }
    void SaveConfiguration(TCustomIniFile&) override { Note("SaveConfiguration"); }
    void DoOnPelkorClose(bool& CanClose) override
    {
        Note("DoOnPelkorClose");
        CanClose = !RefuseClose;
    }
    void DoOnUpdateControls() override
    {
        Note("DoOnUpdateControls");
        if (OnUpdate)
            OnUpdate();
    }
    TPollFetch DoOnPoll() override { return OnPoll ? OnPoll() : nullptr; }

    bool RefuseClose = false;
    QString Text;  // the caption, when not the default one
    std::function<void()> OnUpdate;
    std::function<void()> OnShow;
    std::function<TPollFetch()> OnPoll;

private:
    void Note(const char* Call) { FJournal.append(FName + QLatin1Char('.') + QLatin1String(Call)); }

    QString FName;
    QStringList& FJournal;
};

// Runs Fill on the input dialog that the window shows next, once it is shown; a dialog that Fill
// leaves open is cancelled.
void OnDialog(const std::function<void(TInputEditDlg&)>& Fill)
{
    QTimer::singleShot(0, [Fill] {
        auto* Dialog = qobject_cast<TInputEditDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(Dialog, nullptr);
        Fill(*Dialog);
        if (Dialog->isVisible())
            Dialog->reject();
    });
}

template<class TEditor> TEditor* Row(TInputEditDlg& Dialog, int Index)
{
    auto* Editor = Dialog.findChild<TEditor*>(QStringLiteral("Edi%1").arg(Index));
    EXPECT_NE(Editor, nullptr) << "Edi" << Index;
    return Editor;
}

// Fills the form of a new saved connection and confirms it.
void FillNewConnection(TInputEditDlg& Dialog, const QString& Caption, const QString& Address,
    quint16 Port, const QString& Password)
{
    Row<TcrEdit>(Dialog, 0)->setText(Caption);
    Row<TcrEdit>(Dialog, 1)->setText(Address);
    Row<TcrNumericEdit>(Dialog, 3)->setText(QString::number(Port));
    Row<TcrEdit>(Dialog, 4)->setText(QStringLiteral("admin"));
    Row<TcrEdit>(Dialog, 5)->setText(Password);
    Dialog.OkBtn()->click();
}

class MainWindow : public TConsoleFixture
{
protected:
    void SetUp() override
    {
        TConsoleFixture::SetUp();
        RegisterNexusBackEnd();
    }

    // A window with fake pages A, B and C, captioned "Stránka A" and so on or by Captions.
    void Create(const QStringList& Captions = {})
    {
        std::vector<TPageFactory> Pages;
        for (const QString& Name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            Pages.push_back([this, Name, Captions](QWidget* Owner) {
                auto* Page = new TFakePage(Name, Journal, Owner);
                Page->Text = Captions.value(int(Fakes.size()));
                Fakes.push_back(Page);
                return Page;
            });
        }
        Window = std::make_unique<TlxSetup>(std::move(Pages),
            std::make_unique<TFileSecretStore>(SecretFile()));
        // The loopback server is slow only where a test makes it so, however busy the machine.
        Window->Connection().SlowServerMs = kNeverSlowMs;
    }

    QStringList Take()
    {
        QStringList Taken = Journal;
        Journal.clear();
        return Taken;
    }

    // A shown window logged in to Server over the direct connection.
    void Connect(TTestServer& Server)
    {
        Server.Edit([](TTestServerState& State) { State.MachineIdentifier = MachineIdentifier(); });
        WriteLocalServerIni(Server.Port());
        Create();
        Window->show();
        // The test runs the ticks itself.
        for (QTimer* Timer : Window->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            Timer->stop();
        Window->RefreshBtnClick();
        ASSERT_TRUE(Window->Connected());
        SettleWindow(*Window);
        Take();
    }
    // A call of the live session as a page makes it; its failure is shown.
    static void AskServerName()
    {
        lxSetup->Session().Call(
            [](LumerixController& Lumerix, TCID, const QString&) { return Lumerix.ServerName(); });
    }

    QStringList Journal;
    std::vector<TFakePage*> Fakes;
    std::unique_ptr<TlxSetup> Window;
};

}  // namespace

TEST(PageProtocol, PageWithoutOverridesIsCaptionedByItsClassAndNeverRefusesClosing)
{
    QWidget Owner;
    TlxBaseSetupFrame First(&Owner);
    TlxBaseSetupFrame Second(&Owner);
    EXPECT_EQ(First.Caption(), QStringLiteral("TlxBaseSetupFrame"));
    EXPECT_NE(First.objectName(), Second.objectName());
    EXPECT_TRUE(First.objectName().startsWith(QStringLiteral("Frame")));
    EXPECT_EQ(First.parentWidget(), &Owner);
    EXPECT_TRUE(First.isHidden());
    bool CanClose = false;
    First.DoOnPelkorClose(CanClose);
    EXPECT_TRUE(CanClose);
}

// A caption the navigation bar's font wraps onto two lines shows whole inside its item's frame,
// clear of it: the frame keeps its colour, the row and column of the fill along its inside hold
// no ink, and each half of the inside holds a line.
TEST_F(MainWindow, ANavigationCaptionOnTwoLinesStaysInsideItsFrame)
{
    Create({QStringLiteral("Zprávy"), QStringLiteral("Aktualizace programů a dat"),
        QStringLiteral("Telemetrie")});
    Window->show();
    TcrNavBar& Bar = *Window->NavBar();
    Bar.SetActiveItem(1);
    const QImage Shot = Bar.grab().toImage();
    const QRect Box = Bar.ItemBox(1);
    const QRgb Frame = ProfileColor(ceNavItemFrameActive).rgb();
    const QRgb Fill = ProfileColor(ceNavItemFillActive).rgb();
    for (int X = Box.left(); X <= Box.right(); ++X) {
        SCOPED_TRACE(X);
        const bool Inside = X > Box.left() && X < Box.right();
        ASSERT_EQ(Shot.pixel(X, Box.top()), Frame);
        ASSERT_EQ(Shot.pixel(X, Box.bottom()), Frame);
        ASSERT_EQ(Shot.pixel(X, Box.top() + 1), Inside ? Fill : Frame);
        ASSERT_EQ(Shot.pixel(X, Box.bottom() - 1), Inside ? Fill : Frame);
    }
    for (int Y = Box.top() + 1; Y < Box.bottom(); ++Y) {
        SCOPED_TRACE(Y);
        ASSERT_EQ(Shot.pixel(Box.left(), Y), Frame);
        ASSERT_EQ(Shot.pixel(Box.right(), Y), Frame);
        ASSERT_EQ(Shot.pixel(Box.left() + 1, Y), Fill);
        ASSERT_EQ(Shot.pixel(Box.right() - 1, Y), Fill);
    }
    const auto Written = [&](int Top, int Bottom) {
        for (int Y = Top; Y < Bottom; ++Y)
            for (int X = Box.left() + 1; X < Box.right(); ++X)
                if (Shot.pixel(X, Y) != Fill)
                    return true;
        return false;
    };
    const int Middle = Box.center().y();
    EXPECT_TRUE(Written(Box.top() + 1, Middle));
    EXPECT_TRUE(Written(Middle + 1, Box.bottom()));
}

TEST_F(MainWindow, CreationShowingSwitchingAndClosingCallThePagesInOrder)
{
    Create();
    EXPECT_EQ(Take(), QStringList({"A.DoOnCreate", "B.DoOnCreate", "C.DoOnCreate", "A.Caption",
                          "B.Caption", "C.Caption"}));
    ASSERT_EQ(Window->NavBar()->Count(), 3);
    EXPECT_EQ(Window->NavBar()->Item(1).Caption, QStringLiteral("Stránka B"));

    Window->show();
    SettleWindow(*Window);
    QStringList Shown = Take();
    // Pages are configured in order before anything is shown; page 0 is shown at the end.
    ASSERT_GE(Shown.size(), 4);
    EXPECT_EQ(Shown.mid(0, 3), QStringList({"A.LoadConfiguration", "B.LoadConfiguration",
                                   "C.LoadConfiguration"}));
    EXPECT_EQ(Shown.last(), QStringLiteral("A.DoOnShow"));
    EXPECT_FALSE(Fakes[0]->isHidden());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Window->ConnectEdi()->itemText(0), QStringLiteral("Přímý přístup"));

    Window->NavBar()->SetActiveItem(2);
    EXPECT_EQ(Take(), QStringList({"A.DoOnHide"}));
    SettleWindow(*Window);
    EXPECT_EQ(Take(), QStringList({"C.DoOnShow"}));
    EXPECT_TRUE(Fakes[0]->isHidden());
    EXPECT_FALSE(Fakes[2]->isHidden());

    Window->TimerTimer();
    EXPECT_EQ(Take(), QStringList({"C.DoOnUpdateControls"}));

    // A refusal keeps the window open, stops the asking and saves nothing.
    Fakes[1]->RefuseClose = true;
    EXPECT_FALSE(Window->close());
    EXPECT_EQ(Take(), QStringList({"A.DoOnPelkorClose", "B.DoOnPelkorClose"}));
    Fakes[1]->RefuseClose = false;
    EXPECT_TRUE(Window->close());
    EXPECT_EQ(Take(), QStringList({"A.DoOnPelkorClose", "B.DoOnPelkorClose", "C.DoOnPelkorClose",
                          "A.SaveConfiguration", "B.SaveConfiguration", "C.SaveConfiguration"}));

    Window.reset();
    EXPECT_EQ(Take(), QStringList({"A.DoOnDestroy", "A.destroyed", "B.DoOnDestroy", "B.destroyed",
                          "C.DoOnDestroy", "C.destroyed"}));
}

TEST_F(MainWindow, StoredActiveItemIsShownAtTheNextStart)
{
    Create();
    Window->show();
    Window->NavBar()->SetActiveItem(1);
    Window->close();
    Window.reset();
    Fakes.clear();

    Create();
    Take();
    Window->show();
    EXPECT_EQ(Window->NavBar()->ActiveItem(), 1);
    EXPECT_FALSE(Fakes[1]->isHidden());
    EXPECT_TRUE(Fakes[0]->isHidden());
    // The stored item's page is shown as the window appears; it fills itself once, after the pages
    // were configured, and page 0 is never shown.
    SettleWindow(*Window);
    const QStringList Shown = Take();
    EXPECT_EQ(Shown.count("B.DoOnShow"), 1) << Shown.join(u',').toStdString();
    EXPECT_GT(Shown.indexOf("B.DoOnShow"), Shown.indexOf("C.LoadConfiguration"));
    EXPECT_FALSE(Shown.contains("A.DoOnShow"));
}

TEST_F(MainWindow, PlacementAndActiveItemAreKeptInTheRegistry)
{
    const bool WasNoRegistry = FormStorageNoRegistry;
    FormStorageNoRegistry = false;
    Create();
    Window->show();
    Window->setGeometry(140, 90, 950, 610);
    Window->NavBar()->SetActiveItem(2);
    Window->close();
    Window.reset();
    Fakes.clear();

    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(
        QStringLiteral("\\Software\\") + ExeBaseName() + QStringLiteral("\\Forms\\TlxSetup"), false));
    EXPECT_EQ(Registry.ReadString(QStringLiteral("NormPos")), QStringLiteral("140,90,1090,700"));
    EXPECT_EQ(Registry.ReadString(QStringLiteral("NavBar.ActiveItem")), QStringLiteral("2"));
    Registry.CloseKey();

    Create();
    Window->show();
    EXPECT_EQ(Window->geometry(), QRect(140, 90, 950, 610));
    EXPECT_EQ(Window->NavBar()->ActiveItem(), 2);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Lumerix - Ovládací centrum"));
    Window.reset();
    FormStorageNoRegistry = WasNoRegistry;
}

TEST_F(MainWindow, EscClosesThroughTheCloseQueryAndEnterClicksNoButton)
{
    Create();
    auto* Edit = new QLineEdit(Fakes[0]);
    auto* Delete = new QPushButton(QStringLiteral("Smazat"), Fakes[0]);
    int Clicks = 0;
    QObject::connect(Delete, &QPushButton::clicked, [&] { ++Clicks; });
    QObject::connect(Window->findChild<QPushButton*>(QStringLiteral("btnClose")),
        &QPushButton::clicked, [&] { ++Clicks; });
    Window->show();
    Edit->setFocus();

    QTest::keyClick(Edit, Qt::Key_Return);
    QTest::keyClick(Edit, Qt::Key_Enter);
    EXPECT_EQ(Clicks, 0);
    EXPECT_TRUE(Window->isVisible());

    Fakes[1]->RefuseClose = true;
    Take();
    QTest::keyClick(Edit, Qt::Key_Escape);
    EXPECT_TRUE(Window->isVisible());
    EXPECT_EQ(Take(), QStringList({"A.DoOnPelkorClose", "B.DoOnPelkorClose"}));
    Fakes[1]->RefuseClose = false;
    QTest::keyClick(Edit, Qt::Key_Escape);
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Take().contains("C.SaveConfiguration"));
}

TEST_F(MainWindow, NestedTickDoesNothingAndTheNextTickWorks)
{
    Create();
    Window->show();
    SettleWindow(*Window);
    int Nested = 0;
    Fakes[0]->OnUpdate = [&] {
        if (Nested++ == 0)
            Window->TimerTimer();
    };
    Take();
    Window->TimerTimer();
    EXPECT_EQ(Take(), QStringList({"A.DoOnUpdateControls"}));
    Window->TimerTimer();
    EXPECT_EQ(Take(), QStringList({"A.DoOnUpdateControls"}));
}

TEST_F(MainWindow, LoginReshowsAndUpdatesTheActivePageAndFullAccessFollowsTheCurrentConnection)
{
    TTestServer Server;
    Server.Edit([](TTestServerState& State) { State.MachineIdentifier = MachineIdentifier(); });
    WriteLocalServerIni(Server.Port());
    Create();
    Window->show();
    EXPECT_TRUE(Window->FullAccess());
    Take();

    // Re-shown once the login has ended, from the window's loop as a page switch fills its page,
    // and brought up to date right after when confirmed.
    QList<bool> SeenConnected;
    Fakes[0]->OnUpdate = [&] { SeenConnected.append(lxSetup->Connected()); };
    Window->RefreshBtnClick();
    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Take(), QStringList());
    SettleWindow(*Window);
    EXPECT_EQ(Take(), QStringList({"A.DoOnHide", "A.DoOnShow", "A.DoOnUpdateControls"}));
    EXPECT_EQ(SeenConnected, QList<bool>({true}));
    EXPECT_EQ(Window->ConnectEdi()->currentText(), QStringLiteral("Přímý přístup - Připojeno"));

    // The window's end closes the server session.
    Window.reset();
    EXPECT_EQ(Server.Calls(QStringLiteral("Disconnect")).size(), 1u);
}

TEST_F(MainWindow, LostServerReshowsTheActivePageStillConnectedAndThenClearsTheFlag)
{
    TTestServer Server;
    Connect(Server);

    QList<bool> SeenConnected;
    Fakes[0]->OnShow = [&] { SeenConnected.append(lxSetup->Connected()); };
    Fakes[0]->OnUpdate = [&] { SeenConnected.append(lxSetup->Connected()); };
    Server.SetDown(true);
    Take();
    Window->TimerTimer();
    EXPECT_EQ(Take(), QStringList({"A.DoOnHide", "A.DoOnShow", "A.DoOnUpdateControls"}));
    // Re-shown while still connected; the same tick's update already sees the loss.
    EXPECT_EQ(SeenConnected, QList<bool>({true, false}));
    EXPECT_TRUE(Window->ConnectEdi()->currentText().startsWith(QStringLiteral("Přímý přístup - ")));
    EXPECT_NE(Window->ConnectEdi()->currentText(), QStringLiteral("Přímý přístup - Připojeno"));
    Server.SetDown(false);
}

// A lost session is said in the connection list, never in a message box, and written to the log
// as a failure once, also by the ticks after it whose page still asks.
TEST_F(MainWindow, ALostSessionIsSaidInTheListAndWrittenOnce)
{
    TLogCapture Log;
    TTestServer Server;
    Connect(Server);
    const auto AskTwice = [] {
        AskServerName();
        AskServerName();
    };
    Fakes[0]->OnShow = AskTwice;
    Fakes[0]->OnUpdate = AskTwice;
    Log.Take();
    Server.SetDown(true);
    for (int Tick = 0; Tick < 3; ++Tick) {
        TickFromLoop(*Window);
        SettleWindow(*Window);
    }
    EXPECT_FALSE(Window->Connected());
    EXPECT_TRUE(Window->ConnectEdi()->currentText().contains(QStringLiteral("Nelze se připojit")))
        << Window->ConnectEdi()->currentText().toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const QStringList Lines = Log.Lines().filter(QRegularExpression(QStringLiteral("^ERR: .*Nelze se připojit")));
    EXPECT_EQ(Lines.size(), 1) << Lines.join('\n').toStdString();
    Server.SetDown(false);
}

TEST_F(MainWindow, AddingAConnectionAsksInTheInputDialogKeepsCaptionOrderAndLogsIn)
{
    TTestServer Server;
    Server.Edit([](TTestServerState& State) {
        State.AddRemoteUser(QStringLiteral("admin"), QStringLiteral("tajne"));
    });
    Create();
    Window->show();

    // A cancelled form adds nothing.
    OnDialog([](TInputEditDlg& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Přidat připojení"));
        EXPECT_EQ(Row<TcrEdit>(Dialog, 1)->text(), QStringLiteral("localhost"));
        EXPECT_EQ(Row<TcrNumericEdit>(Dialog, 3)->text(), QStringLiteral("8404"));
        EXPECT_FALSE(Row<TcrCheckBox>(Dialog, 2)->isChecked());
        EXPECT_EQ(Row<TcrEdit>(Dialog, 5)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Row<TcrEdit>(Dialog, 4)->MaxLength(), 10);
    });
    Window->InsertBtnClick();
    EXPECT_EQ(Window->Connection().List.Count(), 0);
    EXPECT_TRUE(Window->FullAccess());

    // The scheme typed before the address is dropped; the password goes to the secret store.
    OnDialog([&](TInputEditDlg& Dialog) {
        FillNewConnection(Dialog, QStringLiteral("Zeta"), QStringLiteral("http://127.0.0.1"),
            Server.Port(), QStringLiteral("tajne"));
    });
    Window->InsertBtnClick();
    ASSERT_EQ(Window->Connection().List.Count(), 1);
    EXPECT_EQ(Window->Connection().List.Items[0].Address, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Window->ConnectEdi()->currentText(), QStringLiteral("Zeta - Připojeno"));
    EXPECT_FALSE(Window->FullAccess());

    // Left empty, the password is asked of the server.
    OnDialog([&](TInputEditDlg& Dialog) {
        FillNewConnection(
            Dialog, QStringLiteral("Alfa"), QStringLiteral("127.0.0.1"), Server.Port(), QString());
    });
    Window->InsertBtnClick();
    const TConnectionList& List = Window->Connection().List;
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Items[0].Caption, QStringLiteral("Alfa"));
    EXPECT_EQ(List.Items[0].Password, QStringLiteral("tajne"));
    EXPECT_EQ(List.Index, 0);
    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Server.Calls(QStringLiteral("RequestConnect")).size(), 1u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    QFile Settings(FScratch.File(QStringLiteral("registry.ini")));
    ASSERT_TRUE(Settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(Settings.readAll().contains("tajne"));
    Window.reset();
}

// A password that the server answers for a new connection is bounded before it is kept: one of
// 13 MB adds no connection and is told once, and every password kept so far stays readable.
TEST_F(MainWindow, AServersPasswordPastItsBoundAddsNothing)
{
    TTestServer Server;
    Server.Edit([](TTestServerState& State) {
        State.AddRemoteUser(QStringLiteral("admin"), QStringLiteral("tajne"));
    });
    Create();
    Window->show();
    OnDialog([&](TInputEditDlg& Dialog) {
        FillNewConnection(Dialog, QStringLiteral("Zeta"), QStringLiteral("127.0.0.1"), Server.Port(),
            QStringLiteral("tajne"));
    });
    Window->InsertBtnClick();
    ASSERT_EQ(Window->Connection().List.Count(), 1);

    Server.Edit([](TTestServerState& State) {
        State.AddRemoteUser(QStringLiteral("admin"), QString(13 * 1024 * 1024, QLatin1Char('h')));
    });
    Messages.clear();
    OnDialog([&](TInputEditDlg& Dialog) {
        FillNewConnection(
            Dialog, QStringLiteral("Alfa"), QStringLiteral("127.0.0.1"), Server.Port(), QString());
    });
    Window->InsertBtnClick();
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Odpověď serveru na RequestConnect, parametr Password: "
                                                    "text má více znaků, než smí mít (nejvýše 255).")});
    EXPECT_EQ(Window->Connection().List.Count(), 1);
    EXPECT_LT(QFileInfo(SecretFile()).size(), 4096);
    TFileSecretStore Secrets(SecretFile());
    QHash<QString, QString> Kept;
    EXPECT_TRUE(Secrets.ReadAll(Kept));
    ASSERT_EQ(Kept.size(), 1) << Kept.keys().join(',').toStdString();
    EXPECT_TRUE(Kept.constBegin().key().startsWith(QStringLiteral("connection:zeta|")))
        << Kept.constBegin().key().toStdString();
    EXPECT_EQ(Kept.constBegin().value(), QStringLiteral("tajne"));
    Window.reset();
}

TEST_F(MainWindow, DirectConnectionAsksForItsPortWhenItsFileIsMissing)
{
    TTestServer Server;
    Server.Edit([](TTestServerState& State) { State.MachineIdentifier = MachineIdentifier(); });
    QFile::remove(LocalServerIniFileName());
    Create();
    Window->show();

    // Cancelled: no login, the list keeps showing the attempt in black.
    OnDialog([](TInputEditDlg& Dialog) {
        EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Přímé připojení"));
        EXPECT_EQ(Row<TcrNumericEdit>(Dialog, 0)->text(), QStringLiteral("8404"));
        EXPECT_EQ(Row<TcrEdit>(Dialog, 1)->toolTip(),
            QStringLiteral("Vyplňováno při používání zabezpečeného přístupu SSL"));
    });
    Window->RefreshBtnClick();
    EXPECT_FALSE(Window->Connected());
    EXPECT_EQ(Window->ConnectEdi()->currentText(), QStringLiteral("Přímý přístup - Připojuji ..."));
    EXPECT_FALSE(QFile::exists(LocalServerIniFileName()));

    OnDialog([&](TInputEditDlg& Dialog) {
        Row<TcrNumericEdit>(Dialog, 0)->setText(QString::number(Server.Port()));
        Dialog.OkBtn()->click();
    });
    Window->RefreshBtnClick();
    EXPECT_TRUE(Window->Connected());
    EXPECT_TRUE(QFile::exists(LocalServerIniFileName()));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // From now on the file answers.
    Window->RefreshBtnClick();
    EXPECT_TRUE(Window->Connected());
    Window.reset();
}

TEST_F(MainWindow, InsideAHandlerTheTickOnlyChecksTheSessionAndTouchesThePageOnceAfterwards)
{
    // The nested loops of a handler: a progress run's step, a modal dialog, processEvents. The
    // tick comes as the timer's event, inside the handler's own.
    const auto Tick = [this] { TDeliveredCall::Run([this] { Window->TimerTimer(); }); };
    const std::pair<const char*, std::function<void(const std::function<void()>&)>> Works[] = {
        {"progress run",
            [](const std::function<void()>& During) {
                const TProgressLevel Run(pmNone, 1, QStringLiteral("Práce"));
                During();
            }},
        {"modal dialog",
            [](const std::function<void()>& During) {
                QDialog Dialog;
                Dialog.setModal(true);
                QTimer::singleShot(0, &Dialog, [&] {
                    During();
                    Dialog.accept();
                });
                Dialog.exec();
            }},
        {"processEvents",
            [](const std::function<void()>& During) {
                bool Ran = false;
                QTimer::singleShot(0, [&] {
                    During();
                    Ran = true;
                });
                while (!Ran)
                    QCoreApplication::processEvents();
            }},
    };
    // The work as a user's action, and called directly, outside every delivery (a test's own
    // body, start-up code): its loops are nested all the same. The test's own processEvents
    // stands for a handler's and is nested only inside a delivery.
    struct TCall
    {
        const char* Name;
        bool Bare;
    };
    const TCall Calls[] = {{"delivered", false}, {"bare", true}};
    for (const auto& [Name, Work] : Works) {
        for (const TCall& Call : Calls) {
            if (Call.Bare && std::string(Name) == "processEvents")
                continue;
            SCOPED_TRACE(std::string(Name) + ", " + Call.Name);
            TTestServer Server;
            Connect(Server);
            const auto Run = [&Call](const std::function<void()>& Action) {
                if (Call.Bare)
                    Action();
                else
                    TDeliveredCall::Run(Action);
            };
            Run([&, &Work = Work] {
                Work([&] {
                    Server.SetDown(true);
                    Tick();
                    Tick();
                    Server.SetDown(false);
                    // The session's loss shows at once; the page is left alone, and so is a switch.
                    EXPECT_FALSE(Window->Connected());
                    EXPECT_EQ(Window->Connection().State, csError);
                    TDeliveredCall::Run([&] { Window->NavBar()->SetActiveItem(1); });
                    EXPECT_EQ(Take(), QStringList());
                });
            });
            // The first tick after the work switches the page, which shows it once, then updates it.
            Window->TimerTimer();
            EXPECT_EQ(Take(), QStringList({"A.DoOnHide", "B.DoOnShow", "B.DoOnUpdateControls"}));
            Window->TimerTimer();
            EXPECT_EQ(Take(), QStringList({"B.DoOnUpdateControls"}));
            // Without a switch, a re-show asked for inside the handler runs once.
            TDeliveredCall::Run([&] {
                TDeliveredCall::Run([&] {
                    Window->ShowConnections();
                    Window->ShowConnections();
                });
                EXPECT_EQ(Take(), QStringList());
            });
            Window->TimerTimer();
            EXPECT_EQ(Take(), QStringList({"B.DoOnHide", "B.DoOnShow", "B.DoOnUpdateControls"}));
            Window.reset();
        }
    }
}

// A display delivers a click to the top-level window, which hands it on to the widget: the
// navigation bar's switch and the re-show after a login are that user's action and run right
// after it from the window's loop, not at the next tick.
TEST_F(MainWindow, AClickThroughTheWindowShowsItsPageAndLogsInAtOnce)
{
    TTestServer Server;
    Server.Edit([](TTestServerState& State) { State.MachineIdentifier = MachineIdentifier(); });
    WriteLocalServerIni(Server.Port());
    Create();
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    for (QTimer* Timer : Window->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        Timer->stop();
    QWindow* TopLevel = Window->windowHandle();
    ASSERT_NE(TopLevel, nullptr);
    const auto Click = [&](QWidget* Widget, QPoint At) { SendClick(*Window, Widget->mapTo(Window.get(), At)); };
    Take();
    TcrNavBar& Bar = *Window->NavBar();
    Click(&Bar, Bar.ItemBox(1).center());
    EXPECT_EQ(Bar.ActiveItem(), 1);
    // The page's frame shows at once; the page fills itself right after, from the window's loop.
    EXPECT_EQ(Take(), QStringList({"A.DoOnHide"}));
    EXPECT_FALSE(Fakes[1]->isHidden());
    SettleWindow(*Window);
    EXPECT_EQ(Take(), QStringList({"B.DoOnShow"}));

    auto* Refresh = Window->findChild<QToolButton*>(QStringLiteral("RefreshBtn"));
    ASSERT_NE(Refresh, nullptr);
    Click(Refresh, Refresh->rect().center());
    SettleWindow(*Window);
    EXPECT_TRUE(Window->Connected());
    const QStringList Login = Take();
    EXPECT_TRUE(Login.contains(QStringLiteral("B.DoOnShow"))) << Login.join(u',').toStdString();
    EXPECT_EQ(Login.last(), QStringLiteral("B.DoOnUpdateControls")) << Login.join(u',').toStdString();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    Window.reset();
}

TEST_F(MainWindow, ALastingFailureOfThePagesUpdateIsToldOnceAndShownInTheListUntilItEnds)
{
    TTestServer Server;
    Connect(Server);
    Fakes[0]->OnUpdate = [] { AskServerName(); };
    const std::pair<const char*, TTestFault> Failures[] = {
        {"fault of the server", TTestFault::SoapFault(QStringLiteral("Licence <b>vypršela</b>"))},
        {"HTTP error", TTestFault::Http500()},
        {"answer cut off", TTestFault::Drop()},
    };
    for (const auto& [Name, Fault] : Failures) {
        SCOPED_TRACE(Name);
        Messages.clear();
        Server.InjectFault(QStringLiteral("ServerName"), Fault);
        for (int Tick = 0; Tick < 5; ++Tick)
            Window->TimerTimer();
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        // The session lives on; the list shows the failure as text.
        EXPECT_TRUE(Window->Connected());
        EXPECT_EQ(Window->Connection().State, csError);
        const QString Listed = Window->ConnectEdi()->currentText();
        EXPECT_TRUE(Listed.startsWith(QStringLiteral("Přímý přístup - "))) << Listed.toStdString();
        EXPECT_FALSE(Listed.contains(u'&') || Listed.contains(QStringLiteral("<br>"))) << Listed.toStdString();
        // An update that succeeds ends it: the next failure is told again.
        Server.ClearFaults();
        Window->TimerTimer();
        EXPECT_EQ(Window->Connection().State, csOk);
        EXPECT_EQ(Window->ConnectEdi()->currentText(), QStringLiteral("Přímý přístup - Připojeno"));
        EXPECT_EQ(Messages.size(), 1);
    }
    // A user's own action still tells each failure.
    Messages.clear();
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::SoapFault(QStringLiteral("Chyba")));
    Window->TimerTimer();
    TDeliveredCall::Run([] { AskServerName(); });
    TDeliveredCall::Run([] { AskServerName(); });
    EXPECT_EQ(Messages.size(), 3) << Messages.join('\n').toStdString();
    Window.reset();
}

// At the window's default size the connection list is narrower than a failure's text: its hint
// holds the whole text, in the list's box and on its item.
TEST_F(MainWindow, TheConnectionListsWholeTextIsItsHintWhereTheListCutsIt)
{
    TTestServer Server;
    Connect(Server);
    Fakes[0]->OnUpdate = [] { AskServerName(); };
    Server.InjectFault(QStringLiteral("ServerName"),
        TTestFault::SoapFault(QStringLiteral("Databáze aplikace nebyla nalezena na žádném z nastavených umístění.")));
    Window->TimerTimer();
    ASSERT_EQ(Window->Connection().State, csError);
    const QString Whole = Window->Connection().CurrentItemText();
    const TcrComboBox& List = *Window->ConnectEdi();
    ASSERT_GT(List.fontMetrics().horizontalAdvance(Whole), List.width()) << Whole.toStdString();
    EXPECT_EQ(List.toolTip(), Whole);
    EXPECT_EQ(List.itemData(List.currentIndex(), Qt::ToolTipRole).toString(), Whole);
    Server.ClearFaults();
}

// A page that tells every failure of its calls itself, also that of a call that the user's switch
// to another page dropped: the dropped call is neither told nor logged as a failure.
TEST_F(MainWindow, ACallTheUserDroppedIsNeitherToldNorLoggedAsAFailure)
{
    TLogCapture Log;
    TTestServer Server;
    Connect(Server);
    Fakes[1]->OnShow = [] {
        try {
            lxSetup->Session().LiveProxy().ServerName();
        } catch (const std::exception& Error) {
            MessageError(MessageText(Error));
        }
    };
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    TcrNavBar& Bar = *Window->NavBar();
    const auto ClickItem = [&](int Item) {
        SendClick(*Window, Bar.mapTo(Window.get(), Bar.ItemBox(Item).center()));
    };
    Log.Take();
    ClickItem(1);
    WhenServerHolds(Server, [&] { ClickItem(2); });
    ASSERT_TRUE(RunEventsUntil([&] { return Bar.ActiveItem() == 2 && !Fakes[2]->isHidden(); }));
    SettleWindow(*Window);
    Server.ClearFaults();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    const QStringList Failures = Log.Lines().filter(QStringLiteral("ERR:"));
    EXPECT_TRUE(Failures.isEmpty()) << Failures.join('\n').toStdString();
}

// A tick whose calls waited long says so in the list; the next tick keeps the timer's rhythm, and
// one that waits less says the server answers in time again.
TEST_F(MainWindow, ASlowServerIsSaidInTheListAndTheRhythmStays)
{
    TTestServer Server;
    Connect(Server);
    Window->Connection().SlowServerMs = 300;
    Server.InjectFault(QStringLiteral("IsRunning"), TTestFault::Delay(600));
    Server.ClearJournal();
    Window->TimerFired();
    EXPECT_EQ(Window->ConnectEdi()->currentText(), QStringLiteral("Přímý přístup - Server odpovídá pomalu"));
    EXPECT_EQ(Window->Connection().State, csOk);
    Server.ClearFaults();
    Window->Connection().SlowServerMs = kNeverSlowMs;
    Window->TimerFired();
    EXPECT_EQ(Server.Calls(QStringLiteral("IsRunning")).size(), 2u);
    EXPECT_EQ(Window->ConnectEdi()->currentText(), QStringLiteral("Přímý přístup - Připojeno"));
    Window.reset();
}

TEST_F(MainWindow, OnceACallOfAReshowFailedOnTheTransportTheOthersFailWithoutCallingAndOneMessageShows)
{
    TTestServer Server;
    Connect(Server);
    // The page asks three times on each showing; only while the server holds them, its calls
    // have a short limit.
    bool Holding = false;
    Fakes[0]->OnShow = [&] {
        const TControllerCallTimeout Short(lxSetup->Lumerix(), Holding ? kHeldCallMs : kCallTimeoutReadMs);
        for (int Call = 0; Call < 3; ++Call)
            AskServerName();
    };
    struct TCase
    {
        const char* Name;
        QString Held;  // the operation the server holds
        int Asked;  // ServerName calls that reached it
        int Told;  // messages shown
    };
    // A silent server fails the session check: the re-show asks nothing, and the list alone says
    // why. A server that holds only the page's call takes the first one, told once.
    const TCase Cases[] = {{"silent server", QString(), 0, 0}, {"page's call held", "ServerName", 1, 1}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        if (!Window->Connected())
            Window->RefreshBtnClick();
        ASSERT_TRUE(Window->Connected());
        Server.ClearJournal();
        Messages.clear();
        Server.InjectFault(Case.Held, TTestFault::Delay(120000));
        Holding = true;
        if (Case.Held.isEmpty()) {
            const int Quick = std::exchange(Window->Connection().QuickCallTimeoutMs, kHeldCallMs);
            Window->TimerTimer();
            Window->Connection().QuickCallTimeoutMs = Quick;
        } else {
            Window->ShowConnections();
        }
        Holding = false;
        Server.ClearFaults();
        EXPECT_EQ(Server.Calls(QStringLiteral("ServerName")).size(), std::size_t(Case.Asked));
        ASSERT_EQ(Messages.size(), Case.Told) << Messages.join('\n').toStdString();
        const QString Told = Case.Told > 0 ? Messages[0] : Window->ConnectEdi()->currentText();
        EXPECT_TRUE(Told.contains(QStringLiteral("neodpověděl v časovém limitu"))) << Told.toStdString();
    }
    Window.reset();
}

// A server that answers the session's check but holds one page's query is not lost: that query
// fails alone at every tick, told once, and the connection list says why; the session lives on, and
// another page is asked as usual. Once the server answers the query again, the page works again at
// the next tick, and a later failure is told anew.
TEST_F(MainWindow, AQueryPastItsLimitFailsAloneAtEveryTickAndIsToldOnce)
{
    TTestServer Server;
    Connect(Server);
    // Only the page's own call has a short limit while the server holds it: the session's check
    // keeps the usual one.
    bool Holding = true;
    Fakes[0]->OnUpdate = [&] {
        const TControllerCallTimeout Short(lxSetup->Lumerix(), Holding ? kHeldCallMs : kCallTimeoutReadMs);
        AskServerName();
    };
    Fakes[1]->OnShow = [] {
        lxSetup->Session().Call(
            [](LumerixController& Lumerix, TCID, const QString&) { return Lumerix.ServerIp(); });
    };
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(120000));
    for (int Tick = 0; Tick < 3; ++Tick)
        Window->TimerTimer();
    EXPECT_EQ(Server.Calls(QStringLiteral("ServerName")).size(), 3u);
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("neodpověděl v časovém limitu (volání ServerName)")))
        << Messages[0].toStdString();
    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Window->Connection().State, csError);
    EXPECT_TRUE(Window->ConnectEdi()->currentText().contains(QStringLiteral("(volání ServerName)")))
        << Window->ConnectEdi()->currentText().toStdString();

    // Another page is asked, and coming back the failure that lasts is not told again.
    Window->NavBar()->SetActiveItem(1);
    SettleWindow(*Window);
    EXPECT_EQ(Server.Calls(QStringLiteral("ServerIp")).size(), 1u);
    EXPECT_EQ(Window->Connection().State, csOk);
    Window->NavBar()->SetActiveItem(0);
    SettleWindow(*Window);
    Window->TimerTimer();
    EXPECT_EQ(Server.Calls(QStringLiteral("ServerName")).size(), 4u);
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();

    // The server answers again: the next tick shows the page working.
    Server.ClearFaults();
    Holding = false;
    Window->TimerTimer();
    EXPECT_EQ(Window->Connection().State, csOk);
    EXPECT_EQ(Window->ConnectEdi()->currentText(), QStringLiteral("Přímý přístup - Připojeno"));
    EXPECT_EQ(Messages.size(), 1);
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(120000));
    Holding = true;
    Window->TimerTimer();
    EXPECT_EQ(Messages.size(), 2) << Messages.join('\n').toStdString();
    Server.ClearFaults();
}

TEST_F(MainWindow, ASilentServerIsAskedOncePerUserAction)
{
    TTestServer Server;
    Connect(Server);
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(120000));
    // One action: its second call fails at once and is logged, not shown.
    TDeliveredCall::Run([] {
        const TControllerCallTimeout Short(lxSetup->Lumerix(), kHeldCallMs);
        AskServerName();
        AskServerName();
    });
    EXPECT_EQ(Server.Calls(QStringLiteral("ServerName")).size(), 1u);
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    // The next action asks again; the session's check is never held back.
    TDeliveredCall::Run([&] {
        {
            const TControllerCallTimeout Short(lxSetup->Lumerix(), kHeldCallMs);
            AskServerName();
        }
        Window->Connection().CheckRunning();
    });
    EXPECT_EQ(Server.Calls(QStringLiteral("ServerName")).size(), 2u);
    EXPECT_EQ(Messages.size(), 2);
    EXPECT_TRUE(Window->Connected());
    Server.ClearFaults();
    Window.reset();
}

TEST_F(MainWindow, EveryCallWaitsTheLimitOfItsOperationsKindWhereverItIsMade)
{
    TTestServer Server;
    Connect(Server);
    const std::pair<const char16_t*, int> Kinds[] = {{u"IsRunning", kCallTimeoutQuickMs},
        {u"GetStatistics", kCallTimeoutQuickMs}, {u"UserLicList", kCallTimeoutReadMs},
        {u"ServerName", kCallTimeoutReadMs},
        {u"UserDelete", kCallTimeoutActionMs}, {u"DatabaseModify", kCallTimeoutServerWorkMs},
        {u"LogDownload", kCallTimeoutDownloadBlockMs}, {u"UpdateFileAddPart", kCallTimeoutUploadPartMs}};
    QStringList Seen;
    const auto Note = [&](const char* Where) {
        for (const auto& [Operation, Limit] : Kinds)
            if (ControllerCallLimitMs(lxSetup->Lumerix(), Operation) != Limit)
                Seen << QString::fromLatin1(Where) + u' ' + QString::fromUtf16(Operation);
    };
    Fakes[0]->OnShow = [&] { Note("show"); };
    Fakes[0]->OnUpdate = [&] { Note("tick"); };
    Window->ShowConnections();
    Window->TimerTimer();
    TDeliveredCall::Run([&] { Note("click"); });
    EXPECT_EQ(Seen, QStringList());
    // A limit set around calls only shortens.
    {
        const TControllerCallTimeout Short(Window->Lumerix(), 700);
        EXPECT_EQ(ControllerCallLimitMs(Window->Lumerix(), u"UserLicList"), 700);
        const TControllerCallTimeout Longer(Window->Lumerix(), 10000);
        EXPECT_EQ(ControllerCallLimitMs(Window->Lumerix(), u"UserLicList"), 700);
        // The session's check has a limit of its own beside any work.
        const TControllerCallTimeout Own(Window->Lumerix(), 10000, TControllerCallTimeout::tsOwn);
        EXPECT_EQ(ControllerCallLimitMs(Window->Lumerix(), u"UserLicList"), 10000);
    }
    EXPECT_EQ(ControllerCallLimitMs(Window->Lumerix(), u"UserLicList"), kCallTimeoutReadMs);
}

TEST_F(MainWindow, WorkStillHoldingTheProxyOfALostSessionStopsAtItsNextCall)
{
    TTestServer Server;
    // The silent server's check is held: only it has a short limit.
    const std::pair<const char*, std::function<void()>> Losses[] = {
        {"silent server",
            [&] {
                Server.InjectFault(QString(), TTestFault::Delay(120000));
                Window->Connection().QuickCallTimeoutMs = kHeldCallMs;
            }},
        {"refused session", [&] { Server.Edit([](TTestServerState& State) { State.Sessions.clear(); }); }},
    };
    for (const auto& [Name, Lose] : Losses) {
        SCOPED_TRACE(Name);
        Connect(Server);
        const std::shared_ptr<LumerixController> Held = Window->Connection().Lumerix;
        Lose();
        Window->TimerTimer();
        Server.ClearFaults();
        ASSERT_FALSE(Window->Connected());
        Server.ClearJournal();
        EXPECT_ANY_THROW(Held->ServerName());
        EXPECT_TRUE(Server.Journal().empty());
        Window.reset();
    }
}

// The window never waits on a server call: a navigation click shows its page's frame before the
// page asks the server anything, and the page fills itself while the window's loop goes on.
TEST_F(MainWindow, ANavigationClickShowsThePageAtOnceAndTheLoopGoesOnWhileItsAnswersWait)
{
    TTestServer Server;
    Connect(Server);
    QString Shown;
    Fakes[1]->OnShow = [&] {
        if (auto Name = lxSetup->Session().Call(
                [](LumerixController& Lumerix, TCID, const QString&) { return Lumerix.ServerName(); }))
            Shown = *Name;
    };
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000));
    TcrNavBar& Bar = *Window->NavBar();
    SendClick(*Window, Bar.mapTo(Window.get(), Bar.ItemBox(1).center()));
    // The click has returned before the page asked the server anything.
    EXPECT_TRUE(Server.Calls(QStringLiteral("ServerName")).empty());
    EXPECT_FALSE(Fakes[1]->isHidden());
    EXPECT_TRUE(Fakes[0]->isHidden());
    int Turns = 0;
    QTimer Ticker;
    QObject::connect(&Ticker, &QTimer::timeout, [&] {
        // The loop turns while the server holds the page's call; then the server answers (and
        // the count stops: the held call is let go on the server's thread a moment later).
        if (Server.HeldCalls() == 1 && ++Turns == 3) {
            Ticker.stop();
            Server.AnswerHeld();
        }
    });
    Ticker.start(5);
    ASSERT_TRUE(RunEventsUntil([&] { return !Shown.isEmpty(); }));
    EXPECT_EQ(Turns, 3);
    SettleWindow(*Window);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A switch to another page while a page's reads wait drops them: the call under way is given up
// and the page's later calls ask nothing; nothing is told, and the page receives no answer.
TEST_F(MainWindow, ASwitchAwayWhileAPagesReadsWaitDropsThemAndThePageReceivesNothing)
{
    TTestServer Server;
    Connect(Server);
    QStringList Received;
    Fakes[1]->OnShow = [&] {
        for (int Call = 0; Call < 3; ++Call)
            if (auto Name = lxSetup->Session().Call([](LumerixController& Lumerix, TCID, const QString&) {
                    return Lumerix.ServerName();
                }))
                Received << *Name;
    };
    // Held for less than a read's own limit: only the give-up closes the connection meanwhile.
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(kCallTimeoutReadMs / 2));
    TcrNavBar& Bar = *Window->NavBar();
    const auto ClickItem = [&](int Item) {
        SendClick(*Window, Bar.mapTo(Window.get(), Bar.ItemBox(Item).center()));
    };
    ClickItem(1);
    WhenServerHolds(Server, [&] { ClickItem(2); });
    ASSERT_TRUE(RunEventsUntil([&] { return Bar.ActiveItem() == 2 && !Fakes[2]->isHidden(); }));
    SettleWindow(*Window);
    EXPECT_EQ(Take().filter(QStringLiteral("C.DoOnShow")).size(), 1);
    // The read under way is given up: the server sees its connection closed while it holds it.
    ASSERT_TRUE(RunEventsUntil([&] { return Server.ClosedWhileHeld() == 1 || Server.HeldCalls() == 0; }));
    EXPECT_EQ(Server.ClosedWhileHeld(), 1);
    Server.AnswerHeld();
    SettleWindow(*Window);
    EXPECT_TRUE(Received.isEmpty()) << Received.join(u',').toStdString();
    EXPECT_EQ(Server.Calls(QStringLiteral("ServerName")).size(), 1u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Window->Connected());
}

// A login ends the work the pages began for the session it replaces: the page's read that the
// server holds is given up at once (the server sees its connection closed), its answer never
// reaches the page, and the page shown again for the new session asks anew.
TEST_F(MainWindow, ALoginEndsThePagesReadsOfTheSessionItReplaces)
{
    TTestServer Server;
    Connect(Server);
    QStringList Received;
    Fakes[1]->OnShow = [&] {
        if (auto Name = lxSetup->Session().Call([](LumerixController& Lumerix, TCID, const QString&) {
                return Lumerix.ServerName();
            }))
            Received << *Name;
    };
    // Held for less than a read's own limit: only the give-up closes the connection meanwhile.
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(kCallTimeoutReadMs / 2).Times(1));
    TcrNavBar& Bar = *Window->NavBar();
    auto* Refresh = Window->findChild<QToolButton*>(QStringLiteral("RefreshBtn"));
    ASSERT_NE(Refresh, nullptr);
    SendClick(*Window, Bar.mapTo(Window.get(), Bar.ItemBox(1).center()));
    bool LoggedIn = false;
    WhenServerHolds(Server, [&] {
        SendClick(*Window, Refresh->mapTo(Window.get(), Refresh->rect().center()));
        LoggedIn = true;
    });
    ASSERT_TRUE(RunEventsUntil([&] { return LoggedIn; }));
    ASSERT_TRUE(RunEventsUntil([&] { return Server.ClosedWhileHeld() == 1 || Server.HeldCalls() == 0; }));
    EXPECT_EQ(Server.ClosedWhileHeld(), 1);
    ASSERT_TRUE(RunEventsUntil([&] { return Server.Calls(QStringLiteral("ServerName")).size() == 2; }));
    SettleWindow(*Window);
    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Received, QStringList({QStringLiteral("Testovací server")}));
    EXPECT_EQ(LiveTasks(Fakes[1]), 0);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A tick never holds the window: while the server holds the session's check, a click acts at once
// and the check goes on; while it holds the page's poll, the page's own action runs at once and
// ends the poll, whose answer is dropped; the next tick asks again.
TEST_F(MainWindow, ATickNeverHoldsTheWindowAndAnActionEndsThePagesPoll)
{
    TTestServer Server;
    Connect(Server);
    auto* Button = new QPushButton(QStringLiteral("Akce"), Fakes[0]);
    Button->show();
    int Clicks = 0;
    int HeldAtClick = -1;
    QObject::connect(Button, &QPushButton::clicked, [&] {
        ++Clicks;
        HeldAtClick = Server.HeldCalls();
    });
    const auto ClickButton = [&] { SendClick(*Window, Button->mapTo(Window.get(), Button->rect().center())); };

    Server.InjectFault(QStringLiteral("IsRunning"), TTestFault::Delay(60000).Times(1));
    WhenServerHolds(Server, ClickButton);
    TickFromLoop(*Window);
    ASSERT_TRUE(RunEventsUntil([&] { return Clicks == 1; }));
    EXPECT_EQ(HeldAtClick, 1);
    EXPECT_TRUE(Window->Checking());
    Server.AnswerHeld();
    SettleWindow(*Window);
    EXPECT_TRUE(Window->Connected());

    int Applied = 0;
    int Polls = 0;
    Fakes[0]->OnPoll = [&]() -> TPollFetch {
        ++Polls;
        return [&](LumerixController& Lumerix, TCID, const QString&) -> TPollApply {
            Lumerix.ServerName();
            return [&] { ++Applied; };
        };
    };
    QObject::connect(Button, &QPushButton::clicked, [this] { TlxSession::Act(Fakes[0], [] { AskServerName(); }); });
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000).Times(1));
    TickFromLoop(*Window);
    ASSERT_TRUE(RunEventsUntil([&] { return Server.HeldCalls() == 1 && Window->Polling(); }));
    ClickButton();
    EXPECT_EQ(Clicks, 2);
    EXPECT_FALSE(Window->Polling());  // the action ended the poll
    SettleWindow(*Window);
    EXPECT_EQ(Server.Calls(QStringLiteral("ServerName")).size(), 2u);
    Server.AnswerHeld();
    SettleWindow(*Window);
    EXPECT_EQ(Polls, 1);
    EXPECT_EQ(Applied, 0);
    TickWindow(*Window);
    EXPECT_EQ(Polls, 2);
    EXPECT_EQ(Applied, 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// While a page's action waits, the window shows that it waits and the page refuses the user's
// input with a beep; the navigation acts at once: leaving the page ends the action's task, so its
// answer is applied nowhere, and what was sent is never sent again.
TEST_F(MainWindow, AWaitingActionRefusesInputToItsPageAndGoesOnWhenThePageIsLeft)
{
    TTestServer Server;
    Connect(Server);
    int Beeps = 0;
    SetBeepFunction([&Beeps] { ++Beeps; });
    auto* Button = new QPushButton(QStringLiteral("Akce"), Fakes[0]);
    Button->show();
    auto* WaitLbl = Window->findChild<QLabel*>(QStringLiteral("WaitLbl"));
    ASSERT_NE(WaitLbl, nullptr);
    EXPECT_TRUE(WaitLbl->isHidden());
    int Clicks = 0;
    QObject::connect(Button, &QPushButton::clicked, [&] {
        ++Clicks;
        TlxSession::Act(Fakes[0], [&] {
            if (lxSetup->Session().Call(
                    [](LumerixController& Lumerix, TCID Id, const QString& Auth) { Lumerix.LogClear(Id, Auth); }))
                Journal.append(QStringLiteral("applied"));
        });
    });
    const auto ClickButton = [&] { SendClick(*Window, Button->mapTo(Window.get(), Button->rect().center())); };
    Server.InjectFault(QStringLiteral("LogClear"), TTestFault::Delay(60000));
    TcrNavBar& Bar = *Window->NavBar();
    Take();
    ClickButton();
    ASSERT_TRUE(RunEventsUntil([&] { return Server.HeldCalls() == 1 && WaitLbl->isVisible(); }));
    ClickButton();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(Beeps, 1);
    SendClick(*Window, Bar.mapTo(Window.get(), Bar.ItemBox(1).center()));
    EXPECT_EQ(Bar.ActiveItem(), 1);
    // The page shows at once; the action goes on, and the window still shows that it waits.
    ASSERT_TRUE(RunEventsUntil([&] { return Journal.contains(QStringLiteral("B.DoOnShow")); }));
    EXPECT_TRUE(WaitLbl->isVisible());
    Server.AnswerHeld();
    SettleWindow(*Window);
    EXPECT_TRUE(WaitLbl->isHidden());
    const QStringList Order = Take();
    EXPECT_TRUE(Order.contains(QStringLiteral("applied"))) << Order.join(u',').toStdString();
    EXPECT_EQ(Server.Calls(QStringLiteral("LogClear")).size(), 1u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    SetBeepFunction({});
}

// A page's own load goes through the rule of one message per lasting failure, as its tick does.
TEST_F(MainWindow, APagesLoadAndItsTickFailingAlikeTellOneMessage)
{
    TTestServer Server;
    Connect(Server);
    Fakes[1]->OnShow = [] { AskServerName(); };
    Fakes[1]->OnUpdate = [] { AskServerName(); };
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::SoapFault(QStringLiteral("Porucha")));
    Messages.clear();
    Window->NavBar()->SetActiveItem(1);
    SettleWindow(*Window);
    for (int Tick = 0; Tick < 3; ++Tick)
        TickWindow(*Window);
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Window->Connection().CurrentItemText().contains(QStringLiteral("Porucha")));
}

// A server's fault of a megabyte of "<" at every tick, lasting five ticks, grows the log by less
// than 64 KB: one cut line of the fault, and when the fault ends one line that counts the rest.
TEST_F(MainWindow, ALastingFaultOfAMegabyteIsWrittenOnceAndCountedWhenItEnds)
{
    TLogCapture Log;
    TTestServer Server;
    Connect(Server);
    Fakes[0]->OnUpdate = [] { AskServerName(); };
    // Nearly a megabyte: within the bound of a fault's texts as they arrive (kMaxFaultReceived).
    Server.InjectFault(QStringLiteral("ServerName"),
        TTestFault::SoapFault(QString(kMaxFaultReceived - 1024, QLatin1Char('<'))));
    Log.Take();
    for (int Tick = 0; Tick < 5; ++Tick)
        TickWindow(*Window);
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_LT(QFileInfo(LogFileName).size(), 64 * 1024);
    const QStringList Failed = Log.Take();
    EXPECT_EQ(Failed.filter(QStringLiteral("&lt;&lt;&lt;")).size(), 1)
        << Failed.join('\n').left(2000).toStdString();
    Server.ClearFaults();
    TickWindow(*Window);
    EXPECT_EQ(Log.Lines().filter(QStringLiteral("ERR: Chyba se opakovala ještě 4×")).size(), 1)
        << Log.Lines().join('\n').left(2000).toStdString();
    Window.reset();
}

// The session's check runs beside a page's poll that the server holds: each tick's check is
// answered meanwhile, nothing is told, and the poll's answer is applied when it comes.
TEST_F(MainWindow, TheSessionIsCheckedBesideAPollTheServerHolds)
{
    TTestServer Server;
    Connect(Server);
    int Applied = 0;
    Fakes[0]->OnPoll = [&]() -> TPollFetch {
        return [&](LumerixController& Lumerix, TCID, const QString&) -> TPollApply {
            Lumerix.ServerName();
            return [&] { ++Applied; };
        };
    };
    Server.InjectFault(QStringLiteral("ServerName"), TTestFault::Delay(60000).Times(1));
    TickFromLoop(*Window);
    ASSERT_TRUE(RunEventsUntil([&] { return Server.HeldCalls() == 1 && !Window->Checking(); }));
    const std::size_t Checks = Server.Calls(QStringLiteral("IsRunning")).size();
    for (int Tick = 0; Tick < 2; ++Tick) {
        TickFromLoop(*Window);
        ASSERT_TRUE(RunEventsUntil([&] { return !Window->Checking(); }));
    }
    EXPECT_EQ(Server.Calls(QStringLiteral("IsRunning")).size(), Checks + 2);
    EXPECT_TRUE(Window->Polling());
    Server.AnswerHeld();
    SettleWindow(*Window);
    EXPECT_EQ(Applied, 1);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    EXPECT_EQ(Window->Connection().State, csOk);
}

// A dead server shows in the connection list within two ticks whatever waits meanwhile: here a
// page's action that the server holds, which goes on waiting for its own answer.
TEST_F(MainWindow, ADeadServerIsShownLostWhileAnActionWaits)
{
    TTestServer Server;
    Connect(Server);
    Server.InjectFault(QStringLiteral("LogClear"), TTestFault::Delay(60000));
    // The action starts from the event loop, as a click's does.
    QTimer::singleShot(0, Fakes[0], [this] {
        TlxSession::Act(Fakes[0], [] {
            lxSetup->Session().Call([](LumerixController& Lumerix, TCID Id, const QString& Auth) {
                Lumerix.LogClear(Id, Auth);
            });
        });
    });
    ASSERT_TRUE(RunEventsUntil([&] { return Server.HeldCalls() == 1; }));
    // The server dies for the session's check, and keeps holding the action.
    Server.InjectFault(QStringLiteral("IsRunning"), TTestFault::Drop());
    int Ticks = 0;
    while (Window->Connected() && Ticks < 2) {
        TickFromLoop(*Window);
        ++Ticks;
        ASSERT_TRUE(RunEventsUntil([&] { return !Window->Checking(); }));
    }
    EXPECT_FALSE(Window->Connected());
    EXPECT_EQ(Window->Connection().State, csError);
    EXPECT_EQ(Server.HeldCalls(), 1);  // the action still waits for its own answer
    Server.ClearFaults();
    Server.AnswerHeld();
    ASSERT_TRUE(RunEventsUntil([&] { return LiveTasks(Window.get()) == 0; }));
}

// A handler that reaches the server without running as a task is refused before it calls: no call
// ever waits in an event loop of the window's thread.
TEST_F(MainWindow, ACallOutsideATaskIsRefusedAndNeverWaitsInALoop)
{
    TTestServer Server;
    Connect(Server);
    auto* Button = new QPushButton(QStringLiteral("Akce"), Fakes[0]);
    Button->show();
    QObject::connect(Button, &QPushButton::clicked, [] { AskServerName(); });
    Server.ClearJournal();
    SendClick(*Window, Button->mapTo(Window.get(), Button->rect().center()));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("mimo úlohu okna"))) << Messages[0].toStdString();
    EXPECT_TRUE(Server.Calls(QStringLiteral("ServerName")).empty());
}

// Closing the window beside a server that holds every call, the logout included, ends at once: the
// logout is given a short limit of its own and nothing else is waited for.
TEST_F(MainWindow, ClosingBesideAHungServerEndsWithinItsLogoutsLimit)
{
    TTestServer Server;
    Connect(Server);
    // Were the logout held for the login's limit, the close would last a minute.
    Window->Connection().QuickCallTimeoutMs = 60000;
    Server.InjectFault(QStringLiteral("Disconnect"), TTestFault::Delay(120000));
    Server.InjectFault(QStringLiteral("IsRunning"), TTestFault::Delay(120000));
    TickFromLoop(*Window);
    QElapsedTimer Clock;
    Clock.start();
    Window->close();
    Window.reset();
    EXPECT_LT(Clock.elapsed(), 30000);
    Server.AnswerHeld();
}

// A login replaced while the old session's logout waits for the server: the replacing login ends
// the task the logout waits in, and the logout's later failure (at its own limit) is the window's
// own work's: logged, never shown by this window.
TEST_F(MainWindow, ALogoutLeftByAReplacedLoginFailsIntoTheLogOnly)
{
    TTestServer Server;
    Connect(Server);
    Messages.clear();
    TLogCapture Log;
    Server.InjectFault(QStringLiteral("Disconnect"), TTestFault::Delay(120000).Times(1));
    auto* Refresh = Window->findChild<QToolButton*>(QStringLiteral("RefreshBtn"));
    ASSERT_NE(Refresh, nullptr);
    const QPoint At = Refresh->mapTo(Window.get(), Refresh->rect().center());
    bool Replaced = false;
    WhenServerHolds(Server, [&] {
        SendClick(*Window, At);
        Replaced = true;
    });
    SendClick(*Window, At);
    ASSERT_TRUE(RunEventsUntil([&] { return Replaced; }));
    ASSERT_TRUE(RunEventsUntil([&] { return !Window->Connecting() && Window->Connected(); }));
    SettleWindow(*Window);
    // The transport's own line (with the library's words) is not the failure's.
    const auto Failure = [&Log] {
        QStringList Lines = Log.Lines().filter(QStringLiteral("Disconnect"));
        Lines.removeIf(
            [](const QString& Line) { return Line.contains(QStringLiteral("libcurl")); });
        return Lines;
    };
    ASSERT_TRUE(RunEventsUntil([&] { return !Failure().isEmpty(); }));
    EXPECT_EQ(Failure().size(), 1) << Log.Lines().join(u'\n').toStdString();
    EXPECT_EQ(Server.Calls(QStringLiteral("Disconnect")).size(), 1u);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// "Odebrat připojení" answered yes, then another connection picked while the logout is held: the
// entry named in the question is the one removed, nothing else, and the console ends logged in to
// the entry picked last.
TEST_F(MainWindow, RemovingAConnectionRemovesTheNamedEntryWhateverIsPickedDuringItsLogout)
{
    TTestServer Server;
    Server.Edit([](TTestServerState& State) {
        State.AddRemoteUser(QStringLiteral("admin"), QStringLiteral("tajne"));
    });
    {
        TConnectionList Saved;
        for (const QString& Caption :
            {QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("Gama")}) {
            TConnection Entry;
            Entry.Caption = Caption;
            Entry.Address = QStringLiteral("127.0.0.1");
            Entry.Port = Server.Port();
            Entry.UserName = QStringLiteral("admin");
            Entry.Password = QStringLiteral("tajne");
            Saved.Add(Entry, [](const QString&) { return true; });
        }
        Saved.Index = 1;
        TRegistry Registry;
        TFileSecretStore Secrets(SecretFile());
        ASSERT_TRUE(WriteConnections(Registry, Secrets, Saved));
    }
    Create();
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Window->RefreshBtnClick();
    ASSERT_TRUE(Window->Connected());
    ASSERT_EQ(Window->ConnectionName(), QStringLiteral("Beta"));
    SettleWindow(*Window);
    Messages.clear();

    Server.InjectFault(QStringLiteral("Disconnect"), TTestFault::Delay(60000).Times(1));
    bool Picked = false;
    WhenServerHolds(Server, [&] {
        // "Alfa", chosen in the drop-down.
        Window->ConnectEdi()->setCurrentIndex(1);
        Q_EMIT Window->ConnectEdi()->activated(1);
        Picked = true;
        Server.AnswerHeld();
    });
    auto* Delete = Window->findChild<QToolButton*>(QStringLiteral("DeleteBtn"));
    ASSERT_NE(Delete, nullptr);
    SendClick(*Window, Delete->mapTo(Window.get(), Delete->rect().center()));
    ASSERT_TRUE(RunEventsUntil([&] { return Picked && !Window->Connecting(); }));
    SettleWindow(*Window);

    const TConnectionList& List = Window->Connection().List;
    QStringList Captions;
    for (const TConnection& Entry : List.Items)
        Captions << Entry.Caption;
    EXPECT_EQ(Captions, (QStringList {"Alfa", "Gama"}));
    EXPECT_EQ(List.Index, 0);
    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Window->ConnectionName(), QStringLiteral("Alfa"));
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_EQ(Messages[0], QStringLiteral("Odebrat připojení Beta?"));
    // The list as stored lacks the named entry alone.
    TConnectionList Stored;
    TRegistry Registry;
    TFileSecretStore Secrets(SecretFile());
    ReadConnections(Registry, Secrets, Stored);
    QStringList StoredCaptions;
    for (const TConnection& Entry : Stored.Items)
        StoredCaptions << Entry.Caption;
    EXPECT_EQ(StoredCaptions, (QStringList {"Alfa", "Gama"}));
}
