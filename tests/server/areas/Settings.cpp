/*
 * Serves the settings dialogs' operations from the shared test state: the data-, application-,
 * SSL-, SMTP- and portable-server settings and the remote-access users. Each Get answers a stored
 * override text when one is set, and otherwise builds the document from the held record. The data
 * and application Set methods first require a direct session. They then read the document into a
 * copy of the held record with IntegerOf and BooleanOf under ReadOrRefuse. They store the copy
 * only when every value was taken, and clear the override text so that later Gets show it. Remote
 * users are kept under their lower-case name, so lookups ignore letter case.
 */
#include "tests/server/areas/Settings.h"

#include "console/soap/LumerixCodecs.h"
#include "foundation/Hashes.h"
#include "foundation/XmlDocument.h"
#include "tests/server/TestServerState.h"

#include <QRandomGenerator>

#include <limits>

namespace {

// Root element of the parsed settings text; the Set methods read each field from it by name.
std::shared_ptr<IXmlNode> DocumentRoot(const QString& Text)
{
    const auto Xml = TXmlDocument::CreateFromXml(Text, false);
    return Xml->GetDocumentElement();
}

// The value of the child Name as an integer within Low..High; Kept when the child is missing.
// Refuses the call for any other value.
template <class TNumber> TNumber IntegerOf(const IXmlNode& Root, const char* Name, TNumber Kept)
{
    // A missing element reads as a null Variant and keeps the held value. Example: port 70000 read
    // as quint16 is above 65535 and throws invalid_argument naming port. Priority -1 read as
    // quint8 is below 0 and fails the same way.
    const Variant Value = Root.Read(QString::fromLatin1(Name), 0, Variant());
    if (Value.IsNull())
        return Kept;
    std::int64_t Number = 0;
    if (!Value.TryToInt64(Number) || Number < std::numeric_limits<TNumber>::min()
        || Number > std::numeric_limits<TNumber>::max())
        throw std::invalid_argument(Name);
    return static_cast<TNumber>(Number);
}

bool BooleanOf(const IXmlNode& Root, const char* Name, bool Kept)
{
    // A missing element keeps the held flag. A value TryToBool cannot take throws invalid_argument
    // with the element's name, and ReadOrRefuse turns that into a refusal.
    const Variant Value = Root.Read(QString::fromLatin1(Name), 0, Variant());
    if (Value.IsNull())
        return Kept;
    bool Flag = false;
    if (!Value.TryToBool(Flag))
        throw std::invalid_argument(Name);
    return Flag;
}

// Runs Read, which takes the values of a settings document; a value it cannot take refuses the
// call with the element's name.
template <class F> void ReadOrRefuse(const QString& What, F&& Read)
{
    // Only std::invalid_argument is caught, the exception IntegerOf and BooleanOf throw. The
    // message joins What with the element name, e.g. Neplatná hodnota nastavení datového serveru:
    // port.
    try {
        Read();
    } catch (const std::invalid_argument& Bad) {
        TTestServant::Refuse(
            QStringLiteral("Neplatná hodnota nastavení %1: %2.").arg(What, QString::fromLatin1(Bad.what())));
    }
}

QString GeneratedPassword()
{
    // The string holds 56 characters, and sizeof also counts the terminating null. Bounding by
    // sizeof minus one therefore draws indices 0..55 and never picks the terminator.
    static constexpr char kLetters[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString Password;
    for (int Index = 0; Index < 12; ++Index)
        Password += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)]);
    return Password;
}

}  // namespace

void TTestSettingsArea::RequireDirect(TCID ClientID, const QString& Auth) const
{
    // Each guarded operation calls this first, before the document is parsed or any state is
    // touched.
    if (!Caller(ClientID, Auth).Direct)
        Refuse(QStringLiteral("Tuto operaci lze provést jen přímým přístupem k serveru."));
}

QString TTestSettingsArea::GetDataServerSettings(TCID, const QString&)
{
    const TTestSettingsState& Settings = State().Settings;
    // An override text is answered as it stands, without being parsed or checked.
    if (!Settings.DataServerText.isEmpty())
        return Settings.DataServerText;
    const TTestDataServerSettings& Data = Settings.DataServer;
    const auto Xml = TXmlDocument::Create(QStringLiteral("srv-settings"));
    const auto Root = Xml->GetDocumentElement();
    Root->Write(QStringLiteral("max-ram"), Variant(Data.MaxRam));
    Root->Write(QStringLiteral("priority"), Variant(int(Data.Priority)));
    Root->Write(QStringLiteral("inactive-db"), Variant(Data.InactiveDb));
    Root->Write(QStringLiteral("inactive-tbl"), Variant(Data.InactiveTbl));
    Root->Write(QStringLiteral("port"), Variant(int(Data.Port)));
    return Xml->SaveToXml();
}

void TTestSettingsArea::SetDataServerSettings(TCID ClientID, const QString& Auth, const QString& Settings)
{
    RequireDirect(ClientID, Auth);
    const auto Root = DocumentRoot(Settings);
    // Reading into a copy leaves the held settings whole when a value is refused: a document with
    // a valid max-ram but a bad port keeps neither.
    TTestDataServerSettings Data = State().Settings.DataServer;
    ReadOrRefuse(QStringLiteral("datového serveru"), [&] {
        Data.MaxRam = IntegerOf<qint32>(*Root, "max-ram", Data.MaxRam);
        Data.Priority = IntegerOf<quint8>(*Root, "priority", Data.Priority);
        Data.InactiveDb = BooleanOf(*Root, "inactive-db", Data.InactiveDb);
        Data.InactiveTbl = BooleanOf(*Root, "inactive-tbl", Data.InactiveTbl);
        Data.Port = IntegerOf<quint16>(*Root, "port", Data.Port);
    });
    State().Settings.DataServer = Data;
    // Clearing the override text makes the next GetDataServerSettings build its answer from the
    // settings just stored.
    State().Settings.DataServerText.clear();
}

QString TTestSettingsArea::GetAppServerSettings(TCID, const QString&)
{
    const TTestSettingsState& Settings = State().Settings;
    if (!Settings.AppServerText.isEmpty())
        return Settings.AppServerText;
    const TServerSettings& App = Settings.AppServer;
    const auto Xml = TXmlDocument::Create(QStringLiteral("app-settings"));
    const auto Root = Xml->GetDocumentElement();
    Root->WriteStr(QStringLiteral("server-name"), App.ServerName);
    Root->WriteInteger(QStringLiteral("server-port"), App.ServerPort);
    Root->WriteStr(QStringLiteral("proxy-server"), App.ProxyServer);
    Root->WriteInteger(QStringLiteral("proxy-port"), App.ProxyPort);
    Root->WriteInteger(QStringLiteral("suspend-limit"), App.SuspendLimit);
    Root->WriteBoolean(QStringLiteral("load-map-server"), App.LoadMapServer);
    Root->WriteBoolean(QStringLiteral("load-wms-server"), App.LoadWmsServer);
    Root->WriteBoolean(QStringLiteral("load-portable-server"), App.LoadPortableServer);
    Root->WriteBoolean(QStringLiteral("backup-cfg"), App.BackupCfg);
    return Xml->SaveToXml();
}

void TTestSettingsArea::SetAppServerSettings(TCID ClientID, const QString& Auth, const QString& Settings)
{
    RequireDirect(ClientID, Auth);
    const auto Root = DocumentRoot(Settings);
    TServerSettings App = State().Settings.AppServer;
    ReadOrRefuse(QStringLiteral("aplikačního serveru"), [&] {
        // Text elements pass the held value to ReadStr as its default, like the numbers and flags
        // beside them.
        App.ServerName = Root->ReadStr(QStringLiteral("server-name"), 0, App.ServerName);
        App.ServerPort = IntegerOf<quint16>(*Root, "server-port", App.ServerPort);
        App.ProxyServer = Root->ReadStr(QStringLiteral("proxy-server"), 0, App.ProxyServer);
        App.ProxyPort = IntegerOf<quint16>(*Root, "proxy-port", App.ProxyPort);
        App.SuspendLimit = IntegerOf<qint32>(*Root, "suspend-limit", App.SuspendLimit);
        App.LoadMapServer = BooleanOf(*Root, "load-map-server", App.LoadMapServer);
        App.LoadWmsServer = BooleanOf(*Root, "load-wms-server", App.LoadWmsServer);
        App.LoadPortableServer = BooleanOf(*Root, "load-portable-server", App.LoadPortableServer);
        App.BackupCfg = BooleanOf(*Root, "backup-cfg", App.BackupCfg);
    });
    // Checked on the merged result after reading: a blank or whitespace-only name refuses the
    // whole document, and nothing is stored.
    if (App.ServerName.trimmed().isEmpty())
        Refuse(QStringLiteral("Jméno serveru nesmí být prázdné."));
    State().Settings.AppServer = App;
    State().Settings.AppServerText.clear();
}

QString TTestSettingsArea::GetSSLServerSettings(TCID ClientID, const QString& Auth)
{
    if (State().Settings.SslText)
        return *State().Settings.SslText;
    const TSSLSettings& Ssl = State().Settings.Ssl;
    const auto Xml = TXmlDocument::Create(QStringLiteral("ssl-settings"));
    const auto Root = Xml->GetDocumentElement();
    Root->WriteBoolean(QStringLiteral("ssl-active"), Ssl.Active);
    Root->WriteStr(QStringLiteral("ssl-certificate"), Ssl.SSLCertificate);
    Root->WriteStr(QStringLiteral("ssl-privatekey"), Ssl.SSLPrivateKey);
    // The key's password leaves the server only towards the machine it runs on.
    Root->WriteStr(QStringLiteral("ssl-password"), Caller(ClientID, Auth).Direct ? Ssl.Password : QString());
    Root->WriteStr(QStringLiteral("ssl-directsslurl"), Ssl.DirectSSLUrl);
    return Xml->SaveToXml();
}

void TTestSettingsArea::SetSSLServerSettings(TCID ClientID, const QString& Auth, const QString& Settings)
{
    RequireDirect(ClientID, Auth);
    const auto Root = DocumentRoot(Settings);
    // Unlike the data and application settings, this starts from a default record. The defaults
    // passed are false and empty strings, not the held values, so nothing of the held record is
    // kept.
    TSSLSettings Ssl;
    Ssl.Active = Root->ReadBoolean(QStringLiteral("ssl-active"), 0, false);
    Ssl.SSLCertificate = Root->ReadStr(QStringLiteral("ssl-certificate"), 0, QString());
    Ssl.SSLPrivateKey = Root->ReadStr(QStringLiteral("ssl-privatekey"), 0, QString());
    Ssl.Password = Root->ReadStr(QStringLiteral("ssl-password"), 0, QString());
    Ssl.DirectSSLUrl = Root->ReadStr(QStringLiteral("ssl-directsslurl"), 0, QString());
    State().Settings.Ssl = Ssl;
}

QString TTestSettingsArea::GetSmtpSettings()
{
    if (State().Settings.SmtpText)
        return *State().Settings.SmtpText;
    return SmtpSettingsToXml(State().Settings.Smtp);
}

void TTestSettingsArea::SetSmtpSettings(TCID, const QString&, const QString& Settings)
{
    State().Settings.Smtp = SmtpSettingsFromXml(Settings);
    // Resetting the override makes GetSmtpSettings answer the record just read.
    State().Settings.SmtpText.reset();
}

QString TTestSettingsArea::GetPortableServerSettings(TCID, const QString&)
{
    const auto Xml = TXmlDocument::Create(QStringLiteral("settings"));
    PortableServerSettingsToXml(*Xml->GetDocumentElement(), State().Settings.PortableServer);
    return Xml->SaveToXml();
}

void TTestSettingsArea::SetPortableServerSettings(TCID ClientID, const QString& Auth, const QString& Settings)
{
    RequireDirect(ClientID, Auth);
    // The record is replaced by whatever the console's reader makes of the document; nothing of
    // the held record is merged.
    State().Settings.PortableServer = PortableServerSettingsFromXml(*DocumentRoot(Settings));
}

TRemoteUser& TTestSettingsArea::ExistingUser(const QString& UserName)
{
    // Users are keyed by lower-case name, so Novak finds novak. The stored entry is returned, and
    // callers change it in place.
    const auto Found = State().RemoteUsers.find(UserName.toLower());
    if (Found == State().RemoteUsers.end())
        Refuse(QStringLiteral("Uživatel %1 neexistuje.").arg(UserName));
    return *Found;
}

QString TTestSettingsArea::RemoteAccessList(TCID ClientID, const QString& Auth)
{
    RequireDirect(ClientID, Auth);
    const auto Xml = TXmlDocument::Create(QStringLiteral("remote-users"));
    const auto Root = Xml->GetDocumentElement();
    for (const TRemoteUser& User : State().RemoteUsers) {
        // Each user gets a row element with an empty value, and its fields are written as children
        // of that row.
        const auto Row = Root->Write(QStringLiteral("remote-user"), Variant());
        Row->WriteStr(QStringLiteral("user-name"), User.UserName);
        Row->WriteStr(QStringLiteral("caption"), User.Caption);
        Row->WriteBoolean(QStringLiteral("permited"), User.Permited);
        Row->WriteDateTime(QStringLiteral("create-time"), User.CreateTime);
        Row->WriteDateTime(QStringLiteral("connect-time"), User.ConnectTime);
        Row->WriteStr(QStringLiteral("connect-address"), User.ConnectAddress);
        Row->WriteStr(QStringLiteral("connect-computer"), User.ConnectComputer);
        Row->WriteStr(QStringLiteral("db-password"), User.DbPassword.isEmpty() ? QString() : QStringLiteral("*"));
    }
    return Xml->SaveToXml();
}

void TTestSettingsArea::SetRemoteAccessPermited(TCID ClientID, const QString& Auth, const QString& UserName, bool Permit)
{
    RequireDirect(ClientID, Auth);
    ExistingUser(UserName).Permited = Permit;
}

void TTestSettingsArea::RemoteAccessAdd(
    TCID ClientID, const QString& Auth, const QString& UserName, const QString& Caption, QString& Password)
{
    RequireDirect(ClientID, Auth);
    // Whitespace-only names are refused too. The name is stored as given but keyed in lower case,
    // so adding Novak beside novak is refused as taken.
    if (UserName.trimmed().isEmpty())
        Refuse(QStringLiteral("Přihlašovací jméno nesmí být prázdné."));
    if (State().RemoteUsers.contains(UserName.toLower()))
        Refuse(QStringLiteral("Uživatel %1 již existuje.").arg(UserName));
    TRemoteUser User;
    User.UserName = UserName;
    User.Caption = Caption;
    User.Password = GeneratedPassword();
    User.Permited = true;
    User.CreateTime = Now();
    State().RemoteUsers.insert(UserName.toLower(), User);
    // The generated password reaches the caller only through this out-parameter, which is filled
    // after the user is stored.
    Password = User.Password;
}

void TTestSettingsArea::RemoteAccessEdit(TCID ClientID, const QString& Auth, const QString& UserName, const QString& Caption)
{
    RequireDirect(ClientID, Auth);
    ExistingUser(UserName).Caption = Caption;
}

void TTestSettingsArea::RemoteAccessDelete(TCID ClientID, const QString& Auth, const QString& UserName)
{
    RequireDirect(ClientID, Auth);
    // Looked up first, so an unknown name is refused instead of quietly removing nothing.
    ExistingUser(UserName);
    State().RemoteUsers.remove(UserName.toLower());
}

void TTestSettingsArea::RemoteAccessDbPassword(
    TCID ClientID, const QString& Auth, const QString& UserName, const QString& HPassword)
{
    RequireDirect(ClientID, Auth);
    // The digest is stored as sent, without a check; after an empty one, RemoteAccessList shows no
    // star for the user.
    ExistingUser(UserName).DbPassword = HPassword;
}

void SeedSettingsSample(TTestServerState& State)
{
    TTestSettingsState& Settings = State.Settings;
    // Aggregate order: MaxRam 2048 MB, Priority 3, InactiveDb true, InactiveTbl false, Port 8403.
    Settings.DataServer = {2048, 3, true, false, 8403};
    Settings.AppServer.ServerName = QStringLiteral("Ukázkový server Lumerix");
    Settings.AppServer.ServerPort = 8404;
    Settings.AppServer.ProxyServer = QString();
    Settings.AppServer.ProxyPort = 0;
    Settings.AppServer.SuspendLimit = 500;
    Settings.AppServer.LoadPortableServer = true;
    Settings.AppServer.LoadMapServer = true;
    Settings.AppServer.LoadWmsServer = false;
    Settings.AppServer.BackupCfg = true;
    Settings.Ssl = {true, QStringLiteral("/etc/lumerix/ssl/server.pem"), QStringLiteral("/etc/lumerix/ssl/server-key.txt"),
        QStringLiteral("ukazkove-heslo-ssl"), QStringLiteral("https://localhost:8443")};
    Settings.Smtp = {QStringLiteral("smtp.mesto-ukazka.cz"), 587, utUseRequireTLS};
    // The portable server's password and Novak's database password are kept as MD5 hex digests;
    // Novak's is the digest of the user name followed by the password.
    Settings.PortableServer = {true, 8408, Md5Hex(QStringLiteral("prenosne-heslo"))};

    TRemoteUser Novak;
    Novak.UserName = QStringLiteral("novak");
    Novak.Caption = QStringLiteral("Jan Novák");
    Novak.Password = QStringLiteral("novak-heslo");
    Novak.Permited = true;
    Novak.DbPassword = Md5Hex(QStringLiteral("novak") + QStringLiteral("databaze-heslo"));
    Novak.CreateTime = EncodeDateTime(2023, 9, 4, 8, 15, 0, 0);
    Novak.ConnectTime = EncodeDateTime(2024, 3, 18, 7, 42, 10, 0);
    Novak.ConnectAddress = QStringLiteral("10.20.1.54");
    Novak.ConnectComputer = QStringLiteral("GIS-PC07");
    State.RemoteUsers.insert(Novak.UserName, Novak);

    TRemoteUser Svobodova;
    Svobodova.UserName = QStringLiteral("svobodova");
    Svobodova.Caption = QStringLiteral("Eva Svobodová");
    Svobodova.Password = QStringLiteral("svobodova-heslo");
    // Svobodová has no database password and no connect time, address or computer.
    Svobodova.Permited = false;
    Svobodova.CreateTime = EncodeDateTime(2024, 1, 15, 13, 5, 0, 0);
    State.RemoteUsers.insert(Svobodova.UserName, Svobodova);

    // operator[] creates a default admin entry when none exists and otherwise keeps its other
    // fields. Only the caption and the creation time are set here.
    State.RemoteUsers[QStringLiteral("admin")].Caption = QStringLiteral("Správce serveru");
    State.RemoteUsers[QStringLiteral("admin")].CreateTime = EncodeDateTime(2023, 5, 2, 9, 0, 0, 0);
}
