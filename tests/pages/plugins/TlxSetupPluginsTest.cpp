#include "pages/plugins/TlxSetupPlugins.h"

#include "foundation/MemIniFile.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/server/areas/Plugins.h"
#include "tests/support/LogCapture.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

namespace {

// The ids of the sample plug-ins, in list order.
const QString kCadastre = QStringLiteral("{6F1C2A40-8B3D-4E57-9A21-3C4D5E6F7A81}");
const QString kDxf = QStringLiteral("{0B8E91D2-55A7-4F3C-B6E0-1D2C3B4A5968}");
const QString kFaults = QStringLiteral("{A7D40C13-2E9F-4B86-8C15-E3F2A1B0C9D7}");
const QString kAddresses = QStringLiteral("{5C3B2A19-D8E7-4F60-A1B2-C3D4E5F60718}");

class PluginsPage : public TPageFixture, public testing::WithParamInterface<TLoginKind>
{
protected:
    TlxSetupPlugins* Open(TLoginKind Kind)
    {
        OpenConsole(Kind, {[&](QWidget* Owner) { return FPage = new TlxSetupPlugins(Owner); }});
        return FPage;
    }

    TcrTreeView& Tree() const { return *FPage->PluginTree(); }
    QToolButton& Button(const char* Name) const
    {
        auto* Found = FPage->findChild<QToolButton*>(QString::fromLatin1(Name));
        EXPECT_NE(Found, nullptr) << Name;
        return *Found;
    }
    QString Info() const
    {
        return FPage->findChild<QPlainTextEdit*>(QStringLiteral("PluginInfo"))->toPlainText();
    }

    TVtNode Row(int Index) const { return Tree().Store().Child(TVtNode(), std::uint32_t(Index)); }
    QString Text(int Index, int Column) const
    {
        QString Shown;
        Tree().OnGetText(Row(Index), Column, ttNormal, Shown);
        return Shown;
    }
    int Image(int Index) const
    {
        bool Ghosted = false;
        int Shown = -1;
        Tree().OnGetImageIndex(Row(Index), ikNormal, 0, Ghosted, Shown);
        return Shown;
    }
    QStringList Names() const
    {
        QStringList Shown;
        for (int Index = 0; Index < int(Tree().RootNodeCount()); ++Index)
            Shown << Text(Index, 0);
        return Shown;
    }
    // Focuses and selects the row of the plug-in named Id, as the user's choice.
    void Focus(const QString& Id)
    {
        for (int Index = 0; Index < int(Tree().RootNodeCount()); ++Index) {
            if (Tree().DoGetNodeName(Row(Index)) == Id) {
                Act([&] {
                    Tree().Store().ClearSelection();
                    Tree().SetFocusedNode(Row(Index));
                    Tree().Store().SetSelected(Row(Index), true);
                });
                return;
            }
        }
        ADD_FAILURE() << "no row " << Id.toStdString();
    }
    QString FocusedId() const
    {
        const TVtNode Node = Tree().FocusedNode();
        return Node ? Tree().DoGetNodeName(Node) : QString();
    }
    TPluginItem OnServer(const QString& Id)
    {
        return Server.Edit([&](TTestServerState& State) {
            for (const TTestPlugin& Plugin : State.Plugins.Loaded) {
                if (PluginIdText(Plugin.Item.Id) == Id)
                    return Plugin.Item;
            }
            return TPluginItem();
        });
    }
    size_t CallCount(const char* Operation) const
    {
        return Server.Calls(QString::fromLatin1(Operation)).size();
    }

    TlxSetupPlugins* FPage = nullptr;
};

}  // namespace

TEST_P(PluginsPage, ListsTheServersPlugins)
{
    Open(GetParam());
    ASSERT_EQ(Tree().RootNodeCount(), 4u);
    EXPECT_TRUE(Tree().isEnabled());
    EXPECT_EQ(Names(),
        (QStringList {QStringLiteral("Katastr nemovitostí"), QStringLiteral("Export do DXF"),
            QStringLiteral("Hlášení poruch vodovodu"),
            QStringLiteral("Synchronizace adres RÚIAN")}));
    EXPECT_EQ(Text(0, 1), QStringLiteral("2.10"));
    EXPECT_EQ(Text(2, 1), QStringLiteral("3.0"));
    EXPECT_EQ(Text(0, 2), QStringLiteral("automaticky"));
    EXPECT_EQ(Text(1, 2), QStringLiteral("ručně"));
    EXPECT_EQ(Text(0, 3), QStringLiteral("Spuštěn"));
    EXPECT_EQ(Image(0), TlxSetupPlugins::kActiveImage);
    EXPECT_EQ(Image(1), TlxSetupPlugins::kInactiveImage);
    EXPECT_EQ(Tree().DoGetNodeName(Row(1)), kDxf);

    // Nothing focused: only the new search may run.
    EXPECT_FALSE(Button("PluginRunBtn").isEnabled());
    EXPECT_FALSE(Button("PluginAutoRunBtn").isEnabled());
    EXPECT_FALSE(Button("PluginSetupBtn").isEnabled());
    EXPECT_TRUE(Button("sbtRefresh").isEnabled());

    Focus(kCadastre);
    EXPECT_TRUE(Info().startsWith(QStringLiteral("Načítá výměnný formát katastru")));
    EXPECT_EQ(Button("PluginRunBtn").text(), QStringLiteral("Zastavit"));
    EXPECT_EQ(Button("PluginAutoRunBtn").text(), QStringLiteral("Ručně"));
    // The set-up module is loaded only over the direct local connection.
    EXPECT_EQ(Button("PluginSetupBtn").isEnabled(), GetParam() == lkDirect);
    Focus(kDxf);
    EXPECT_EQ(Button("PluginRunBtn").text(), QStringLiteral("Spustit"));
    EXPECT_EQ(Button("PluginAutoRunBtn").text(), QStringLiteral("Automaticky"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// The names show whole at first, however long the desktop's font makes them; a width the user
// gives the column then stays.
TEST_F(PluginsPage, TheNamesShowWholeAtFirst)
{
    Server.Edit([](TTestServerState& State) {
        State.Plugins.Loaded[3].Item.ModuleName = QStringLiteral("Synchronizace adresních míst RÚIAN");
    });
    Open(lkDirect);
    const QAbstractItemView& View = Tree();
    EXPECT_GE(Tree().columnWidth(0), View.sizeHintForColumn(0));
    EXPECT_GT(Tree().columnWidth(0), 200);
    Tree().setColumnWidth(0, 150);
    Tick();
    EXPECT_EQ(Tree().columnWidth(0), 150);
}

TEST_P(PluginsPage, StartsStopsAndSwitchesTheAutomaticStart)
{
    Open(GetParam());
    Focus(kDxf);
    Click(Button("PluginRunBtn"));
    EXPECT_TRUE(OnServer(kDxf).Active);
    EXPECT_EQ(Image(1), TlxSetupPlugins::kActiveImage);
    EXPECT_EQ(Button("PluginRunBtn").text(), QStringLiteral("Zastavit"));
    Tick();
    EXPECT_EQ(Text(1, 3), QStringLiteral("Spuštěn"));
    EXPECT_EQ(FocusedId(), kDxf);

    Click(Button("PluginRunBtn"));
    EXPECT_FALSE(OnServer(kDxf).Active);
    EXPECT_EQ(Button("PluginRunBtn").text(), QStringLiteral("Spustit"));
    Tick();
    EXPECT_EQ(Text(1, 3), QStringLiteral("Zastaven"));

    Click(Button("PluginAutoRunBtn"));
    EXPECT_TRUE(OnServer(kDxf).AutoRun);
    EXPECT_EQ(Text(1, 2), QStringLiteral("automaticky"));
    EXPECT_EQ(Button("PluginAutoRunBtn").text(), QStringLiteral("Ručně"));
    Click(Button("PluginAutoRunBtn"));
    EXPECT_FALSE(OnServer(kDxf).AutoRun);
    EXPECT_EQ(Text(1, 2), QStringLiteral("ručně"));

    const std::vector<TJournalEntry> Starts = Server.Calls(QStringLiteral("PluginStart"));
    ASSERT_EQ(Starts.size(), 1u);
    EXPECT_EQ(Starts[0].Arg(u"PluginId").AsString(), kDxf);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(, PluginsPage, testing::Values(lkDirect, lkRemote), LoginKindName);

TEST_F(PluginsPage, PluginsComeAndGoBetweenTicksAndTheFocusStaysOnItsPlugin)
{
    Open(lkDirect);
    Focus(kFaults);
    // A plug-in installed on the server appears after a new search.
    Click(Button("sbtRefresh"));
    EXPECT_EQ(Names().size(), 5);
    EXPECT_EQ(Names().last(), QStringLiteral("Tisk do PDF"));
    EXPECT_EQ(FocusedId(), kFaults);

    // One before the focused plug-in goes: the focus follows its plug-in.
    Server.Edit(
        [](TTestServerState& State) { State.Plugins.Loaded.erase(State.Plugins.Loaded.begin()); });
    Tick();
    EXPECT_EQ(Names().size(), 4);
    EXPECT_EQ(Names().first(), QStringLiteral("Export do DXF"));
    EXPECT_EQ(FocusedId(), kFaults);
    EXPECT_EQ(Tree().SelectedCount(), 1u);
    EXPECT_TRUE(Tree().Store().Selected(Tree().FocusedNode()));

    // The focused plug-in goes: nothing stays focused, and no button acts on another one.
    Server.Edit([](TTestServerState& State) {
        State.Plugins.Loaded.erase(State.Plugins.Loaded.begin() + 1);
    });
    Tick();
    EXPECT_EQ(Names().size(), 3);
    EXPECT_FALSE(Tree().FocusedNode());
    EXPECT_FALSE(Button("PluginRunBtn").isEnabled());

    // A list document without plug-ins: an empty tree that stays enabled.
    Server.Edit([](TTestServerState& State) {
        State.Plugins.ListText = PluginListToXml({});
    });
    Tick();
    EXPECT_EQ(Tree().RootNodeCount(), 0u);
    EXPECT_TRUE(Tree().isEnabled());

    // No list at all (an empty text): an empty, disabled tree; a new search stays possible.
    Server.Edit([](TTestServerState& State) {
        State.Plugins.ListText.reset();
        State.Plugins.Loaded.clear();
    });
    Tick();
    EXPECT_EQ(Tree().RootNodeCount(), 0u);
    EXPECT_FALSE(Tree().isEnabled());
    EXPECT_TRUE(Button("sbtRefresh").isEnabled());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A plug-in whose state is no flag ("running") is listed as an inactive one at every tick; the list
// stays, and the odd state is written to the log once.
TEST_F(PluginsPage, AStateThatIsNoFlagIsAnInactivePlugin)
{
    Open(lkDirect);
    ASSERT_EQ(Tree().RootNodeCount(), 4u);
    ASSERT_EQ(Image(0), 199) << "the first sample plug-in runs";
    const TLogCapture Log;
    // An odd value is logged once in the life of the process: each run of the test has its own.
    static int Runs = 0;
    const QString Odd = ++Runs == 1 ? QStringLiteral("running") : QStringLiteral("running%1").arg(Runs);
    Server.Edit([&Odd](TTestServerState& State) {
        std::vector<TPluginItem> Items;
        for (const TTestPlugin& Plugin : State.Plugins.Loaded)
            Items.push_back(Plugin.Item);
        QString Text = PluginListToXml(Items);
        Text.replace(QStringLiteral("<active>true</active>"), QStringLiteral("<active>%1</active>").arg(Odd));
        State.Plugins.ListText = Text;
    });
    Tick();
    Tick();
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    ASSERT_EQ(Tree().RootNodeCount(), 4u);
    for (int Index = 0; Index < 4; ++Index)
        EXPECT_EQ(Image(Index), 202) << Index;
    EXPECT_EQ(Log.Lines().filter(QStringLiteral("PluginList")),
        QStringList {QStringLiteral("WRN: Odpověď serveru na PluginList, pole active: hodnota „%1“ se čte jako false.").arg(Odd)});
}

// "Přenačíst" asks the server to look for its plug-ins again and shows the list at once; a
// failure is shown with the server's text and leaves the list as it was.
TEST_F(PluginsPage, ReloadAsksTheServerToLookAgain)
{
    Open(lkDirect);
    Click(Button("sbtRefresh"));
    EXPECT_EQ(CallCount("PluginRefreshList"), 1u);
    EXPECT_EQ(Names().size(), 5);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    Server.InjectFault(QStringLiteral("PluginRefreshList"),
        TTestFault::SoapFault(QStringLiteral("Složku pluginů nelze číst.")));
    Click(Button("sbtRefresh"));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Složku pluginů nelze číst.")))
        << Messages[0].toStdString();
    EXPECT_EQ(Names().size(), 5);
    EXPECT_TRUE(Button("sbtRefresh").isEnabled());
}

TEST_F(PluginsPage, ATickWritesOnlyWhatChanged)
{
    Open(lkDirect);
    Focus(kFaults);
    int Told = 0;
    QObject::connect(&Tree().Model(), &QAbstractItemModel::layoutChanged, [&] { ++Told; });
    QObject::connect(&Tree().Model(), &QAbstractItemModel::modelReset, [&] { ++Told; });
    QObject::connect(&Tree().Model(), &QAbstractItemModel::dataChanged, [&] { ++Told; });
    Tick();
    EXPECT_EQ(Told, 0) << "an unchanged list changes nothing";

    Server.Edit([](TTestServerState& State) {
        State.Plugins.Loaded[1].Item.Status = QStringLiteral("Chyba při načítání");
    });
    Tick();
    EXPECT_GT(Told, 0);
    EXPECT_EQ(Text(1, 3), QStringLiteral("Chyba při načítání"));
    EXPECT_EQ(FocusedId(), kFaults);

    // A row the page changed itself shows the server's list again at the next tick, also when
    // that list stayed the same.
    Server.Edit([](TTestServerState& State) {
        std::vector<TPluginItem> Items;
        for (const TTestPlugin& Plugin : State.Plugins.Loaded)
            Items.push_back(Plugin.Item);
        State.Plugins.ListText = PluginListToXml(Items);
    });
    Tick();
    Click(Button("PluginAutoRunBtn"));
    EXPECT_EQ(Text(2, 2), QStringLiteral("ručně"));
    Tick();
    EXPECT_EQ(Text(2, 2), QStringLiteral("automaticky"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A tick that brings the focused plug-in's description unchanged leaves the info box alone, so a
// long description is laid out once and the reader keeps the place; a changed one is shown.
TEST_F(PluginsPage, ATickWithTheSameDescriptionLeavesTheInfoBoxAlone)
{
    Server.Edit([](TTestServerState& State) {
        State.Plugins.Loaded[2].Info = QStringLiteral("Porucha vodovodu. ").repeated(50'000);
    });
    Open(lkDirect);
    Focus(kFaults);
    Tick();
    ASSERT_TRUE(Info().startsWith(QStringLiteral("Porucha vodovodu.")));
    QSignalSpy Changes(FPage->findChild<QPlainTextEdit*>(QStringLiteral("PluginInfo")), &QPlainTextEdit::textChanged);
    Tick();
    Tick();
    EXPECT_EQ(Changes.count(), 0);
    Server.Edit([](TTestServerState& State) { State.Plugins.Loaded[2].Info = QStringLiteral("Nový popis"); });
    Tick();
    EXPECT_EQ(Changes.count(), 1);
    EXPECT_EQ(Info(), QStringLiteral("Nový popis"));
}

TEST_F(PluginsPage, NotConnectedShowsNothingAndAsksNothing)
{
    Open(lkNone);
    EXPECT_EQ(Tree().RootNodeCount(), 0u);
    EXPECT_FALSE(Tree().isEnabled());
    for (const char* Name : {"PluginRunBtn", "PluginAutoRunBtn", "PluginSetupBtn", "sbtRefresh"})
        EXPECT_FALSE(Button(Name).isEnabled()) << Name;
    EXPECT_TRUE(Info().isEmpty());
    EXPECT_EQ(CallCount("PluginList"), 0u);
}

TEST_F(PluginsPage, ServerFailuresLeaveThePageUsable)
{
    Open(lkDirect);
    // The window's own timer stays out: the server is broken only for the action, and the test
    // gives the ticks that follow it.
    StopWindowTimer();
    Focus(kDxf);
    for (const TServerFailure& Failure :
        ServerFailures(QStringLiteral("PluginStart"), QStringLiteral("Plugin nelze spustit."))) {
        SCOPED_TRACE(Failure.Name);
        Messages.clear();
        Failure.Break(Server);
        Click(Button("PluginRunBtn"));
        Mend();
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Chyba při komunikaci s Lumerixem - ")));
        EXPECT_TRUE(Messages[0].contains(Failure.Shown));
        // The plug-in is unchanged, and the next tick reloads again.
        EXPECT_EQ(Image(1), TlxSetupPlugins::kInactiveImage);
        EXPECT_EQ(Button("PluginRunBtn").text(), QStringLiteral("Spustit"));
        const size_t Loads = CallCount("PluginList");
        Tick();
        EXPECT_EQ(CallCount("PluginList"), Loads + 1);
    }

    // A failing reload keeps what the tree showed; a failing info goes into the info box.
    Messages.clear();
    Server.InjectFault(
        QStringLiteral("PluginList"), TTestFault::SoapFault(QStringLiteral("Seznam nelze.")));
    Server.InjectFault(
        QStringLiteral("PluginInfo"), TTestFault::SoapFault(QStringLiteral("Popis nelze.")));
    Tick();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Chyba při načítání tabulky pluginů - ")));
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Seznam nelze.")));
    EXPECT_EQ(Tree().RootNodeCount(), 4u);
    EXPECT_TRUE(Info().contains(QStringLiteral("Popis nelze.")));
    Mend();
    // A tick that succeeds ends that failure: the next one is told again.
    Tick();

    // A list the console cannot read is a failed reload too.
    Messages.clear();
    Server.Edit([](TTestServerState& State) {
        State.Plugins.Loaded.front().Item.ModuleName = QStringLiteral("Rozbitý");
    });
    Server.Edit([](TTestServerState& State) {
        State.Plugins.ListText
            = QStringLiteral("<?xml version=\"1.0\"?><l><p><auto-run>možná</auto-run></p></l>");
    });
    Tick();
    Server.Edit([](TTestServerState& State) { State.Plugins.ListText.reset(); });
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].startsWith(QStringLiteral("Chyba při načítání tabulky pluginů - ")));
    Messages.clear();
    Tick();
    EXPECT_EQ(Text(0, 0), QStringLiteral("Rozbitý"));
    Click(Button("PluginAutoRunBtn"));
    EXPECT_TRUE(OnServer(kDxf).AutoRun);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(PluginsPage, NoReloadWhileAStartIsUnderWay)
{
    Open(lkDirect);
    Focus(kAddresses);
    // The start's failure message is shown while the timer runs on: a tick then reloads nothing.
    Server.InjectFault(QStringLiteral("PluginStart"), TTestFault::SoapFault(QStringLiteral("Ne.")));
    size_t LoadsDuringMessage = 0;
    SetMessagePresenter([&](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        Messages.append(Text);
        const size_t Before = CallCount("PluginList");
        // The window's timer, from the message's own loop while the start's action shows it:
        // its check, and the page work that follows the check's answer, run out.
        TickFromLoop(*Window);
        EXPECT_TRUE(RunEventsUntil([this] { return !Window->Checking(); }));
        EXPECT_TRUE(RunFromLoop([] {}));
        EXPECT_TRUE(RunEventsUntil([this] { return !Window->Polling(); }));
        LoadsDuringMessage = CallCount("PluginList") - Before;
        return mrOk;
    });
    Click(Button("PluginRunBtn"));
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(LoadsDuringMessage, 0u);
    const size_t Before = CallCount("PluginList");
    Tick();
    EXPECT_EQ(CallCount("PluginList"), Before + 1);
}

TEST_F(PluginsPage, TheSetUpRunsOnlyOverTheDirectConnection)
{
    // A remote console sends nothing for the set-up: a double click only warns.
    Open(lkRemote);
    Focus(kCadastre);
    Server.ClearJournal();
    Act([&] { Tree().OnDblClick(); });
    EXPECT_EQ(Messages,
        QStringList {QStringLiteral("Nelze spustit administraci modulu ve vzdáleném přístupu")});
    EXPECT_EQ(CallCount("PluginSetup"), 0u);
    EXPECT_EQ(Server.Journal().size(), 0u);
}

TEST_F(PluginsPage, TheSetUpModuleOfTheFocusedPluginIsCalled)
{
    const QString Folder = FScratch.File(QStringLiteral("modules"));
    ASSERT_TRUE(QDir().mkpath(Folder));
    ASSERT_EQ(::chmod(QFile::encodeName(Folder).constData(), 0755), 0);
    const QString Module = Folder + QStringLiteral("/LxCadastre.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMERIX_TEST_PLUGIN_FOLDER "/Good.so"), Module));
    ASSERT_EQ(::chmod(QFile::encodeName(Module).constData(), 0755), 0);
    const QString Record = FScratch.File(QStringLiteral("record.txt"));
    qputenv("LUMERIX_TEST_PLUGIN_RECORD", QFile::encodeName(Record));

    Open(lkDirect);
    FPage->SetModuleFolder(Folder);
    Focus(kCadastre);
    Click(Button("PluginSetupBtn"));
    QFile Recorded(Record);
    ASSERT_TRUE(Recorded.open(QIODevice::ReadOnly));
    const QList<QByteArray> Line = Recorded.readAll().trimmed().split(' ');
    ASSERT_EQ(Line.size(), 3);
    EXPECT_EQ(Line[0], "good");
    EXPECT_EQ(Line[1].toULongLong(nullptr, 16), quintptr(FPage->window()));
    EXPECT_EQ(Line[2].toULongLong(nullptr, 16), quintptr(Window->Lumerix()));

    // A plug-in without a module in the folder: the warning names the reported file.
    Focus(kDxf);
    Messages.clear();
    Server.Edit([](TTestServerState& State) {
        State.Plugins.Loaded[1].Item.FileName = QStringLiteral("LxDxf.dll");
    });
    Tick();
    Click(Button("PluginSetupBtn"));
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Modul pluginu LxDxf.dll nebyl nalezen!")});
    qunsetenv("LUMERIX_TEST_PLUGIN_RECORD");
}

TEST_F(PluginsPage, KeepsThePanelHeightInItsSettings)
{
    Open(lkDirect);
    TMemIniFile Settings;
    FPage->SaveConfiguration(Settings);
    EXPECT_EQ(Settings.ReadInteger(
                  QStringLiteral("TlxSetupPlugins"), QStringLiteral("PluginPanel.Height"), 0),
        120);
    Settings.WriteInteger(
        QStringLiteral("TlxSetupPlugins"), QStringLiteral("PluginPanel.Height"), 160);
    Act([&] { FPage->LoadConfiguration(Settings); });
    TMemIniFile Saved;
    FPage->SaveConfiguration(Saved);
    EXPECT_EQ(Saved.ReadInteger(
                  QStringLiteral("TlxSetupPlugins"), QStringLiteral("PluginPanel.Height"), 0),
        160);
}

// Clicks through the window at each plug-in's picture as it is drawn: it only chooses the plug-in,
// whose buttons then name what they would do to it; nothing changes on the server.
TEST_F(PluginsPage, AClickOnAPluginsPictureOnlyChoosesIt)
{
    const TConsolePictures Pictures;
    Open(lkDirect);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Focus(kFaults);
    Server.ClearJournal();
    for (int Index = 0; Index < int(Tree().RootNodeCount()); ++Index) {
        SCOPED_TRACE(Index);
        ClickDrawn(Tree(), Row(Index), 0, hiOnNormalIcon);
        // The choice reads the plug-in's description; the page takes the next click once it has.
        SettleWindow(*Window);
        const QString Id = Tree().DoGetNodeName(Row(Index));
        EXPECT_EQ(FocusedId(), Id);
        EXPECT_EQ(Button("PluginRunBtn").text(), OnServer(Id).Active ? "Zastavit" : "Spustit");
    }
    EXPECT_EQ(ChangingCalls(Server), QStringList());
}

// "Spustit" pressed again while the start waits for the server (the button still reads
// "Spustit"): the plug-in is started once and stays started.
TEST_P(PluginsPage, ASecondPressOfStartWhileTheStartWaitsLeavesThePluginStarted)
{
    Open(GetParam());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Focus(kDxf);
    SettleWindow(*Window);
    ASSERT_FALSE(OnServer(kDxf).Active);
    QToolButton& Run = Button("PluginRunBtn");
    ASSERT_EQ(Run.text(), QStringLiteral("Spustit"));
    const QPoint At = WindowPoint(Run);
    Server.ClearJournal();
    bool ReadStart = false;
    const auto Again = [&] {
        ReadStart = Run.text() == QStringLiteral("Spustit");
        ClickWindowAt(*Window, At);
    };
    EXPECT_TRUE(GiveWhileServerHolds(Server, QStringLiteral("PluginStart"), Again, [&] { ClickWindowAt(*Window, At); }));
    SettleWindow(*Window);
    EXPECT_TRUE(ReadStart);
    EXPECT_EQ(ChangingCalls(Server), QStringList({"PluginStart"}));
    EXPECT_TRUE(OnServer(kDxf).Active);
    EXPECT_EQ(Run.text(), QStringLiteral("Zastavit"));
}
