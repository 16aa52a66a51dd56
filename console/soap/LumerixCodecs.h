#pragma once
#include "console/soap/DeviceTypes.h"
#include "console/soap/LumerixTypes.h"
#include "foundation/XmlNode.h"

#include <QString>

// XML forms of the device records and the SMTP settings. Missing elements give the defaults of
// the fields (0, false, empty text); a value that does not fit its field throws EAnswerField
// (AnswerFields.h), and so does the bound of the device list EListTooLarge.

// One record per child of the "devices" element, whatever the child's name, in document order.
// More children than kDeviceListBound throw EListTooLarge (ServerLists.h) before any is read.
TDeviceRecs DeviceListFromXml(const IXmlNode& Devices);
// A device element: "State" (the state's ordinal, a byte, kept as read, so it may lie outside
// TDeviceState), "DeviceId", "DeviceName", "FirstConnectTime",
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
// Reads such a document: the port a word, UseTLS a byte, which may lie outside TSmtpUseTLS (show
// it with CaptionText). An empty text (a server without SMTP settings) gives the defaults; a text
// that is no document throws Exception, a value that does not fit its field EAnswerField, each
// naming GetSmtpSettings.
TSmtpSettings SmtpSettingsFromXml(const QString& Text);
