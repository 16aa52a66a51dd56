#include "console/TlxSetup.h"

#include "console/Connections.h"
#include "console/soap/MachineIdentity.h"
#include "data/nexus/TidaNexusSession.h"
#include "foundation/FileLock.h"
#include "platform/registry/Registry.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/console/WindowWork.h"
#include "tests/server/TestServer.h"
#include "tests/support/LockHolderProcess.h"
#include "ui/controls/TcrComboBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>

#include <memory>

// The connection list is one model: what the drop-down shows, what the settings hold and the
// live session agree, whatever another console stores meanwhile.

namespace {

class ConnectionList : public TConsoleFixture
{
protected:
    void SetUp() override
    {
        TConsoleFixture::SetUp();
        RegisterNexusBackEnd();
        Server.Edit([](TTestServerState& State) {
            State.MachineIdentifier = MachineIdentifier();
            for (const char* User : {"alfa", "delta", "gama", "zkusebni"})
                State.AddRemoteUser(QString::fromLatin1(User), QStringLiteral("heslo"));
        });
        WriteLocalServerIni(Server.Port());
    }

    void TearDown() override
    {
        Window.reset();
        TConsoleFixture::TearDown();
    }

    // A saved connection to the loopback server whose user is its caption in lower case without
    // diacritics (Logins tells which entry a login used).
    TConnection Entry(const QString& Caption, const QString& User) const
    {
        TConnection Connection;
        Connection.Caption = Caption;
        Connection.Address = QStringLiteral("127.0.0.1");
        Connection.Port = Server.Port();
        Connection.UserName = User;
        Connection.Password = QStringLiteral("heslo");
        return Connection;
    }

    // Another console of the same user: its own view of the list, saved by it.
    struct TOtherConsole
    {
        explicit TOtherConsole(const QString& SecretFile)
            : Secrets(SecretFile)
        {
            TRegistry Registry;
            ReadConnections(Registry, Secrets, List);
        }
        void Save()
        {
            TRegistry Registry;
            ASSERT_TRUE(WriteConnections(Registry, Secrets, List));
        }
        TFileSecretStore Secrets;
        TConnectionList List;
    };

    void StoreList(std::initializer_list<TConnection> Entries)
    {
        TOtherConsole Other(SecretFile());
        for (const TConnection& Each : Entries)
            Other.List.Add(Each, [](const QString&) { return false; });
        Other.List.Index = -1;
        Other.Save();
    }

    void Open()
    {
        Window = std::make_unique<TlxSetup>(
            std::vector<TPageFactory> {[](QWidget* Owner) { return new TlxBaseSetupFrame(Owner); }},
            std::make_unique<TFileSecretStore>(SecretFile()));
        Window->Connection().SlowServerMs = kNeverSlowMs;
        Window->show();
        for (QTimer* Timer : Window->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            Timer->stop();
        SettleWindow(*Window);
    }

    // What the drop-down lists, in its order.
    QStringList Shown() const
    {
        QStringList Items;
        for (int Index = 0; Index < Window->ConnectEdi()->count(); ++Index)
            Items << Window->ConnectEdi()->itemText(Index).section(QStringLiteral(" - "), 0, 0);
        return Items;
    }

    // Picks the entry the drop-down shows under Caption, as the user does.
    void Pick(const QString& Caption)
    {
        const int Position = Shown().indexOf(Caption);
        ASSERT_GE(Position, 0) << Caption.toStdString();
        Window->ConnectEdi()->setCurrentIndex(Position);
        emit Window->ConnectEdi()->activated(Position);
        SettleWindow(*Window);
    }

    // The users of the logins the server saw, in their order.
    QStringList Logins() const
    {
        QStringList Users;
        for (const TJournalEntry& Call : Server.Calls(QStringLiteral("RemoteConnect")))
            Users << Call.Arg(u"UserName").AsString();
        return Users;
    }

    TTestServer Server;
    std::unique_ptr<TlxSetup> Window;
};

}  // namespace

// This console adds a connection while another process holds the settings; meanwhile another
// console stores one that sorts first. Once the kept save runs, the drop-down lists the merged list
// at once, and a pick logs in to the entry picked.
TEST_F(ConnectionList, APickAfterAMergeLogsInToThePickedEntry)
{
    StoreList({Entry(QStringLiteral("Delta"), QStringLiteral("delta")),
        Entry(QStringLiteral("Gama"), QStringLiteral("gama"))});
    Open();
    {
        TLockHolderProcess Holder(QFileInfo(RegistryFileName()).absolutePath());
        ASSERT_TRUE(Holder.Held());
        ASSERT_TRUE(Window->Connection().List.Add(
            Entry(QStringLiteral("Zkušební"), QStringLiteral("zkusebni")), [](const QString&) { return false; }));
        Window->WriteConnections();
        ASSERT_TRUE(LockedWritesPending());
    }
    {
        TOtherConsole Other(SecretFile());
        Other.List.Add(Entry(QStringLiteral("Alfa"), QStringLiteral("alfa")), [](const QString&) { return false; });
        Other.Save();
    }
    ASSERT_TRUE(RunEventsUntil([] { return !LockedWritesPending(); }));
    EXPECT_EQ(Shown(), QStringList({"Přímý přístup", "Alfa", "Delta", "Gama", "Zkušební"}));
    EXPECT_EQ(Window->ConnectEdi()->currentText().section(QStringLiteral(" - "), 0, 0), "Zkušební");

    Pick(QStringLiteral("Zkušební"));
    Pick(QStringLiteral("Gama"));
    EXPECT_EQ(Logins(), QStringList({"zkusebni", "gama"}));
    EXPECT_TRUE(Window->Connected());
    EXPECT_EQ(Window->ConnectionName(), QStringLiteral("Gama"));
}

// Another console removes the connection this one is logged in to: the session stays what it is
// (never "direct"), the entry stays listed and current until the user leaves it, and it is not
// saved back.
TEST_F(ConnectionList, ARemovalByAnotherConsoleNeverChangesTheLiveSession)
{
    StoreList({Entry(QStringLiteral("Delta"), QStringLiteral("delta")),
        Entry(QStringLiteral("Gama"), QStringLiteral("gama"))});
    Open();
    Pick(QStringLiteral("Delta"));
    ASSERT_TRUE(Window->Connected());
    {
        TOtherConsole Other(SecretFile());
        Other.List.Index = Other.List.FindCaption(QStringLiteral("Delta"));
        Other.List.DeleteCurrent();
        Other.Save();
    }
    // Any save of this console merges what the other stored.
    Window->WriteConnections();
    EXPECT_TRUE(Window->Connected());
    EXPECT_FALSE(Window->FullAccess());
    EXPECT_EQ(Window->ConnectionName(), QStringLiteral("Delta"));
    EXPECT_EQ(Shown(), QStringList({"Přímý přístup", "Delta", "Gama"}));
    EXPECT_EQ(Window->ConnectEdi()->currentText().section(QStringLiteral(" - "), 0, 0), "Delta");

    Pick(QStringLiteral("Gama"));
    EXPECT_EQ(Shown(), QStringList({"Přímý přístup", "Gama"}));
    TOtherConsole Later(SecretFile());
    EXPECT_EQ(Later.List.FindCaption(QStringLiteral("Delta")), -1);
    EXPECT_EQ(Logins(), QStringList({"delta", "gama"}));
}

// The settings file replaced by a link after the start: a save is refused and told once, naming
// the file and why; the connection added stays in the list and is saved once the file is usable.
TEST_F(ConnectionList, ASettingsFileSpoiledAfterTheStartIsToldOnceAndLosesNothing)
{
    StoreList({Entry(QStringLiteral("Delta"), QStringLiteral("delta"))});
    Open();
    const QString File = RegistryFileName();
    const QString Aside = File + QStringLiteral(".aside");
    ASSERT_TRUE(QFile::rename(File, Aside));
    ASSERT_TRUE(QFile::link(Aside, File));
    Messages.clear();
    for (const char* Caption : {"Alfa", "Beta"}) {
        ASSERT_TRUE(Window->Connection().List.Add(
            Entry(QString::fromLatin1(Caption), QStringLiteral("alfa")), [](const QString&) { return false; }));
        Window->WriteConnections();
    }
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].contains(QFileInfo(File).fileName())) << Messages[0].toStdString();
    EXPECT_EQ(Shown(), QStringList({"Přímý přístup", "Alfa", "Beta", "Delta"}));

    ASSERT_TRUE(QFile::remove(File));
    ASSERT_TRUE(QFile::rename(Aside, File));
    Window->WriteConnections();
    TOtherConsole Later(SecretFile());
    EXPECT_GE(Later.List.FindCaption(QStringLiteral("Alfa")), 0);
    EXPECT_GE(Later.List.FindCaption(QStringLiteral("Beta")), 0);
    EXPECT_EQ(Messages.size(), 1);
}

// The settings file unreadable since the start (a folder in its place): a connection added is
// kept and named, at the add and in the close's one message while the file stays unreadable, and
// stored once the file can be read again.
TEST_F(ConnectionList, AConnectionAddedBesideASettingsFileUnreadableSinceTheStartIsKeptAndNamed)
{
    for (const bool MendedBeforeClose : {false, true}) {
        SCOPED_TRACE(MendedBeforeClose ? "mended" : "still unreadable");
        QDir(RegistryFileName()).removeRecursively();
        QFile::remove(RegistryFileName());
        ASSERT_TRUE(QDir().mkdir(RegistryFileName()));
        Open();
        Messages.clear();
        ASSERT_TRUE(Window->Connection().List.Add(
            Entry(QStringLiteral("Alfa"), QStringLiteral("alfa")), [](const QString&) { return false; }));
        Window->WriteConnections();
        ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
        EXPECT_TRUE(Messages[0].contains(QStringLiteral("Připojení „Alfa“ nelze uložit."))) << Messages[0].toStdString();
        if (MendedBeforeClose) {
            ASSERT_TRUE(QDir().rmdir(RegistryFileName()));
            RetryLockedWrites();
        }
        Messages.clear();
        Window->close();
        Window.reset();
        if (!MendedBeforeClose) {
            ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
            EXPECT_TRUE(Messages[0].contains(QStringLiteral("Připojení „Alfa“ nelze uložit."))) << Messages[0].toStdString();
            ASSERT_TRUE(QDir().rmdir(RegistryFileName()));
        } else {
            EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        }
        TOtherConsole Later(SecretFile());
        EXPECT_EQ(Later.List.FindCaption(QStringLiteral("Alfa")) >= 0, MendedBeforeClose);
    }
}

namespace {

// How a passwords file is spoiled after the start: what stands in its place, and how it is mended.
struct TSpoiledSecrets
{
    const char* Name;
    std::function<void(const QString& File)> Spoil;
};

const TSpoiledSecrets kSpoiledSecrets[] = {
    {"a link",
        [](const QString& File) {
            QFile::remove(File);
            ASSERT_TRUE(QFile::link(File + QStringLiteral(".jinde"), File));
        }},
    {"a folder",
        [](const QString& File) {
            QFile::remove(File);
            ASSERT_TRUE(QDir().mkdir(File));
        }},
    {"17 MiB",
        [](const QString& File) {
            QFile Large(File);
            ASSERT_TRUE(Large.open(QIODevice::WriteOnly));
            ASSERT_TRUE(Large.resize(qint64(17) << 20));
        }},
};

void Mend(const QString& File)
{
    QDir().rmdir(File);
    QFile::remove(File);
}

// A page whose settings go through a registry of their own (not the close's one write), so that
// a spoiled settings file fails them too.
class TOwnSettingsPage : public TlxBaseSetupFrame
{
public:
    using TlxBaseSetupFrame::TlxBaseSetupFrame;
    void SaveConfiguration(TCustomIniFile&) override
    {
        TRegistry Registry;
        if (!Registry.OpenKey(QStringLiteral("\\Software\\Orvinel\\Pelkor\\Stránka"), true))
            throw ERegistryException(Registry.OpenKeyError());
        Registry.WriteString(QStringLiteral("Sloupce"), QStringLiteral("1,2"));
    }
};

}  // namespace

// A connection added while the passwords file is spoiled is told once and kept: it is saved as
// soon as the file is mended (the kept save's next try), or at the close; a close while the file
// is still spoiled says by name which connection it could not save, in its one message.
TEST_F(ConnectionList, AConnectionWhoseSaveFailedIsSavedLaterOrNamedAtTheClose)
{
    for (const TSpoiledSecrets& Case : kSpoiledSecrets) {
        for (const bool MendedBeforeClose : {true, false}) {
            SCOPED_TRACE(std::string(Case.Name) + (MendedBeforeClose ? " mended" : " still spoiled"));
            Mend(SecretFile());
            QFile::remove(RegistryFileName());
            StoreList({Entry(QStringLiteral("Delta"), QStringLiteral("delta"))});
            Open();
            Case.Spoil(SecretFile());
            Messages.clear();
            ASSERT_TRUE(Window->Connection().List.Add(
                Entry(QStringLiteral("Alfa"), QStringLiteral("alfa")), [](const QString&) { return false; }));
            Window->WriteConnections();
            ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
            EXPECT_EQ(Shown(), QStringList({"Přímý přístup", "Alfa", "Delta"}));
            RetryLockedWrites();
            EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();

            if (MendedBeforeClose) {
                Mend(SecretFile());
                RetryLockedWrites();
                TOtherConsole Meanwhile(SecretFile());
                EXPECT_GE(Meanwhile.List.FindCaption(QStringLiteral("Alfa")), 0);
            }
            Window->close();
            Window.reset();
            if (MendedBeforeClose) {
                EXPECT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
            } else {
                ASSERT_EQ(Messages.size(), 2) << Messages.join('\n').toStdString();
                EXPECT_TRUE(Messages[1].contains(QStringLiteral("Připojení „Alfa“ nelze uložit."))) << Messages[1].toStdString();
                Mend(SecretFile());
            }
            TOtherConsole Later(SecretFile());
            const int Alfa = Later.List.FindCaption(QStringLiteral("Alfa"));
            EXPECT_EQ(Alfa >= 0, MendedBeforeClose);
            if (Alfa >= 0) {
                EXPECT_EQ(Later.List.Items[Alfa].Password, QStringLiteral("heslo"));
            }
        }
    }
}

// Closing while the settings file is spoiled tells its cause once, in one message, whatever
// failed of it (a page's settings, the close's one write, the window's place).
TEST_F(ConnectionList, AClosingBesideASpoiledSettingsFileTellsItOnce)
{
    StoreList({Entry(QStringLiteral("Delta"), QStringLiteral("delta"))});
    Window = std::make_unique<TlxSetup>(
        std::vector<TPageFactory> {[](QWidget* Owner) { return new TOwnSettingsPage(Owner); }},
        std::make_unique<TFileSecretStore>(SecretFile()));
    Window->show();
    for (QTimer* Timer : Window->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        Timer->stop();
    SettleWindow(*Window);
    const QString File = RegistryFileName();
    ASSERT_TRUE(QFile::rename(File, File + QStringLiteral(".aside")));
    ASSERT_TRUE(QFile::link(File + QStringLiteral(".aside"), File));
    Messages.clear();
    Window->close();
    Window.reset();
    ASSERT_EQ(Messages.size(), 1) << Messages.join("\n----\n").toStdString();
    EXPECT_EQ(Messages[0].count(QStringLiteral("není obyčejný soubor")), 1) << Messages[0].toStdString();
}
