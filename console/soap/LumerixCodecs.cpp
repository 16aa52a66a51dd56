/*
 * Converts device records and SMTP settings between their structs and XML. Reading goes through
 * the field helpers of AnswerFields.h, which give defaults for missing elements and throw on
 * values that do not fit. Writing uses the same element names, in the same order, that reading
 * expects. The SMTP settings travel as a whole document text: it is built here with TXmlDocument
 * and parsed through ReadAnswer, which names the GetSmtpSettings call in its errors.
 */
#include "console/soap/LumerixCodecs.h"

#include "console/soap/AnswerFields.h"
#include "console/soap/ServerLists.h"
#include "foundation/XmlDocument.h"

TDeviceRecs DeviceListFromXml(const IXmlNode& Devices)
{
    // The count is checked before reserve, so an oversized list throws before any memory is set
    // aside for it.
    CheckListCount(Devices.GetChildCount(), kDeviceListBound);
    TDeviceRecs Records;
    Records.reserve(Devices.GetChildCount());
    // Children are taken by index whatever their names, so a child without device elements still
    // becomes a record, filled with the defaults.
    for (int Index = 0; Index < Devices.GetChildCount(); ++Index)
        Records.append(DeviceRecFromXml(*Devices.GetChildNodes(Index)));
    return Records;
}

TDeviceRec DeviceRecFromXml(const IXmlNode& Node)
{
    TDeviceRec Device;
    Device.State = TDeviceState(ReadByteField(Node, QStringLiteral("State"), 0));
    Device.DeviceId = Node.ReadUniStr(QStringLiteral("DeviceId"), 0, QString());
    Device.DeviceName = Node.ReadUniStr(QStringLiteral("DeviceName"), 0, QString());
    Device.FirstConnectTime = ReadDateTimeField(Node, QStringLiteral("FirstConnectTime"));
    Device.LastConnectTime = ReadDateTimeField(Node, QStringLiteral("LastConnectTime"));
    Device.UserId = ReadCardinalField(Node, QStringLiteral("UserId"), 0);
    Device.UserName = Node.ReadUniStr(QStringLiteral("UserName"), 0, QString());
    Device.UserLock = ReadBooleanField(Node, QStringLiteral("UserLock"), false);
    Device.BindingIp = Node.ReadUniStr(QStringLiteral("BindingIp"), 0, QString());
    Device.VersionInfo = Node.ReadUniStr(QStringLiteral("VersionInfo"), 0, QString());
    Device.BuildTime = ReadDateTimeField(Node, QStringLiteral("BuildTime"));
    Device.SystemInfo = Node.ReadUniStr(QStringLiteral("SystemInfo"), 0, QString());
    Device.ModelInfo = Node.ReadUniStr(QStringLiteral("ModelInfo"), 0, QString());
    return Device;
}

void DeviceListToXml(IXmlNode& Devices, const TDeviceRecs& Records)
{
    for (const TDeviceRec& Device : Records)
        DeviceRecToXml(*Devices.Write(QStringLiteral("device"), Variant()), Device);
}

void DeviceRecToXml(IXmlNode& Node, const TDeviceRec& Device)
{
    // State goes out as its ordinal, so a value read from outside TDeviceState is written back
    // unchanged.
    Node.WriteInteger(QStringLiteral("State"), Device.State);
    Node.WriteUniStr(QStringLiteral("DeviceId"), Device.DeviceId);
    Node.WriteUniStr(QStringLiteral("DeviceName"), Device.DeviceName);
    Node.WriteDateTime(QStringLiteral("FirstConnectTime"), Device.FirstConnectTime);
    Node.WriteDateTime(QStringLiteral("LastConnectTime"), Device.LastConnectTime);
    Node.WriteInteger(QStringLiteral("UserId"), Device.UserId);
    Node.WriteUniStr(QStringLiteral("UserName"), Device.UserName);
    Node.WriteBoolean(QStringLiteral("UserLock"), Device.UserLock);
    Node.WriteUniStr(QStringLiteral("BindingIp"), Device.BindingIp);
    Node.WriteUniStr(QStringLiteral("VersionInfo"), Device.VersionInfo);
    Node.WriteDateTime(QStringLiteral("BuildTime"), Device.BuildTime);
    Node.WriteUniStr(QStringLiteral("SystemInfo"), Device.SystemInfo);
    Node.WriteUniStr(QStringLiteral("ModelInfo"), Device.ModelInfo);
}

QString SmtpSettingsToXml(const TSmtpSettings& Settings)
{
    const auto Document = TXmlDocument::Create(QStringLiteral("smtp-settings"));
    const auto Root = Document->GetDocumentElement();
    Root->WriteStr(QStringLiteral("host"), Settings.Host);
    Root->WriteInteger(QStringLiteral("port"), Settings.Port);
    // UseTLS is written as its ordinal; SmtpSettingsFromXml reads it back as a byte, so
    // out-of-range values survive the round trip.
    Root->WriteInteger(QStringLiteral("use-tls"), Settings.UseTLS);
    return Document->SaveToXml();
}

TSmtpSettings SmtpSettingsFromXml(const QString& Text)
{
    // A server without SMTP settings answers an empty text: an empty document, no settings.
    return ReadAnswer(Text, QStringLiteral("GetSmtpSettings"), [](const IXmlNode* Root) {
        // Settings start at their defaults, so any element the root lacks keeps them: empty host,
        // port 0, utNoTLSSupport.
        TSmtpSettings Settings;
        Settings.Host = Root->ReadStr(QStringLiteral("host"), 0, QString());
        // A port beyond 65535 throws EAnswerField instead of being truncated to 16 bits.
        Settings.Port = ReadWordField(*Root, QStringLiteral("port"), 0);
        Settings.UseTLS = TSmtpUseTLS(ReadByteField(*Root, QStringLiteral("use-tls"), 0));
        return Settings;
    });
}
