#include "pages/server/TlxSetupServer.h"

#include "foundation/DrawnText.h"
#include "pages/about/TlxAbout.h"
#include "pages/server/TlxServerModel.h"
#include "tests/pages/PageClicks.h"
#include "tests/pages/PageFixture.h"
#include "tests/support/ShownAsText.h"
#include "tests/support/TestSupport.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/controls/TcrNavBar.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/trees/TcrCustomTreeView.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <sys/stat.h>

namespace {

class ServerPage : public TPageFixture
{
protected:
    TlxSetupServer* Open(TLoginKind Kind)
    {
        TlxSetupServer* Page = nullptr;
        OpenConsole(Kind, {[&](QWidget* Owner) { return Page = new TlxSetupServer(Owner); }});
        return Page;
    }
    template <class T> static T& Control(TlxSetupServer& Page, const char* Name)
    {
        T* Found = Page.findChild<T*>(QString::fromLatin1(Name));
        if (!Found)
            throw std::runtime_error(Name);
        return *Found;
    }
    static QString Text(TlxSetupServer& Page, const char* Name) { return Control<QLabel>(Page, Name).text(); }
    static QToolButton& Button(TlxSetupServer& Page, const char* Name) { return Control<QToolButton>(Page, Name); }
    static TcrTreeView& Tree(TlxSetupServer& Page) { return Control<TcrTreeView>(Page, "StatsTree"); }
    QStringList Operations() const
    {
        QStringList Names;
        for (const TJournalEntry& Entry : Server.Journal())
            Names.append(Entry.Operation);
        return Names;
    }
    // The statistics of the tests: two groups of counters that do not grow by themselves.
    void SetStatistics(std::vector<TTestStatistic> Statistics)
    {
        Server.Edit([&](TTestServerState& State) {
            for (TTestStatistic& Group : Statistics)
                for (TTestStatistic& Counter : Group.Children)
                    Counter.PerSecond = 0;
            State.ServerPage.Statistics = Statistics;
        });
    }
    // Some pixel of the widget as drawn has about that colour.
    static bool DrawnIn(QWidget& Widget, const QColor& Color)
    {
        const QImage Image = Widget.grab().toImage();
        for (int Y = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X) {
                const QColor Pixel = Image.pixelColor(X, Y);
                if (std::abs(Pixel.red() - Color.red()) + std::abs(Pixel.green() - Color.green())
                        + std::abs(Pixel.blue() - Color.blue()) < 24)
                    return true;
            }
        return false;
    }
    static QString Cell(TcrTreeView& Tree, TVtNode Node, int Column)
    {
        return StatisticsCellText(Tree.Store().NodeData<TStatisticsNode>(Node), Column);
    }
};

}  // namespace

TEST_F(ServerPage, ShowAsksTheServerInItsOrderAndShowsTheAnswers)
{
    TlxSetupServer* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Server.ClearJournal();
    Messages.clear();
    Page->DoOnShow();
    QStringList Expected = {"ServerName", "ServerIsService"};
    for (int Module = 0; Module < 5; ++Module)
        Expected << "ServerModuleState" << "ServerModuleStateMsg";
    Expected << "GetSSLServerSettings" << "ServerIp" << "ServerComputerName" << "ServerBuildTime" << "ServerPlatform"
             << "GetSmtpSettings" << "ServerIsSingle" << "ServerIsSingle" << "GetStatistics";
    EXPECT_EQ(Operations(), Expected);
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();

    EXPECT_EQ(Control<QLineEdit>(*Page, "lblServerId").text(), QStringLiteral(" (Ukázkový server Lumerix) - service"));
    EXPECT_EQ(Control<QLineEdit>(*Page, "CompNameEdi").text(), QStringLiteral("GIS-SERVER"));
    EXPECT_EQ(Text(*Page, "LblBuildTime"), QStringLiteral("18.03.2024"));
    EXPECT_EQ(Text(*Page, "WmsStateEdi"), QStringLiteral("Modul WMS je zastaven správcem."));
    EXPECT_FALSE(DrawnIn(Control<QLabel>(*Page, "WmsStateEdi"), QColor(0, 0x80, 0)));
    EXPECT_TRUE(DrawnIn(Control<QLabel>(*Page, "DataStateEdi"), QColor(0, 0x80, 0)));
    EXPECT_EQ(Text(*Page, "SMTPAddressLbl"), QStringLiteral("smtp.mesto-ukazka.cz"));
    EXPECT_EQ(Text(*Page, "SMTPPortLbl"), QStringLiteral("587"));
    EXPECT_EQ(Tree(*Page).RootNodeCount(), 3u);
    for (const char* Name : {"DataSetupBtn", "AppSetupBtn", "PortableSetupBtn", "RemoteAccessBtn", "btnSSLSetup",
             "SMTPSetupBtn", "ShowLogBtn", "SaveLogBtn", "ClearBtn"}) {
        SCOPED_TRACE(Name);
        EXPECT_TRUE(Button(*Page, Name).isEnabled());
    }

    // A single server has no data or portable server to set up.
    Server.Edit([](TTestServerState& State) { State.ServerIsSingle = true; });
    Page->DoOnShow();
    EXPECT_FALSE(Button(*Page, "DataSetupBtn").isEnabled());
    EXPECT_FALSE(Button(*Page, "PortableSetupBtn").isEnabled());
    EXPECT_TRUE(Button(*Page, "PortableSetupBtn").isHidden());
    EXPECT_TRUE(Button(*Page, "AppSetupBtn").isEnabled());
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(ServerPage, StatisticsTreeKeepsNodesExpansionAndSelectionAcrossTicks)
{
    SetStatistics(MakeStatistics(3, 4));
    TlxSetupServer* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    TcrTreeView& Stats = Tree(*Page);
    ASSERT_EQ(Stats.RootNodeCount(), 3u);
    const TVtNode First = Stats.Store().Child(TVtNode(), 0);
    const TVtNode Second = Stats.Store().Child(TVtNode(), 1);
    const TVtNode Chosen = Stats.Store().Child(Second, 2);
    EXPECT_TRUE(Stats.Store().Expanded(First));
    EXPECT_EQ(Cell(Stats, Chosen, 0), QStringLiteral("Počítadlo 2.3"));
    EXPECT_EQ(Cell(Stats, Chosen, 1), QStringLiteral("2 za sekundu"));
    EXPECT_EQ(Cell(Stats, Stats.Store().Child(Second, 1), 1), QStringLiteral("1001"));
    Stats.Store().SetExpanded(First, false);
    Stats.SetFocusedNode(Chosen);
    Stats.Store().SetSelected(Chosen, true);

    // New values, the same shape: one call a tick, and every node stays as the user left it.
    Server.Edit([](TTestServerState& State) { State.ServerPage.Statistics[1].Children[1].Value = 5000; });
    Server.ClearJournal();
    Tick();
    EXPECT_EQ(Server.Calls(QStringLiteral("GetStatistics")).size(), 1u);
    EXPECT_EQ(Operations(), QStringList({"IsRunning", "GetStatistics"}));
    EXPECT_EQ(Stats.Store().Child(TVtNode(), 1), Second);
    EXPECT_EQ(Stats.Store().Child(Second, 2), Chosen);
    EXPECT_FALSE(Stats.Store().Expanded(First));
    EXPECT_EQ(Stats.FocusedNode(), Chosen);
    EXPECT_TRUE(Stats.Store().Selected(Chosen));
    EXPECT_EQ(Cell(Stats, Stats.Store().Child(Second, 1), 1), QStringLiteral("5000"));

    // The collapsed group gains a counter: it opens; the others stay.
    Server.Edit([](TTestServerState& State) {
        TTestStatistic Added;
        Added.Name = QStringLiteral("new");
        Added.Value = 1;
        State.ServerPage.Statistics[0].Children.push_back(Added);
    });
    Tick();
    EXPECT_TRUE(Stats.Store().Expanded(First));
    EXPECT_EQ(Stats.Store().ChildCount(First), 5u);
    EXPECT_EQ(Stats.FocusedNode(), Chosen);
    EXPECT_TRUE(Stats.Store().Selected(Chosen));
}

// A tick whose statistics fail fills the tree from no document: the old numbers go, the failure
// is told, and the next answer fills the tree again.
TEST_F(ServerPage, AFailedStatisticsTickEmptiesTheTree)
{
    SetStatistics(MakeStatistics(2, 3));
    TlxSetupServer* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    ASSERT_EQ(Tree(*Page).RootNodeCount(), 2u);
    Messages.clear();
    Server.InjectFault(QStringLiteral("GetStatistics"), TTestFault::SoapFault(QStringLiteral("Statistika nejde")));
    Tick();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Statistika nejde"))) << Messages[0].toStdString();
    EXPECT_EQ(Tree(*Page).RootNodeCount(), 0u);
    Mend();
    Tick();
    EXPECT_EQ(Tree(*Page).RootNodeCount(), 2u);
}

TEST_F(ServerPage, RemoteConnectionSendsNothingReservedAndSaysWhy)
{
    TlxSetupServer* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    for (const char* Name : {"RemoteAccessBtn", "btnSSLSetup"}) {
        SCOPED_TRACE(Name);
        EXPECT_FALSE(Button(*Page, Name).isEnabled());
        EXPECT_TRUE(Button(*Page, Name).toolTip().contains(QStringLiteral("Přímý přístup")));
    }
    // The settings editors open read-only there, and say so.
    EXPECT_TRUE(Button(*Page, "AppSetupBtn").isEnabled());
    EXPECT_TRUE(Button(*Page, "AppSetupBtn").toolTip().contains(QStringLiteral("jen ke čtení")));
    EXPECT_TRUE(Button(*Page, "SMTPSetupBtn").isEnabled());

    const TCancelDialogs Cancel;
    Act([&] { Page->btnSSLSetupClick(); });
    Act([&] { Page->RemoteAccessBtnClick(); });
    Act([&] { Page->SMTPSetupBtnClick(); });
    Act([&] { Page->DataSetupBtnClick(); });
    Act([&] { Page->AppSetupBtnClick(); });
    Act([&] { Page->PortableSetupBtnClick(); });
    Tick();
    for (const TJournalEntry& Entry : Server.Journal()) {
        SCOPED_TRACE(Entry.Operation.toStdString());
        EXPECT_NE(Entry.Session, skDirect);
        EXPECT_FALSE(Entry.Operation.startsWith(QStringLiteral("Set")) && Entry.Operation != QStringLiteral("SetSmtpSettings"));
        EXPECT_FALSE(Entry.Operation.startsWith(QStringLiteral("RemoteAccess")));
    }
    EXPECT_TRUE(Server.Calls(QStringLiteral("SetSmtpSettings")).empty());  // the dialog was cancelled
    EXPECT_FALSE(Server.Calls(QStringLiteral("GetStatistics")).empty());
    EXPECT_EQ(Server.Calls(QStringLiteral("GetStatistics")).back().Session, skRemote);
}

TEST_F(ServerPage, CancelledOrUnreadableSettingsSendNothing)
{
    TlxSetupServer* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    Messages.clear();
    const TCancelDialogs Cancel;
    Click(Button(*Page, "SMTPSetupBtn"));
    Click(Button(*Page, "btnSSLSetup"));
    EXPECT_EQ(Cancel.Count(), 2);
    Server.InjectFault(QStringLiteral("GetSSLServerSettings"), TTestFault::SoapFault(QStringLiteral("Nečitelné")));
    Click(Button(*Page, "btnSSLSetup"));
    EXPECT_EQ(Messages.back(), ServerFault("GetSSLServerSettings", QStringLiteral("Nečitelné")));
    EXPECT_TRUE(Server.Calls(QStringLiteral("SetSSLServerSettings")).empty());
    EXPECT_TRUE(Server.Calls(QStringLiteral("SetSmtpSettings")).empty());
    EXPECT_TRUE(Button(*Page, "btnSSLSetup").isEnabled());
}

TEST_F(ServerPage, LogIsShownSavedAndCleared)
{
    Server.Edit([](TTestServerState& State) {
        State.ServerName = QStringLiteral("ALFA/BETA");
        State.ServerPage.Log = {QStringLiteral("první řádek"), QStringLiteral("druhý ☃")};
        State.ServerPage.LogLinePerSecond = false;
    });
    TlxSetupServer* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);

    QString Shown;
    bool ReadOnly = false;
    OnNextDialog([&](QDialog& Dialog) {
        auto* Memo = Dialog.findChild<QPlainTextEdit*>();
        ASSERT_NE(Memo, nullptr);
        Shown = Memo->toPlainText();
        ReadOnly = Memo->isReadOnly();
    });
    Click(Button(*Page, "ShowLogBtn"));
    EXPECT_TRUE(NextDialogAnswered());
    EXPECT_EQ(Shown, QStringLiteral("první řádek\r\ndruhý ☃\r\n").replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_TRUE(ReadOnly);

    QString Preset;
    const QString Target = FScratch.File(QStringLiteral("saved.log"));
    // An earlier file of the user's, readable by others: the saved log keeps its mode.
    {
        QFile Earlier(Target);
        ASSERT_TRUE(Earlier.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::setPermissions(Target, QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    Page->ChooseLogFile = [&](const QString& Proposed) {
        Preset = Proposed;
        return Target;
    };
    Click(Button(*Page, "SaveLogBtn"));
    EXPECT_EQ(Preset, QStringLiteral("ALFA_BETA_main.log"));
    QFile Saved(Target);
    ASSERT_TRUE(Saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(Saved.readAll(), QStringLiteral("první řádek\r\ndruhý ☃\r\n").toUtf8());
    Saved.close();
    EXPECT_EQ(QFile::permissions(Target) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
        QFileDevice::ReadGroup | QFileDevice::ReadOther);

    // A cancelled dialog asks for no log; a file that cannot be written is reported.
    Server.ClearJournal();
    Page->ChooseLogFile = [](const QString&) { return QString(); };
    Click(Button(*Page, "SaveLogBtn"));
    EXPECT_TRUE(Server.Calls(QStringLiteral("LogShow")).empty());
    Messages.clear();
    Page->ChooseLogFile = [&](const QString&) { return FScratch.File(QStringLiteral("no/such/folder/x.log")); };
    Click(Button(*Page, "SaveLogBtn"));
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("x.log")));

    Click(Button(*Page, "ClearBtn"));
    EXPECT_EQ(Server.Calls(QStringLiteral("LogClear")).size(), 1u);
    EXPECT_TRUE(Server.Edit([](TTestServerState& State) { return State.ServerPage.Log.isEmpty(); }));
}

// The saved log over a link replaces the file the link names (the one the user picked), the link
// staying, and a log that cannot be written whole (a size limit, as a full disk) leaves the
// earlier file as it was and is told once.
TEST_F(ServerPage, ASavedLogGoesToTheFileALinkNamesAndNeverLeavesACutFile)
{
    Server.Edit([](TTestServerState& State) {
        State.ServerPage.Log = {QStringLiteral("první řádek"), QStringLiteral("druhý")};
        State.ServerPage.LogLinePerSecond = false;
    });
    TlxSetupServer* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    const QString Target = FScratch.File(QStringLiteral("mine.txt"));
    {
        QFile File(Target);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("moje\n");
    }
    const QString Saved = FScratch.File(QStringLiteral("saved.log"));
    ASSERT_TRUE(QFile::link(Target, Saved));
    Page->ChooseLogFile = [&](const QString&) { return Saved; };
    Click(Button(*Page, "SaveLogBtn"));
    EXPECT_TRUE(QFileInfo(Saved).isSymLink());
    const QByteArray Before = FScratch.Bytes(QStringLiteral("mine.txt"));
    EXPECT_EQ(Before, QStringLiteral("první řádek\r\ndruhý\r\n").toUtf8());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    Server.Edit([](TTestServerState& State) {
        State.ServerPage.Log = {QString(5000, QLatin1Char('x'))};
    });
    {
        const TFileSizeLimit Limit(Before.size());
        Click(Button(*Page, "SaveLogBtn"));
    }
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("saved.log"))
        && Messages[0].contains(QStringLiteral("nelze uložit: soubor by byl příliš velký")))
        << Messages[0].toStdString();
    EXPECT_EQ(FScratch.Bytes(QStringLiteral("mine.txt")), Before);
    EXPECT_TRUE(QFileInfo(Saved).isSymLink());
}

TEST_F(ServerPage, FaultsLeaveThePageUsable)
{
    SetStatistics(MakeStatistics(2, 3));
    TlxSetupServer* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    for (const TServerFailure& Failure : ServerFailures(QStringLiteral("GetStatistics"), QStringLiteral("Statistika nejde"))) {
        SCOPED_TRACE(Failure.Name);
        Messages.clear();
        Failure.Break(Server);
        Page->FillStatistics();
        EXPECT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages.value(0).contains(Failure.Shown));
        Mend();
        Page->FillStatistics();
        EXPECT_EQ(Tree(*Page).RootNodeCount(), 2u);
    }

    // A failure in the full refresh ends it there: what came before shows the new answers.
    Server.Edit([](TTestServerState& State) { State.ServerName = QStringLiteral("GAMA"); });
    Server.InjectFault(QStringLiteral("ServerIp"), TTestFault::SoapFault(QStringLiteral("IP nejde")));
    Messages.clear();
    Page->DoOnShow();
    EXPECT_EQ(Messages, QStringList({ServerFault("ServerIp", QStringLiteral("IP nejde"))}));
    EXPECT_EQ(Control<QLineEdit>(*Page, "lblServerId").text(), QStringLiteral(" (GAMA) - service"));
    EXPECT_EQ(Tree(*Page).RootNodeCount(), 2u);
    Mend();
    Messages.clear();
    for (const auto& [Name, Operation] : {std::pair {"ShowLogBtn", "LogShow"}, std::pair {"ClearBtn", "LogClear"}}) {
        Server.InjectFault(QString::fromLatin1(Operation), TTestFault::SoapFault(QStringLiteral("Nejde")));
        Messages.clear();
        Click(Button(*Page, Name));
        EXPECT_EQ(Messages, QStringList({ServerFault(Operation, QStringLiteral("Nejde"))}));
        Mend();
    }
    Page->DoOnShow();
    EXPECT_EQ(Control<QLineEdit>(*Page, "IpEdi").text(), QStringLiteral("127.0.0.1"));
}

TEST_F(ServerPage, ALostConnectionClearsThePageAtTheNextTick)
{
    TlxSetupServer* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    ASSERT_GT(Tree(*Page).RootNodeCount(), 0u);
    Server.SetDown(true);
    Tick();
    Tick();
    EXPECT_FALSE(Window->Connected());
    EXPECT_EQ(Tree(*Page).RootNodeCount(), 0u);
    EXPECT_TRUE(Control<QLineEdit>(*Page, "lblServerId").text().isEmpty());
    EXPECT_EQ(Control<QLineEdit>(*Page, "IpEdi").text(), QStringLiteral("-"));
    EXPECT_EQ(Text(*Page, "lblSSLState"), QStringLiteral("-"));
    EXPECT_EQ(Text(*Page, "LblBuildTime"), QStringLiteral("18.03.2024"));  // the last server's
    EXPECT_EQ(Text(*Page, "lblPlatform"), QStringLiteral("Linux x86_64"));
    for (const char* Name : {"DataSetupBtn", "AppSetupBtn", "PortableSetupBtn", "RemoteAccessBtn", "btnSSLSetup",
             "SMTPSetupBtn", "ShowLogBtn", "SaveLogBtn", "ClearBtn"}) {
        SCOPED_TRACE(Name);
        EXPECT_FALSE(Button(*Page, Name).isEnabled());
    }
    Mend();
}

TEST_F(ServerPage, APortableModuleTheServerLacksReadsNepodporovanoInRedAndTheRefreshGoesOn)
{
    Server.Edit([](TTestServerState& State) { State.Modules[smPortable].Supported = false; });
    TlxSetupServer* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(Text(*Page, "PortableStateEdi"), QStringLiteral("nepodporováno"));
    EXPECT_TRUE(DrawnIn(Control<QLabel>(*Page, "PortableStateEdi"), QColor(0xFF, 0, 0)));
    EXPECT_EQ(Control<QLineEdit>(*Page, "IpEdi").text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Text(*Page, "SMTPPortLbl"), QStringLiteral("587"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

TEST_F(ServerPage, SslOkSendsTheConsolesSslAddressAndTellsOfARestartOnlyForAChangedUse)
{
    TlxSetupServer* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(Text(*Page, "lblSSLState"), QStringLiteral("povoleno"));
    EXPECT_EQ(Text(*Page, "lblSSLCertificate"), QStringLiteral("server.pem"));
    EXPECT_EQ(Text(*Page, "lblSSLPrivateKey"), QStringLiteral("server-key.txt"));
    Window->Connection().SSLUrl = QStringLiteral("https://gis-server:8443");
    Server.Edit([](TTestServerState& State) { State.Settings.Ssl.DirectSSLUrl = QStringLiteral("https://jinde:1"); });

    // "Použít zabezpečený server" changes: the notice, then the settings with the password kept.
    const struct
    {
        const char* Name;
        QStringList Told;
    } Rounds[] = {
        {"use changed", {QStringLiteral("Změna použití SSL se projeví po restartu aplikace!")}},
        {"use kept", {}},
    };
    for (const auto& Round : Rounds) {
        SCOPED_TRACE(Round.Name);
        Messages.clear();
        OnNextDialog([](QDialog& Shown) {
            Shown.findChild<TcrCheckBox*>(QStringLiteral("chbSSLOptions"))->SetChecked(false);
            Shown.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        });
        Click(Button(*Page, "btnSSLSetup"));
        EXPECT_TRUE(NextDialogAnswered());
        EXPECT_EQ(Messages, Round.Told);
        const TSSLSettings Stored = Server.Edit([](TTestServerState& State) { return State.Settings.Ssl; });
        EXPECT_FALSE(Stored.Active);
        EXPECT_EQ(Stored.SSLCertificate, QStringLiteral("/etc/lumerix/ssl/server.pem"));
        EXPECT_EQ(Stored.Password, QStringLiteral("ukazkove-heslo-ssl"));
        EXPECT_EQ(Stored.DirectSSLUrl, QStringLiteral("https://gis-server:8443"));
        EXPECT_EQ(Text(*Page, "lblSSLState"), QStringLiteral("zakázáno"));
        EXPECT_EQ(Text(*Page, "lblSSLCertificate"), QStringLiteral("server.pem"));
    }
    EXPECT_EQ(Server.Calls(QStringLiteral("SetSSLServerSettings")).size(), 2u);
}

TEST_F(ServerPage, SmtpOkSendsTheEditedSettingsAndShowsThem)
{
    TlxSetupServer* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    // What the server answers, and the host the editor opens with (none: it does not open).
    const struct
    {
        const char* Name;
        std::optional<QString> Answer;
        std::optional<QString> Opened;
    } Cases[] = {
        {"settings", std::nullopt, QStringLiteral("smtp.mesto-ukazka.cz")},
        {"none yet", QString(), QString()},
        {"damaged", QStringLiteral("<smtp-settings><host>"), std::nullopt},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Server.Edit([&](TTestServerState& State) {
            State.Settings.Smtp = {QStringLiteral("smtp.mesto-ukazka.cz"), 587, utUseRequireTLS};
            State.Settings.SmtpText = Case.Answer;
        });
        Server.ClearJournal();
        Messages.clear();
        std::optional<QString> Opened;
        OnNextDialog([&](QDialog& Shown) {
            auto* Host = Shown.findChild<TcrEdit*>(QStringLiteral("HostEdi"));
            Opened = Host->text();
            Host->setText(QStringLiteral("posta.mesto.cz"));
            Shown.findChild<TcrNumericEdit*>(QStringLiteral("PortEdi"))->setText(QStringLiteral("465"));
            Shown.findChild<TcrComboBox*>(QStringLiteral("UseTlsEdi"))->SetItemIndex(utUseImplicitTLS);
            Shown.findChild<QToolButton*>(QStringLiteral("OkBtn"))->click();
        });
        Click(Button(*Page, "SMTPSetupBtn"));
        EXPECT_EQ(Opened, Case.Opened);
        if (!Case.Opened) {
            EXPECT_EQ(Messages, QStringList({QStringLiteral("Odpověď serveru na GetSmtpSettings není platný dokument XML.")}));
            EXPECT_TRUE(Server.Calls(QStringLiteral("SetSmtpSettings")).empty());
            continue;
        }
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        const TSmtpSettings Stored = Server.Edit([](TTestServerState& State) { return State.Settings.Smtp; });
        EXPECT_EQ(Stored.Host, QStringLiteral("posta.mesto.cz"));
        EXPECT_EQ(Stored.Port, 465);
        EXPECT_EQ(Stored.UseTLS, utUseImplicitTLS);
        EXPECT_EQ(Text(*Page, "SMTPAddressLbl"), QStringLiteral("posta.mesto.cz"));
        EXPECT_EQ(Text(*Page, "SMTPPortLbl"), QStringLiteral("465"));
        EXPECT_EQ(Text(*Page, "SMTPUseLbl"), SmtpUseTLSCaptions[utUseImplicitTLS]);
    }
}

TEST_F(ServerPage, AFailedLogReadIsShownWithoutTheHourglass)
{
    TlxSetupServer* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    bool Hourglass = true;
    SetMessagePresenter([&](TAniDialogType, TMsgAlign, const QString&, const QString& Text, int) {
        Hourglass = QGuiApplication::overrideCursor() != nullptr;
        Messages.append(Text);
        return mrOk;
    });
    Server.InjectFault(QStringLiteral("LogShow"), TTestFault::SoapFault(QStringLiteral("Log nejde")));
    Click(Button(*Page, "ShowLogBtn"));
    EXPECT_EQ(Messages, QStringList({ServerFault("LogShow", QStringLiteral("Log nejde"))}));
    EXPECT_FALSE(Hourglass);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The labels show the server's texts, and again in their hints, as text: 17 nested tables would
// cost Qt hours to lay out, and an image of a pipe would block the window for good while Qt waited
// to read it. A long text shows its drawn part: 300 000 characters cost two seconds at each hover.
TEST_F(ServerPage, TheServersTextsInHintsAreShownAsText)
{
    TScratchDir Scratch;
    const QString Pipe = Scratch.File(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Pipe).constData(), 0600), 0);
    const QString Tables = QStringLiteral("<table><tr><td>").repeated(17) + QStringLiteral("x");
    const QString Image = QStringLiteral("<img src=\"") + Pipe + QStringLiteral("\">");
    Server.Edit([&](TTestServerState& State) {
        State.ServerPlatform = Tables;
        State.Modules[smData].Message = Image;
        State.Settings.Ssl.SSLCertificate
            = QStringLiteral("C:\\certs\\") + Tables;  // the name is shown
        State.Settings.Smtp.Host = Tables + Image + QString(300'000, QLatin1Char('h'));
    });
    TlxSetupServer* Page = Open(lkDirect);
    ASSERT_NE(Page, nullptr);
    const std::pair<const char*, QString> Labels[] = {{"lblPlatform", Tables},
        {"DataStateEdi", Image}, {"lblSSLCertificate", Tables},
        {"SMTPAddressLbl", DrawnText(Tables + Image + QString(300'000, QLatin1Char('h')))}};
    for (const auto& [Name, Shown] : Labels) {
        SCOPED_TRACE(Name);
        QLabel& Label = Control<QLabel>(*Page, Name);
        EXPECT_EQ(Label.text(), Shown);
        // Resting the mouse on the label shows its hint as Qt shows a tool tip.
        QHelpEvent Help(QEvent::ToolTip, QPoint(1, 1), Label.mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(&Label, &Help);
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_TRUE(ShownAsText(QToolTip::text(), Shown));
        QToolTip::hideText();
    }
}

// "SMTP nastavení" reads the settings as the page's action before its dialog shows. A pick in the
// connection list while that read waits acts at once: the login waits for the action, which runs
// on in the session it began in (its dialog, cancelled here, sends nothing), and then logs in.
TEST_F(ServerPage, APickInTheConnectionListWhileTheSmtpReadWaitsLogsInOnceTheActionHasEnded)
{
    TlxSetupServer* Page = Open(lkRemote);
    ASSERT_NE(Page, nullptr);
    auto* Connections = Window->findChild<QComboBox*>(QStringLiteral("ConnectEdi"));
    ASSERT_NE(Connections, nullptr);
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Connections->setFocus();
    Server.ClearJournal();
    const TCancelDialogs Dialogs;
    EXPECT_TRUE(GiveWhileServerHolds(Server, QStringLiteral("GetSmtpSettings"),
        [&] { QTest::keyClick(Window->windowHandle(), Qt::Key_Up); },
        [&] { ClickWindowAt(*Window, WindowPoint(Button(*Page, "SMTPSetupBtn"))); }));
    SettleWindow(*Window);
    EXPECT_EQ(Dialogs.Count(), 1);
    EXPECT_TRUE(Window->Connected());
    EXPECT_TRUE(Window->FullAccess());
    QStringList Order;
    for (const TJournalEntry& Entry : Server.Journal())
        if (Entry.Operation == "GetSmtpSettings" || Entry.Operation == "DirectConnect")
            Order << Entry.Operation;
    // The page's showing in the new session reads the settings again.
    EXPECT_EQ(Order.mid(0, 2), (QStringList {"GetSmtpSettings", "DirectConnect"}));
    EXPECT_TRUE(Server.Calls(QStringLiteral("SetSmtpSettings")).empty());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
}

// "Zavřít" while one of the action's reads is held: the question that opens after the first one,
// and the dialog after the second, are waits of the action, so that the close waits for them with
// the window live, and the close that cannot wait longer closes the one left open, names the
// action and sends nothing more for it. The test answers each dialog from the event loop it shows
// in: a dialog that ran a loop of its own would have the close run under it, and the test's checks
// there.
TEST_F(ServerPage, TheCloseWaitsForTheActionsQuestionAndClosesWhatItLeavesOpen)
{
    struct TCase
    {
        const char* Name;
        const char* Held;  // the read that "Zavřít" comes under
        QStringList Dialogs;  // the dialogs that show: the question, which is answered "Ano", and
                              // the settings after it; the close leaves the last one open
        QStringList Calls;  // the action's calls
    };
    const QStringList Both {"TAniDialog", "TInputEditDlg"};
    const QStringList Reads {"ClientDataTable", "GetDataServerSettings"};
    const TCase Cases[] = {
        {"question left open", "ClientDataTable", {"TAniDialog"}, {"ClientDataTable"}},
        {"dialog left open", "ClientDataTable", Both, Reads},
        {"\"Ano\", then \"Zavřít\" under the settings' read", "GetDataServerSettings", Both, Reads},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TlxSetupServer* Page = Open(lkDirect);
        ASSERT_NE(Page, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        Window->CloseWaitMs = 60000;
        Server.ClearJournal();
        SetMessagePresenter({});  // the question is the real one, the user answers it
        QStringList Shown;
        bool Closing = false;
        const TCancelDialogs Dialogs([&](QDialog& Dialog) {
            const QPointer<QDialog> Open(&Dialog);  // gone with the action that showed it
            Shown << QString::fromLatin1(Dialog.metaObject()->className());
            if (Closing) {
                // The close asked once more meanwhile, as its own recheck asks it, waits on.
                EXPECT_TRUE(RunFromLoop([this] { Window->close(); }));
                EXPECT_TRUE(Window->isVisible()) << "the close did not wait for " << Shown.last().toStdString();
            }
            if (Open && Shown.size() < Case.Dialogs.size()) {
                QTest::keyClick(Open, Qt::Key_A);
                return;
            }
            RecordMessages();
            Window->CloseWaitMs = 0;
            EXPECT_TRUE(RunEventsUntil([this] { return !Window->isVisible(); }));
            EXPECT_TRUE(!Open || !Open->isVisible()) << "the close left the dialog open";
        });
        Server.InjectFault(QString::fromLatin1(Case.Held), TTestFault::Delay(60000).Times(1));
        ClickWindowAt(*Window, WindowPoint(Button(*Page, "DataSetupBtn")));
        ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
        Closing = true;
        CloseAsTheUser(*Window);
        Server.AnswerHeld();
        ASSERT_TRUE(RunEventsUntil([this] { return !Window->isVisible(); }));
        EXPECT_EQ(Shown, Case.Dialogs);
        QStringList Calls;
        for (const QString& Each : Operations())
            if (Each != "Disconnect" && Each != "GetConnectionCheckResult")
                Calls << Each;
        EXPECT_EQ(Calls, Case.Calls);
        EXPECT_EQ(Messages, QStringList {"Před zavřením nebylo dokončeno: akce stránky „Lumerix“"});
        Window.reset();
        Messages.clear();
    }
}

// A login or a page switch asked while the action's first read is held meets the question that
// then opens as a wait of the action: the login waits for its answer (nothing of it reaches the
// server under the question, nor under the window's tick meanwhile) and logs in after it; the
// switch shows the other page at once and leaves the action to its end. "Ne" sends nothing more
// for the action, and nothing is said.
TEST_F(ServerPage, ALoginOrAPageSwitchMeetsTheActionsQuestionAsAWait)
{
    struct TCase
    {
        const char* Name;
        bool Login;  // "Obnovit připojení"; otherwise the bar's second page
    };
    for (const TCase& Case : {TCase {"login", true}, TCase {"page switch", false}}) {
        SCOPED_TRACE(Case.Name);
        TlxSetupServer* Page = nullptr;
        OpenConsole(lkDirect, {[&](QWidget* Owner) { return Page = new TlxSetupServer(Owner); },
                                  [](QWidget* Owner) { return new TlxAbout(Owner); }});
        ASSERT_NE(Page, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        SetMessagePresenter({});  // the question is the real one, the user answers it
        Server.ClearJournal();
        Server.InjectFault("ClientDataTable", TTestFault::Delay(60000).Times(1));
        ClickWindowAt(*Window, WindowPoint(Button(*Page, "DataSetupBtn")));
        ASSERT_TRUE(RunEventsUntil([this] { return Server.HeldCalls() == 1; }));
        if (Case.Login) {
            auto* Refresh = Window->findChild<QToolButton*>(QStringLiteral("RefreshBtn"));
            ASSERT_NE(Refresh, nullptr);
            ClickWindowAt(*Window, WindowPoint(*Refresh));
        } else {
            TcrNavBar& Bar = *Window->NavBar();
            SendClick(*Window, Bar.mapTo(Window.get(), Bar.ItemBox(1).center()));
            ASSERT_TRUE(RunEventsUntil([&] { return Page->isHidden(); }));
        }
        // The question's answer, once the window's tick has run under it.
        QStringList Under;
        OnNextDialog([&](QDialog& Question) {
            EXPECT_TRUE(Question.inherits("TAniDialog")) << Question.metaObject()->className();
            EXPECT_TRUE(RunFromLoop([this] { Window->TimerTimer(); }));
            Under = Operations();
            EXPECT_TRUE(Window->isVisible());
            RecordMessages();
            QTest::keyClick(&Question, Qt::Key_N);
        });
        Server.AnswerHeld();
        ASSERT_TRUE(RunEventsUntil([&] { return NextDialogAnswered(); }));
        SettleWindow(*Window);

        EXPECT_FALSE(Under.contains("DirectConnect") || Under.contains("Disconnect"))
            << Under.join(u',').toStdString();
        EXPECT_EQ(Operations().contains("DirectConnect"), Case.Login) << Operations().join(u',').toStdString();
        EXPECT_FALSE(Operations().contains("GetDataServerSettings"));
        EXPECT_EQ(Window->NavBar()->ActiveItem(), Case.Login ? 0 : 1);
        EXPECT_TRUE(Window->Connected());
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'\n').toStdString();
        Window.reset();
    }
}
