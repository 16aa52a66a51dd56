/*
 * Tests the devices page of the console against the test server, once it is open with only that
 * page. The fixture writes the stored application into the settings, opens the console, and keeps
 * a pointer to the page. Each test drives the page's controls and checks three things: the rows
 * and labels, the calls in the server's journal, and the state the server holds. The helpers read
 * the page through its children's object names. "Rows" and "Row" walk the tree top down, and
 * "Held" reads the server's record of a device directly. A server failure, a lost connection, a
 * long list or a header click must each leave the page usable.
 */
#include "pages/devices/TlxSetupDevices.h"

#include "console/TRegistryIniFile.h"
#include "console/soap/ControllerFactory.h"
#include "foundation/MemIniFile.h"
#include "foundation/ProgramPaths.h"
#include "pages/about/TlxAbout.h"
#include "pages/devices/TlxSetupDevicesModel.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/ListAtBound.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString kTown = QStringLiteral("MESTO");
const QString kWater = QStringLiteral("VODA");
// The town's devices in the order of their numbers, as the page sorts them.
const QString kOn1 = QStringLiteral("35-209900-176148-1");
const QString kOn2 = QStringLiteral("35-209900-176148-2");
const QString kWaiting = QStringLiteral("35-771002-004411-3");
const QString kOff = QStringLiteral("86-443210-553901-7");

// Parameterised over the login kind only where a test uses TEST_P; the TEST_F tests pick their own
// kind in Open.
class DevicesPage : public TPageFixture, public testing::WithParamInterface<TLoginKind>
{
protected:
    // A console with the devices page alone, logged in over Kind; Stored is the application that
    // the page's settings hold.
    TlxSetupDevices* Open(TLoginKind Kind, const QString& Stored = QString())
    {
        // Written before the console opens, so the page finds this value when it loads. The value
        // goes under the executable's base name, in the page's class section, with the key
        // ActiveLicName. An empty value leaves the choice to the page, and the first test shows
        // that it then takes the first listed application.
        TRegistryIniFile(QStringLiteral("\\Software\\") + ExeBaseName())
            .WriteString(QString::fromLatin1(TlxSetupDevices::kClassName),
                QStringLiteral("ActiveLicName"), Stored);
        TlxSetupDevices* Page = nullptr;
        // The factory records the page it builds through the captured reference; if the console
        // never calls it, Open returns null, which the first test asserts against.
        OpenConsole(Kind, {[&](QWidget* Owner) { return Page = new TlxSetupDevices(Owner); }});
        return Page;
    }

    template <class T> static T* Control(TlxSetupDevices& Page, const char* Name)
    {
        // Looks the child up by object name and returns null if none matches; callers dereference
        // the result at once, so a renamed control fails the test with a crash rather than an
        // assertion.
        return Page.findChild<T*>(QString::fromLatin1(Name));
    }
    static QPushButton* Button(TlxSetupDevices& Page, const char* Name)
    {
        return Control<QPushButton>(Page, Name);
    }
    static QString CountText(TlxSetupDevices& Page)
    {
        return Control<QLabel>(Page, "ActiveDevicesCountEdi")->text();
    }
    static bool CountIsRed(TlxSetupDevices& Page)
    {
        // Red means exactly Qt::red in the label's WindowText role; any other shade counts as not
        // red.
        return Control<QLabel>(Page, "ActiveDevicesCountEdi")->palette().color(QPalette::WindowText)
            == QColor(Qt::red);
    }
    // The enabled buttons, as their first letters: "N" (Povolit), "F" (Zakázat), "L", "D".
    static std::string Buttons(TlxSetupDevices& Page)
    {
        std::string Enabled;
        // The letters come out in this fixed order whatever is enabled: the off device is "NLD",
        // and a waiting device with every button enabled is "NFLD".
        for (const auto& [Name, Letter] : {std::pair {"OnBtn", 'N'}, std::pair {"OffBtn", 'F'},
                 std::pair {"UserLockBtn", 'L'}, std::pair {"DeleteBtn", 'D'}})
            if (Button(Page, Name)->isEnabled())
                Enabled += Letter;
        return Enabled;
    }
    // The device numbers of the rows, top down.
    static QStringList Rows(TlxSetupDevices& Page)
    {
        QStringList Ids;
        TcrTreeView& Tree = *Page.Tree();
        // GetFirst/GetNext visit the rows in their visible order, so the list reflects any sort
        // the header has applied.
        for (TVtNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node))
            Ids.append(Page.Device(Node).DeviceId);
        return Ids;
    }
    static TVtNode Row(TlxSetupDevices& Page, const QString& Id)
    {
        TcrTreeView& Tree = *Page.Tree();
        for (TVtNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node))
            if (Page.Device(Node).DeviceId == Id)
                return Node;
        // A null node, which makes Focus fail with the missing number.
        return TVtNode();
    }
    static QString Focused(TlxSetupDevices& Page)
    {
        const TVtNode Node = Page.Tree()->FocusedNode();
        return Node ? Page.Device(Node).DeviceId : QString();
    }
    // Not static because it uses ASSERT_TRUE. In a void helper that assertion returns only from
    // the helper, so a test that calls Focus on a missing row carries on with the old focus.
    void Focus(TlxSetupDevices& Page, const QString& Id)
    {
        const TVtNode Node = Row(Page, Id);
        ASSERT_TRUE(Node) << Id.toStdString();
        Page.Tree()->SetFocusedNode(Node);
    }
    // The device as the server holds it; State -1 when it is gone.
    TDeviceRec Held(const QString& LicName, const QString& Id)
    {
        // Edit runs the lambda on the server's state and hands back its result. A device not found
        // under LicName yields a record whose State is 0xff, which no real state uses in these
        // tests.
        return Server.Edit([&](const TTestServerState& State) {
            for (const TDeviceRec& Device : State.Devices.ByApplication.value(LicName).Devices)
                if (Device.DeviceId == Id)
                    return Device;
            TDeviceRec Gone;
            Gone.State = TDeviceState(0xff);
            return Gone;
        });
    }
    // Counts every DeviceList call in the journal. Tests take it before and after an action to
    // prove that the action did not reload the list.
    size_t ListCalls() const { return Server.Calls(QStringLiteral("DeviceList")).size(); }
    std::string Shown() const { return Messages.join('\n').toStdString(); }
};

}  // namespace

TEST_P(DevicesPage, ShowsTheDevicesOfTheChosenPortableApplication)
{
    // Runs for both direct and remote login; the page must look the same either way.
    TlxSetupDevices* Page = Open(GetParam());
    ASSERT_NE(Page, nullptr);
    auto* Licences = Control<TcrComboBox>(*Page, "LicencesEdi");
    ASSERT_EQ(Licences->count(), 2);  // the town plan has no portable platform
    EXPECT_EQ(Licences->itemText(0), kTown);
    EXPECT_EQ(Licences->itemText(1), kWater);
    EXPECT_EQ(Licences->currentText(), kTown);
    EXPECT_TRUE(Licences->isEnabled());
    EXPECT_EQ(Page->ActiveLicName(), kTown);
    EXPECT_TRUE(Page->Tree()->isEnabled());
    EXPECT_EQ(Rows(*Page), (QStringList {kOn1, kOn2, kWaiting, kOff}));
    // Two of the four devices are on, and the application allows three, so the label reads "2 /
    // 3".
    EXPECT_EQ(CountText(*Page), QStringLiteral("Počet aktivních zařízení: 2 / 3"));
    EXPECT_FALSE(CountIsRed(*Page));
    // Until a row has focus, no action button is enabled.
    EXPECT_EQ(Buttons(*Page), "");  // nothing focused
    EXPECT_EQ(Page->MaxPortableDevices(), 3);

    TcrTreeView& Tree = *Page->Tree();
    const TVtNode Locked = Row(*Page, kOn2);
    // Columns 0, 3 and 10 of the locked "On" row hold its state caption, a colour word and a model
    // text. DoGetNodeName gives the device number.
    EXPECT_EQ(Tree.DoGetText(Locked, 0, ttNormal), DeviceStateCaptions[dsOn]);
    EXPECT_EQ(Tree.DoGetText(Locked, 3, ttNormal), QStringLiteral("černý"));
    EXPECT_EQ(
        Tree.DoGetText(Locked, 10, ttNormal), QStringLiteral("Samsung Galaxy Tab Active4 Pro"));
    bool Ghosted = false;
    EXPECT_EQ(Tree.DoGetImageIndex(Locked, ikNormal, 3, Ghosted), 279);
    EXPECT_EQ(Tree.DoGetImageIndex(Row(*Page, kWaiting), ikNormal, 0, Ghosted), 200);
    EXPECT_EQ(Tree.DoGetNodeName(Locked), kOn2);
    // Device numbers and times show whole: each column is as wide as its widest cell.
    for (const int Column : {1, 4, 5, 8}) {
        SCOPED_TRACE(Column);
        EXPECT_GE(Tree.columnWidth(Column), Tree.sizeHintForColumn(Column));
    }

    // The page reloads only when the connection changes, not on every tick.
    const size_t Asked = ListCalls();
    Tick();
    Tick();
    EXPECT_EQ(ListCalls(), Asked);

    // Act runs the change and lets the events it raises be handled, so the second application's
    // list is loaded and shown by the next line.
    Act([&] { Licences->setCurrentIndex(1); });
    EXPECT_EQ(Page->ActiveLicName(), kWater);
    EXPECT_EQ(Rows(*Page), (QStringList {QStringLiteral("35-118830-900172-5")}));
    // This application's label has no " / limit" part, unlike MESTO's "2 / 3".
    EXPECT_EQ(CountText(*Page), QStringLiteral("Počet aktivních zařízení: 1"));
    // The reload asked the server for VODA's list, not MESTO's again.
    EXPECT_EQ(Server.Calls(QStringLiteral("DeviceList")).back().Arg(u"LicName").AsString(), kWater);
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

// The empty prefix leaves the suite name alone; LoginKindName names each case after its login
// kind.
INSTANTIATE_TEST_SUITE_P(, DevicesPage, testing::Values(lkDirect, lkRemote), LoginKindName);

TEST_F(DevicesPage, AllowForbidAndLockChangeTheRowInPlace)
{
    TlxSetupDevices* Page = Open(lkRemote);
    // The off device allows On, lock and delete, but not Off.
    Focus(*Page, kOff);
    EXPECT_EQ(Buttons(*Page), "NLD");
    const size_t Asked = ListCalls();

    // The state is checked in three places: on the server, in the call's arguments and in the
    // page's own copy of the row, which is updated without a reload.
    Click(*Button(*Page, "OnBtn"));
    EXPECT_EQ(Held(kTown, kOff).State, dsOn);
    const TJournalEntry Call = Server.Calls(QStringLiteral("SetDeviceState")).back();
    EXPECT_EQ(Call.Arg(u"LicName").AsString(), kTown);
    EXPECT_EQ(Call.Arg(u"DeviceId").AsString(), kOff);
    EXPECT_EQ(Page->Device(Row(*Page, kOff)).State, dsOn);
    EXPECT_EQ(Buttons(*Page), "FLD");  // allowed at once: "Povolit" off, "Zakázat" on
    // The off device now counts too: 2 + 1 = 3 of the limit of 3.
    EXPECT_EQ(CountText(*Page), QStringLiteral("Počet aktivních zařízení: 3 / 3"));

    Click(*Button(*Page, "OffBtn"));
    EXPECT_EQ(Held(kTown, kOff).State, dsOff);
    EXPECT_EQ(Buttons(*Page), "NLD");
    EXPECT_EQ(CountText(*Page), QStringLiteral("Počet aktivních zařízení: 2 / 3"));

    // Lock toggles. The unlocked off device becomes locked, and the sample's locked "On" device
    // becomes unlocked.
    Click(*Button(*Page, "UserLockBtn"));
    EXPECT_TRUE(Held(kTown, kOff).UserLock);
    EXPECT_TRUE(Page->Device(Row(*Page, kOff)).UserLock);
    EXPECT_TRUE(Server.Calls(QStringLiteral("SetDeviceUserLock")).back().Arg(u"Lock").AsBoolean());
    Focus(*Page, kOn2);  // locked in the sample
    Click(*Button(*Page, "UserLockBtn"));
    EXPECT_FALSE(Held(kTown, kOn2).UserLock);
    EXPECT_FALSE(Page->Device(Row(*Page, kOn2)).UserLock);

    EXPECT_EQ(ListCalls(), Asked);  // nothing was loaded again
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

TEST_F(DevicesPage, TheServersLimitRefusesAFurtherDeviceAndOverTheLimitIsRed)
{
    // Two devices are on, so turning the off one on reaches the limit of three. The waiting one is
    // then the fourth, and the server must refuse it.
    TlxSetupDevices* Page = Open(lkRemote);
    Focus(*Page, kOff);
    Click(*Button(*Page, "OnBtn"));  // the third of three
    Focus(*Page, kWaiting);
    Click(*Button(*Page, "OnBtn"));
    ASSERT_EQ(Messages.size(), 1);
    // The server's refusal is shown as it came, as the fault of SetDeviceState.
    EXPECT_EQ(Messages[0], ServerFault("SetDeviceState", QStringLiteral("Aplikace MESTO smí mít nejvýše 3 povolených zařízení.")));
    EXPECT_EQ(Held(kTown, kWaiting).State, dsWaiting);
    EXPECT_EQ(Page->Device(Row(*Page, kWaiting)).State, dsWaiting);
    // A waiting device may be turned on or off, so all four buttons are enabled.
    EXPECT_EQ(Buttons(*Page), "NFLD");
    EXPECT_EQ(CountText(*Page), QStringLiteral("Počet aktivních zařízení: 3 / 3"));
    // Red only when the count exceeds the limit; 3 / 3 is at the limit, not over it.
    EXPECT_FALSE(CountIsRed(*Page));

    // The server lowered its limit: shown red when the page loads again.
    Server.Edit(
        [](TTestServerState& State) { State.Devices.ByApplication[kTown].MaxPortableDevices = 2; });
    // ShowConnections makes the page load again and read the new limit: 3 on against 2 allowed
    // turns the label red.
    Act([this] { Window->ShowConnections(); });
    EXPECT_EQ(CountText(*Page), QStringLiteral("Počet aktivních zařízení: 3 / 2"));
    EXPECT_TRUE(CountIsRed(*Page));
}

TEST_F(DevicesPage, RemovingMovesTheFocusToTheNextOrTheLastDevice)
{
    TlxSetupDevices* Page = Open(lkRemote);
    Focus(*Page, kOn1);
    // The dialog stub answers the removal question with Cancel. The question is shown, but no
    // DeviceDelete call goes out and all four rows stay.
    Answer = mrCancel;
    Click(*Button(*Page, "DeleteBtn"));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_EQ(Messages[0], QStringLiteral("Odebrat zařízení 35-209900-176148-1?"));
    EXPECT_TRUE(Server.Calls(QStringLiteral("DeviceDelete")).empty());
    EXPECT_EQ(Rows(*Page).size(), 4);

    Answer = mrYes;
    Click(*Button(*Page, "DeleteBtn"));
    EXPECT_EQ(Held(kTown, kOn1).State, TDeviceState(0xff));
    EXPECT_EQ(
        Server.Calls(QStringLiteral("DeviceDelete")).back().Arg(u"DeviceId").AsString(), kOn1);
    // After removing the first row, focus moves to the row that followed it, and the count falls
    // from 2 to 1 on.
    EXPECT_EQ(Rows(*Page), (QStringList {kOn2, kWaiting, kOff}));
    EXPECT_EQ(Focused(*Page), kOn2);
    EXPECT_EQ(CountText(*Page), QStringLiteral("Počet aktivních zařízení: 1 / 3"));

    Focus(*Page, kOff);
    Click(*Button(*Page, "DeleteBtn"));
    EXPECT_EQ(Rows(*Page), (QStringList {kOn2, kWaiting}));
    // With the off device, the last row, removed, no row follows it, so focus moves to the new
    // last row.
    EXPECT_EQ(Focused(*Page), kWaiting);  // the new last device

    // VODA has a single device. Removing it leaves no row and no focus, disables every button and
    // drops the count to 0; the server's list for VODA is then empty.
    Act([&] { Control<TcrComboBox>(*Page, "LicencesEdi")->setCurrentIndex(1); });
    Focus(*Page, QStringLiteral("35-118830-900172-5"));
    Click(*Button(*Page, "DeleteBtn"));
    EXPECT_TRUE(Rows(*Page).isEmpty());
    EXPECT_EQ(Focused(*Page), QString());
    EXPECT_EQ(Buttons(*Page), "");
    EXPECT_EQ(CountText(*Page), QStringLiteral("Počet aktivních zařízení: 0"));
    EXPECT_TRUE(Server.Edit([](const TTestServerState& State) {
        return State.Devices.ByApplication.value(kWater).Devices.isEmpty();
    }));
}

TEST_F(DevicesPage, AFailedActionIsShownAndLeavesTheRow)
{
    TlxSetupDevices* Page = Open(lkRemote);
    // The returned value holds the window's timer for the rest of this test.
    const auto TimerHeld = HoldWindowTimer();
    for (const auto& [Operation, Press] :
        {std::pair {"SetDeviceState", "OnBtn"}, std::pair {"SetDeviceUserLock", "UserLockBtn"},
            std::pair {"DeviceDelete", "DeleteBtn"}}) {
        // Each kind of failure is tried against each of the three actions. Each pass starts from a
        // cleared message list and the off device focused; Mend undoes the break before the checks
        // run.
        for (const TServerFailure& Failure :
            ServerFailures(QString::fromLatin1(Operation), QStringLiteral("Zařízení je zamčené"))) {
            SCOPED_TRACE(std::string(Operation) + ", " + Failure.Name);
            Messages.clear();
            Focus(*Page, kOff);
            Failure.Break(Server);
            Click(*Button(*Page, Press));
            Mend();
            ASSERT_FALSE(Messages.isEmpty());
            // The message must contain the failure's expected text, whatever else surrounds it.
            EXPECT_TRUE(Messages.last().contains(Failure.Shown)) << Shown();
            EXPECT_EQ(Rows(*Page).size(), 4);
            EXPECT_EQ(Page->Device(Row(*Page, kOff)).State, dsOff);
            EXPECT_FALSE(Page->Device(Row(*Page, kOff)).UserLock);
            EXPECT_EQ(Focused(*Page), kOff);
            EXPECT_EQ(Buttons(*Page), "NLD");
        }
    }
    // None of the failed attempts changed the server, and a plain On afterwards still works and
    // shows no message.
    EXPECT_EQ(Held(kTown, kOff).State, dsOff);
    // Still usable.
    Messages.clear();
    Click(*Button(*Page, "OnBtn"));
    EXPECT_EQ(Held(kTown, kOff).State, dsOn);
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

TEST_F(DevicesPage, AFailedLoadIsShownAndLeavesTheListEmpty)
{
    TlxSetupDevices* Page = Open(lkRemote);
    const auto TimerHeld = HoldWindowTimer();
    auto Failures
        = ServerFailures(QStringLiteral("DeviceList"), QStringLiteral("Databáze zařízení chybí"));
    // The broken document is an unclosed XML fragment served as the list's answer. The shown text
    // names VODA because each pass fails the load of the second application.
    Failures.push_back({"a damaged document",
        [](TTestServer& Loopback) {
            Loopback.Edit([](TTestServerState& State) {
                State.Devices.ListAnswer = QStringLiteral("<DeviceList><devices><device>");
            });
        },
        QStringLiteral("Seznam zařízení aplikace VODA poslaný serverem je poškozený.")});
    auto* Licences = Control<TcrComboBox>(*Page, "LicencesEdi");
    for (const TServerFailure& Failure : Failures) {
        SCOPED_TRACE(Failure.Name);
        Messages.clear();
        // Each pass first loads MESTO's four rows and focuses one, so the checks can show that the
        // failed load emptied the list and dropped that focus.
        Act([&] { Licences->setCurrentIndex(0); });
        ASSERT_EQ(Rows(*Page).size(), 4);
        Focus(*Page, kOff);
        Failure.Break(Server);
        Act([&] { Licences->setCurrentIndex(1); });
        Mend();
        // Clears the damaged answer, so the next pass and the final load get the real list again.
        Server.Edit([](TTestServerState& State) { State.Devices.ListAnswer.clear(); });
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages[0].contains(Failure.Shown)) << Shown();
        EXPECT_TRUE(Rows(*Page).isEmpty());
        EXPECT_EQ(Buttons(*Page), "");
        // A failed load leaves the application box enabled, so the user can simply choose again.
        EXPECT_TRUE(Licences->isEnabled());
    }
    // Usable again: the next choice loads.
    Act([&] { Licences->setCurrentIndex(0); });
    EXPECT_EQ(Rows(*Page).size(), 4);
}

// The server holds the list; only its call has a short limit.
TEST_F(DevicesPage, ATimedOutLoadIsShownAndTheNextShowingLoads)
{
    TlxSetupDevices* Page = Open(lkRemote);
    // One call is delayed for 600000 ms, far beyond the held call's limit. Times(1) leaves the
    // next DeviceList call undelayed.
    Server.InjectFault(QStringLiteral("DeviceList"), TTestFault::Delay(600000).Times(1));
    // Clears the faults even if an assertion stops the test early.
    const auto Released = qScopeGuard([this] { Server.ClearFaults(); });
    {
        // The short limit applies only to DeviceList, and only inside this block; the second
        // showing below runs with the normal limit.
        const TControllerCallTimeout Held(Window->Lumerix(), kHeldCallMs, u"DeviceList");
        Act([this] { Window->ShowConnections(); });
    }
    // The timeout shows one message and leaves no rows behind.
    ASSERT_EQ(Messages.size(), 1) << Shown();
    EXPECT_TRUE(Rows(*Page).isEmpty());
    Messages.clear();
    Act([this] { Window->ShowConnections(); });
    EXPECT_EQ(Rows(*Page).size(), 4);
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

TEST_F(DevicesPage, AFailedApplicationListIsShownAndLeavesTheApplicationsEmpty)
{
    // Opens with VODA stored, so it is VODA's single device that must survive the failed
    // application list.
    TlxSetupDevices* Page = Open(lkRemote, kWater);
    auto* Licences = Control<TcrComboBox>(*Page, "LicencesEdi");
    Server.InjectFault(QStringLiteral("GetLicenceList"),
        TTestFault::SoapFault(QStringLiteral("Licence nečitelné")));
    Act([this] { Window->ShowConnections(); });
    ASSERT_EQ(Messages.size(), 1) << Shown();
    EXPECT_EQ(Messages[0], ServerFault("GetLicenceList", QStringLiteral("Licence nečitelné")));
    // With the application list unreadable, the box is empty, yet the chosen application and its
    // one row are kept.
    EXPECT_EQ(Licences->count(), 0);
    // The chosen application stays chosen: its devices are still shown and served.
    EXPECT_EQ(Page->ActiveLicName(), kWater);
    EXPECT_EQ(Rows(*Page).size(), 1);
    Mend();
    Act([this] { Window->ShowConnections(); });
    // Once the list can be read again, it is refilled and VODA is chosen in it again.
    EXPECT_EQ(Licences->count(), 2);
    EXPECT_EQ(Licences->currentText(), kWater);
}

TEST_F(DevicesPage, TheStoredApplicationIsChosenAndKept)
{
    // The stored name "voda" differs from the server's name only in case. It still picks VODA, and
    // saving writes back the server's spelling.
    TlxSetupDevices* Page = Open(lkDirect, QStringLiteral("voda"));
    EXPECT_EQ(Control<TcrComboBox>(*Page, "LicencesEdi")->currentText(), kWater);
    EXPECT_EQ(Page->ActiveLicName(), kWater);
    TMemIniFile Cfg;
    Page->SaveConfiguration(Cfg);
    EXPECT_EQ(Cfg.ReadString(
                  QStringLiteral("TlxSetupDevices"), QStringLiteral("ActiveLicName"), QString()),
        kWater);
}

TEST_F(DevicesPage, AServerWithoutPortableApplicationsOffersNothing)
{
    Server.Edit([](TTestServerState& State) {
        State.Applications.Licences = {{QStringLiteral("UZEMNI_PLAN"), {apIMap}}};
    });
    TlxSetupDevices* Page = Open(lkRemote, kTown);
    EXPECT_EQ(Control<TcrComboBox>(*Page, "LicencesEdi")->count(), 0);
    EXPECT_FALSE(Control<TcrComboBox>(*Page, "LicencesEdi")->isEnabled());
    EXPECT_FALSE(Page->Tree()->isEnabled());
    // The stored MESTO is dropped because the server does not offer it, and the list is never
    // asked for.
    EXPECT_TRUE(Page->ActiveLicName().isEmpty());
    EXPECT_EQ(ListCalls(), 0u);
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

TEST_F(DevicesPage, NotConnectedShowsNothingAndTheLoginLoads)
{
    // lkNone opens without a login: both controls are disabled, there are no rows or buttons, and
    // no call is made.
    TlxSetupDevices* Page = Open(lkNone, kTown);
    EXPECT_FALSE(Control<TcrComboBox>(*Page, "LicencesEdi")->isEnabled());
    EXPECT_FALSE(Page->Tree()->isEnabled());
    EXPECT_TRUE(Rows(*Page).isEmpty());
    EXPECT_EQ(Buttons(*Page), "");
    EXPECT_EQ(ListCalls(), 0u);

    // The refresh button logs in, and a single tick after that is enough for the page to load the
    // four rows.
    Act([this] { Window->RefreshBtnClick(); });
    ASSERT_TRUE(Window->Connected());
    Tick();
    EXPECT_EQ(Rows(*Page).size(), 4);
    EXPECT_TRUE(Page->Tree()->isEnabled());
}

// While the question is open, another console removes the device and the connection is shown
// again: the page loads again only once its action has ended, so the removal the user confirmed
// reaches the server, whose refusal is told; the page then shows the list without the device.
TEST_F(DevicesPage, ADeviceGoneWhileTheQuestionIsOpenIsToldAndTheListLoadsAfterTheAction)
{
    TlxSetupDevices* Page = Open(lkRemote);
    Focus(*Page, kOn1);
    // The presenter records each message and answers Yes. On the first message, the removal
    // question, it removes the first device on the server and shows the connection again while the
    // question is still open.
    SetMessagePresenter(
        [this](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
            Messages.append(Text);
            if (Messages.size() == 1) {
                Server.Edit([](TTestServerState& State) {
                    State.Devices.ByApplication[kTown].Devices.removeFirst();
                });
                Window->ShowConnections();
            }
            return mrYes;
        });
    // The confirmed removal still goes out and is refused, because the device is already gone;
    // that refusal is the second message.
    Click(*Button(*Page, "DeleteBtn"));
    EXPECT_EQ(Messages,
        (QStringList {QStringLiteral("Odebrat zařízení 35-209900-176148-1?"),
            ServerFault("DeviceDelete",
                QStringLiteral("Zařízení 35-209900-176148-1 aplikace MESTO na serveru není."))}));
    // The reload waits until the action ends; after this tick the list has no first device, and no
    // further message is shown.
    Tick();
    EXPECT_EQ(Rows(*Page), (QStringList {kOn2, kWaiting, kOff}));
    EXPECT_EQ(Messages.size(), 2);
}

// At the list's bound a header click's order is found off the window's thread: the window's loop
// carries out the order the list's own sort gives (devices of one name keep theirs).
TEST_F(DevicesPage, AHeaderClicksOrderOfALongListComesFromOffTheWindowsThread)
{
    // Exactly at the size from which the tree finds its order off the window's thread.
    const int kDevices = int(TVtTreeView::kOrderOffThreadFrom);
    Server.Edit([kDevices](TTestServerState& State) {
        TDeviceRecs& Devices = State.Devices.ByApplication[kTown].Devices;
        Devices.clear();
        for (int Index = 0; Index < kDevices; ++Index) {
            TDeviceRec Device;
            Device.DeviceId = QStringLiteral("35-%1").arg(Index, 6, 10, QLatin1Char('0'));
            // Only 101 distinct names (0 to 100) exist, so many devices share a name, and a stable
            // sort must keep their load order. For example, index 1 gives 7919 mod 101 = 41,
            // "Terén 41".
            Device.DeviceName = QStringLiteral("Terén %1").arg((Index * 7919) % 101);
            Devices.append(Device);
        }
    });
    TlxSetupDevices* Page = Open(lkDirect);
    TcrTreeView& Tree = *Page->Tree();
    ASSERT_EQ(Tree.RootNodeCount(), std::uint32_t(kDevices));
    std::vector<TDeviceRec> Expected;
    for (TVtNode Node = Tree.GetFirst(); Node; Node = Tree.GetNext(Node))
        Expected.push_back(Page->Device(Node));
    // The expected order comes from the model's own comparison on column 2, stably sorted from the
    // rows as first shown.
    std::stable_sort(Expected.begin(), Expected.end(), [](const TDeviceRec& Left, const TDeviceRec& Right) {
        return TlxSetupDevicesModel::Compare(Left, Right, 2) < 0;
    });
    QStringList Sorted;
    for (const TDeviceRec& Each : Expected)
        Sorted << Each.DeviceId;
    // The click is delivered from the event loop, as a real one would be. The wait then runs
    // events until no order is pending, and fails if that never happens.
    GiveFromLoop([&Tree] { Tree.Header().OnHeaderClick(2, Qt::LeftButton, Qt::NoModifier); });
    ASSERT_TRUE(RunEventsUntil([&Tree] { return !Tree.OrderPending(); }));
    EXPECT_EQ(Rows(*Page), Sorted);
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

TEST_F(DevicesPage, AHeaderClickSortsByThatColumnAndAgainTurnsTheOrder)
{
    TlxSetupDevices* Page = Open(lkRemote);
    TcrTreeViewHeader& Header = Page->Tree()->Header();
    // The first click on the name column sorts ascending, and a second click on it reverses the
    // order.
    Header.OnHeaderClick(2, Qt::LeftButton, Qt::NoModifier);  // "Jméno zařízení"
    EXPECT_EQ(Header.MainColumn(), 2);
    EXPECT_EQ(Rows(*Page), (QStringList {kWaiting, kOn1, kOn2, kOff}));
    Header.OnHeaderClick(2, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(Rows(*Page), (QStringList {kOff, kOn2, kOn1, kWaiting}));
    Header.OnHeaderClick(6, Qt::LeftButton, Qt::NoModifier);  // "IP adresa" does not sort
    // Clicking a column that does not sort leaves both the sort column and the rows as they were.
    EXPECT_EQ(Header.SortColumn(), 2);
    EXPECT_EQ(Rows(*Page), (QStringList {kOff, kOn2, kOn1, kWaiting}));

    // A list read anew comes in the order chosen.
    auto* Licences = Control<TcrComboBox>(*Page, "LicencesEdi");
    // Switching to VODA and back reloads MESTO's list, which comes back in the descending name
    // order already chosen.
    Act([&] { Licences->setCurrentIndex(1); });
    Act([&] { Licences->setCurrentIndex(0); });
    EXPECT_EQ(Rows(*Page), (QStringList {kOff, kOn2, kOn1, kWaiting}));
}

// A list at its bound takes seconds to read and sort: the page's showing does both, and makes the
// rows, off the window's thread, whose loop never stops for as long as a twentieth of what reading
// that list alone takes here (measured on the same text, so that the machine's pace cancels out).
TEST_F(DevicesPage, ShowingAListAtItsBoundKeepsTheWindowLive)
{
    // The limit is taken from kDeviceListBound. The Limits object lives for the whole test.
    const int kDevices = kDeviceListBound.Limit;
    const TWideCallLimits Limits;
    Server.Edit([&](TTestServerState& State) {
        TDeviceRecs& Devices = State.Devices.ByApplication[kTown].Devices;
        Devices.clear();
        for (int Index = 0; Index < kDevices; ++Index) {
            TDeviceRec Device;
            // Multiplying by 7919 modulo the count shuffles the order in which numbers arrive. The
            // first and last checks below then show that the page sorted them itself.
            Device.DeviceId = QStringLiteral("35-%1").arg((Index * 7919) % kDevices, 6, 10, QLatin1Char('0'));
            Device.DeviceName = QStringLiteral("Terén %1").arg(Index);
            Device.UserName = QStringLiteral("uživatel%1").arg(Index % 100);
            // Odd indexes are on, so half the devices count as active.
            Device.State = Index % 2 ? dsOn : dsOff;
            Devices.append(Device);
        }
        State.Devices.ByApplication[kTown].MaxPortableDevices = 0;
    });
    TlxSetupDevices* Page = nullptr;
    // Two pages: the about page at index 0 and the devices page at index 1, so the window can be
    // shown away from the devices page first.
    OpenConsole(lkDirect,
        {[](QWidget* Owner) { return new TlxAbout(Owner); },
            [&](QWidget* Owner) { return Page = new TlxSetupDevices(Owner); }});
    // The same text the page will receive, fetched directly. Timing how long the model takes to
    // read it gives the baseline for this machine.
    const QString Text = Window->Session().LiveProxy().DeviceList(Window->ClientId(), Window->Auth(), kTown);
    QElapsedTimer Clock;
    Clock.start();
    ASSERT_EQ(TlxSetupDevicesModel::ReadDeviceList(Text, kTown).Devices.size(), kDevices);
    const qint64 ReadMs = Clock.elapsed();

    // From the other page (the window may open on the one it showed last), with the window's own
    // ticks stopped: the showing alone fills the list.
    ShowPage(0);
    StopWindowTimer();
    // Returns the longest stall of the window's loop until the page has at least one row. Both
    // times are recorded as test properties for the report.
    const qint64 LongestMs = ShowPageStallLong(*Window, 1, [Page] { return Page->Tree()->RootNodeCount() > 0; });
    RecordProperty("LongestStallMs", int(LongestMs));
    RecordProperty("ReadMs", int(ReadMs));
    ASSERT_EQ(Page->Tree()->RootNodeCount(), std::uint32_t(kDevices));
    EXPECT_EQ(Page->Device(Page->Tree()->GetFirst()).DeviceId, QStringLiteral("35-000000"));
    EXPECT_EQ(Page->Device(Page->Tree()->Store().GetLast()).DeviceId,
        QStringLiteral("35-%1").arg(kDevices - 1, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(CountText(*Page), QStringLiteral("Počet aktivních zařízení: %1").arg(kDevices / 2));
    // For example, a read of 2000 ms allows no stall of 100 ms or more.
    EXPECT_LT(LongestMs, ReadMs / 20) << "reading alone took " << ReadMs << " ms";
    EXPECT_TRUE(Messages.isEmpty()) << Shown();
}

TEST_F(DevicesPage, ALostConnectionEmptiesThePageOnTheNextTick)
{
    TlxSetupDevices* Page = Open(lkRemote);
    ASSERT_EQ(Rows(*Page).size(), 4);
    // With the server down, the next tick finds the connection lost and empties and disables the
    // page.
    Server.SetDown(true);
    Tick();
    EXPECT_FALSE(Window->Connected());
    EXPECT_TRUE(Rows(*Page).isEmpty());
    EXPECT_FALSE(Page->Tree()->isEnabled());
    EXPECT_FALSE(Control<TcrComboBox>(*Page, "LicencesEdi")->isEnabled());
    EXPECT_EQ(Buttons(*Page), "");
    // The chosen application survives the loss, so the next login can load it again.
    EXPECT_EQ(Page->ActiveLicName(), kTown);  // kept for the next login
}

TEST_F(DevicesPage, TypingFindsADeviceInTheFocusedColumn)
{
    TlxSetupDevices* Page = Open(lkRemote);
    Page->Tree()->setFocus();
    Page->Tree()->SetFocusedColumn(2);
    // Typed letters search the focused column, the device name, and "tel" matches the off device's
    // name.
    QTest::keyClicks(Page->Tree(), QStringLiteral("tel"));
    EXPECT_EQ(Focused(*Page), kOff);  // "Telefon správce sítě"
    EXPECT_EQ(Buttons(*Page), "NLD");
}

// Clicks through the window at the pictures of a device's row as they are drawn: each only
// chooses the device, whose buttons then act on it; nothing changes on the server.
TEST_F(DevicesPage, AClickOnAPictureOfARowOnlyChoosesItsDevice)
{
    const TConsolePictures Pictures;
    TlxSetupDevices* Page = Open(lkRemote);
    // The window must be on screen for clicks at drawn positions to land.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    TcrTreeView& Tree = *Page->Tree();
    const TVtNode Off = Row(*Page, kOff);
    const std::vector<int> Columns = ColumnsWithImages(Tree, Off);
    ASSERT_FALSE(Columns.empty());
    // Clears the journal before the clicks, so ChangingCalls sees only calls those clicks made.
    Server.ClearJournal();
    for (const int Column : Columns) {
        SCOPED_TRACE(Column);
        // Each click starts from another focused device, so a change of focus to the off device
        // proves that the click chose it.
        Focus(*Page, kOn2);
        ClickDrawn(Tree, Off, Column, hiOnNormalIcon);
        EXPECT_EQ(Focused(*Page), kOff);
        EXPECT_EQ(Buttons(*Page), "NLD");
    }
    EXPECT_EQ(ChangingCalls(Server), QStringList());
}
