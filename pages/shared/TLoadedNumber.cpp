/*
 * Keeps the value a number field shows once it is loaded, and reports the field's value only after
 * it departs from that.
 */
#include "pages/shared/TLoadedNumber.h"

#include "ui/controls/TcrNumericEdit.h"

void TLoadedNumber::Load(TcrNumericEdit& Edit, const Variant& Stored)
{
    Edit.SetValue(Stored);
    FShown = Edit.Value();
}

std::optional<Variant> TLoadedNumber::Changed(TcrNumericEdit& Edit) const
{
    const Variant Now = Edit.Value();
    if (Now == FShown)
        return std::nullopt;
    return Now;
}
