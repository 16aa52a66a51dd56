#include "gis/base/Wgs84.h"

#include <proj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// The same datum shift and projection written as a PROJ pipeline: S-JTSK Y and X are the
// negated easting and northing of EPSG:5514.
const char* const kSamePipeline = "+proj=pipeline"
                                  " +step +proj=axisswap +order=2,1"
                                  " +step +proj=unitconvert +xy_in=deg +xy_out=rad"
                                  " +step +proj=cart +ellps=WGS84"
                                  " +step +proj=helmert +x=-570.69 +y=-85.69 +z=-462.84"
                                  " +rx=4.99821 +ry=1.58676 +rz=5.2611 +s=-3.543"
                                  " +convention=coordinate_frame"
                                  " +step +inv +proj=cart +a=6377397.15508 +rf=299.1528128"
                                  " +step +proj=krovak +ellps=bessel +lat_0=49.5"
                                  " +lon_0=24.83333333333333 +alpha=30.28813972222222 +k=0.9999"
                                  " +x_0=0 +y_0=0";

struct ContextDeleter
{
    void operator()(PJ_CONTEXT* Context) const { proj_context_destroy(Context); }
};
struct TransformDeleter
{
    void operator()(PJ* Transform) const { proj_destroy(Transform); }
};

class Wgs84Proj : public testing::Test
{
protected:
    void SetUp() override
    {
        FContext.reset(proj_context_create());
        ASSERT_TRUE(FContext);
    }

    std::unique_ptr<PJ, TransformDeleter> Create(const char* Source, const char* Target)
    {
        return std::unique_ptr<PJ, TransformDeleter>(
            proj_create_crs_to_crs(FContext.get(), Source, Target, nullptr));
    }

    // Latitude and longitude in degrees (EPSG:4326 order) to S-JTSK Y and X.
    static TMapCoord Transform(PJ* Transform, double Lat, double Lon)
    {
        const PJ_COORD Out = proj_trans(Transform, PJ_FWD, proj_coord(Lat, Lon, 0, 0));
        return TMapCoord::Make(-Out.xy.x, -Out.xy.y);
    }

    // The largest plane distance between our conversion and PROJ's over a grid of points.
    static double MaxDifference(
        PJ* Transform, double LatFrom, double LatTo, double LonFrom, double LonTo)
    {
        double Worst = 0;
        for (double Lat = LatFrom; Lat <= LatTo + 1e-9; Lat += 0.125) {
            for (double Lon = LonFrom; Lon <= LonTo + 1e-9; Lon += 0.25) {
                TMapCoord Ours;
                EXPECT_TRUE(Wgs84ToJtsk(Lat, Lon, Ours));
                const TMapCoord Theirs = Wgs84Proj::Transform(Transform, Lat, Lon);
                Worst = std::max(Worst, std::hypot(Ours.Y - Theirs.Y, Ours.X - Theirs.X));
            }
        }
        return Worst;
    }

    std::unique_ptr<PJ_CONTEXT, ContextDeleter> FContext;
};

TEST_F(Wgs84Proj, AgreesWithEpsg5514WithinTheAccuracyOfItsDatumShifts)
{
    auto Transform = Create("EPSG:4326", "EPSG:5514");
    ASSERT_TRUE(Transform);
    // Over the Czech Republic PROJ picks the Czech seven-parameter shift, which ours rounds.
    const double Czech = MaxDifference(Transform.get(), 48.75, 51.0, 12.5, 18.5);
    // Over Slovakia it picks the Slovak shift, a different published set (stated to 1 m).
    const double Slovak = MaxDifference(Transform.get(), 47.75, 49.5, 17.0, 22.5);
    RecordProperty("CzechMaxDifferenceMetres", std::to_string(Czech));
    RecordProperty("SlovakMaxDifferenceMetres", std::to_string(Slovak));
    EXPECT_LT(Czech, 0.5);
    EXPECT_LT(Slovak, 4.0);
}

TEST_F(Wgs84Proj, AgreesWithTheSameDatumShiftAndProjectionToTheMillimetre)
{
    std::unique_ptr<PJ, TransformDeleter> Transform(proj_create(FContext.get(), kSamePipeline));
    ASSERT_TRUE(Transform);
    const double Worst = MaxDifference(Transform.get(), 47.75, 51.0, 12.0, 22.5);
    RecordProperty("MaxDifferenceMetres", std::to_string(Worst));
    EXPECT_LT(Worst, 0.001);

    // Also at the corners and edges of the validity range, far from the grid's own area.
    const double Edges[][2] = {{40, 5}, {40, 25}, {60, 5}, {60, 25}, {40, 15}, {60, 15}};
    for (const auto& Edge : Edges) {
        SCOPED_TRACE(testing::Message() << Edge[0] << ", " << Edge[1]);
        TMapCoord Ours;
        ASSERT_TRUE(Wgs84ToJtsk(Edge[0], Edge[1], Ours));
        const TMapCoord Theirs = Wgs84Proj::Transform(Transform.get(), Edge[0], Edge[1]);
        EXPECT_LT(std::hypot(Ours.Y - Theirs.Y, Ours.X - Theirs.X), 0.001);
    }
    TMapCoord Outside = TMapCoord::Make(1, 1);
    EXPECT_FALSE(Wgs84ToJtsk(39.999, 15, Outside));
    EXPECT_TRUE(Outside.IsNull());
}

}  // namespace
