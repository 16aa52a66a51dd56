/*
 * Converts WGS 84 degrees to S-JTSK plane coordinates through a fixed pipeline: degrees to
 * radians, WGS 84 geocentric X, Y, Z, a seven-parameter Helmert shift, Bessel geodetic coordinates
 * by Bowring's formula, then the Křovák projection. The inverse, JtskToWgs84, runs no formula of
 * its own; it gives Wgs84ToJtsk to SearchInverse as the forward projection and searches for the
 * position whose image hits the point. No state is shared; every constant sits in the anonymous
 * namespace. Each fallible step returns bool and writes its outputs only after every result has
 * passed its checks.
 */
#include "gis/base/Wgs84.h"

#include <cmath>
#include <initializer_list>

namespace {

// π/180 and 180/π.
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// WGS 84 semi-major axis in metres and first eccentricity squared.
constexpr double kWgsA = 6378137.0;
constexpr double kWgsE2 = 0.00669437999014133;

// Bessel semi-major axis, eccentricity squared and axis ratio a/b, used only by
// GeocentricToGeodetic.
constexpr double kBesselA = 6377397.15508;
constexpr double kBesselE2 = 0.006674372230621728;
constexpr double kBesselAOverB = 1.0033539847919968;

// The rotation terms, scale factor and translations in metres that HelmertShift applies, in that
// formula's arrangement.
constexpr double kHelmertRx = 2.423200589058494e-5;
constexpr double kHelmertRy = 7.692829566373672e-6;
constexpr double kHelmertRz = 2.55065325768538e-5;
constexpr double kHelmertM = 0.999996457;
constexpr double kHelmertDx = -570.69;
constexpr double kHelmertDy = -85.69;
constexpr double kHelmertDz = -462.84;

// Projection constants read only by KrovakForward.
constexpr double kKrovakE = 0.081696831215303;
constexpr double kKrovakAlpha = 1.000597498371542;
constexpr double kKrovakK = 1.00685001861538;
constexpr double kKrovakSinU0 = 0.863499969506341;
constexpr double kKrovakCosU0 = 0.504348889819882;
constexpr double kKrovakCosV0 = 0.907424504992097;
constexpr double kKrovakSinV0 = 0.420215144586493;
constexpr double kKrovakN = 0.97992470462083;
constexpr double kKrovakRho0 = 12310230.12797036;

constexpr double kSearchStartLat = 49;
constexpr double kSearchStartLon = 18;
constexpr double kSearchStartStep = 6;
constexpr double kSearchShrink = 0.6;
constexpr double kSearchStop = 1e-4;
constexpr int kSearchBudget = 200;
// Greater than any plane distance a real image gives, so a failed corner wins only when all four
// fail; then all four tie, their moves cancel and only the step shrinks.
constexpr double kFailedDistance = 1e32;

// Stops at the first NaN or infinity.
bool AllFinite(std::initializer_list<double> Values)
{
    for (const double Value : Values) {
        if (!std::isfinite(Value))
            return false;
    }
    return true;
}

}  // namespace

void GeodeticToGeocentric(double Lat, double Lon, double H, double& X, double& Y, double& Z)
{
    const double SinLat = std::sin(Lat);
    // N is the radius of curvature in the prime vertical at this latitude.
    const double N = kWgsA / std::sqrt(1 - kWgsE2 * SinLat * SinLat);
    X = (N + H) * std::cos(Lat) * std::cos(Lon);
    Y = (N + H) * std::cos(Lat) * std::sin(Lon);
    Z = ((1 - kWgsE2) * N + H) * SinLat;
}

void HelmertShift(double X, double Y, double Z, double& OutX, double& OutY, double& OutZ)
{
    // The scale multiplies the rotated vector before the translation is added.
    OutX = (X + kHelmertRz * Y - kHelmertRy * Z) * kHelmertM + kHelmertDx;
    OutY = (-kHelmertRz * X + Y + kHelmertRx * Z) * kHelmertM + kHelmertDy;
    OutZ = (kHelmertRy * X - kHelmertRx * Y + Z) * kHelmertM + kHelmertDz;
}

bool GeocentricToGeodetic(double X, double Y, double Z, double& Lat, double& Lon, double& H)
{
    const double P = std::sqrt(X * X + Y * Y);
    // P is 0 on the polar axis, where Z / P has no value; P + X is 0 on the negative X half-axis
    // (Y 0, X < 0), where the longitude formula below would divide by zero.
    if (!AllFinite({P, Z}) || P == 0 || P + X == 0)
        return false;
    const double Theta = std::atan(Z * kBesselAOverB / P);
    const double Denominator = P - kBesselE2 * kBesselA * std::pow(std::cos(Theta), 3);
    if (Denominator == 0)
        return false;
    const double T
        = (Z + kBesselE2 * kBesselAOverB * kBesselA * std::pow(std::sin(Theta), 3)) / Denominator;
    // With T = tan(Lat), this is 1 + (1 − e²)·tan²(Lat), whose root gives the height term.
    const double Radicand = (1 - kBesselE2) * T * T + 1;
    if (!(Radicand > 0))
        return false;
    const double NewLat = std::atan(T);
    const double NewH = std::sqrt(T * T + 1) * (P - kBesselA / std::sqrt(Radicand));
    // The half-angle form 2·atan(Y / (P + X)) gives a longitude between −π and π without atan2.
    const double NewLon = 2 * std::atan(Y / (P + X));
    if (!AllFinite({NewLat, NewLon, NewH}))
        return false;
    // Outputs are written only now, so a caller sees no partial result.
    Lat = NewLat;
    Lon = NewLon;
    H = NewH;
    return true;
}

bool Wgs84ToBessel(double& Lat, double& Lon, double& H)
{
    if (!AllFinite({Lat, Lon, H}))
        return false;
    double X = 0, Y = 0, Z = 0;
    // The pipeline works in radians; the result goes back to degrees at the end.
    GeodeticToGeocentric(Lat * kDegToRad, Lon * kDegToRad, H, X, Y, Z);
    double BX = 0, BY = 0, BZ = 0;
    HelmertShift(X, Y, Z, BX, BY, BZ);
    double BLat = 0, BLon = 0, BH = 0;
    if (!GeocentricToGeodetic(BX, BY, BZ, BLat, BLon, BH))
        return false;
    Lat = BLat * kRadToDeg;
    Lon = BLon * kRadToDeg;
    H = BH;
    return true;
}

bool Wgs84ToBesselLatLon(double& Lat, double& Lon)
{
    // The height starts at 0 and is dropped afterwards; only the latitude and longitude change.
    double H = 0;
    return Wgs84ToBessel(Lat, Lon, H);
}

bool KrovakForward(double Lat, double Lon, TMapCoord& R)
{
    if (!AllFinite({Lat, Lon}))
        return false;
    const double Phi = Lat * kDegToRad;
    const double Lambda = Lon * kDegToRad;
    const double S = std::sin(Phi);

    // Every logarithm, root and division is guarded: an invalid step is a failure, never a
    // silent NaN or infinity.
    const double Q = (1 - kKrovakE * S) / (1 + kKrovakE * S);
    // S = ±1, at a pole, makes this 0 and the ratio below undefined.
    const double OneMinusS2 = 1 - S * S;
    if (!(Q > 0) || OneMinusS2 == 0)
        return false;
    // Powers are formed as exp(k·log(x)), so each base must be positive; this is ((1+S)² /
    // (1−S²))·Q^e.
    const double W = ((1 + S) * (1 + S) / OneMinusS2) * std::exp(kKrovakE * std::log(Q));
    if (!(W > 0))
        return false;
    // W2 = K·W^alpha, positive whenever W is.
    const double W2 = kKrovakK * std::exp(kKrovakAlpha * std::log(W));
    if (W2 + 1 == 0)
        return false;
    // A positive W2 keeps SinU between −1 and 1.
    const double SinU = (W2 - 1) / (W2 + 1);
    const double CosURadicand = 1 - SinU * SinU;
    if (!(CosURadicand >= 0))
        return false;
    const double CosU = std::sqrt(CosURadicand);

    const double V = kKrovakAlpha * Lambda;
    // These are cos(V − V0) and sin(V0 − V), by the angle-difference identities.
    const double CosDelta = std::cos(V) * kKrovakCosV0 + std::sin(V) * kKrovakSinV0;
    const double SinDelta = std::cos(V) * kKrovakSinV0 - std::sin(V) * kKrovakCosV0;

    const double SinS = SinU * kKrovakSinU0 + CosU * kKrovakCosU0 * CosDelta;
    const double CosSRadicand = 1 - SinS * SinS;
    if (!(CosSRadicand > 0))
        return false;
    const double CosS = std::sqrt(CosSRadicand);

    const double SinD = SinDelta * CosU / CosS;
    const double CosDRadicand = 1 - SinD * SinD;
    if (!(CosDRadicand > 0))
        return false;
    const double CosD = std::sqrt(CosDRadicand);
    // CosD is positive here, so atan(SinD / CosD) equals asin(SinD).
    const double Epsilon = kKrovakN * std::atan(SinD / CosD);

    const double RhoArgument = (1 + SinS) / CosS;
    if (!(RhoArgument > 0))
        return false;
    // Rho = Rho0·RhoArgument^(−N), again through exp and log.
    const double Rho = kKrovakRho0 * std::exp(-kKrovakN * std::log(RhoArgument));

    const double Y = Rho * std::sin(Epsilon);
    const double X = Rho * std::cos(Epsilon);
    if (!AllFinite({Y, X}))
        return false;
    R = TMapCoord::Make(Y, X, 0);
    return true;
}

bool Wgs84ToJtsk(double Lat, double Lon, TMapCoord& R)
{
    // Written so that NaN fails the range test.
    if (!(Lat >= JtskMinLatitude && Lat <= JtskMaxLatitude && Lon >= JtskMinLongitude
            && Lon <= JtskMaxLongitude)) {
        R = NullMapCoord;
        return false;
    }
    double BesselLat = Lat;
    double BesselLon = Lon;
    // R stays unwritten if the datum shift fails.
    if (!Wgs84ToBesselLatLon(BesselLat, BesselLon))
        return false;
    return KrovakForward(BesselLat, BesselLon, R);
}

bool SearchInverse(
    const TMapCoord& P, TForwardProjection Forward, double& Lat, double& Lon, int& Counter)
{
    // Each call restarts from 49°, 18° with Counter 0; earlier values of Lat and Lon are not used.
    Lat = kSearchStartLat;
    Lon = kSearchStartLon;
    Counter = 0;
    double Step = kSearchStartStep;
    double Best = 0;
    do {
        const double Half = Step / 2;
        // Corner order is (−,−), (−,+), (+,−), (+,+), which matches the moves below. In the first
        // round, Half is 3, so the corners are 46/15, 46/21, 52/15 and 52/21.
        const double CornerLat[4] = {Lat - Half, Lat - Half, Lat + Half, Lat + Half};
        const double CornerLon[4] = {Lon - Half, Lon + Half, Lon - Half, Lon + Half};
        double Distance[4];
        for (int Corner = 0; Corner < 4; ++Corner) {
            TMapCoord Image;
            const double Found = Forward(CornerLat[Corner], CornerLon[Corner], Image)
                ? CoordDistance(Image, P)
                : kFailedDistance;
            // A NaN would fail every comparison below and pass for convergence.
            Distance[Corner] = std::isfinite(Found) ? Found : kFailedDistance;
        }
        // Each corner is tested on its own: on an exact tie several moves apply, in corner
        // order, and the last one sets Best.
        Best = 0;
        // If corners 0 and 1 tie, Lat drops by a full step, Half twice, and the two longitude
        // moves cancel.
        for (int Corner = 0; Corner < 4; ++Corner) {
            bool Closest = true;
            for (int Other = 0; Other < 4; ++Other)
                Closest = Closest && (Other == Corner || Distance[Corner] <= Distance[Other]);
            if (Closest) {
                Lat += Corner < 2 ? -Half : Half;
                Lon += Corner % 2 == 0 ? -Half : Half;
                Best = Distance[Corner];
            }
        }
        // After k rounds the step is 6·0.6^k; for example, 3.6 after one round and 2.16 after two.
        Step *= kSearchShrink;
        // Rounds continue while the counter is at most 200, so the last possible round ends at
        // 204, which is round 51.
        Counter += 4;
    } while (!(Best < kSearchStop) && Counter <= kSearchBudget);
    // Convergence is what counts, also when it came in the last round the budget allows.
    return Best < kSearchStop;
}

bool JtskToWgs84(const TMapCoord& P, double& Lat, double& Lon)
{
    // An exact test on Y and X, not TMapCoord::IsNull's tolerance; H is ignored.
    if ((P.Y == 0 && P.X == 0) || !AllFinite({P.Y, P.X})) {
        Lat = 0;
        Lon = 0;
        return false;
    }
    int Counter = 0;
    // The round counter is discarded.
    return SearchInverse(P, Wgs84ToJtsk, Lat, Lon, Counter);
}

double CoordDistance(const TMapCoord& A, const TMapCoord& B)
{
    // H does not count.
    const double Distance = std::hypot(A.Y - B.Y, A.X - B.X);
    // The same threshold as kSearchStop, so SearchInverse converges exactly when this returns 0.
    return Distance < 1e-4 ? 0 : Distance;
}
