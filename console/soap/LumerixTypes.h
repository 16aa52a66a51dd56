#pragma once
#include "console/soap/AscTypes.h"
#include "console/soap/EnumNames.h"
#include "foundation/DateTime.h"

#include <QString>
#include <array>

// Server state, modules and settings shared with the server.

// A server's identifier.
using TServerId = quint32;
// A window handle as the server interface carries it (64 bits).
using THandle = quint64;
// A time of day: the fraction of a TDateTime.
using TTime = TDateTime;

#define LX_SERVER_STATES(X)                                                                        \
    X(ssStopped) X(ssRun) X(ssError) X(ssStopping) X(ssStarting) X(ssSuspend)
enum TServerState : quint8 { LX_SERVER_STATES(LX_ENUMERATOR) };
LX_ENUM_TRAITS(TServerState, LX_SERVER_STATES)

#define LX_SERVER_MODULES(X) X(smData) X(smApp) X(smMap) X(smWms) X(smPortable) X(smWeb)
enum TServerModule : quint8 { LX_SERVER_MODULES(LX_ENUMERATOR) };
LX_ENUM_TRAITS(TServerModule, LX_SERVER_MODULES)

#define LX_SMTP_USE_TLS(X)                                                                         \
    X(utNoTLSSupport) X(utUseImplicitTLS) X(utUseRequireTLS) X(utUseExplicitTLS)
enum TSmtpUseTLS : quint8 { LX_SMTP_USE_TLS(LX_ENUMERATOR) };
LX_ENUM_TRAITS(TSmtpUseTLS, LX_SMTP_USE_TLS)

// Captions of the SMTP security choices, by TSmtpUseTLS; CaptionText for a value from outside.
extern const std::array<QString, 4> SmtpUseTLSCaptions;

// A remote-access user.
struct TRemoteUser
{
    QString UserName;
    QString Caption;
    QString Password;
    bool Permited = false;
    QString DbPassword;
    TDateTime CreateTime;
    TDateTime ConnectTime;
    QString ConnectAddress;
    QString ConnectComputer;
};

// A console connected to the server.
struct TRemoteClient
{
    TCID ClientId = 0;
    QString UserName;
    QString Caption;
    QString Password;
    QString AuthToken;
    TDateTime ConnectTime;
    bool DirectAccess = false;
    QString ComputerName;
    QString Address;
};

// Application-server settings.
struct TServerSettings
{
    QString ServerName;
    quint16 ServerPort = 0;
    QString ProxyServer;
    quint16 ProxyPort = 0;
    qint32 SuspendLimit = 0;
    bool LoadPortableServer = false;
    bool LoadMapServer = false;
    bool LoadWmsServer = false;
    bool BackupCfg = false;
};

struct TSSLSettings
{
    bool Active = false;
    QString SSLCertificate;
    QString SSLPrivateKey;
    QString Password;
    QString DirectSSLUrl;
};

struct TSmtpSettings
{
    QString Host;
    quint16 Port = 0;
    TSmtpUseTLS UseTLS
        = utNoTLSSupport;  // as read from the server; may lie outside the enumeration
};
