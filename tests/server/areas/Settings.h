#pragma once
#include "console/soap/LumerixTypes.h"
#include "console/soap/PortableServer.h"
#include "tests/server/TestServant.h"

#include <optional>

// The server's own settings and what its settings dialogs edit: the data-, application-, SSL-,
// SMTP- and portable-server settings and the users of remote access.
//
// Operations: GetDataServerSettings, SetDataServerSettings, GetAppServerSettings,
// SetAppServerSettings, GetSSLServerSettings, SetSSLServerSettings, GetSmtpSettings,
// SetSmtpSettings, GetPortableServerSettings, SetPortableServerSettings, RemoteAccessList,
// SetRemoteAccessPermited, RemoteAccessAdd, RemoteAccessEdit, RemoteAccessDelete,
// RemoteAccessDbPassword. Not served yet: GetKeyValue, SetKeyValue.
// The remote-access users are the login's (TTestCoreState::RemoteUsers).
//
// The operations that change settings or users, and the remote-access list, are refused to a
// session of a saved (remote) connection; the SSL settings answer such a session without the
// private key's password.

// The data server's settings as the server keeps them.
struct TTestDataServerSettings
{
    qint32 MaxRam = -1;  // MB; -1: no limit
    quint8 Priority = 3;
    bool InactiveDb = false;
    bool InactiveTbl = false;
    quint16 Port = 8403;
};

struct TTestSettingsState
{
    TTestDataServerSettings DataServer;
    TServerSettings AppServer;
    TSSLSettings Ssl;
    TSmtpSettings Smtp;
    TPortableServerSettings PortableServer;
    // When not empty, GetDataServerSettings and GetAppServerSettings answer these texts as they
    // stand in place of the settings (documents with missing or damaged values).
    QString DataServerText;
    QString AppServerText;
    // When set, GetSmtpSettings answers this text as it stands in place of the settings (empty
    // for a server that has none yet, or a damaged document).
    std::optional<QString> SmtpText;
    // The same for GetSSLServerSettings.
    std::optional<QString> SslText;
};

class TTestSettingsArea : public virtual TTestServant
{
public:
    // "srv-settings": "max-ram", "priority", "inactive-db", "inactive-tbl", "port".
    QString GetDataServerSettings(TCID ClientID, const QString& Auth) override;
    // Keeps the values of those elements that are present; a value that is no number or Boolean
    // of its field refuses the whole document and keeps nothing.
    void SetDataServerSettings(TCID ClientID, const QString& Auth, const QString& Settings) override;
    // "app-settings": "server-name", "server-port", "proxy-server", "proxy-port", "suspend-limit",
    // "load-map-server", "load-wms-server", "load-portable-server", "backup-cfg".
    QString GetAppServerSettings(TCID ClientID, const QString& Auth) override;
    void SetAppServerSettings(TCID ClientID, const QString& Auth, const QString& Settings) override;
    // "ssl-settings": "ssl-active", "ssl-certificate", "ssl-privatekey", "ssl-password",
    // "ssl-directsslurl".
    QString GetSSLServerSettings(TCID ClientID, const QString& Auth) override;
    void SetSSLServerSettings(TCID ClientID, const QString& Auth, const QString& Settings) override;
    QString GetSmtpSettings() override;
    // Keeps what the console's own reader reads of the document (SmtpSettingsFromXml).
    void SetSmtpSettings(TCID ClientID, const QString& Auth, const QString& Settings) override;
    // "settings" with the portable server's record (PortableServerSettingsToXml).
    QString GetPortableServerSettings(TCID ClientID, const QString& Auth) override;
    void SetPortableServerSettings(TCID ClientID, const QString& Auth, const QString& Settings) override;

    // "remote-users" with one "remote-user" per user, ordered by user name; "db-password" is "*"
    // for a user with a database password (the digest stays on the server).
    QString RemoteAccessList(TCID ClientID, const QString& Auth) override;
    void SetRemoteAccessPermited(
        TCID ClientID, const QString& Auth, const QString& UserName, bool Permit) override;
    // Creates a permitted user with a generated password of twelve random letters and digits;
    // refused for an empty or taken name.
    void RemoteAccessAdd(TCID ClientID, const QString& Auth, const QString& UserName,
        const QString& Caption, QString& Password) override;
    void RemoteAccessEdit(
        TCID ClientID, const QString& Auth, const QString& UserName, const QString& Caption) override;
    void RemoteAccessDelete(TCID ClientID, const QString& Auth, const QString& UserName) override;
    // Keeps the digest; an empty one removes the database access.
    void RemoteAccessDbPassword(
        TCID ClientID, const QString& Auth, const QString& UserName, const QString& HPassword) override;

private:
    // Refuses the call unless it comes in a session of the direct local connection.
    void RequireDirect(TCID ClientID, const QString& Auth) const;
    // The remote-access user of that name; refuses the call when there is none.
    TRemoteUser& ExistingUser(const QString& UserName);
};

// The settings of the sample installation and two more remote-access users beside "admin": one
// with a database password who connected, one who is not permitted and never connected.
void SeedSettingsSample(TTestServerState& State);
