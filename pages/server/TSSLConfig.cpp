/*
 * Edits an SSL settings record in memory: Execute calls Load, runs the dialog and calls Store only
 * when OK was accepted. The SSL check box enables or disables every field and button below it. The
 * file buttons fill their box from an open dialog. OK runs CheckSSLConfig on the three texts, but
 * only while SSL is switched on. The file pickers and OK run as TlxSession actions of this dialog.
 */
#include "pages/server/TSSLConfig.h"

#include "console/TlxSession.h"
#include "pages/server/DialogParts.h"
#include "pages/server/SSLConfigChecks.h"
#include "pages/server/ServerSettingsEditors.h"
#include "ui/controls/PasswordChar.h"
#include "ui/controls/TcrCheckBox.h"
#include "ui/controls/TcrEdit.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/forms/Messages.h"
#include "ui/style/AplikRes.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr int kPasswordViewImage = 15;


// Builds the flat 23×22 icon button placed beside each edit box.
QToolButton* SmallButton(QWidget* Parent, const char* Name, const QIcon& Icon)
{
    auto* Button = new QToolButton(Parent);
    Button->setObjectName(QString::fromLatin1(Name));
    Button->setAutoRaise(true);
    Button->setIcon(Icon);
    Button->setFixedSize(23, 22);
    return Button;
}

}  // namespace

bool TSSLConfig::Execute(TSSLSettings& Cfg, QWidget* Owner)
{
    // Load runs before DoExecute and Store only after OK, so a cancelled dialog leaves Cfg
    // untouched.
    TSSLConfig Dialog(Owner);
    Dialog.Load(Cfg);
    if (!Dialog.DoExecute())
        return false;
    Dialog.Store(Cfg);
    return true;
}

TSSLConfig::TSSLConfig(QWidget* Owner)
    : TxForm(Owner)
{
    setObjectName(QStringLiteral("SSLConfig"));
    setWindowTitle(QStringLiteral("Nastavení připojení pomocí SSL protokolu"));
    setMinimumWidth(506);
    setMaximumWidth(884);
    // The height is fixed and the width may range from 506 to 884, so only the edit column
    // stretches.
    setFixedHeight(161);
    resize(506, 161);

    FchbSSLOptions = new TcrCheckBox(QStringLiteral("Použít zabezpečený server"), this);
    FchbSSLOptions->setObjectName(QStringLiteral("chbSSLOptions"));
    FlblSSLCertificate = new QLabel(QStringLiteral("Soubor SSL certifikátu (*.pem)"), this);
    FlblSSLCertificate->setObjectName(QStringLiteral("lblSSLCertificate"));
    FedtSSLCertificate = new TcrEdit(this);
    FedtSSLCertificate->setObjectName(QStringLiteral("edtSSLCertificate"));
    const QIcon OpenIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    FbtnOpenDialogPEM = SmallButton(this, "btnOpenDialogPEM", OpenIcon);
    FlblSSLPrivateKey = new QLabel(QStringLiteral("Soubor SSL privátního klíče (*.txt)"), this);
    FlblSSLPrivateKey->setObjectName(QStringLiteral("lblSSLPrivateKey"));
    FedtSSLPrivateKey = new TcrEdit(this);
    FedtSSLPrivateKey->setObjectName(QStringLiteral("edtSSLPrivateKey"));
    FbtnOpenDialogTXT = SmallButton(this, "btnOpenDialogTXT", OpenIcon);
    FlblSSLPassword = new QLabel(QStringLiteral("SSL heslo"), this);
    FlblSSLPassword->setObjectName(QStringLiteral("lblSSLPassword"));
    FedtSSLPassword = new TcrEdit(this);
    FedtSSLPassword->setObjectName(QStringLiteral("edtSSLPassword"));
    SetPasswordChar(*FedtSSLPassword, QLatin1Char('*'));
    FbtnSSLPasswordView = SmallButton(this, "btnSSLPasswordView", SharedImage(kPasswordViewImage));

    auto* Fields = new QGridLayout;
    Fields->setHorizontalSpacing(6);
    Fields->setVerticalSpacing(4);
    Fields->addWidget(FchbSSLOptions, 0, 0, 1, 3);
    Fields->addWidget(FlblSSLCertificate, 1, 0);
    Fields->addWidget(FedtSSLCertificate, 1, 1);
    Fields->addWidget(FbtnOpenDialogPEM, 1, 2);
    Fields->addWidget(FlblSSLPrivateKey, 2, 0);
    Fields->addWidget(FedtSSLPrivateKey, 2, 1);
    Fields->addWidget(FbtnOpenDialogTXT, 2, 2);
    Fields->addWidget(FlblSSLPassword, 3, 0);
    Fields->addWidget(FedtSSLPassword, 3, 1);
    Fields->addWidget(FbtnSSLPasswordView, 3, 2);
    Fields->setColumnStretch(1, 1);
    LayOutFormDialog(*this, Fields, FOkBtn, FCancelBtn);

    connect(FchbSSLOptions, &QCheckBox::toggled, this, [this] { chbSSLOptionsClick(); });
    // The pickers and OK's notice wait for their windows as actions of this dialog: its end (a
    // cancel, the close) ends them first, their windows with them.
    connect(FbtnOpenDialogPEM, &QToolButton::clicked, this,
        [this] { TlxSession::Act(this, [this] { btnOpenDialogPEMClick(); }); });
    connect(FbtnOpenDialogTXT, &QToolButton::clicked, this,
        [this] { TlxSession::Act(this, [this] { btnOpenDialogTXTClick(); }); });
    connect(FbtnSSLPasswordView, &QToolButton::clicked, this, [this] { btnSSLPasswordViewClick(); });
    connect(FOkBtn, &QToolButton::clicked, this,
        [this] { TlxSession::Act(this, [this] { OkBtnClick(); }); });
    // The box starts unchecked, so this call disables the fields before any Load.
    chbSSLOptionsClick();
}

void TSSLConfig::Load(const TSSLSettings& Cfg)
{
    FchbSSLOptions->SetChecked(Cfg.Active);
    FedtSSLCertificate->setText(Cfg.SSLCertificate);
    FedtSSLPrivateKey->setText(Cfg.SSLPrivateKey);
    // A stored password shows only as the mask; an empty one leaves the box empty.
    FedtSSLPassword->setText(Cfg.Password.isEmpty() ? QString() : QString::fromLatin1(kStoredPasswordMask));
    // The enabled state is applied again for the loaded tick, whether or not SetChecked emitted
    // toggled.
    chbSSLOptionsClick();
}

void TSSLConfig::Store(TSSLSettings& Cfg) const
{
    Cfg.Active = FchbSSLOptions->Checked();
    Cfg.SSLCertificate = FedtSSLCertificate->text();
    Cfg.SSLPrivateKey = FedtSSLPrivateKey->text();
    // While the box still holds the mask, Cfg.Password keeps the stored value; clearing the box
    // stores an empty password, and any other text replaces it.
    if (FedtSSLPassword->text() != QLatin1String(kStoredPasswordMask))
        Cfg.Password = FedtSSLPassword->text();
}

void TSSLConfig::chbSSLOptionsClick()
{
    const bool Active = FchbSSLOptions->Checked();
    // All six controls follow the tick, and the labels stay enabled.
    for (QWidget* Control : std::initializer_list<QWidget*> {FedtSSLCertificate, FedtSSLPrivateKey, FedtSSLPassword,
             FbtnOpenDialogPEM, FbtnOpenDialogTXT, FbtnSSLPasswordView})
        Control->setEnabled(Active);
}

void TSSLConfig::PickFile(TcrEdit* Edit, const QString& Title, const QString& Filter)
{
    QFileDialog Dialog(this, Title, QString(), Filter);
    Dialog.setObjectName(QStringLiteral("OpenDialog"));
    // The non-native dialog is used, together with ExistingFile mode, so only a file that exists
    // can be chosen.
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList Files
        = ExecFileDialog(Dialog, QStringLiteral("SslFiles"), SSLFileDialogPreset(Edit->text()));
    // An empty list means the picker was cancelled, so the box keeps its text.
    if (Files.isEmpty())
        return;
    Edit->setText(Files.constFirst());
}

void TSSLConfig::btnOpenDialogPEMClick()
{
    PickFile(FedtSSLCertificate, QStringLiteral("Vyberte soubor certifikátu"),
        QStringLiteral("Soubor certifikátu PEM (*.pem)"));
}

void TSSLConfig::btnOpenDialogTXTClick()
{
    PickFile(FedtSSLPrivateKey, QStringLiteral("Vyberte soubor privátního klíče"),
        QStringLiteral("Soubor private key TXT (*.txt)"));
}

void TSSLConfig::btnSSLPasswordViewClick()
{
    // Switches between masked and plain display; the text itself is unchanged.
    FedtSSLPassword->setEchoMode(
        FedtSSLPassword->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
}

void TSSLConfig::OkBtnClick()
{
    // With SSL switched off, OK accepts whatever the boxes hold, without any check.
    if (FchbSSLOptions->Checked()) {
        const TSSLConfigProblem Problem
            = CheckSSLConfig(FedtSSLCertificate->text(), FedtSSLPrivateKey->text(), FedtSSLPassword->text());
        if (Problem.Field != sfNone) {
            MessageInfo(MessageText(Problem.Notice));
            // The problem's field decides which box gets the focus; any field other than the
            // certificate or the private key focuses the password box.
            TcrEdit* Box = Problem.Field == sfCertificate ? FedtSSLCertificate
                : Problem.Field == sfPrivateKey           ? FedtSSLPrivateKey
                                                          : FedtSSLPassword;
            Box->setFocus();
            return;
        }
    }
    accept();
}
