/*
 * Builds and runs the connection bar's two forms on a TInputEditDlg. The Add…Rows functions bind
 * dialog rows straight to the variables they are given. The Edit… functions bind those rows to
 * copies, run the dialog, and copy the edited values back only when it is accepted, trimmed of
 * blanks. A cancel therefore leaves the caller's values unchanged.
 */
#include "console/ConnectionDialogs.h"

#include "ui/dialogs/InputEditDlg.h"

namespace {

constexpr int kHighestPort = 65535;
// The most characters of the user name and password rows.
constexpr int kShortFieldLength = 10;

}  // namespace

void AddLocalServerAddressRows(TInputEditDlg& Dialog, quint16& Port, QString& SslUrl)
{
    Dialog.AddWord(QStringLiteral("Port"), 60, Port, 1, kHighestPort, 0, QString(), {ipRequired});
    Dialog.AddString(QStringLiteral("SSL URL"), 200, SslUrl, 0, {}, QChar(),
        QStringLiteral("Vyplňováno při používání zabezpečeného přístupu SSL"));
}

void AddNewConnectionRows(TInputEditDlg& Dialog, TConnection& Connection)
{
    Dialog.AddString(QStringLiteral("Jméno připojení"), 150, Connection.Caption, 0, {ipRequired});
    Dialog.AddString(QStringLiteral("Adresa"), 250, Connection.Address, 0, {ipRequired});
    Dialog.AddCheck(QStringLiteral("HTTPS"), Connection.Https);
    Dialog.AddInteger(
        QStringLiteral("Port"), 60, Connection.Port, 1, kHighestPort, 0, QString(), {ipRequired});
    Dialog.AddString(
        QStringLiteral("Uživatel"), 120, Connection.UserName, kShortFieldLength, {ipRequired});
    Dialog.AddString(QStringLiteral("Heslo"), 120, Connection.Password, kShortFieldLength, {},
        QLatin1Char('*'));
}

bool EditLocalServerAddress(QWidget* Parent, quint16& Port, QString& SslUrl)
{
    TInputEditDlg Dialog(Parent);
    // The rows edit copies, so a cancelled dialog leaves Port and SslUrl as the caller had them.
    quint16 NewPort = Port;
    QString NewUrl = SslUrl;
    AddLocalServerAddressRows(Dialog, NewPort, NewUrl);
    if (!Dialog.Execute(QString::fromUtf8(kLocalServerAddressTitle)))
        return false;
    Port = NewPort;
    // Blanks typed around the URL would otherwise become part of the endpoint's host.
    SslUrl = NewUrl.trimmed();
    return true;
}

bool EditNewConnection(QWidget* Parent, TConnection& Connection)
{
    TInputEditDlg Dialog(Parent);
    // The same holds for the whole entry: Connection changes only once the dialog is accepted.
    TConnection Edited = Connection;
    AddNewConnectionRows(Dialog, Edited);
    if (!Dialog.Execute(QString::fromUtf8(kNewConnectionTitle)))
        return false;
    // A host name never holds blanks.
    Edited.Address = Edited.Address.trimmed();
    Connection = std::move(Edited);
    return true;
}
