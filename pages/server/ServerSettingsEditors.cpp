#include "pages/server/ServerSettingsEditors.h"

#include "foundation/Exception.h"
#include "foundation/Hashes.h"
#include "foundation/XmlDocument.h"
#include "pages/shared/XmlFields.h"

#include <algorithm>
#include <limits>

const std::array<QString, 7> PriorityCaptions = {
    QStringLiteral("nulová"),
    QStringLiteral("nejnižší"),
    QStringLiteral("nízká"),
    QStringLiteral("normální"),
    QStringLiteral("vyšší"),
    QStringLiteral("nejvyšší"),
    QStringLiteral("časově kritická"),
};

const std::array<QString, 2> MemoryUseCaptions = {
    QStringLiteral("maximální"),
    QStringLiteral("limit paměti"),
};

namespace {

std::shared_ptr<IXmlNode> DocumentRoot(const QString& Text)
{
    return TXmlDocument::CreateFromXml(Text, false)->GetDocumentElement();
}

[[noreturn]] void BadDataServerValue(const QString& Name)
{
    throw Exception(QStringLiteral("Nastavení datového serveru: prvek \"%1\" nemá platnou hodnotu.").arg(Name));
}

template <class TNumber> TNumber DataServerNumber(const IXmlNode& Root, const QString& Name, TNumber Default)
{
    const Variant Value = Root.Read(Name, 0, Variant(static_cast<long long>(Default)));
    std::int64_t Number = 0;
    if (!Value.TryToInt64(Number) || Number < std::numeric_limits<TNumber>::min()
        || Number > std::numeric_limits<TNumber>::max())
        BadDataServerValue(Name);
    return static_cast<TNumber>(Number);
}

bool DataServerBoolean(const IXmlNode& Root, const QString& Name, bool Default)
{
    const Variant Value = Root.Read(Name, 0, Variant(Default));
    bool Flag = false;
    if (!Value.TryToBool(Flag))
        BadDataServerValue(Name);
    return Flag;
}

// What goes back for a row that showed Read as Shown: the value read when the row is as shown.
template <class T> T Untouched(T Edited, T Shown, T Read)
{
    return Edited == Shown ? Read : Edited;
}

}  // namespace

TDataServerSettings DataServerSettingsFromXml(const QString& Text)
{
    const auto Root = DocumentRoot(Text);
    TDataServerSettings Settings;
    Settings.InactiveDb = DataServerBoolean(*Root, QStringLiteral("inactive-db"), false);
    Settings.InactiveTbl = DataServerBoolean(*Root, QStringLiteral("inactive-tbl"), false);
    Settings.Priority = DataServerNumber<std::uint8_t>(*Root, QStringLiteral("priority"), 4);
    Settings.Port = DataServerNumber<std::uint16_t>(*Root, QStringLiteral("port"), 8403);
    Settings.MaxRam = DataServerNumber<std::int32_t>(*Root, QStringLiteral("max-ram"), 0);
    return Settings;
}

QString DataServerSettingsToXml(const TDataServerSettings& Settings)
{
    return DocumentText(QStringLiteral("srv-settings"), [&](IXmlNode& Root) {
        Root.Write(QStringLiteral("max-ram"), Variant(Settings.MaxRam));
        Root.Write(QStringLiteral("priority"), Variant(int(Settings.Priority)));
        Root.Write(QStringLiteral("inactive-db"), Variant(Settings.InactiveDb));
        Root.Write(QStringLiteral("inactive-tbl"), Variant(Settings.InactiveTbl));
        Root.Write(QStringLiteral("port"), Variant(int(Settings.Port)));
    });
}

TServerSettings AppServerSettingsFromXml(const QString& Text)
{
    const auto Root = DocumentRoot(Text);
    TServerSettings Settings;
    Settings.ServerName = Root->ReadStr(QStringLiteral("server-name"), 0, QString());
    Settings.ServerPort = ReadWordField(*Root, QStringLiteral("server-port"), 0);
    Settings.ProxyServer = Root->ReadStr(QStringLiteral("proxy-server"), 0, QString());
    Settings.ProxyPort = ReadWordField(*Root, QStringLiteral("proxy-port"), 0);
    Settings.SuspendLimit = ReadIntegerField(*Root, QStringLiteral("suspend-limit"), 500);
    Settings.LoadMapServer = Root->ReadBoolean(QStringLiteral("load-map-server"), 0, false);
    Settings.LoadWmsServer = Root->ReadBoolean(QStringLiteral("load-wms-server"), 0, false);
    Settings.LoadPortableServer = Root->ReadBoolean(QStringLiteral("load-portable-server"), 0, false);
    Settings.BackupCfg = Root->ReadBoolean(QStringLiteral("backup-cfg"), 0, false);
    return Settings;
}

QString AppServerSettingsToXml(const TServerSettings& Settings)
{
    return DocumentText(QStringLiteral("app-settings"), [&](IXmlNode& Root) {
        Root.WriteStr(QStringLiteral("server-name"), Settings.ServerName);
        Root.WriteInteger(QStringLiteral("server-port"), Settings.ServerPort);
        Root.WriteStr(QStringLiteral("proxy-server"), Settings.ProxyServer);
        Root.WriteInteger(QStringLiteral("proxy-port"), Settings.ProxyPort);
        Root.WriteInteger(QStringLiteral("suspend-limit"), Settings.SuspendLimit);
        Root.WriteBoolean(QStringLiteral("load-map-server"), Settings.LoadMapServer);
        Root.WriteBoolean(QStringLiteral("load-wms-server"), Settings.LoadWmsServer);
        Root.WriteBoolean(QStringLiteral("load-portable-server"), Settings.LoadPortableServer);
        Root.WriteBoolean(QStringLiteral("backup-cfg"), Settings.BackupCfg);
    });
}

TPortableServerSettings PortableServerSettingsFromText(const QString& Text)
{
    return PortableServerSettingsFromXml(*DocumentRoot(Text));
}

QString PortableServerSettingsToText(const TPortableServerSettings& Settings)
{
    return DocumentText(
        QStringLiteral("settings"), [&](IXmlNode& Root) { PortableServerSettingsToXml(Root, Settings); });
}

TDataServerRows DataServerRows(const TDataServerSettings& Read)
{
    TDataServerRows Rows;
    const bool Limited = Read.MaxRam > 0;
    Rows.UseLimit = Limited ? kMemoryUseLimit : kMemoryUseMaximum;
    Rows.MaxRam = Limited ? std::clamp(Read.MaxRam, kMaxRamMin, kMaxRamMax) : kMaxRamShownWithoutLimit;
    Rows.Priority = Read.Priority < PriorityCaptions.size() ? Read.Priority : kNoItem;
    Rows.InactiveDb = Read.InactiveDb;
    Rows.InactiveTbl = Read.InactiveTbl;
    Rows.Port = std::clamp(Read.Port, kDataPortMin, kDataPortMax);
    return Rows;
}

TDataServerSettings DataServerSettingsOf(const TDataServerRows& Rows, const TDataServerSettings& Read)
{
    const TDataServerRows Shown = DataServerRows(Read);
    TDataServerSettings Sent;
    if (Rows.UseLimit != kMemoryUseLimit)
        Sent.MaxRam = -1;
    else if (Read.MaxRam > 0)
        Sent.MaxRam = Untouched(Rows.MaxRam, Shown.MaxRam, Read.MaxRam);
    else
        Sent.MaxRam = Rows.MaxRam;
    Sent.Priority = Untouched(Rows.Priority, Shown.Priority, Read.Priority);
    Sent.InactiveDb = Rows.InactiveDb;
    Sent.InactiveTbl = Rows.InactiveTbl;
    Sent.Port = Untouched(Rows.Port, Shown.Port, Read.Port);
    return Sent;
}

bool DataServerNeedsRestart(const TDataServerSettings& Read, const TDataServerSettings& Sent)
{
    return Read != Sent;
}

TServerSettings AppServerRows(const TServerSettings& Read)
{
    TServerSettings Rows = Read;
    Rows.ServerPort = std::min(Read.ServerPort, kPortRowMax);
    Rows.ProxyPort = std::min(Read.ProxyPort, kPortRowMax);
    Rows.SuspendLimit = std::clamp(Read.SuspendLimit, kSuspendLimitMin, kSuspendLimitMax);
    return Rows;
}

TServerSettings AppServerSettingsOf(const TServerSettings& Rows, const TServerSettings& Read)
{
    const TServerSettings Shown = AppServerRows(Read);
    TServerSettings Sent = Rows;
    Sent.ServerPort = Untouched(Rows.ServerPort, Shown.ServerPort, Read.ServerPort);
    Sent.ProxyPort = Untouched(Rows.ProxyPort, Shown.ProxyPort, Read.ProxyPort);
    Sent.SuspendLimit = Untouched(Rows.SuspendLimit, Shown.SuspendLimit, Read.SuspendLimit);
    return Sent;
}

bool AppServerNeedsRestart(const TServerSettings& Read, const TServerSettings& Sent)
{
    return Read.ServerPort != Sent.ServerPort || Read.LoadMapServer != Sent.LoadMapServer
        || Read.LoadWmsServer != Sent.LoadWmsServer || Read.LoadPortableServer != Sent.LoadPortableServer;
}

TPortableServerRows PortableServerRows(const TPortableServerSettings& Read)
{
    TPortableServerRows Rows;
    Rows.Active = Read.Active;
    Rows.Port = std::min(Read.Port, kPortRowMax);
    Rows.Password = Read.HPassword.isEmpty() ? QString() : QString::fromLatin1(kStoredPasswordMask);
    return Rows;
}

TPortableServerSettings PortableServerSettingsOf(const TPortableServerRows& Rows, const TPortableServerSettings& Read)
{
    TPortableServerSettings Sent = Read;
    Sent.Active = Rows.Active;
    Sent.Port = Untouched(Rows.Port, PortableServerRows(Read).Port, Read.Port);
    if (Rows.Password != QLatin1String(kStoredPasswordMask))
        Sent.HPassword = Rows.Password.isEmpty() ? QString() : Md5Hex(Rows.Password);
    return Sent;
}
