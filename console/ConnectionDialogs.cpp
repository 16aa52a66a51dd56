#include "console/ConnectionDialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

QDialogButtonBox* AddButtons(QDialog& Dialog, QFormLayout& Layout)
{
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Layout.addRow(Buttons);
    return Buttons;
}

QSpinBox* PortEdit(QWidget* Parent, int Value)
{
    auto* Edit = new QSpinBox(Parent);
    Edit->setRange(1, 65535);
    Edit->setValue(Value);
    Edit->setFixedWidth(80);
    return Edit;
}

// Enables Ok only while every required edit holds text.
void RequireText(QDialogButtonBox* Buttons, const QList<QLineEdit*>& Required)
{
    auto Update = [Buttons, Required] {
        bool Complete = true;
        for (QLineEdit* Edit : Required)
            Complete = Complete && !Edit->text().trimmed().isEmpty();
        Buttons->button(QDialogButtonBox::Ok)->setEnabled(Complete);
    };
    for (QLineEdit* Edit : Required)
        QObject::connect(Edit, &QLineEdit::textChanged, Buttons, Update);
    Update();
}

}  // namespace

bool EditLocalServerAddress(QWidget* Parent, quint16& Port, QString& SslUrl)
{
    QDialog Dialog(Parent);
    Dialog.setWindowTitle(QStringLiteral("Přímé připojení"));
    auto* Layout = new QFormLayout(&Dialog);
    QSpinBox* PortBox = PortEdit(&Dialog, Port);
    auto* UrlEdit = new QLineEdit(SslUrl, &Dialog);
    UrlEdit->setMinimumWidth(200);
    UrlEdit->setToolTip(QStringLiteral("Vyplňováno při používání zabezpečeného přístupu SSL"));
    Layout->addRow(QStringLiteral("Port"), PortBox);
    Layout->addRow(QStringLiteral("SSL URL"), UrlEdit);
    AddButtons(Dialog, *Layout);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    Port = quint16(PortBox->value());
    SslUrl = UrlEdit->text().trimmed();
    return true;
}

bool EditNewConnection(QWidget* Parent, TConnection& Connection)
{
    QDialog Dialog(Parent);
    Dialog.setWindowTitle(QStringLiteral("Přidat připojení"));
    auto* Layout = new QFormLayout(&Dialog);
    auto* CaptionEdit = new QLineEdit(Connection.Caption, &Dialog);
    CaptionEdit->setMinimumWidth(150);
    auto* AddressEdit = new QLineEdit(Connection.Address, &Dialog);
    AddressEdit->setMinimumWidth(250);
    auto* HttpsBox = new QCheckBox(&Dialog);
    HttpsBox->setChecked(Connection.Https);
    QSpinBox* PortBox = PortEdit(&Dialog, Connection.Port);
    auto* UserEdit = new QLineEdit(Connection.UserName, &Dialog);
    UserEdit->setMaxLength(10);
    auto* PasswordEdit = new QLineEdit(Connection.Password, &Dialog);
    PasswordEdit->setMaxLength(10);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    Layout->addRow(QStringLiteral("Jméno připojení"), CaptionEdit);
    Layout->addRow(QStringLiteral("Adresa"), AddressEdit);
    Layout->addRow(QStringLiteral("HTTPS"), HttpsBox);
    Layout->addRow(QStringLiteral("Port"), PortBox);
    Layout->addRow(QStringLiteral("Uživatel"), UserEdit);
    Layout->addRow(QStringLiteral("Heslo"), PasswordEdit);
    RequireText(AddButtons(Dialog, *Layout), {CaptionEdit, AddressEdit, UserEdit});
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    Connection.Caption = CaptionEdit->text().trimmed();
    Connection.Address = AddressEdit->text().trimmed();
    Connection.Https = HttpsBox->isChecked();
    Connection.Port = PortBox->value();
    Connection.UserName = UserEdit->text().trimmed();
    Connection.Password = PasswordEdit->text();
    return true;
}
