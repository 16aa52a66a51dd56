#pragma once
#include "foundation/XmlNode.h"

#include <QString>

#include <array>
#include <memory>

// The settings of an application user as the user documents carry them: the table of the 19
// settings (their keys, editors and document elements) and the reading and writing of one
// setting's value. The users page and the loopback server both use it, so that every element name
// stands once.

// The settings in the order in which they are shown, cleared and written.
enum TUserSetting {
    usAdministrator,
    usName,
    usPersonalNumber,
    usDescription,
    usDepartmentNumber,
    usDepartmentName,
    usPhone,
    usEmail,
    usLockAccount,
    usSystemLogin,
    usForcedPassword,
    usPasswords,
    usDays,
    usChangePassword,
    usGis,
    usShare,
    usWeb,
    usPortable,
    usTool,
    usCount
};

// The editor of a setting: a check box, a text editor or a number editor with a companion check
// box that is ticked while the number is above 0.
enum TUserSettingKind { skCheck, skText, skNumber };

struct TUserSettingField
{
    const char* Key;  // the editor's controls are Key + "Edi", Key + "Chk" and, for numbers, Key + "Chk2"
    TUserSettingKind Kind;
    int MaxLength;  // text: the longest text typed (0: no limit); number: the largest value
    bool DigitsOnly;  // text: only the digits 0 to 9 are typed
    const char* Caption;  // the label or the check box's caption (UTF-8); number: the companion's
    const char* Element;  // the element in the user documents
};

extern const std::array<TUserSettingField, usCount> UserSettingFields;

// One setting's value: Text of a text setting, Checked of a check box, Number of a number.
struct TUserSettingValue
{
    QString Text;
    bool Checked = false;
    int Number = 0;

    bool operator==(const TUserSettingValue&) const = default;
};

using TUserSettingValues = std::array<TUserSettingValue, usCount>;

// The element of Setting among Root's children (its name compared ignoring letter case, the
// first one); null when there is none.
std::shared_ptr<IXmlNode> FindUserSetting(const IXmlNode& Root, TUserSetting Setting);

// The value of Setting read from its element: the text as it stands, a check box from the value as
// a Boolean, a number as a 32-bit integer kept as read, also beyond the setting's range (false and
// 0 for an element without content). A value that is no Boolean or no such integer throws
// EAnswerField (console/soap/AnswerFields.h).
TUserSettingValue ReadUserSetting(const IXmlNode& Element, TUserSetting Setting);

// Writes Value as Setting's element under Parent (text, Boolean or number as the XML model writes
// them) and answers the element.
std::shared_ptr<IXmlNode> WriteUserSetting(
    IXmlNode& Parent, TUserSetting Setting, const TUserSettingValue& Value);

// Whether Value may be stored as Setting: a text within its length and, where only digits are
// typed, of digits only; a number within 0 and its largest value.
bool IsValidUserSetting(TUserSetting Setting, const TUserSettingValue& Value);

// The name of the root of the settings sent to the server, whose children carry "Changed".
inline constexpr char kUserSettingsRoot[] = "UserSettings";
inline constexpr char kChangedAttribute[] = "Changed";
inline constexpr char kEquivalentAttribute[] = "Equivalent";
