#pragma once
#include "console/soap/DeviceTypes.h"
#include "console/soap/LumerixTypes.h"
#include "foundation/XmlNode.h"

#include <QString>

// XML forms of the device records and the SMTP settings. Missing elements give the defaults of
// the fields (0, false, empty text), a number that does not parse gives 0; nothing here throws
// but the bound of the device list.

// One record per child of the "devices" element, whatever the child's name, in document order.
// More children than kDeviceListBound throw EListTooLarge (ServerLists.h) before any is read.
TDeviceRecs DeviceListFromXml(const IXmlNode& Devices);
// A device element: "State" (the low byte of the number is the state's ordinal, kept as read, so
// it may lie outside TDeviceState), "DeviceId", "DeviceName", "FirstConnectTime",
// "LastConnectTime", "UserId", "UserName", "UserLock", "BindingIp", "VersionInfo", "BuildTime",
// "SystemInfo", "ModelInfo".
TDeviceRec DeviceRecFromXml(const IXmlNode& Node);
// The writing direction: one child "device" of Devices per record, in order, each with the
// elements that DeviceRecFromXml reads, in its order ("State" the ordinal, texts as
// WriteUniStr, times as date and time, "UserLock" "true"/"false").
void DeviceListToXml(IXmlNode& Devices, const TDeviceRecs& Records);
void DeviceRecToXml(IXmlNode& Node, const TDeviceRec& Device);

// The document "smtp-settings" with "host", "port" and "use-tls" (the ordinal), as text.
QString SmtpSettingsToXml(const TSmtpSettings& Settings);
// Reads such a document. The port keeps the low 16 bits of the number and UseTLS the low byte,
// which may lie outside TSmtpUseTLS: show it with CaptionText. A document that does not load
// gives what was read of it (the XML model logs the fault).
TSmtpSettings SmtpSettingsFromXml(const QString& Text);
