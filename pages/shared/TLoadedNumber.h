#pragma once
#include "foundation/Variant.h"

#include <optional>

class TcrNumericEdit;

// What a number field showed for the stored value a dialog put into it, so that the dialog gives
// that value back while the user has not changed the field. A field holds a value only within its
// limits and to its decimals: a stored port of 80 shows as 1024 in a field of 1024 to 9999, an
// interval of 3601 seconds as 1.00 hours, and OK on a field the user did not touch must not turn
// them into those. Main thread.
class TLoadedNumber
{
public:
    // Shows Stored in Edit and keeps what Edit then holds.
    void Load(TcrNumericEdit& Edit, const Variant& Stored);
    // Edit's value (Null when its text reads as no number) when it differs from what Load put
    // there; nothing while Edit holds that value, so that the caller keeps the stored one.
    std::optional<Variant> Changed(TcrNumericEdit& Edit) const;

private:
    Variant FShown;
};
