/*
 * Defines the table that ties each TUserSetting to its editor kind, limit, captions and document
 * element, plus helpers that use it to find, read, write and check one setting's value. Every
 * function indexes the table by the enum value, so its rows must keep the enum's order. MaxLength
 * is also the upper bound of a number setting. Reading and writing use only the value field that
 * matches the setting's kind.
 */
#include "pages/users/settings/UserSettings.h"

#include "console/soap/AnswerFields.h"
#include "foundation/Variant.h"

#include <algorithm>
#include <limits>

// Rows are positional: a row added without its enum entry moves every later setting onto another
// element. A MaxLength of 0 on a text means no limit.
const std::array<TUserSettingField, usCount> UserSettingFields = {{
    {"Administrator", skCheck, 0, false, "Administrátorské oprávnění", "Properties_Administrator"},
    {"Name", skText, 0, false, "Jméno", "Name"},
    {"PersonalNumber", skText, 9, true, "Osobní číslo", "PersonalNumber"},
    {"Description", skText, 50, false, "Popis", "Description"},
    {"DepartmentNumber", skText, 5, true, "Oddělení", "Department_Number"},
    {"DepartmentName", skText, 50, false, "", "Department_Name"},
    {"Phone", skText, 17, false, "Telefon", "Contact_Phone"},
    {"Email", skText, 50, false, "E-mail", "Contact_Email"},
    {"LockAccount", skCheck, 0, false, "Účet zablokován", "Properties_AccountLock"},
    {"SystemLogin", skCheck, 0, false, "Přihlásit pomocí účtu operačního systému ",
        "Properties_SystemLogin"},
    {"ForcedPassword", skNumber, 255, false, "Povinné heslo - minimální počet znaků hesla",
        "Properties_ForcedPasswordLength"},
    {"Passwords", skNumber, 65535, false, "Ukládat historii hesel - počet hesel v historii",
        "Properties_PasswordsCount"},
    {"Days", skNumber, 65535, false, "Vynutit zadání hesla každý", "Properties_DaysCount"},
    {"ChangePassword", skCheck, 0, false, "Změna hesla při přihlášení", "Properties_ChangePassword"},
    {"Gis", skCheck, 0, false, "Mapa", "Properties_MapPlatforms_Map"},
    {"Share", skCheck, 0, false, "Sdílení", "Properties_MapPlatforms_Share"},
    {"Web", skCheck, 0, false, "I-Mapa", "Properties_MapPlatforms_IMap"},
    {"Portable", skCheck, 0, false, "Přenosný", "Properties_MapPlatforms_Portable"},
    {"Tool", skCheck, 0, false, "Nástroj", "Properties_MapPlatforms_Tool"},
}};

std::shared_ptr<IXmlNode> FindUserSetting(const IXmlNode& Root, TUserSetting Setting)
{
    const QString Name = QString::fromLatin1(UserSettingFields[Setting].Element);
    for (int Index = 0; Index < Root.GetChildCount(); ++Index) {
        auto Child = Root.GetChildNodes(Index);
        // Letter case is ignored, and the first match wins when elements repeat.
        if (Child->GetName().compare(Name, Qt::CaseInsensitive) == 0)
            return Child;
    }
    return nullptr;
}

namespace {

[[noreturn]] void Refuse(TUserSetting Setting, const Variant& Held, const QString& TypeName)
{
    // Always throws through RefuseAnswerField, naming the element, the value held and the expected
    // type.
    RefuseAnswerField(QString::fromLatin1(UserSettingFields[Setting].Element), VarToStr(Held),
        ExpectedType(TypeName));
}

}  // namespace

TUserSettingValue ReadUserSetting(const IXmlNode& Element, TUserSetting Setting)
{
    TUserSettingValue Value;
    const Variant Held = Element.GetValue();
    switch (UserSettingFields[Setting].Kind) {
    case skText:
        Value.Text = Held.ToString();
        break;
    case skCheck:
        // A null value leaves Checked false; any other value must convert to a Boolean.
        if (!Held.IsNull() && !Held.TryToBool(Value.Checked))
            Refuse(Setting, Held, QStringLiteral("Boolean"));
        break;
    case skNumber: {
        std::int64_t Number = 0;
        // Read as 64-bit so that a value beyond int is refused rather than wrapped, e.g.
        // 3000000000. Negative values and values above MaxLength pass here.
        if (!Held.IsNull()
            && (!Held.TryToInt64(Number) || Number < std::numeric_limits<int>::min()
                || Number > std::numeric_limits<int>::max()))
            Refuse(Setting, Held, QStringLiteral("Integer"));
        Value.Number = int(Number);
        break;
    }
    }
    return Value;
}

std::shared_ptr<IXmlNode> WriteUserSetting(
    IXmlNode& Parent, TUserSetting Setting, const TUserSettingValue& Value)
{
    const QString Name = QString::fromLatin1(UserSettingFields[Setting].Element);
    switch (UserSettingFields[Setting].Kind) {
    case skText:
        return Parent.WriteStr(Name, Value.Text);
    case skCheck:
        return Parent.WriteBoolean(Name, Value.Checked);
    case skNumber:
        // Numbers leave the switch for the single WriteInteger after it.
        break;
    }
    return Parent.WriteInteger(Name, Value.Number);
}

bool IsValidUserSetting(TUserSetting Setting, const TUserSettingValue& Value)
{
    const TUserSettingField& Field = UserSettingFields[Setting];
    switch (Field.Kind) {
    case skText:
        // Length is counted in QString units; e.g. a 51-character description is refused, while
        // Name has no limit.
        if (Field.MaxLength > 0 && Value.Text.size() > Field.MaxLength)
            return false;
        // Only ASCII 0 to 9 are accepted, and the empty text passes; e.g. "01234" is a valid
        // personal number, "12-3" is not.
        return !Field.DigitsOnly
            || std::all_of(Value.Text.cbegin(), Value.Text.cend(),
                [](QChar Char) { return Char >= QLatin1Char('0') && Char <= QLatin1Char('9'); });
    case skCheck:
        return true;
    case skNumber:
        break;
    }
    // E.g. 0 to 255 for the password length.
    return Value.Number >= 0 && Value.Number <= Field.MaxLength;
}
