/*
 * Keeps the values and indicators of the users-page editor and applies the password rules through
 * private Put methods that call one another. The public Set methods are the entry points for the
 * user's edits. PutChecked, PutNumber and PutCompanion each return early when the value is already
 * held, and this ends the mutual calls between them and CompanionClicked. Show loads a document
 * through the same rules and then resets each setting's mark. Build and MarkStored serve the save.
 */
#include "pages/users/UserEditor.h"

#include "foundation/Variant.h"
#include "pages/shared/XmlFields.h"

#include <algorithm>

namespace {

// The values that ticking a number's companion puts in place of 0.
constexpr int kDefaultPasswordLength = 8;
constexpr int kDefaultPasswordsCount = 10;
constexpr int kDefaultDaysCount = 30;

}  // namespace

void TUserEditor::SetText(TUserSetting Setting, const QString& Text)
{
    TSetting& Held = FSettings[Setting];
    // An equal text returns before Changed is set, so showing a control's current value again
    // leaves the indicator as it is.
    if (Held.Value.Text == Text)
        return;
    Held.Value.Text = Text;
    Held.Changed = true;
}

void TUserEditor::SetChecked(TUserSetting Setting, bool Checked)
{
    PutChecked(Setting, Checked);
}

void TUserEditor::SetNumber(TUserSetting Setting, int Number)
{
    PutNumber(Setting, Number);
}

void TUserEditor::SetCompanion(TUserSetting Setting, bool Checked)
{
    PutCompanion(Setting, Checked);
}

void TUserEditor::SetChanged(TUserSetting Setting, bool Changed)
{
    // Only the mark changes and no rule runs, so it can undo marks that a rule set.
    FSettings[Setting].Changed = Changed;
}

void TUserEditor::PutChecked(TUserSetting Setting, bool Checked)
{
    TSetting& Held = FSettings[Setting];
    if (Held.Value.Checked == Checked)
        return;
    Held.Value.Checked = Checked;
    Held.Changed = true;
    // Ticking "change the password" pulls in the length's companion; unticking it leaves the other
    // password settings alone.
    if (Setting == usChangePassword && Checked)
        PutCompanion(usForcedPassword, true);
}

void TUserEditor::PutNumber(TUserSetting Setting, int Number)
{
    TSetting& Held = FSettings[Setting];
    // Clamped before the comparison, e.g. 300 for the password length (largest 255) is stored as
    // 255, and a second 300 then changes nothing.
    Number = std::clamp(Number, 0, UserSettingFields[Setting].MaxLength);
    if (Held.Value.Number == Number)
        return;
    Held.Value.Number = Number;
    Held.Changed = true;
    // Keeps the companion in step: above 0 ticks it, 0 unticks it, and a change there runs
    // CompanionClicked.
    PutCompanion(Setting, Number > 0);
}

void TUserEditor::PutCompanion(TUserSetting Setting, bool Checked)
{
    TSetting& Held = FSettings[Setting];
    // Only number settings have a companion. The early return on an equal value is what stops the
    // chain of rules.
    if (UserSettingFields[Setting].Kind != skNumber || Held.Companion == Checked)
        return;
    Held.Companion = Checked;
    Held.Changed = true;
    CompanionClicked(Setting);
}

void TUserEditor::CompanionClicked(TUserSetting Setting)
{
    // Example with all values at 0: ticking the days' companion puts 30 days, ticks the length's
    // companion (length 8, "change the password" ticked), then the history's companion (count 10).
    const bool Ticked = FSettings[Setting].Companion;
    const bool Zero = FSettings[Setting].Value.Number == 0;
    switch (Setting) {
    case usForcedPassword:
        if (Ticked) {
            if (Zero)
                PutNumber(Setting, kDefaultPasswordLength);
            PutChecked(usChangePassword, true);
        } else {
            // The number is set to 0 first; PutNumber's own PutCompanion then finds the companion
            // already unticked and stops.
            PutNumber(Setting, 0);
            PutCompanion(usPasswords, false);
            PutCompanion(usDays, false);
            PutChecked(usChangePassword, false);
        }
        break;
    case usPasswords:
        if (Ticked) {
            if (Zero)
                PutNumber(Setting, kDefaultPasswordsCount);
            PutCompanion(usForcedPassword, true);
            PutChecked(usChangePassword, true);
        } else {
            PutNumber(Setting, 0);
            PutCompanion(usDays, false);
        }
        break;
    case usDays:
        if (Ticked) {
            if (Zero)
                PutNumber(Setting, kDefaultDaysCount);
            PutCompanion(usForcedPassword, true);
            PutCompanion(usPasswords, true);
            PutChecked(usChangePassword, true);
        } else {
            PutNumber(Setting, 0);
        }
        break;
    default:
        break;
    }
}

void TUserEditor::Clear()
{
    // Default-constructed settings, so Enabled and CompanionEnabled are false too.
    FSettings.fill(TSetting());
}

void TUserEditor::Show(const IXmlNode& Root)
{
    // From the cleared editor, so that what the rules do depends on the document alone.
    Clear();
    for (int Index = 0; Index < usCount; ++Index) {
        const auto Setting = TUserSetting(Index);
        const auto Element = FindUserSetting(Root, Setting);
        if (Element) {
            const TUserSettingValue Value = ReadUserSetting(*Element, Setting);
            switch (UserSettingFields[Setting].Kind) {
            case skText:
                SetText(Setting, Value.Text);
                break;
            case skCheck:
                PutChecked(Setting, Value.Checked);
                break;
            case skNumber:
                PutNumber(Setting, Value.Number);
                PutCompanion(Setting, Value.Number > 0);
                break;
            }
        }
        TSetting& Held = FSettings[Setting];
        // A setting whose element is missing stays at its default with its editor disabled.
        Held.Enabled = Element != nullptr;
        bool Equivalent = false;
        // A missing Equivalent attribute, or one that is not a Boolean, counts as not equivalent.
        Held.Equivalent = Element
            && Element->ReadAttribute(QString::fromLatin1(kEquivalentAttribute), Variant())
                   .TryToBool(Equivalent)
            && Equivalent;
        // Only this setting's mark is reset, e.g. a length of 0 followed by a history of 10 leaves
        // the length at 8 and still marked.
        Held.Changed = false;
        Held.CompanionEnabled = UserSettingFields[Setting].Kind == skNumber;
    }
}

QString TUserEditor::Build() const
{
    // Every setting is written whether changed or not, each carrying its Changed mark as an
    // attribute.
    return DocumentText(QString::fromLatin1(kUserSettingsRoot), [this](IXmlNode& Root) {
        for (int Index = 0; Index < usCount; ++Index) {
            const auto Setting = TUserSetting(Index);
            WriteUserSetting(Root, Setting, FSettings[Setting].Value)
                ->WriteAttribute(QString::fromLatin1(kChangedAttribute), FSettings[Setting].Changed);
        }
    });
}

void TUserEditor::MarkStored()
{
    for (TSetting& Held : FSettings) {
        Held.Equivalent = true;
        Held.Changed = false;
    }
}
