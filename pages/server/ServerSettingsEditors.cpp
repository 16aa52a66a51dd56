/*
 * Converts the settings documents of the data, application and portable server modules into
 * records and back, and maps those records onto editor rows and back again. Reading goes through
 * ReadEditedAnswer, with the operation name and a lambda over the document element; writing builds
 * the document through DocumentText. The row functions carry the editor rules: the data server's
 * memory limit is split into a choice and a value, and the portable server's password shows as a
 * mask and is stored as an MD5 digest.
 */
#include "pages/server/ServerSettingsEditors.h"

#include "foundation/Hashes.h"
#include "pages/shared/XmlFields.h"


// Priority values index this array, so the entries must stay in this order.
const std::array<QString, 7> PriorityCaptions = {
    QStringLiteral("nulová"),
    QStringLiteral("nejnižší"),
    QStringLiteral("nízká"),
    QStringLiteral("normální"),
    QStringLiteral("vyšší"),
    QStringLiteral("nejvyšší"),
    QStringLiteral("časově kritická"),
};

// The entries are indexed by kMemoryUseMaximum and kMemoryUseLimit, in that order.
const std::array<QString, 2> MemoryUseCaptions = {
    QStringLiteral("maximální"),
    QStringLiteral("limit paměti"),
};

namespace {

// A data-server Boolean: "true" or "false" in any letter case, or a number (0 false).
bool DataServerBoolean(const IXmlNode& Root, const QString& Name, bool Default)
{
    // A missing element yields Default wrapped as a Variant, so only a present but unconvertible
    // value reaches RefuseAnswerField.
    const Variant Value = Root.Read(Name, 0, Variant(Default));
    bool Flag = false;
    if (!Value.TryToBool(Flag))
        RefuseAnswerField(Name, VarToStr(Value), ExpectedType(QStringLiteral("Boolean")));
    return Flag;
}

}  // namespace

TDataServerSettings DataServerSettingsFromXml(const QString& Text)
{
    return ReadEditedAnswer(Text, QStringLiteral("GetDataServerSettings"), [](const IXmlNode* Root) {
        TDataServerSettings Settings;
        // Each default here matches the record's initial value, for example port 8403 and priority
        // 4, so a missing element changes nothing.
        Settings.InactiveDb = DataServerBoolean(*Root, QStringLiteral("inactive-db"), false);
        Settings.InactiveTbl = DataServerBoolean(*Root, QStringLiteral("inactive-tbl"), false);
        Settings.Priority = ReadByteField(*Root, QStringLiteral("priority"), 4);
        Settings.Port = ReadWordField(*Root, QStringLiteral("port"), 8403);
        Settings.MaxRam = ReadIntegerField(*Root, QStringLiteral("max-ram"), 0);
        return Settings;
    });
}

QString DataServerSettingsToXml(const TDataServerSettings& Settings)
{
    return DocumentText(QStringLiteral("srv-settings"), [&](IXmlNode& Root) {
        Root.Write(QStringLiteral("max-ram"), Variant(Settings.MaxRam));
        // Priority and Port are cast to int before being wrapped in a Variant and written.
        Root.Write(QStringLiteral("priority"), Variant(int(Settings.Priority)));
        Root.Write(QStringLiteral("inactive-db"), Variant(Settings.InactiveDb));
        Root.Write(QStringLiteral("inactive-tbl"), Variant(Settings.InactiveTbl));
        Root.Write(QStringLiteral("port"), Variant(int(Settings.Port)));
    });
}

TServerSettings AppServerSettingsFromXml(const QString& Text)
{
    return ReadEditedAnswer(Text, QStringLiteral("GetAppServerSettings"), [](const IXmlNode* Root) {
        TServerSettings Settings;
        Settings.ServerName = Root->ReadStr(QStringLiteral("server-name"), 0, QString());
        Settings.ServerPort = ReadWordField(*Root, QStringLiteral("server-port"), 0);
        Settings.ProxyServer = Root->ReadStr(QStringLiteral("proxy-server"), 0, QString());
        Settings.ProxyPort = ReadWordField(*Root, QStringLiteral("proxy-port"), 0);
        Settings.SuspendLimit = ReadIntegerField(*Root, QStringLiteral("suspend-limit"), 500);
        Settings.LoadMapServer = ReadBooleanField(*Root, QStringLiteral("load-map-server"), false);
        Settings.LoadWmsServer = ReadBooleanField(*Root, QStringLiteral("load-wms-server"), false);
        Settings.LoadPortableServer = ReadBooleanField(*Root, QStringLiteral("load-portable-server"), false);
        Settings.BackupCfg = ReadBooleanField(*Root, QStringLiteral("backup-cfg"), false);
        return Settings;
    });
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
    // The element parsing is shared with PortableServerSettingsFromXml; only the unwrapping of the
    // answer happens here.
    return ReadEditedAnswer(Text, QStringLiteral("GetPortableServerSettings"),
        [](const IXmlNode* Root) { return PortableServerSettingsFromXml(*Root); });
}

QString PortableServerSettingsToText(const TPortableServerSettings& Settings)
{
    return DocumentText(
        QStringLiteral("settings"), [&](IXmlNode& Root) { PortableServerSettingsToXml(Root, Settings); });
}

TDataServerRows DataServerRows(const TDataServerSettings& Read)
{
    TDataServerRows Rows;
    // For example, MaxRam 300 gives the limit choice with 300, while MaxRam 0 or -1 gives the
    // maximum choice with kMaxRamShownWithoutLimit in the value row.
    const bool Limited = Read.MaxRam > 0;
    Rows.UseLimit = Limited ? kMemoryUseLimit : kMemoryUseMaximum;
    Rows.MaxRam = Limited ? Read.MaxRam : kMaxRamShownWithoutLimit;
    Rows.Priority = Read.Priority;
    Rows.InactiveDb = Read.InactiveDb;
    Rows.InactiveTbl = Read.InactiveTbl;
    Rows.Port = Read.Port;
    return Rows;
}

TDataServerSettings DataServerSettingsOf(const TDataServerRows& Rows, const TDataServerSettings& Read)
{
    // Shown rebuilds the rows as they were first displayed, to tell whether the user left the
    // memory rows untouched.
    const TDataServerRows Shown = DataServerRows(Read);
    TDataServerSettings Sent;
    // For example, with Read.MaxRam 0 shown as maximum/5: left alone it sends 0; with the value
    // changed to 7 under maximum it sends -1; with limit chosen and 250 entered it sends 250.
    if (Rows.UseLimit == kMemoryUseLimit)
        Sent.MaxRam = Rows.MaxRam;
    else if (Rows.UseLimit == Shown.UseLimit && Rows.MaxRam == Shown.MaxRam)
        Sent.MaxRam = Read.MaxRam;  // no limit as the server had it: 0 stays 0
    else
        Sent.MaxRam = -1;
    Sent.Priority = Rows.Priority;
    Sent.InactiveDb = Rows.InactiveDb;
    Sent.InactiveTbl = Rows.InactiveTbl;
    Sent.Port = Rows.Port;
    return Sent;
}

bool DataServerNeedsRestart(const TDataServerSettings& Read, const TDataServerSettings& Sent)
{
    // The defaulted operator== compares every field, so even a priority change counts.
    return Read != Sent;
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
    Rows.Port = Read.Port;
    // An empty digest shows an empty box, and any stored digest shows the mask.
    Rows.Password = Read.HPassword.isEmpty() ? QString() : QString::fromLatin1(kStoredPasswordMask);
    return Rows;
}

TPortableServerSettings PortableServerSettingsOf(const TPortableServerRows& Rows, const TPortableServerSettings& Read)
{
    // Copying Read keeps the stored HPassword whenever the box still holds the mask.
    TPortableServerSettings Sent = Read;
    Sent.Active = Rows.Active;
    Sent.Port = Rows.Port;
    // For example, the mask left as it is keeps the digest, an empty box clears it, and "abc"
    // stores Md5Hex("abc").
    if (Rows.Password != QLatin1String(kStoredPasswordMask))
        Sent.HPassword = Rows.Password.isEmpty() ? QString() : Md5Hex(Rows.Password);
    return Sent;
}
