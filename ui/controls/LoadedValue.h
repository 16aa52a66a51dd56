#pragma once
#include "foundation/Variant.h"

#include <optional>
#include <span>

class TcrCustomComboBox;
class TcrNumericEdit;
class TcrRadioButton;

// The controls of a dialog that shows a stored value (a server's setting) give that value back
// as it came while the user has not changed them, even when the control cannot hold it: a number
// outside the field's limits or finer than its decimals, an ordinal that has no item in a list or
// no button in a group. Such a value is shown as it is: the number unclamped, an ordinal without
// an item as "(n)". Each helper remembers what its control showed; a dialog keeps one per control.
// Main thread.

// A number field. A port of 18405 shows as 18405 in a field of 1024 to 9999, an interval of 3601
// seconds as 1.00 hours; OK on a field the user did not touch must not turn them into 9999 or 3600.
class TLoadedNumber
{
public:
    // Shows Stored in Edit as it is (TcrNumericEdit::LoadValue) and keeps what Edit then holds.
    void Load(TcrNumericEdit& Edit, const Variant& Stored);
    // Edit's value (Null when its text reads as no number) when it differs from what Load put
    // there; nothing while Edit holds that value, so that the caller keeps the stored one.
    std::optional<Variant> Changed(TcrNumericEdit& Edit) const;

private:
    Variant FShown;
};

// A list whose item i stands for the ordinal i (a combo box of an enumeration's captions). An
// ordinal without an item gets an item "(n)" of its own after the others; -1 is no ordinal and
// chooses no item.
class TLoadedChoice
{
public:
    // Chooses the item of Stored in Combo, whose items are there already.
    void Load(TcrCustomComboBox& Combo, int Stored);
    // The ordinal of the chosen item: the stored one while its own item is chosen; -1 when none
    // is chosen.
    int Value(const TcrCustomComboBox& Combo) const;

private:
    int FStored = -1;
    int FOwnItem = -1;  // the index of the item "(n)"; -1 when the ordinal has an item
};

// A group of radio buttons, Buttons[i] standing for the ordinal i. An ordinal without a button
// checks none of them and goes back unchanged while none is checked.
class TLoadedRadio
{
public:
    void Load(std::span<TcrRadioButton* const> Buttons, int Stored);
    // The ordinal of the checked button; the stored one while none is checked.
    int Value(std::span<TcrRadioButton* const> Buttons) const;

private:
    int FStored = -1;
};
