#pragma once
#include "gis/base/MapCoord.h"

// Conversion of WGS 84 positions (GPS, photograph metadata) into plane coordinates of the Czech
// national grid S-JTSK (Křovák's oblique conformal conic projection on the Bessel 1841
// ellipsoid), and back by a numerical search. Angles at the interfaces are decimal degrees
// unless a routine says radians; lengths are metres. The constants are the grid's published
// ones, used exactly as written. Pure functions, safe on any thread.
//
// No routine lets NaN or an infinity through as a coordinate: a non-finite input, or a step
// whose arithmetic fails (logarithm of a non-positive value, root of a negative value, division
// by zero), gives False.

// Geodetic latitude, longitude (radians) and height on WGS 84 to geocentric X, Y, Z.
void GeodeticToGeocentric(double Lat, double Lon, double H, double& X, double& Y, double& Z);
// The seven-parameter transformation from the WGS 84 datum to the Bessel datum of S-JTSK.
void HelmertShift(double X, double Y, double Z, double& OutX, double& OutY, double& OutZ);
// Geocentric X, Y, Z to geodetic latitude, longitude (radians) and height on Bessel, by
// Bowring's formula. False, outputs unwritten, on the polar axis or when the arithmetic fails.
bool GeocentricToGeodetic(double X, double Y, double Z, double& Lat, double& Lon, double& H);

// WGS 84 degrees and height to Bessel degrees and height, in place. False, values unchanged,
// when the arithmetic fails.
bool Wgs84ToBessel(double& Lat, double& Lon, double& H);
// Wgs84ToBessel at height 0; the resulting height is dropped.
bool Wgs84ToBesselLatLon(double& Lat, double& Lon);

// Bessel degrees (longitude east of Greenwich) to S-JTSK: Y westing and X southing in metres,
// both positive over the Czech Republic, H 0. False, R unwritten, when the arithmetic fails.
bool KrovakForward(double Lat, double Lon, TMapCoord& R);

// The validity range of Wgs84ToJtsk, inclusive.
inline constexpr double JtskMinLatitude = 40;
inline constexpr double JtskMaxLatitude = 60;
inline constexpr double JtskMinLongitude = 5;
inline constexpr double JtskMaxLongitude = 25;

// WGS 84 degrees to S-JTSK. Outside the validity range (a non-finite value included): R is the
// null coordinate and the result False. A failed step gives False with R untouched.
bool Wgs84ToJtsk(double Lat, double Lon, TMapCoord& R);

// A forward projection searched by SearchInverse; Wgs84ToJtsk in use, a stand-in in tests.
using TForwardProjection = bool (*)(double Lat, double Lon, TMapCoord& R);

// The position whose forward image comes closest to P, by a four-corner pattern search: start
// at 49, 18 with a step of 6 degrees; each round evaluates the corners at half a step in both
// directions (a failed image counts as 1e32 m away), moves to every corner that is at least as
// close as the other three (on an exact tie several moves apply in corner order), and shrinks
// the step by 0.6. It stops when the best distance of a round is below 1e-4 m or when the
// counter, raised by 4 per round, passes 200 (at most 51 rounds). Lat and Lon hold the last
// position; Counter the final counter. True when the search converged. P must be finite.
bool SearchInverse(
    const TMapCoord& P, TForwardProjection Forward, double& Lat, double& Lon, int& Counter);

// S-JTSK to WGS 84 degrees through SearchInverse of Wgs84ToJtsk. The null point (Y and X exactly
// 0) and non-finite coordinates give 0, 0 and False without searching.
bool JtskToWgs84(const TMapCoord& P, double& Lat, double& Lon);

// The plane distance of A and B (Y and X only); 0 below 1e-4 m.
double CoordDistance(const TMapCoord& A, const TMapCoord& B);
