/*
 * Each helper's Load puts the stored value into its control and remembers what it needs; its
 * reader then returns the stored value unchanged for as long as the control still shows what Load
 * put there.
 */
#include "ui/controls/LoadedValue.h"

#include "ui/controls/TcrComboBox.h"
#include "ui/controls/TcrNumericEdit.h"
#include "ui/controls/TcrRadioButton.h"

void TLoadedNumber::Load(TcrNumericEdit& Edit, const Variant& Stored)
{
    Edit.LoadValue(Stored);
    // FShown is read back after LoadValue, so the comparison is against what the edit actually
    // holds.
    FShown = Edit.Value();
}

std::optional<Variant> TLoadedNumber::Changed(TcrNumericEdit& Edit) const
{
    const Variant Now = Edit.Value();
    if (Now == FShown)
        return std::nullopt;
    return Now;
}

void TLoadedChoice::Load(TcrCustomComboBox& Combo, int Stored)
{
    FStored = Stored;
    FOwnItem = -1;
    // For example, with 5 items and Stored 7, the item "(7)" is added at index 5 and chosen.
    if (Stored < -1 || Stored >= Combo.count()) {
        FOwnItem = Combo.count();
        Combo.addItem(QStringLiteral("(%1)").arg(Stored));
        Combo.SetItemIndex(FOwnItem);
        return;
    }
    Combo.SetItemIndex(Stored);
}

int TLoadedChoice::Value(const TcrCustomComboBox& Combo) const
{
    const int Index = Combo.ItemIndex();
    return FOwnItem >= 0 && Index == FOwnItem ? FStored : Index;
}

void TLoadedRadio::Load(std::span<TcrRadioButton* const> Buttons, int Stored)
{
    FStored = Stored;
    for (std::size_t Index = 0; Index < Buttons.size(); ++Index)
        Buttons[Index]->SetChecked(Stored >= 0 && std::size_t(Stored) == Index);
}

int TLoadedRadio::Value(std::span<TcrRadioButton* const> Buttons) const
{
    for (std::size_t Index = 0; Index < Buttons.size(); ++Index)
        if (Buttons[Index]->Checked())
            return int(Index);
    return FStored;
}
