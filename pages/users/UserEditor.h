#pragma once
#include "pages/users/settings/UserSettings.h"

#include <QString>

class IXmlNode;

// The editor of the users page without its widgets: the value of every setting, whether its
// editor is enabled, its companion check box (number settings) and its setting-state indicator
// (enabled, equivalent, changed), with the password rules.
//
// Every change of a value behaves as a change of its control does: it marks the setting's
// indicator changed and runs the setting's rule, and a rule that changes another setting's value
// runs that setting's handling in turn; a value set to what it holds changes nothing. The rules:
// a number's companion is ticked exactly while the number is above 0; ticking the companion of
// the minimum password length makes a length of 0 into 8 and ticks "change the password at
// login", unticking it sets the length to 0 and unticks the companions of the password history and
// of the password days and "change the password"; ticking the history's companion makes a count
// of 0 into 10 and ticks the length's companion and "change the password", unticking it sets the
// count to 0 and unticks the days' companion; ticking the days' companion makes 0 days into 30 and
// ticks the length's and the history's companions and "change the password", unticking it sets the
// days to 0; ticking "change the password" ticks the length's companion.
//
// Loading a document runs the same rules: each setting is shown in table order and then marked
// unchanged, so that only what the rules changed in settings shown earlier stays marked. Main
// thread, no server calls.
class TUserEditor
{
public:
    struct TSetting
    {
        TUserSettingValue Value;
        bool Companion = false;  // number settings: the companion check box is ticked
        bool Enabled = false;  // the editor and the indicator
        bool CompanionEnabled = false;
        bool Equivalent = false;  // the indicator: the applications hold the same value
        bool Changed = false;  // the indicator: to be stored
    };

    TUserEditor() { Clear(); }

    const TSetting& operator[](TUserSetting Setting) const { return FSettings[Setting]; }

    // The user's editing.
    void SetText(TUserSetting Setting, const QString& Text);
    void SetChecked(TUserSetting Setting, bool Checked);
    // A number outside 0 and the setting's largest value is kept at the nearer end.
    void SetNumber(TUserSetting Setting, int Number);
    void SetCompanion(TUserSetting Setting, bool Checked);
    // A click on the enabled indicator: marks the setting for storing, or no longer.
    void SetChanged(TUserSetting Setting, bool Changed);

    // Every value at its default (empty, unticked, 0), every editor, indicator and companion
    // disabled, nothing marked.
    void Clear();
    // Shows the merged settings under Root (see the class comment): a setting whose element is
    // missing keeps its default and its editor and indicator disabled; its companion is enabled.
    void Show(const IXmlNode& Root);

    // The document "UserSettings" with every setting in table order, each marked "Changed" from
    // its indicator.
    QString Build() const;
    // What a store of Build's document made of the indicators: the same value everywhere,
    // nothing left to store.
    void MarkStored();

private:
    void PutChecked(TUserSetting Setting, bool Checked);
    void PutNumber(TUserSetting Setting, int Number);
    void PutCompanion(TUserSetting Setting, bool Checked);
    void CompanionClicked(TUserSetting Setting);

    std::array<TSetting, usCount> FSettings;
};
