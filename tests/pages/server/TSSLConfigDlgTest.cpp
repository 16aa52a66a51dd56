/*
 * Tests the SSL settings dialog together with the checks it relies on, CheckSSLConfig and
 * SSLFileDialogPreset. SetUp writes a certificate file and a key file into the scratch folder, so
 * the path checks find real files, and Stored builds an active record that points at them. Run
 * queues a handler for the next dialog and then calls TSSLConfig::Execute, so the handler drives
 * the modal dialog. The cases cover the order of the checks, the masked password, OK with SSL
 * unticked, a refused OK, the file picker, and what the dialog sends to the server or saves.
 */
#include "pages/server/ServerDialogs.h"
#include "pages/server/SSLConfigChecks.h"

#include "foundation/Task.h"
#include "tests/pages/PageFixture.h"
#include "tests/pages/PageTestHelpers.h"
#include "tests/pages/server/SavedSettingsText.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrEdit.h"

#include <QFile>
#include <QFileDialog>
#include <QToolButton>

namespace {

class SSLConfigDlg : public TPageFixture
{
protected:
    void SetUp() override
    {
        TPageFixture::SetUp();
        // Both files must exist, because the "all good" check case and every OK on Stored() expect
        // their paths to pass.
        FCertificate = MakeFile(QStringLiteral("server.pem"));
        FPrivateKey = MakeFile(QStringLiteral("server-key.txt"));
    }

    QString MakeFile(const QString& Name) const
    {
        const QString Path = FScratch.File(Name);
        QFile File(Path);
        // QFile closes in its destructor, so the line is on disk before the path is returned.
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        File.write("-----BEGIN-----\n");
        return Path;
    }

    // Runs the dialog on Cfg; Act drives it (it is cancelled when Act leaves it open).
    bool Run(TSSLSettings& Cfg, const std::function<void(TSSLConfig&)>& Act)
    {
        OnNextDialog([&](QDialog& Shown) {
            auto* Dialog = qobject_cast<TSSLConfig*>(&Shown);
            ASSERT_NE(Dialog, nullptr);
            Act(*Dialog);
        });
        const bool Result = TSSLConfig::Execute(Cfg);
        EXPECT_TRUE(NextDialogAnswered());
        return Result;
    }

    static TcrEdit* Box(TSSLConfig& Dialog, const char* Name) { return Control<TcrEdit>(Dialog, Name); }
    static void Ok(TSSLConfig& Dialog) { Control<QToolButton>(Dialog, "OkBtn")->click(); }

    TSSLSettings Stored() const
    {
        // Active, with both paths pointing at the SetUp files and a non-empty password, so OK
        // passes every check unless a test changes a box.
        return {true, FCertificate, FPrivateKey, QStringLiteral("ulozene-heslo"), QStringLiteral("https://localhost:8443")};
    }

    QString FCertificate;
    QString FPrivateKey;
};

}  // namespace

TEST_F(SSLConfigDlg, ChecksStopAtTheFirstFailureInTheirOrder)
{
    // Never created, so it is a path to no file.
    const QString Missing = FScratch.File(QStringLiteral("chybí.pem"));
    struct TCase
    {
        const char* Name;
        QString Certificate, PrivateKey, Password;
        TSSLConfigField Field;
        QString Notice;
    };
    // The cases show the order of the checks. All emptiness checks come first: in "empty
    // password", both paths are missing files, yet the password is reported. Existence checks
    // follow, certificate before key. A blank-only entry counts as empty. A leading blank is not
    // trimmed before the existence check, and a folder is not accepted as the key file.
    const TCase Cases[] = {
        {"blank certificate", QStringLiteral("   "), QString(), QString(), sfCertificate,
            QStringLiteral("Pro použití zabezpečeného spojení musí být zadaná cesta k souboru SSL certifikátu!")},
        {"empty private key", Missing, QString(), QString(), sfPrivateKey,
            QStringLiteral("Pro použití zabezpečeného spojení musí být zadaná cesta k souboru s privátním klíčem!")},
        {"empty password", Missing, Missing, QStringLiteral(" "), sfPassword,
            QStringLiteral("Pro použití zabezpečeného spojení musí být zadané SSL heslo!")},
        {"missing certificate", Missing, FPrivateKey, QStringLiteral("*****"), sfCertificate,
            QStringLiteral("Cesta k souboru SSL certifikátu není platná!")},
        {"certificate path with a blank", QStringLiteral(" ") + FCertificate, FPrivateKey, QStringLiteral("x"),
            sfCertificate, QStringLiteral("Cesta k souboru SSL certifikátu není platná!")},
        {"folder as private key", FCertificate, FScratch.Path(), QStringLiteral("x"), sfPrivateKey,
            QStringLiteral("Cesta k souboru s privátním klíčem není platná!")},
        {"all good", FCertificate, FPrivateKey, QStringLiteral("*****"), sfNone, QString()},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TSSLConfigProblem Problem = CheckSSLConfig(Case.Certificate, Case.PrivateKey, Case.Password);
        EXPECT_EQ(Problem.Field, Case.Field);
        EXPECT_EQ(Problem.Notice, Case.Notice);
    }
    // The picker is preset with a path only when that file exists; a missing file gives an empty
    // preset.
    EXPECT_EQ(SSLFileDialogPreset(FCertificate), FCertificate);
    EXPECT_EQ(SSLFileDialogPreset(Missing), QString());
}

TEST_F(SSLConfigDlg, TheStoredPasswordIsMaskedAndKeptUnlessReplacedOrCleared)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TcrEdit*)> Edit;
        QString Password;
    };
    // The box shows "*****" for a stored password. Leaving it untouched keeps the stored password,
    // and typing replaces it.
    const TCase Cases[] = {
        {"untouched", [](TcrEdit*) {}, QStringLiteral("ulozene-heslo")},
        {"replaced", [](TcrEdit* Box) { Box->setText(QStringLiteral("nové-heslo")); }, QStringLiteral("nové-heslo")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSSLSettings Cfg = Stored();
        EXPECT_TRUE(Run(Cfg, [&](TSSLConfig& Dialog) {
            TcrEdit* Password = Box(Dialog, "edtSSLPassword");
            EXPECT_EQ(Password->text(), QStringLiteral("*****"));
            EXPECT_EQ(Password->echoMode(), QLineEdit::Password);
            Case.Edit(Password);
            Ok(Dialog);
        }));
        EXPECT_EQ(Cfg.Password, Case.Password);
        EXPECT_TRUE(Cfg.Active);
        EXPECT_EQ(Cfg.SSLCertificate, FCertificate);
        EXPECT_EQ(Cfg.DirectSSLUrl, QStringLiteral("https://localhost:8443"));
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // Without a stored password the box starts empty and SSL in use needs one.
    TSSLSettings Cfg = Stored();
    // With no stored password, the box starts empty. OK is then refused: the dialog stays visible,
    // the password box gets focus, and exactly one message is shown.
    Cfg.Password.clear();
    EXPECT_FALSE(Run(Cfg, [&](TSSLConfig& Dialog) {
        EXPECT_EQ(Box(Dialog, "edtSSLPassword")->text(), QString());
        Ok(Dialog);
        EXPECT_TRUE(Dialog.isVisible());
        EXPECT_EQ(Dialog.focusWidget(), Box(Dialog, "edtSSLPassword"));
    }));
    EXPECT_EQ(Messages, QStringList {QStringLiteral("Pro použití zabezpečeného spojení musí být zadané SSL heslo!")});
}

TEST_F(SSLConfigDlg, UntickedSslClosesAtOnceWithThePathsAsTypedAndTheBoxesDisabled)
{
    TSSLSettings Cfg = Stored();
    EXPECT_TRUE(Run(Cfg, [&](TSSLConfig& Dialog) {
        // Unticking disables all three boxes and the three buttons, and OK then runs no checks, so
        // a nonexistent path with leading blanks is stored as typed.
        Control<TcrCheckBox>(Dialog, "chbSSLOptions")->SetChecked(false);
        for (const char* Name : {"edtSSLCertificate", "edtSSLPrivateKey", "edtSSLPassword"})
            EXPECT_FALSE(Box(Dialog, Name)->isEnabled()) << Name;
        for (const char* Name : {"btnOpenDialogPEM", "btnOpenDialogTXT", "btnSSLPasswordView"})
            EXPECT_FALSE(Control<QToolButton>(Dialog, Name)->isEnabled()) << Name;
        Box(Dialog, "edtSSLCertificate")->setText(QStringLiteral("  neexistuje.pem"));
        Ok(Dialog);
    }));
    EXPECT_FALSE(Cfg.Active);
    EXPECT_EQ(Cfg.SSLCertificate, QStringLiteral("  neexistuje.pem"));
    EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(SSLConfigDlg, ARefusedOkKeepsTheEntriesAndFocusesTheBox)
{
    TSSLSettings Cfg = Stored();
    const TSSLSettings Before = Cfg;
    // Run returns false because Act leaves the dialog open after both refused OKs, and the fixture
    // then closes it.
    EXPECT_FALSE(Run(Cfg, [&](TSSLConfig& Dialog) {
        Box(Dialog, "edtSSLCertificate")->setText(FScratch.File(QStringLiteral("chybí.pem")));
        // The missing file fails the existence check, then the blank path fails the emptiness
        // check. The messages below expect that order.
        Ok(Dialog);
        EXPECT_TRUE(Dialog.isVisible());
        EXPECT_EQ(Dialog.focusWidget(), Box(Dialog, "edtSSLCertificate"));
        EXPECT_EQ(Box(Dialog, "edtSSLCertificate")->text(), FScratch.File(QStringLiteral("chybí.pem")));
        Box(Dialog, "edtSSLCertificate")->setText(QStringLiteral("   "));
        Ok(Dialog);
        EXPECT_EQ(Dialog.focusWidget(), Box(Dialog, "edtSSLCertificate"));
    }));
    EXPECT_EQ(Messages,
        (QStringList {QStringLiteral("Cesta k souboru SSL certifikátu není platná!"),
            QStringLiteral("Pro použití zabezpečeného spojení musí být zadaná cesta k souboru SSL certifikátu!")}));
    // Cancelled: the record is as it was.
    EXPECT_EQ(Cfg.SSLCertificate, Before.SSLCertificate);
    EXPECT_EQ(Cfg.Password, Before.Password);
}

TEST_F(SSLConfigDlg, FilesArePickedFromTheirFolderAndThePasswordCanBeShown)
{
    const QString Other = MakeFile(QStringLiteral("jiný.pem"));
    TSSLSettings Cfg = Stored();
    EXPECT_TRUE(Run(Cfg, [&](TSSLConfig& Dialog) {
        // Scoped handler for the file dialog opened by the PEM button. It expects the picker to
        // start in the folder of the current certificate path.
        TNextDialog Picker([&](QDialog& Shown) {
            auto* Files = qobject_cast<QFileDialog*>(&Shown);
            ASSERT_NE(Files, nullptr);
            EXPECT_EQ(Files->windowTitle(), QStringLiteral("Vyberte soubor certifikátu"));
            EXPECT_EQ(Files->directory().absolutePath(), FScratch.Path());
            Files->selectFile(Other);
            QMetaObject::invokeMethod(Files, "accept");
        });
        // The picker waits as an action of the dialog: the click returns while it is open.
        Control<QToolButton>(Dialog, "btnOpenDialogPEM")->click();
        // Waits until the picker has been answered and the dialog owns no live tasks; only then is
        // the chosen path in the box.
        EXPECT_TRUE(RunEventsUntil([&] { return Picker.Answered() && LiveTasks(&Dialog) == 0; }));
        EXPECT_EQ(Box(Dialog, "edtSSLCertificate")->text(), Other);

        // The password is masked with "*", shown by the view button and masked again.
        TcrEdit* Password = Box(Dialog, "edtSSLPassword");
        EXPECT_EQ(PasswordMark(*Password), QLatin1Char('*'));
        Control<QToolButton>(Dialog, "btnSSLPasswordView")->click();
        EXPECT_EQ(Password->echoMode(), QLineEdit::Normal);
        // Showing the password reveals only the mask text, never the stored password.
        EXPECT_EQ(Password->text(), QStringLiteral("*****"));
        Control<QToolButton>(Dialog, "btnSSLPasswordView")->click();
        EXPECT_EQ(PasswordMark(*Password), QLatin1Char('*'));
        Ok(Dialog);
    }));
    EXPECT_EQ(Cfg.SSLCertificate, Other);
}

TEST_F(SSLConfigDlg, TheDialogCallsNoServerAndStoresNoFieldText)
{
    // A console with a direct connection and a setup frame is open, and its journal is cleared, so
    // any server call made by the dialog would show.
    OpenConsole(lkDirect, {[](QWidget* Owner) { return new TlxBaseSetupFrame(Owner); }});
    Server.ClearJournal();
    TSSLSettings Cfg = Stored();
    EXPECT_TRUE(Run(Cfg, [&](TSSLConfig& Dialog) {
        Box(Dialog, "edtSSLPassword")->setText(QStringLiteral("zcela-nove-heslo"));
        Ok(Dialog);
    }));
    // OK must reach no server; the record goes back only through Cfg.
    EXPECT_TRUE(Server.Journal().empty());
    const QString Stored = SavedSettingsText();
    // The dialog does save an entry under its class name, but the check below expects neither
    // password nor the certificate path in it.
    EXPECT_TRUE(Stored.contains(QStringLiteral("TSSLConfig"))) << Stored.toStdString();
    for (const QString& Text : {QStringLiteral("zcela-nove-heslo"), QStringLiteral("ulozene-heslo"), FCertificate})
        EXPECT_FALSE(Stored.contains(Text)) << Text.toStdString();
}
