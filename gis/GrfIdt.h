#pragma once
#include "foundation/EnumSet.h"

#include <QString>

#include <array>
#include <cstdint>

// The identifier by which every object of a graphic file is addressed, and the object kind
// vocabulary. Plain values.

// Object kinds 0 to 15 (point, line, area, ...); bit n is kind n, two bytes.
using TDroKinds = TEnumSet<std::uint8_t, 16>;
// The number of a style theme and of a label variant.
using TGrfTheme = std::int32_t;
using TLabelVariant = std::int32_t;

struct TGrfIdt
{
    std::uint8_t Kind = 0;  // object kind, captions in GrfKindCaptions
    std::uint16_t Level = 0;  // layer
    std::int32_t Specif = 0;  // specifier, captioned "Specifikace"
    std::int32_t Number = 0;  // object number

    static TGrfIdt Make(
        std::uint8_t aKind, std::uint16_t aLevel, std::int32_t aSpecif, std::int32_t aNumber)
    {
        return {aKind, aLevel, aSpecif, aNumber};
    }
    static TGrfIdt Null() { return {}; }
    bool IsNull() const { return Kind == 0 && Level == 0 && Specif == 0 && Number == 0; }
    bool NotNull() const { return !IsNull(); }
    bool operator==(const TGrfIdt&) const = default;

    // True when this Kind is greater than Other's, or else this Level, or else this Specif, or
    // else this Number; each test stands on its own, so (1, 1, 9, 9) is greater than (2, 0, 0, 0)
    // and the other way round too. Not an ordering: never use it to sort or to key a container.
    bool GreaterThan(const TGrfIdt& Other) const;

    // The kind caption, a blank and "Level/Specif/Number"; for fonts, styles and the user
    // definitions (131, 132, 134 to 136) the caption, a blank and Number; for the file-wide
    // tables (128 to 130, 133, 137) the caption alone.
    QString ToString() const;
};

// Captions of the 256 object kinds; kinds without one are empty.
extern const std::array<QString, 256> GrfKindCaptions;
// Genitive forms of the kinds 134 to 136.
extern const std::array<QString, 3> GrfKindGenitiveCaptions;
