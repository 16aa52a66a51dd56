#include "pages/clients/TlxSetupAppClients.h"

#include "console/soap/AnswerBounds.h"
#include "console/soap/ControllerFactory.h"
#include "foundation/DateTime.h"
#include "foundation/MemIniFile.h"
#include "foundation/Task.h"
#include "foundation/TextForms.h"
#include "pages/about/TlxAbout.h"
#include "pages/clients/TlxClientsModel.h"
#include "pages/devices/TlxSetupDevices.h"
#include "tests/pages/BulkFailures.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "ui/controls/TcrMemo.h"
#include "ui/dialogs/InputEditDlg.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class ClientsPage : public TPageFixture, public testing::WithParamInterface<TLoginKind>
{
protected:
    // A console with the clients page alone, logged in over Kind.
    TlxSetupAppClients* Open(TLoginKind Kind)
    {
        OpenConsole(Kind, {[&](QWidget* Owner) { return FPage = new TlxSetupAppClients(Owner); }});
        return FPage;
    }

    TcrTreeView& List() const { return *FPage->Clients(); }

    // The listed clients in list order, as "cid:device".
    QStringList Listed() const
    {
        QStringList Names;
        for (TVtNode Node = List().GetFirst(); Node; Node = List().GetNext(Node)) {
            const TClientNode& Each = List().NodeData<TClientNode>(Node);
            Names << QStringLiteral("%1:%2").arg(Each.Data.CID).arg(Each.Data.DeviceName);
        }
        return Names;
    }

    TVtNode NodeOf(TCID Id) const
    {
        for (TVtNode Node = List().GetFirst(); Node; Node = List().GetNext(Node)) {
            if (List().NodeData<TClientNode>(Node).Data.CID == Id)
                return Node;
        }
        return TVtNode();
    }

    void Select(std::initializer_list<TCID> Ids)
    {
        List().Store().ClearSelection();
        for (const TCID Id : Ids)
            List().Store().SetSelected(NodeOf(Id), true);
    }

    QPushButton* Button(const char* Name) const
    {
        return FPage->findChild<QPushButton*>(QString::fromLatin1(Name));
    }

    // The next message prompt gets Text and is confirmed.
    void AnswerPrompt(const QString& Text)
    {
        OnNextDialog([Text](QDialog& Shown) {
            auto& Dialog = dynamic_cast<TInputEditDlg&>(Shown);
            Dialog.findChild<TcrMemo*>(QStringLiteral("Edi0"))->setPlainText(Text);
            Dialog.OkBtn()->click();
        });
    }

    // The page over the sample's clients and a hundred more ("N100" to "N199"), in a window
    // where the list scrolls both ways.
    void OpenWithManyClients()
    {
        Server.Edit([](TTestServerState& State) {
            for (TCID Id = 100; Id < 200; ++Id)
                State.Clients.Connected.append(NewClient(Id, QStringLiteral("N%1").arg(Id)));
        });
        Open(lkDirect);
        Window->resize(900, 500);
        QApplication::processEvents();
    }

    QString Count() const { return FPage->findChild<QLabel*>(QStringLiteral("CountEdi"))->text(); }

    QList<TTestPostedMessage> Posted()
    {
        return Server.Edit([](const TTestServerState& State) { return State.Clients.Posted; });
    }

    static TTestClient NewClient(TCID Id, const QString& Device)
    {
        TTestClient Client;
        Client.Data.CID = Id;
        Client.Data.DeviceName = Device;
        return Client;
    }

    TlxSetupAppClients* FPage = nullptr;
};

const QStringList kSampleOrder = {QStringLiteral("7:PC-PODATELNA"),
    QStringLiteral("9:PC-STAVEBNI-02"), QStringLiteral("15:Tablet terén 1"),
    QStringLiteral("12:webový prohlížeč")};

}  // namespace

TEST_P(ClientsPage, ShowsTheConnectedClientsSortedByDevice)
{
    Open(GetParam());
    EXPECT_EQ(Listed(), kSampleOrder);
    EXPECT_EQ(Count(), QStringLiteral("Počet klientů: 4"));
    EXPECT_TRUE(List().isEnabled());
    const TVtNode Web = NodeOf(12);
    EXPECT_EQ(List().DoGetText(Web, ccAppPlatform, ttNormal), PlatformCaptions[apIMap]);
    EXPECT_EQ(List().DoGetText(Web, ccLastReceive, ttNormal), QStringLiteral("3 hod"));
    EXPECT_EQ(List().DoGetText(NodeOf(9), ccLastReceive, ttNormal), QStringLiteral("2 min"));
    EXPECT_EQ(List().DoGetText(NodeOf(15), ccDeviceId, ttNormal),
        QStringLiteral("35-118830-900172-5"));
    bool Ghosted = false;
    EXPECT_EQ(List().DoGetImageIndex(Web, ikNormal, ccActiveUser, Ghosted), kNoUserImage);
    EXPECT_EQ(List().DoGetImageIndex(NodeOf(7), ikNormal, ccActiveUser, Ghosted), kActiveUserImage);
    EXPECT_EQ(List().DoGetNodeName(NodeOf(15)), QStringLiteral("15"));
    // Device numbers and times show whole: each column is as wide as its widest cell.
    for (const int Column : {ccDeviceId, ccConnectTime, ccLoginTime}) {
        SCOPED_TRACE(Column);
        EXPECT_GE(List().columnWidth(Column), List().sizeHintForColumn(Column));
    }

    // Nothing selected: only the bans can be cleared.
    EXPECT_FALSE(Button("SendMessageBtn")->isEnabled());
    EXPECT_FALSE(Button("SendHaltBtn")->isEnabled());
    EXPECT_FALSE(Button("ClientKickBtn")->isEnabled());
    EXPECT_TRUE(Button("ClearBansBtn")->isEnabled());
    Select({9});
    EXPECT_TRUE(Button("SendMessageBtn")->isEnabled());
    EXPECT_TRUE(Button("ClientKickBtn")->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(, ClientsPage, testing::Values(lkDirect, lkRemote), LoginKindName);

// A table of thousands of clients takes long to read: the page's showing asks for it and reads it
// off the window's thread, which only merges the read table into the list. The window's loop never
// stops for as long as half of what reading that table alone takes here (measured on the same
// text, so that the machine's pace cancels out); read on the window's thread, the showing would
// stop it for all of it.
TEST_F(ClientsPage, ShowingALargeTableKeepsTheWindowLive)
{
    constexpr int kMore = 3000;
    Server.Edit([](TTestServerState& State) {
        for (TCID Id = 1000; Id < 1000 + kMore; ++Id) {
            TTestClient Client = NewClient(Id, QStringLiteral("N%1").arg(Id));
            Client.Data.VersionInfo = QString(200, u'v');
            Client.Data.SystemInfo = QString(200, u's');
            State.Clients.Connected.append(Client);
        }
    });
    OpenConsole(lkDirect,
        {[](QWidget* Owner) { return new TlxAbout(Owner); },
            [&](QWidget* Owner) { return FPage = new TlxSetupAppClients(Owner); }});
    const QString Text = Window->Session().LiveProxy().ClientDataTable(Window->ClientId(), Window->Auth());
    QElapsedTimer Clock;
    Clock.start();
    ASSERT_EQ(TlxClientsModel::ClientTableFromXml(Text).size(), std::size_t(4 + kMore));
    const qint64 ReadMs = Clock.elapsed();

    // From the other page (the window may open on the one it showed last), with the window's own
    // ticks stopped: the showing alone fills the list.
    ShowPage(0);
    StopWindowTimer();
    // The switch comes from the window's loop, as a click on the navigation bar does.
    const qint64 LongestMs = ShowPageStall(1);
    EXPECT_EQ(Count(), QStringLiteral("Počet klientů: %1").arg(4 + kMore));
    EXPECT_LT(LongestMs, ReadMs / 2) << "reading alone took " << ReadMs << " ms";
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A message, a shutdown request or a kick for many clients of a list at its bound, with the server
// refusing at the first, a middle or the last of them, or going away part way: each stops at its
// failure, which it tells once, holds only the client whose fate is unknown and names no client as
// unfinished once it has ended; the window's loop never stops for as long as a quarter of what a
// shutdown request to all of them takes when the server serves every one. The selection is spread
// over the whole list: a call per client costs the loopback server milliseconds under the
// sanitizers, so that all the list's clients would take a minute a run.
TEST_F(ClientsPage, AnActionOnManyClientsOfAListAtItsBoundStopsAtItsFailureWithTheWindowLive)
{
    constexpr int kClients = kClientListBound.Limit;
    constexpr int kEvery = 40;
    constexpr int kSelected = kClients / kEvery;
    const TWideCallLimits Limits;
    const auto Fill = [](TTestServerState& State) {
        State.Clients.Connected.clear();
        State.Clients.Posted.clear();
        for (int Index = 0; Index < kClients; ++Index) {
            TTestClient Client = NewClient(
                TCID(1000 + Index), QStringLiteral("PC%1").arg(Index, 5, 10, QLatin1Char('0')));
            Client.Data.UserName = QStringLiteral("uzivatel%1").arg(Index);
            State.Clients.Connected.append(Client);
        }
    };
    Server.Edit(Fill);
    Open(lkDirect);
    StopWindowTimer();
    ASSERT_EQ(List().RootNodeCount(), std::uint32_t(kClients));
    std::vector<TCID> Chosen;
    Act([&] {
        TVtNodeStore& Store = List().Store();
        Store.BeginUpdate();
        int Index = 0;
        for (TVtNode Node = List().GetFirst(); Node; Node = List().GetNext(Node), ++Index)
            if (Index % kEvery == 0) {
                Store.SetSelected(Node, true);
                Chosen.push_back(List().NodeData<TClientNode>(Node).Data.CID);
            }
        Store.EndUpdate();
    });
    ASSERT_EQ(Chosen.size(), std::size_t(kSelected));

    struct TAction
    {
        const char* Button;
        const char* Operation;
        const char* Refused;  // the message of a refusal
    };
    const TAction Message {"SendMessageBtn", "PostMessage", TlxClientsModel::kSendMessageError};
    const TAction Halt {"SendHaltBtn", "PostMessage", TlxClientsModel::kHaltError};
    const TAction Kick {"ClientKickBtn", "ClientKick", TlxClientsModel::kHaltError};
    const auto Run = [&](const TAction& Action, const TItemFailure* Failure) -> TBulkRun {
        Server.Edit(Fill);
        Server.ClearJournal();
        Messages.clear();
        if (&Action == &Message)
            AnswerPrompt(QStringLiteral("Servis v 17:00"));
        if (Failure)
            InjectItemFailure(Server, QString::fromLatin1(Action.Operation), *Failure,
                QStringLiteral("Klient neodpovídá"));
        const TBulkRun Ran = RunBulkAction(
            Server, Failure, [&] { GiveFromLoop([&] { Button(Action.Button)->click(); }); },
            [&](TLoopStall&) { SettleWindow(*Window, kListAtBoundSettleMs); });
        // The clients in list order up to the one that failed.
        const int Reached = !Failure ? kSelected
            : Failure->GoneAt >= 0   ? Failure->GoneAt + 1
                                     : Failure->Refused.front() + 1;
        const std::vector<TJournalEntry> Calls
            = Server.Calls(QString::fromLatin1(Action.Operation));
        EXPECT_EQ(Calls.size(), std::size_t(Reached));
        for (std::size_t Index = 0; Index < Calls.size() && Index < Chosen.size(); ++Index)
            EXPECT_EQ(Calls[Index].Arg(u"Recipient").AsCardinal(), Chosen[Index]) << Index;
        EXPECT_TRUE(FPage->UnfinishedSteps().isEmpty())
            << FPage->UnfinishedSteps().join('\n').toStdString();
        if (!Failure) {
            EXPECT_TRUE(Button(Action.Button)->isEnabled());
        } else if (Failure->GoneAt < 0) {
            EXPECT_EQ(Messages.value(Messages.size() - 1), QString::fromUtf8(Action.Refused));
            EXPECT_TRUE(Button(Action.Button)->isEnabled());
        } else {
            const QString Told = Messages.value(Messages.size() - 1);
            EXPECT_TRUE(Told.contains(QStringLiteral("není známo, zda jej server provedl")))
                << Told.toStdString();
            // The client of unknown fate is offered nothing until a refresh shows it.
            EXPECT_FALSE(Button(Action.Button)->isEnabled());
        }
        EXPECT_EQ(Messages.size(), (&Action == &Message ? 0 : 1) + (Failure ? 1 : 0))
            << Messages.join('\n').toStdString();
        Mend();
        return Ran;
    };
    const TBulkRun Served = Run(Halt, nullptr);
    RecordProperty("ServedMs", int(Served.TookMs));
    RecordProperty("ServedStallMs", int(Served.LongestStallMs));
    EXPECT_LT(Served.LongestStallMs, Served.TookMs / 4);
    // Each failure meets another of the three actions.
    const TAction* const Actions[] = {&Message, &Halt, &Kick};
    const std::vector<TItemFailure> Failures = ItemFailures(kSelected, false);
    for (std::size_t Each = 0; Each < Failures.size(); ++Each) {
        const TAction& Action = *Actions[Each % std::size(Actions)];
        SCOPED_TRACE(std::string(Failures[Each].Name) + ", " + Action.Button);
        const TBulkRun Ran = Run(Action, &Failures[Each]);
        RecordProperty(Failures[Each].Name, int(Ran.LongestStallMs));
        EXPECT_LT(Ran.LongestStallMs, Served.TookMs / 4)
            << "serving all took " << Served.TookMs << " ms";
    }
}

TEST_F(ClientsPage, EachTickFollowsTheServerKeepingSelectionFocusAndNodes)
{
    Open(lkRemote);
    const TVtNode Kept = NodeOf(9);
    Select({9});
    List().SetFocusedNode(Kept);

    Server.Edit([](TTestServerState& State) {
        State.Clients.Connected.removeAt(0);  // 7 leaves
        State.Clients.Find(9)->Data.UserName = QStringLiteral("dvorakova");
        State.Clients.Connected.append(NewClient(30, QStringLiteral("PC-KANCELAR")));
    });
    Tick();
    EXPECT_EQ(Listed(),
        QStringList({"30:PC-KANCELAR", "9:PC-STAVEBNI-02", "15:Tablet terén 1",
            "12:webový prohlížeč"}));
    EXPECT_EQ(NodeOf(9), Kept);
    EXPECT_TRUE(List().Store().Selected(Kept));
    EXPECT_EQ(List().SelectedCount(), 1u);
    EXPECT_EQ(List().FocusedNode(), Kept);
    EXPECT_EQ(List().DoGetText(Kept, ccUserName, ttNormal), QStringLiteral("dvorakova"));
    EXPECT_EQ(Count(), QStringLiteral("Počet klientů: 4"));
    EXPECT_TRUE(Button("ClientKickBtn")->isEnabled());

    // The selected client leaves: the buttons follow.
    Server.Edit([](TTestServerState& State) { State.Clients.Connected.removeAt(0); });
    Tick();
    EXPECT_EQ(Count(), QStringLiteral("Počet klientů: 3"));
    EXPECT_FALSE(NodeOf(9));
    EXPECT_FALSE(Button("ClientKickBtn")->isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ClientsPage, TheScrollPositionSurvivesATick)
{
    OpenWithManyClients();
    QScrollBar& Vertical = *List().verticalScrollBar();
    List().SetTopNode(NodeOf(150));
    const int Position = Vertical.value();
    ASSERT_EQ(List().TopNode(), NodeOf(150));
    // N101 leaves above the view, N500 arrives below it: the rows under the view move up by one.
    Server.Edit([](TTestServerState& State) {
        State.Clients.Connected.removeAt(5);
        State.Clients.Connected.append(NewClient(500, QStringLiteral("N500")));
        State.Clients.Find(160)->Data.UserName = QStringLiteral("jiný");
    });
    Tick();
    QApplication::processEvents();
    EXPECT_EQ(Vertical.value(), Position);
    EXPECT_EQ(List().TopNode(), NodeOf(151));
}

TEST_F(ClientsPage, AtTheTopOfTheListAClientThatSortsFirstShows)
{
    OpenWithManyClients();
    ASSERT_EQ(List().verticalScrollBar()->value(), 0);
    Server.Edit([](TTestServerState& State) {
        State.Clients.Connected.append(NewClient(600, QStringLiteral("A-PRVNI")));
    });
    Tick();
    QApplication::processEvents();
    EXPECT_EQ(List().GetFirst(), NodeOf(600));
    EXPECT_EQ(List().TopNode(), NodeOf(600));

    // The client at the top now sorts last (another server lists another client under its
    // number): the list stays at its top rather than following it to the bottom.
    Server.Edit([](TTestServerState& State) { State.Clients.Find(600)->Data.DeviceName = QStringLiteral("Z-600"); });
    Tick();
    QApplication::processEvents();
    EXPECT_EQ(List().verticalScrollBar()->value(), 0);
    EXPECT_EQ(List().TopNode(), NodeOf(100));
}

TEST_F(ClientsPage, LiveTicksKeepTheViewItsScrollPositionsAndSelection)
{
    OpenWithManyClients();
    QScrollBar& Vertical = *List().verticalScrollBar();
    QScrollBar& Horizontal = *List().horizontalScrollBar();
    ASSERT_GT(Vertical.maximum(), 40);
    ASSERT_GT(Horizontal.maximum(), 200);
    Vertical.setValue(40);
    Horizontal.setValue(200);
    Select({150, 170});
    List().SetFocusedNode(NodeOf(170));
    const TVtNode Top = List().TopNode();
    int Resets = 0;
    int Moves = 0;
    QObject::connect(&List().Model(), &QAbstractItemModel::modelAboutToBeReset, [&] { ++Resets; });
    for (QScrollBar* Bar : {&Vertical, &Horizontal})
        QObject::connect(Bar, &QScrollBar::valueChanged, [&] { ++Moves; });

    // Every client's interval changes on every tick, as on a live server; in the last tick a
    // client below the view also changes what the list sorts by, which moves it.
    for (int Round = 0; Round < 3; ++Round) {
        SCOPED_TRACE(Round);
        Server.Edit([Round](TTestServerState& State) {
            for (TTestClient& Each : State.Clients.Connected)
                Each.LastReceiveInterval += 1;
            if (Round == 2)
                State.Clients.Find(190)->Data.DeviceName = QStringLiteral("Z-190");
        });
        Tick();
        QApplication::processEvents();
        EXPECT_EQ(Resets, 0);
        EXPECT_EQ(Moves, 0);
        EXPECT_EQ(List().TopNode(), Top);
        EXPECT_EQ(List().SelectedCount(), 2u);
        EXPECT_TRUE(List().Store().Selected(NodeOf(150)));
        EXPECT_EQ(List().FocusedNode(), NodeOf(170));
        EXPECT_EQ(List().DoGetText(NodeOf(170), ccLastReceive, ttNormal),
            DurationToText((Round + 1) / double(kSecondsPerDay)));
    }
    EXPECT_EQ(Listed().last(), QStringLiteral("190:Z-190"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ClientsPage, SendMessageGoesToTheSelectedClientsInListOrder)
{
    Open(lkRemote);
    Select({15, 7});
    AnswerPrompt(QStringLiteral("Restart v 16:00"));
    Click(*Button("SendMessageBtn"));
    ASSERT_TRUE(NextDialogAnswered());
    const QList<TTestPostedMessage> Sent = Posted();
    ASSERT_EQ(Sent.size(), 2);
    EXPECT_EQ(Sent[0].Recipient, 7u);
    EXPECT_EQ(Sent[1].Recipient, 15u);
    for (const TTestPostedMessage& Each : Sent) {
        EXPECT_EQ(Each.MsgType, mtDialog);
        EXPECT_EQ(Each.MsgData, QStringLiteral("Restart v 16:00"));
    }

    // A cancelled prompt sends nothing.
    OnNextDialog([](QDialog&) {});
    Click(*Button("SendMessageBtn"));
    EXPECT_EQ(Posted().size(), 2);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(ClientsPage, HaltAndKickAskFirst)
{
    Open(lkDirect);
    Select({9, 12});
    Answer = mrCancel;
    Click(*Button("SendHaltBtn"));
    Click(*Button("ClientKickBtn"));
    EXPECT_EQ(Messages, QStringList({"Vynutit vzdálené ukončení běhu aplikace?",
                            "Ukončit spojení s klientem?"}));
    EXPECT_TRUE(Posted().isEmpty());
    EXPECT_TRUE(Server.Calls(QStringLiteral("ClientKick")).empty());

    Answer = mrYes;
    Click(*Button("SendHaltBtn"));
    const QList<TTestPostedMessage> Sent = Posted();
    ASSERT_EQ(Sent.size(), 2);
    EXPECT_EQ(Sent[0].Recipient, 9u);
    EXPECT_EQ(Sent[1].Recipient, 12u);
    EXPECT_EQ(Sent[1].MsgType, mtHalt);
    EXPECT_EQ(Sent[1].MsgData, QStringLiteral("Aplikace bude vzdáleně ukončena operátorem!"));

    Click(*Button("ClientKickBtn"));
    EXPECT_EQ(Server.Calls(QStringLiteral("ClientKick")).size(), 2u);
    Tick();
    EXPECT_EQ(Listed(), QStringList({"7:PC-PODATELNA", "15:Tablet terén 1"}));
    EXPECT_EQ(Count(), QStringLiteral("Počet klientů: 2"));
    EXPECT_EQ(Messages.size(), 4);
}

TEST_F(ClientsPage, ClearBansClearsThemAndSaysSo)
{
    Open(lkRemote);
    Click(*Button("ClearBansBtn"));
    EXPECT_TRUE(Server.Edit([](const TTestServerState& State) { return State.Clients.Bans; })
                    .isEmpty());
    EXPECT_EQ(Messages, QStringList({"Zrušeny všechny přihlašovací bany"}));
}

TEST_F(ClientsPage, AFailingRefreshEmptiesTheListUntilTheServerAnswersAgain)
{
    Open(lkRemote);
    for (const TServerFailure& Failure :
        ServerFailures(QStringLiteral("ClientDataTable"), QStringLiteral("Tabulka klientů chybí"))) {
        SCOPED_TRACE(Failure.Name);
        const bool Lost = QLatin1String(Failure.Name) == QLatin1String("lost server");
        Messages.clear();
        Select({7});
        Failure.Break(Server);
        Tick();
        // A lost server is the main window's to find: the page then sees no connection.
        if (Lost) {
            EXPECT_FALSE(Window->Connected());
        } else {
            ASSERT_EQ(Messages.size(), 1);
            EXPECT_TRUE(Messages[0].contains(Failure.Shown)) << Messages[0].toStdString();
        }
        EXPECT_FALSE(List().isEnabled());
        EXPECT_EQ(List().RootNodeCount(), 0u);
        EXPECT_EQ(Count(), QStringLiteral("Počet klientů: 4"));
        EXPECT_FALSE(Button("ClientKickBtn")->isEnabled());
        EXPECT_TRUE(Button("ClearBansBtn")->isEnabled());
        Mend();
        Messages.clear();
        if (Lost)
            Act([this] { Window->RefreshBtnClick(); });
        Tick();
        EXPECT_EQ(Listed(), kSampleOrder);
        EXPECT_TRUE(List().isEnabled());
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    }
}

TEST_F(ClientsPage, ADamagedTableIsReportedAndChangesNothingOnTheServer)
{
    Open(lkDirect);
    Server.Edit([](TTestServerState& State) { State.Clients.TableText = QStringLiteral("<Clients><client>"); });
    Tick();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("není platný dokument XML")));
    EXPECT_EQ(List().RootNodeCount(), 0u);
    Server.Edit([](TTestServerState& State) { State.Clients.TableText.clear(); });
    Tick();
    EXPECT_EQ(Listed(), kSampleOrder);
}

// A fault of megabytes at every tick is refused at its receiving bound while it arrives: it is
// told once, and neither the message nor the connection list's text holds more than the bound of
// what is shown.
TEST_F(ClientsPage, AFaultOfMegabytesIsToldOnceCutToItsBound)
{
    Open(lkDirect);
    Server.InjectFault(QStringLiteral("ClientDataTable"), TTestFault::SoapFault(QString(8 * 1024 * 1024, QLatin1Char('x'))));
    Tick();
    Tick();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_LT(Messages[0].size(), 2 * kMaxFaultTextLength);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("chybové hlášení: text má více znaků, než smí mít (nejvýše 1 048 576)")))
        << Messages[0].right(200).toStdString();
    EXPECT_LT(Window->Connection().CurrentItemText().size(), 1000);
    Mend();
    Tick();
    EXPECT_EQ(Listed(), kSampleOrder);
}

// The server holds the table once; only its call has a short limit.
TEST_F(ClientsPage, ATimedOutRefreshIsReportedOnceAndTheListComesBackWhenTheServerAnswers)
{
    Open(lkDirect);
    Server.InjectFault(QStringLiteral("ClientDataTable"), TTestFault::Delay(600000).Times(1));
    const auto Released = qScopeGuard([this] { Server.ClearFaults(); });
    {
        const TControllerCallTimeout Held(Window->Lumerix(), kHeldCallMs, u"ClientDataTable");
        Tick();
    }
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(List().RootNodeCount(), 0u);
    EXPECT_TRUE(Window->Connected());
    // The next tick asks again and lists what the server answers.
    Tick();
    EXPECT_EQ(Listed(), kSampleOrder);
    EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
}

TEST_F(ClientsPage, AFailingCallStopsTheLoopAndKeepsWhatWasDone)
{
    Open(lkRemote);
    Select({7, 9, 15});
    // Client 9 left after the last refresh: the kick of 7 went through, 9 fails, 15 stays.
    Server.Edit([](TTestServerState& State) { State.Clients.Connected.removeAt(1); });
    Click(*Button("ClientKickBtn"));
    EXPECT_EQ(Messages, QStringList({"Ukončit spojení s klientem?",
                            "Chyba při vzdáleném ukončování aplikace!"}));
    EXPECT_EQ(Server.Calls(QStringLiteral("ClientKick")).size(), 2u);
    Tick();
    EXPECT_EQ(Listed(), QStringList({"15:Tablet terén 1", "12:webový prohlížeč"}));

    // A message whose server refused it keeps the fixed text.
    Messages.clear();
    Select({15, 12});
    Server.InjectFault(QStringLiteral("PostMessage"), TTestFault::SoapFault(QStringLiteral("Fronta zpráv je plná")));
    AnswerPrompt(QStringLiteral("Ahoj"));
    Click(*Button("SendMessageBtn"));
    EXPECT_EQ(Messages, QStringList({"Chyba při posílání zprávy!"}));
    Mend();
    Server.InjectFault(QStringLiteral("ClearBans"), TTestFault::SoapFault(QStringLiteral("Bany nelze smazat")));
    Click(*Button("ClearBansBtn"));
    EXPECT_TRUE(Messages.last().contains(QStringLiteral("Bany nelze smazat")));
    Mend();
    Tick();
    EXPECT_TRUE(List().isEnabled());
    EXPECT_EQ(List().RootNodeCount(), 2u);
}

// A message, a shutdown request or a kick whose request reached the server and whose answer was
// lost is told as of unknown fate, never as failed, and its client is offered none of the three
// again until a refresh asked after it shows the list; other clients are offered as before.
TEST_F(ClientsPage, AnActionWhoseAnswerWasLostIsToldAsOfUnknownFate)
{
    Open(lkRemote);
    const struct
    {
        const char* Button;
        const char* Operation;
        bool Gone;  // the server carried it out: the client left
    } Cases[] = {
        {"SendMessageBtn", "PostMessage", false},
        {"SendHaltBtn", "PostMessage", false},
        {"ClientKickBtn", "ClientKick", true},
    };
    const char* const Actions[] = {"SendMessageBtn", "SendHaltBtn", "ClientKickBtn"};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Button);
        Select({9});
        Messages.clear();
        Server.InjectFault(QString::fromLatin1(Case.Operation), TTestFault::NoReply().Times(1));
        if (QLatin1String(Case.Button) == QLatin1String("SendMessageBtn"))
            AnswerPrompt(QStringLiteral("Ahoj"));
        Click(*Button(Case.Button));
        ASSERT_FALSE(Messages.isEmpty());
        EXPECT_TRUE(Messages.last().contains(QLatin1String(Case.Operation))) << Messages.last().toStdString();
        EXPECT_TRUE(Messages.last().contains(QStringLiteral("není známo, zda jej server provedl")))
            << Messages.last().toStdString();
        EXPECT_FALSE(Messages.last().contains(QStringLiteral("Chyba při"))) << Messages.last().toStdString();
        for (const char* Action : Actions)
            EXPECT_FALSE(Button(Action)->isEnabled()) << Action;
        Select({7, 9});
        EXPECT_FALSE(Button("ClientKickBtn")->isEnabled());
        Select({7});
        for (const char* Action : Actions)
            EXPECT_TRUE(Button(Action)->isEnabled()) << Action;

        Tick();
        EXPECT_EQ(!NodeOf(9), Case.Gone);
        if (!Case.Gone) {
            Select({9});
            for (const char* Action : Actions)
                EXPECT_TRUE(Button(Action)->isEnabled()) << Action;
        }
    }
    EXPECT_EQ(Server.Calls(QStringLiteral("ClientKick")).size(), 1u);
}

TEST_F(ClientsPage, NotConnectedTheListIsEmptyAndDisabledAndTheCountStays)
{
    Open(lkNone);
    EXPECT_FALSE(List().isEnabled());
    EXPECT_EQ(List().RootNodeCount(), 0u);
    Click(*Button("ClearBansBtn"));
    EXPECT_EQ(Messages, QStringList({QString::fromUtf8(kNotConnectedText)}));
    EXPECT_TRUE(Server.Calls(QStringLiteral("ClearBans")).empty());
    EXPECT_TRUE(Server.Calls(QStringLiteral("ClientDataTable")).empty());
}

TEST_F(ClientsPage, AfterTheConnectionIsLostTheListEmptiesAndTheCountStays)
{
    Open(lkRemote);
    Server.SetDown(true);
    Tick();  // the main window finds the server gone
    Tick();
    EXPECT_FALSE(Window->Connected());
    EXPECT_FALSE(List().isEnabled());
    EXPECT_EQ(List().RootNodeCount(), 0u);
    EXPECT_EQ(Count(), QStringLiteral("Počet klientů: 4"));
}

// The session is checked at every tick beside the page's poll: a server that dies while it holds
// the poll shows as lost in the connection list within two ticks, whether its end breaks the poll
// off (it stops) or the poll goes on waiting (every other call breaks off).
TEST_F(ClientsPage, AServerThatDiesWhileItHoldsThePollShowsLostWithinTwoTicks)
{
    Open(lkDirect);
    auto* Own = Window->findChild<QTimer*>(QStringLiteral("Timer"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(Own, nullptr);
    Own->stop();
    // The window's own work (the session's check), not its page's.
    const auto WindowWork = [this] { return LiveTasks(Window.get()) - LiveTasks(FPage); };
    const auto Lost = [this] { return !Window->Connected() && Window->Connection().State == csError; };
    // One tick, given from the event loop as the window's timer gives it.
    const auto TickFromLoop = [this] {
        auto Ran = std::make_shared<bool>(false);
        QTimer::singleShot(0, Window.get(), [this, Ran] {
            Window->TimerTimer();
            *Ran = true;
        });
        return RunEventsUntil([Ran] { return *Ran; });
    };
    const struct
    {
        const char* Name;
        std::function<void(TTestServer&)> Die;
        bool PollHeld;  // the server still holds the poll when the loss shows
    } Deaths[] = {
        {"stops", [](TTestServer& Loopback) { Loopback.SetDown(true); }, false},
        {"answers no other call",
            [](TTestServer& Loopback) {
                Loopback.InjectFault(QString(), TTestFault::Drop().ExceptFor({QStringLiteral("ClientDataTable")}));
            },
            true},
    };
    for (const auto& Death : Deaths) {
        SCOPED_TRACE(Death.Name);
        Server.InjectFault(QStringLiteral("ClientDataTable"), TTestFault::Delay(60000));
        ASSERT_TRUE(TickFromLoop());
        ASSERT_TRUE(RunEventsUntil([&] { return Server.HeldCalls() == 1 && WindowWork() == 0; }));
        ASSERT_TRUE(Window->Polling());
        Death.Die(Server);
        int Ticks = 0;
        while (!Lost() && Ticks < 2) {
            ++Ticks;
            ASSERT_TRUE(TickFromLoop());
            ASSERT_TRUE(RunEventsUntil([&] { return Lost() || WindowWork() == 0; }));
        }
        EXPECT_TRUE(Lost()) << Window->Connection().CurrentItemText().toStdString();
        EXPECT_EQ(Server.HeldCalls(), Death.PollHeld ? 1 : 0);
        Mend();
        Act([this] { Window->RefreshBtnClick(); });
        ASSERT_TRUE(Window->Connected());
    }
}

TEST_F(ClientsPage, HeaderClicksChooseTheSortColumnAndTheLayoutIsKept)
{
    Open(lkDirect);
    TcrTreeViewHeader& Header = List().Header();
    EXPECT_EQ(Header.SortColumn(), ccDeviceName);
    // The users sort otherwise than the devices: the list follows at once.
    Header.OnHeaderClick(ccUserName, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(Header.SortColumn(), ccUserName);
    EXPECT_EQ(Header.MainColumn(), ccUserName);
    EXPECT_EQ(Listed(), QStringList({"12:webový prohlížeč", "9:PC-STAVEBNI-02", "7:PC-PODATELNA",
                            "15:Tablet terén 1"}));
    Header.SetSortDirection(sdDescending);
    Header.OnHeaderClick(ccUserName, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(Header.SortDirection(), sdDescending);
    Header.OnHeaderClick(ccBindingIp, Qt::RightButton, Qt::NoModifier);
    EXPECT_EQ(Header.SortColumn(), ccUserName);
    Header.Column(ccVersionInfo).SetWidth(321);

    TMemIniFile Cfg;
    FPage->SaveConfiguration(Cfg);
    TlxSetupAppClients Other;
    Other.LoadConfiguration(Cfg);
    EXPECT_EQ(Other.Clients()->Header().SortColumn(), ccUserName);
    EXPECT_EQ(Other.Clients()->Header().SortDirection(), sdDescending);
    EXPECT_EQ(Other.Clients()->Header().Column(ccVersionInfo).Width(), 321);
}

// At the list's bound a header click's order is found off the window's thread: the list keeps its
// order until the window's loop carries the new one out, which is the order the list's own sort
// gives (clients of one user keep theirs); a tick then places a renamed user's client by name.
TEST_F(ClientsPage, AHeaderClicksOrderOfALongListComesFromOffTheWindowsThread)
{
    const int kMore = int(TVtTreeView::kOrderOffThreadFrom);
    Server.Edit([kMore](TTestServerState& State) {
        for (TCID Id = 1000; Id < TCID(1000 + kMore); ++Id) {
            TTestClient Client = NewClient(Id, QStringLiteral("N%1").arg((Id * 7919) % 997));
            Client.Data.UserName = QStringLiteral("u%1").arg(Id % 13);
            State.Clients.Connected.append(Client);
        }
    });
    Open(lkDirect);
    ASSERT_EQ(List().RootNodeCount(), std::uint32_t(4 + kMore));
    std::vector<TClientNode> Expected = TlxClientsModel::HeldClients(List().Store()).Records;
    std::stable_sort(Expected.begin(), Expected.end(), [](const TClientNode& Left, const TClientNode& Right) {
        return TlxClientsModel::CompareClients(Left, Right, ccUserName) < 0;
    });
    const QStringList Before = Listed();
    GiveFromLoop([this] { List().Header().OnHeaderClick(ccUserName, Qt::LeftButton, Qt::NoModifier); });
    EXPECT_EQ(List().Header().SortColumn(), ccUserName);
    ASSERT_TRUE(RunEventsUntil([this] { return !List().OrderPending(); }));
    QStringList Sorted;
    for (const TClientNode& Each : Expected)
        Sorted << QStringLiteral("%1:%2").arg(Each.Data.CID).arg(Each.Data.DeviceName);
    EXPECT_NE(Listed(), Before);
    EXPECT_EQ(Listed(), Sorted);

    Server.Edit([](TTestServerState& State) { State.Clients.Find(1000)->Data.UserName = QStringLiteral("a"); });
    Tick();
    const std::vector<TClientNode> Ticked = TlxClientsModel::HeldClients(List().Store()).Records;
    EXPECT_TRUE(std::is_sorted(Ticked.begin(), Ticked.end(), [](const TClientNode& Left, const TClientNode& Right) {
        return TlxClientsModel::CompareClients(Left, Right, ccUserName) < 0;
    }));
    EXPECT_EQ(List().NodeData<TClientNode>(NodeOf(1000)).Data.UserName, QStringLiteral("a"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// Clicks through the window at a client's picture as it is drawn: it only chooses the client, to
// whom the buttons then speak; nothing changes on the server.
TEST_F(ClientsPage, AClickOnAClientsPictureOnlyChoosesIt)
{
    const TConsolePictures Pictures;
    Open(lkRemote);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    const TVtNode Client = NodeOf(7);
    const std::vector<int> Columns = ColumnsWithImages(List(), Client);
    ASSERT_FALSE(Columns.empty());
    Select({15});
    Server.ClearJournal();
    ClickDrawn(List(), Client, Columns.front(), hiOnNormalIcon);
    EXPECT_EQ(List().Selection(), std::vector<TVtNode> {Client});
    EXPECT_TRUE(Button("SendMessageBtn")->isEnabled());
    EXPECT_EQ(ChangingCalls(Server), QStringList());
}

// "Poslat ukončení" to two selected clients, the page left while the first message is held: the
// action is the user's change and runs its whole sequence wherever the user goes.
TEST_F(ClientsPage, AHaltSentToSeveralClientsReachesEachWhenThePageIsLeftMidway)
{
    OpenConsole(lkRemote,
        {[&](QWidget* Owner) { return FPage = new TlxSetupAppClients(Owner); },
            [](QWidget* Owner) { return new TlxSetupDevices(Owner); }});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Select({7, 9});
    Server.ClearJournal();
    Server.InjectFault(QStringLiteral("PostMessage"), TTestFault::Delay(60000).Times(1));
    bool Left = false;
    WhenServerHolds(Server, [&] {
        Window->NavBar()->SetActiveItem(1);
        Left = true;
        Server.AnswerHeld();
    });
    ClickWindowAt(*Window, WindowPoint(*Button("SendHaltBtn")));
    ASSERT_TRUE(RunEventsUntil([&] { return Left; }));
    SettleWindow(*Window);
    EXPECT_TRUE(FPage->isHidden());
    QList<qint64> Recipients;
    for (const TJournalEntry& Entry : Server.Calls(QStringLiteral("PostMessage")))
        Recipients << Entry.Arg(u"Recipient").AsCardinal();
    EXPECT_EQ(Recipients, (QList<qint64> {7, 9}));
    EXPECT_EQ(Messages, QStringList {"Vynutit vzdálené ukončení běhu aplikace?"});
}

// "Poslat ukončení" or "Poslat zprávu" to three clients, the first call held, then "Zavřít": the
// close that cannot wait longer names each client the halt or the message did not reach (the one
// under way included: its fate is unknown), as the list shows it.
TEST_F(ClientsPage, TheCloseNamesEachClientAHaltOrAMessageDidNotReach)
{
    struct TCase
    {
        const char* Button;
        const char* What;  // how the close names the call to one client
        bool Prompt;  // the message's text is asked for
        QStringList Asked;  // the messages before the close's
    };
    const TCase Cases[] = {
        {"SendHaltBtn", "ukončení klienta", false, {"Vynutit vzdálené ukončení běhu aplikace?"}},
        {"SendMessageBtn", "zpráva pro klienta", true, {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Button);
        Open(lkDirect);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Window->CloseWaitMs = kHeldCallMs;
        Select({7, 9, 12});
        QStringList Named;
        for (const TVtNode Node : List().Selection()) {
            const TClientNode& Client = List().NodeData<TClientNode>(Node);
            const QString User = TlxClientsModel::CellText(Client, ccUserName);
            const QString Device = TlxClientsModel::CellText(Client, ccDeviceName);
            const QString What = QString::fromUtf8(Case.What);
            Named << (User.isEmpty() ? QStringLiteral("%1 „%2“").arg(What, Device)
                                     : QStringLiteral("%1 „%2“ na „%3“").arg(What, User, Device));
        }
        ASSERT_EQ(Named.size(), 3);
        Messages.clear();
        Server.ClearJournal();
        Server.InjectFault(QStringLiteral("PostMessage"), TTestFault::Delay(60000));
        if (Case.Prompt)
            AnswerPrompt(QStringLiteral("Restart v 16:00"));
        WhenServerHolds(Server, [&] { CloseAsTheUser(*Window); });
        ClickWindowAt(*Window, WindowPoint(*Button(Case.Button)));
        ASSERT_TRUE(RunEventsUntil([this] { return !Window->isVisible(); }));
        EXPECT_EQ(Messages, Case.Asked + QStringList {"Před zavřením nebylo dokončeno: " + Named.join(QStringLiteral(", "))});
        EXPECT_EQ(Server.Calls(QStringLiteral("PostMessage")).size(), 1u);
        // The call under way is answered now, to nobody, and the logout follows it without a word.
        Server.AnswerHeld();
        ASSERT_TRUE(RunEventsUntil([this] { return !Server.Calls(QStringLiteral("Disconnect")).empty(); }));
        Window.reset();
        EXPECT_EQ(Messages.size(), Case.Asked.size() + 1) << Messages.join('\n').toStdString();
        Server.ClearFaults();
    }
}
