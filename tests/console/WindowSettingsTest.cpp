#include "console/TlxSetup.h"

#include "console/Connections.h"
#include "data/nexus/TidaNexusSession.h"
#include "foundation/FileLock.h"
#include "foundation/IniFile.h"
#include "foundation/ProgramPaths.h"
#include "platform/registry/RegistryText.h"
#include "tests/console/ConsoleFixture.h"
#include "tests/support/LockHolderProcess.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// A page that stores Values in its section when the window closes.
class TStoringPage : public TlxBaseSetupFrame
{
public:
    TStoringPage(QWidget* Owner, QMap<QString, QString> Values)
        : TlxBaseSetupFrame(Owner)
        , FValues(std::move(Values))
    {
    }
    QString ClassName() const override { return QStringLiteral("TStoringPage"); }
    void LoadConfiguration(TCustomIniFile&) override { }
    void SaveConfiguration(TCustomIniFile& Cfg) override
    {
        for (auto Value = FValues.cbegin(); Value != FValues.cend(); ++Value)
            Cfg.WriteString(QStringLiteral("Stránka"), Value.key(), Value.value());
    }

private:
    QMap<QString, QString> FValues;
};

// A dialog of the console's own kind, whose placement is kept.
class TPlacedDialog : public TxForm
{
    Q_OBJECT
public:
    void SaveNow() { SavePlacement(); }  // as its hiding does
};

class WindowSettings : public TConsoleFixture
{
protected:
    void SetUp() override
    {
        TConsoleFixture::SetUp();
        RegisterNexusBackEnd();
        FormStorageNoRegistry = false;
    }
    void TearDown() override
    {
        Window.reset();
        FormStorageNoRegistry = true;
        TConsoleFixture::TearDown();
    }

    void Create(QMap<QString, QString> Values = {})
    {
        std::vector<TPageFactory> Pages {[Values](QWidget* Owner) { return new TStoringPage(Owner, Values); }};
        Window = std::make_unique<TlxSetup>(std::move(Pages), std::make_unique<TFileSecretStore>(SecretFile()));
        Window->Connection().SlowServerMs = kNeverSlowMs;
        Window->show();
        // No tick runs meanwhile: the test waits for what it checks.
        for (QTimer* Timer : Window->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
            Timer->stop();
    }

    // The values the settings file holds now, as the file says.
    TRegistryValues Stored() const { return ParseRegistryText(FScratch.Bytes(QStringLiteral("registry.ini"))); }
    static QString Section(const QString& Name) { return QStringLiteral("Software/") + ExeBaseName() + QLatin1Char('/') + Name; }

    std::unique_ptr<TlxSetup> Window;
};

}  // namespace

// While another process holds the settings file's lock (a console stopped while it wrote),
// picking a connection and closing a dialog never wait for it, and what they save is written once
// the lock is free. (The bound on the time is the code's, which waits for no lock.)
TEST_F(WindowSettings, AHeldSettingsLockNeverHoldsTheWindowAndItsWritesAreMadeOnceItIsFree)
{
    {
        TRegistry Registry;
        TFileSecretStore Secrets(SecretFile());
        TConnectionList List;
        for (const char* Caption : {"Centrála", "Pobočka"})
            List.Add(TConnection {QString::fromUtf8(Caption), QStringLiteral("gis.example.org"), false, 8404,
                         QStringLiteral("admin"), QStringLiteral("heslo"), false, false, {}},
                [](const QString&) { return true; });
        List.Index = -1;
        ASSERT_TRUE(WriteConnections(Registry, Secrets, List));
    }
    Create();
    TPlacedDialog Dialog;
    Dialog.show();
    Dialog.setGeometry(120, 80, 300, 200);
    TLockHolderProcess Holder(QFileInfo(RegistryFileName()).absolutePath());
    ASSERT_TRUE(Holder.Held());
    TLongestBlocked Longest;
    Window->Connection().List.Index = 0;
    Longest.Run([this] { Window->WriteConnections(); });
    // The dialog's placement, as its closing saves it.
    Longest.Run([&Dialog] { Dialog.SaveNow(); });
    EXPECT_LT(Longest.Ms(), 100);
    Dialog.hide();
    EXPECT_EQ(Stored().value(QStringLiteral("Software/Orvinel/Pelkor/Cfg/ActiveIndex")), QStringLiteral("dword:-1"));

    Holder.Release();
    ASSERT_TRUE(RunEventsUntil([] { return !LockedWritesPending(); }));
    const TRegistryValues After = Stored();
    EXPECT_EQ(After.value(QStringLiteral("Software/Orvinel/Pelkor/Cfg/ActiveIndex")), QStringLiteral("dword:0"));
    EXPECT_EQ(After.value(Section(QStringLiteral("Forms/TPlacedDialog/NormPos"))), QStringLiteral("sz:120,80,420,280"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

// A lock still held when the console closes is waited for a short while, then what could not be
// written is told once, in one message, and the file stays as it was.
TEST_F(WindowSettings, AtTheCloseWhatALockStillHoldsBackIsToldOnce)
{
    Create({{QStringLiteral("Sloupce"), QStringLiteral("1,2,3")}});
    const QByteArray Before = FScratch.Bytes(QStringLiteral("registry.ini"));
    TLockHolderProcess Holder(QFileInfo(RegistryFileName()).absolutePath());
    ASSERT_TRUE(Holder.Held());
    Window->close();
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].contains(
        QStringLiteral("Soubor nastavení „%1“ nelze uložit: soubor právě mění jiný program.").arg(RegistryFileName())))
        << Messages[0].toStdString();
    EXPECT_FALSE(LockedWritesPending());
    Window.reset();
    Holder.Release();
    EXPECT_EQ(FScratch.Bytes(QStringLiteral("registry.ini")), Before);
}

// A page's value too large for the settings file (a server's name of megabytes) is refused alone
// when the console closes: the other settings of the session are stored, and the refusal is said
// once, in Czech.
TEST_F(WindowSettings, AValueTooLargeIsRefusedAloneAtTheCloseAndTheOtherSettingsAreStored)
{
    const QString Huge(RegistryFileLimit() + 1, QLatin1Char('n'));
    Create({{QStringLiteral("ActiveLicName"), Huge}, {QStringLiteral("Sloupce"), QStringLiteral("1,2,3")}});
    Window->setGeometry(140, 90, 950, 610);
    Window->close();
    const TRegistryValues After = Stored();
    EXPECT_EQ(After.value(Section(QStringLiteral("Stránka/Sloupce"))), QStringLiteral("sz:1,2,3"));
    EXPECT_FALSE(After.contains(Section(QStringLiteral("Stránka/ActiveLicName"))));
    EXPECT_EQ(After.value(Section(QStringLiteral("Forms/TlxSetup/NormPos"))), QStringLiteral("sz:140,90,1090,700"));
    ASSERT_EQ(Messages.size(), 1) << Messages.join('\n').toStdString();
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("Hodnotu „\\Software\\%1\\Stránka\\ActiveLicName“ nelze uložit: "
                                                    "soubor nastavení")
                                         .arg(ExeBaseName())))
        << Messages[0].toStdString();
}

#include "WindowSettingsTest.moc"
