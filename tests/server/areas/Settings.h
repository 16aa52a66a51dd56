#pragma once
#include "console/soap/LumerixTypes.h"
#include "tests/server/TestServant.h"

// The server's own settings and what its settings dialogs edit: statistics, the application-,
// data-, SSL-, SMTP- and portable-server settings, the server log text, remote access and the
// key values.
//
// Operations: GetStatistics, GetAppServerSettings, SetAppServerSettings, LogShow, LogClear,
// RemoteAccessList, SetRemoteAccessPermited, RemoteAccessAdd, RemoteAccessDelete,
// RemoteAccessEdit, RemoteAccessDbPassword, GetDataServerSettings, SetDataServerSettings,
// GetSSLServerSettings, SetSSLServerSettings, GetSmtpSettings, SetSmtpSettings,
// GetPortableServerSettings, SetPortableServerSettings, GetKeyValue, SetKeyValue.
// The remote-access users are the login's (TTestCoreState::RemoteUsers).

struct TTestSettingsState
{
    TSmtpSettings Smtp;
};

class TTestSettingsArea : public virtual TTestServant
{
public:
    QString GetSmtpSettings() override;
    // Keeps what the console's own reader reads of the document (SmtpSettingsFromXml).
    void SetSmtpSettings(TCID ClientID, const QString& Auth, const QString& Settings) override;
};

// The SMTP server of the sample installation.
void SeedSettingsSample(TTestServerState& State);
