// WGS 84 to S-JTSK conversions per second over a grid of points covering the Czech Republic and
// Slovakia, against PROJ's proj_trans on the same points (EPSG:4326 to EPSG:5514, and the same
// datum shift and projection written as a pipeline). The largest difference to each PROJ
// transformation over the grid is reported as a counter in metres; for EPSG:5514 it is set by
// the corners outside both countries, where PROJ falls back to a coarse three-parameter shift.
#include "gis/base/Wgs84.h"

#include <benchmark/benchmark.h>

#ifdef LUMERIX_HAVE_PROJ
#include <proj.h>
#endif

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Latitude, longitude in degrees: 27 x 43 points, 1161 in all.
std::vector<std::pair<double, double>> GridPoints()
{
    std::vector<std::pair<double, double>> Points;
    for (double Lat = 47.75; Lat <= 51.0 + 1e-9; Lat += 0.125) {
        for (double Lon = 12.0; Lon <= 22.5 + 1e-9; Lon += 0.25)
            Points.emplace_back(Lat, Lon);
    }
    return Points;
}

void BM_Wgs84ToJtsk(benchmark::State& State)
{
    const auto Points = GridPoints();
    for (auto _ : State) {
        for (const auto& [Lat, Lon] : Points) {
            TMapCoord R;
            benchmark::DoNotOptimize(Wgs84ToJtsk(Lat, Lon, R));
            benchmark::DoNotOptimize(R);
        }
    }
    State.SetItemsProcessed(static_cast<std::int64_t>(State.iterations() * Points.size()));
}
BENCHMARK(BM_Wgs84ToJtsk);

void BM_JtskToWgs84(benchmark::State& State)
{
    std::vector<TMapCoord> Images;
    for (const auto& [Lat, Lon] : GridPoints()) {
        TMapCoord R;
        Wgs84ToJtsk(Lat, Lon, R);
        Images.push_back(R);
    }
    for (auto _ : State) {
        for (const TMapCoord& Image : Images) {
            double Lat = 0, Lon = 0;
            benchmark::DoNotOptimize(JtskToWgs84(Image, Lat, Lon));
            benchmark::DoNotOptimize(Lat);
        }
    }
    State.SetItemsProcessed(static_cast<std::int64_t>(State.iterations() * Images.size()));
}
BENCHMARK(BM_JtskToWgs84);

#ifdef LUMERIX_HAVE_PROJ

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

void MeasureProj(benchmark::State& State, PJ* Transform)
{
    const auto Points = GridPoints();
    double Worst = 0;
    for (const auto& [Lat, Lon] : Points) {
        TMapCoord Ours;
        Wgs84ToJtsk(Lat, Lon, Ours);
        const PJ_COORD Out = proj_trans(Transform, PJ_FWD, proj_coord(Lat, Lon, 0, 0));
        Worst = std::max(Worst, std::hypot(Ours.Y + Out.xy.x, Ours.X + Out.xy.y));
    }
    for (auto _ : State) {
        for (const auto& [Lat, Lon] : Points) {
            PJ_COORD Out = proj_trans(Transform, PJ_FWD, proj_coord(Lat, Lon, 0, 0));
            benchmark::DoNotOptimize(Out);
        }
    }
    State.SetItemsProcessed(static_cast<std::int64_t>(State.iterations() * Points.size()));
    State.counters["max_diff_m"] = Worst;
}

void BM_ProjTransEpsg(benchmark::State& State)
{
    PJ_CONTEXT* Context = proj_context_create();
    PJ* Transform = proj_create_crs_to_crs(Context, "EPSG:4326", "EPSG:5514", nullptr);
    if (Transform == nullptr) {
        State.SkipWithError("PROJ cannot create EPSG:4326 to EPSG:5514");
    } else {
        MeasureProj(State, Transform);
        proj_destroy(Transform);
    }
    proj_context_destroy(Context);
}
BENCHMARK(BM_ProjTransEpsg);

void BM_ProjTransSamePipeline(benchmark::State& State)
{
    PJ_CONTEXT* Context = proj_context_create();
    PJ* Transform = proj_create(Context, kSamePipeline);
    if (Transform == nullptr) {
        State.SkipWithError("PROJ cannot create the pipeline");
    } else {
        MeasureProj(State, Transform);
        proj_destroy(Transform);
    }
    proj_context_destroy(Context);
}
BENCHMARK(BM_ProjTransSamePipeline);

#endif

}  // namespace

BENCHMARK_MAIN();
