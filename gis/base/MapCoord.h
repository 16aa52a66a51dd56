#pragma once
#include <QString>

#include <array>
#include <cmath>
#include <cstdint>

// The plane coordinate vocabulary of the GIS application: map units and sizes, a map coordinate
// with height, integer coordinates and rectangles with a rotation angle. In S-JTSK use Y and X
// are plane coordinates in metres and H the height. Plain values; every comparison uses the
// shared tolerance MapTolerance.

// Two map values are equal when they differ by less than this, in absolute value.
inline constexpr double MapTolerance = 1e-4;

inline bool SameMapValue(double A, double B)
{
    return std::fabs(A - B) < MapTolerance;
}

enum TMapUnit : std::uint8_t { muMeter, muPoint, muPixel, muDynamic };

// A single-precision plane point, X first.
struct TPointF
{
    float X = 0;
    float Y = 0;
};

struct TMapSize
{
    double Size = 0;
    TMapUnit Units = muMeter;

    // Sizes within the tolerance and in the same units.
    bool operator==(const TMapSize& Other) const
    {
        return SameMapValue(Size, Other.Size) && Units == Other.Units;
    }
    TMapSize operator*(double Factor) const { return {Size * Factor, Units}; }
    TMapSize operator/(double Divisor) const { return {Size / Divisor, Units}; }
};

struct TMapCoord
{
    double Y = 0;
    double X = 0;
    double H = 0;

    static TMapCoord Make(double aY, double aX, double aH = 0) { return {aY, aX, aH}; }
    // Y from the point's Y, X from its X, H 0.
    static TMapCoord Make(const TPointF& Point) { return {Point.Y, Point.X, 0}; }
    static TMapCoord Null() { return {0, 0, 0}; }

    // All three components within the tolerance of 0.
    bool IsNull() const { return SameMapValue(Y, 0) && SameMapValue(X, 0) && SameMapValue(H, 0); }
    bool NotNull() const { return !IsNull(); }

    TMapCoord operator+(const TMapCoord& Other) const
    {
        return {Y + Other.Y, X + Other.X, H + Other.H};
    }
    TMapCoord operator-(const TMapCoord& Other) const
    {
        return {Y - Other.Y, X - Other.X, H - Other.H};
    }
    TMapCoord operator-() const { return {-Y, -X, -H}; }
    // All three components within the tolerance.
    bool operator==(const TMapCoord& Other) const
    {
        return SameMapValue(Y, Other.Y) && SameMapValue(X, Other.X) && SameMapValue(H, Other.H);
    }

    TMapCoord Scale(double Factor) const { return {Y * Factor, X * Factor, H * Factor}; }
    // Y and X exchanged; H kept.
    TMapCoord SwapXY() const { return {X, Y, H}; }
    // Y and X made negative (-|Y|, -|X|); H kept.
    TMapCoord NegativXY() const { return {-std::fabs(Y), -std::fabs(X), H}; }
    TPointF asPoint() const { return {static_cast<float>(X), static_cast<float>(Y)}; }
};

// The null coordinate: all three components 0.
inline constexpr TMapCoord NullMapCoord {0, 0, 0};

struct TMapCoordI
{
    std::uint32_t Y = 0;
    std::uint32_t X = 0;

    bool IsNull() const { return Y == 0 && X == 0; }
    bool operator==(const TMapCoordI&) const = default;
};

struct TMapRect
{
    TMapCoord P1;
    TMapCoord P2;
    float Angle = 0;

    // The six components of P1 and P2 within the tolerance of 0; the angle is not looked at.
    bool IsNull() const { return P1.IsNull() && P2.IsNull(); }
};

struct TMapRectI
{
    TMapCoordI P1;
    TMapCoordI P2;

    bool operator==(const TMapRectI&) const = default;
};

// Caption and sign tables, indexed by ordinal.
extern const std::array<QString, muDynamic + 1> MapUnitCaptions;
extern const std::array<QString, muDynamic + 1> MapUnitSigns;
// Angle units: degrees, radians, grads.
extern const std::array<QString, 3> AngleUnitCaptions;
extern const std::array<QString, 3> AngleUnitSigns;
// The angle units after an entry for the shared setting.
extern const std::array<QString, 4> AngleUnitCaptionsWithShared;
// The display systems 0 to 6 of the coordinate texts (CoordTexts.h).
extern const std::array<QString, 7> CoordSystemCaptions;
extern const std::array<QString, 2> NorthOrientationCaptions;
extern const std::array<QString, 2> NorthOrientationSigns;
