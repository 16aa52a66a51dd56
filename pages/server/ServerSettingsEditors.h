#pragma once
#include "console/soap/LumerixTypes.h"
#include "console/soap/PortableServer.h"

#include <QString>

#include <array>
#include <cstdint>

// The settings documents of the data, application and portable server modules and how their
// values map onto the rows of the settings editors and back. GUI-free; nothing here calls the
// server.
//
// A row's limits bound what the user enters: a value of the server outside them shows as it is
// (a list shows it as "(n)"), and when the user leaves that row as it was shown, the value read
// goes back to the server unchanged: an editor never alters a setting the user did not touch.

// Captions of the working priorities, by priority.
extern const std::array<QString, 7> PriorityCaptions;
// Captions of the memory use: 0 no limit, 1 a limit in MB.
extern const std::array<QString, 2> MemoryUseCaptions;
inline constexpr int kMemoryUseMaximum = 0;
inline constexpr int kMemoryUseLimit = 1;

// The text of the five characters that a password box shows for a stored password; the same
// text on OK means "unchanged".
inline constexpr char kStoredPasswordMask[] = "*****";

// Limits of the rows.
inline constexpr int kMaxRamMin = 1;
inline constexpr int kMaxRamMax = 8000;
inline constexpr int kMaxRamShownWithoutLimit = 5;  // the limit row's value under "maximální"
inline constexpr std::uint16_t kDataPortMin = 1024;
inline constexpr std::uint16_t kDataPortMax = 9999;
inline constexpr std::uint16_t kPortRowMax = 9999;  // ports of the other editors: 0..9999
inline constexpr int kSuspendLimitMin = 100;
inline constexpr int kSuspendLimitMax = 1000000000;
// The list index that a byte list row writes when no item is chosen.
inline constexpr std::uint8_t kNoItem = 255;

// The data server's settings ("srv-settings").
struct TDataServerSettings
{
    std::uint16_t Port = 8403;
    std::int32_t MaxRam = 0;  // MB; -1 no limit
    std::uint8_t Priority = 4;  // index of PriorityCaptions; a server may send others (kept)
    bool InactiveDb = false;  // release inactive databases
    bool InactiveTbl = false;  // release inactive tables

    bool operator==(const TDataServerSettings&) const = default;
};

// Reads "srv-settings" in the order "inactive-db", "inactive-tbl", "priority", "port",
// "max-ram"; a missing element gives the default of the record. A Boolean is "true"/"false" in
// any letter case or a number (0 false); a number is a decimal integer that fits its field. The
// settings are edited and sent back whole, so an empty text is no settings.
// Throws EAnswerField naming the element for any other value, Exception for an empty text or one
// that is no document (nothing is then shown or sent back).
TDataServerSettings DataServerSettingsFromXml(const QString& Text);
// "srv-settings" with "max-ram", "priority", "inactive-db", "inactive-tbl", "port" written as
// variants: decimal numbers, Booleans "True"/"False".
QString DataServerSettingsToXml(const TDataServerSettings& Settings);

// Reads "app-settings"; texts as they stand, a missing number or Boolean its default (ports 0,
// suspend limit 500, Booleans false). A number that is no integer of its field and a Boolean
// other than "true"/"1"/"-1"/"false"/"0" throw EAnswerField; an empty text or one that is no
// document throws Exception.
TServerSettings AppServerSettingsFromXml(const QString& Text);
// "app-settings" with all nine elements; Booleans "true"/"false".
QString AppServerSettingsToXml(const TServerSettings& Settings);

// The portable server's document: its document element holds the record's elements; the text
// written has the document element "settings". Reading throws as AppServerSettingsFromXml.
TPortableServerSettings PortableServerSettingsFromText(const QString& Text);
QString PortableServerSettingsToText(const TPortableServerSettings& Settings);

// The rows of the data-server editor.
struct TDataServerRows
{
    int UseLimit = kMemoryUseMaximum;  // index of MemoryUseCaptions
    int MaxRam = kMaxRamShownWithoutLimit;
    std::uint8_t Priority = 4;  // kNoItem: none chosen
    bool InactiveDb = false;
    bool InactiveTbl = false;
    std::uint16_t Port = 8403;

    bool operator==(const TDataServerRows&) const = default;
};
TDataServerRows DataServerRows(const TDataServerSettings& Read);
// The settings to send after the rows were confirmed: no limit chosen sends MaxRam -1; no limit
// left as the server had it (0 or below) sends what it had.
TDataServerSettings DataServerSettingsOf(const TDataServerRows& Rows, const TDataServerSettings& Read);
// Whether sending Sent over Read needs the restart notice.
bool DataServerNeedsRestart(const TDataServerSettings& Read, const TDataServerSettings& Sent);

// A new port or a change of the modules loaded needs a restart; the name, the proxy, the
// suspend limit and the backup flag do not.
bool AppServerNeedsRestart(const TServerSettings& Read, const TServerSettings& Sent);

// The rows of the portable-server editor.
struct TPortableServerRows
{
    bool Active = false;
    std::uint16_t Port = 0;
    QString Password;  // kStoredPasswordMask for a stored password, else empty
};
TPortableServerRows PortableServerRows(const TPortableServerSettings& Read);
// A password box left at kStoredPasswordMask keeps the stored digest; any other text becomes the
// digest of that text (Md5Hex), the empty text no password.
TPortableServerSettings PortableServerSettingsOf(const TPortableServerRows& Rows, const TPortableServerSettings& Read);
