#pragma once
#include <QString>

#include <array>
#include <cstdint>

// The street and road network vocabulary of the GIS application: street segments, communication
// and functional classes, network states, road classes, junction types and house number kinds.

// A street segment between two crossings.
struct TStreetLap
{
    std::int32_t Crossing1 = 0;
    std::int32_t Crossing2 = 0;

    bool IsNull() const { return Crossing1 == 0 && Crossing2 == 0; }
    bool NotNull() const { return !IsNull(); }
    // A segment that starts at no crossing and ends at one.
    bool IsCrossing() const { return Crossing1 == 0 && Crossing2 != 0; }
    bool operator==(const TStreetLap& Other) const = default;
    // True when Crossing1 is greater than Other's, or else Crossing2; each test stands on its own,
    // so (1, 9) is greater than (2, 0) and the other way round too. Not an ordering: never use it
    // to sort or to key a container.
    bool GreaterThan(const TStreetLap& Other) const
    {
        return Crossing1 > Other.Crossing1 || Crossing2 > Other.Crossing2;
    }
    // "Crossing1 - Crossing2".
    QString ToString() const;
};

enum TCommunicationClass : std::uint8_t {
    ccUnknown,
    ccHighWayI,
    ccHighWayII,
    ccMotorWay1,
    ccMotorWay2,
    ccMotorWay3,
    ccRoad1,
    ccRoad2,
    ccRoad3,
    ccRoad4,
    ccStreet1,
    ccStreet2,
    ccStreet3,
    ccSpeedRoad
};
inline constexpr int kCommunicationClassCount = ccSpeedRoad + 1;
extern const std::array<QString, kCommunicationClassCount> CommunicationClassSigns;
extern const std::array<QString, kCommunicationClassCount> CommunicationClassCaptions;

enum TStreetNetState : std::uint8_t { snsFinal, snsTemp, snsBuild };
inline constexpr int kStreetNetStateCount = snsBuild + 1;
extern const std::array<QString, kStreetNetStateCount> StreetNetStateCaptions;
extern const std::array<QString, kStreetNetStateCount> StreetNetStateNames;

enum TFunctionalClass : std::uint8_t { fcUnknown, fcA1, fcA2, fcB1, fcB2, fcC1, fcC2 };
inline constexpr int kFunctionalClassCount = fcC2 + 1;
extern const std::array<QString, kFunctionalClassCount> FunctionalClassCaptions;

extern const std::array<QString, 5> RoadCategoryCaptions;
extern const std::array<QString, 7> SidewalkUseCaptions;
extern const std::array<QString, 7> SidewalkUseNames;
extern const std::array<QString, 3> StreetNodeKindCaptions;
extern const std::array<QString, 3> StreetNodeKindGenitives;
extern const std::array<QString, 3> StreetNodeKindNames;
// Accusatives of the points inserted into a street: crossing, inserted point, direction arrow.
extern const std::array<QString, 3> StreetInsertedPointAccusatives;
extern const std::array<QString, 4> StreetKindCaptions;

extern const std::array<QString, 6> RoadClassSigns;
extern const std::array<QString, 6> RoadClassCaptions;
extern const std::array<QString, 15> RoadJunctionTypeSigns;
extern const std::array<QString, 15> RoadJunctionTypeCaptions;

extern const std::array<QString, 5> HouseNumberKindCaptions;
