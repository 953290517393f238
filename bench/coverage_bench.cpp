// What the coverage preview costs when the user changes something, per catalogue model:
// - CoverageModelChange: a new model (both fields, gains and levels);
// - CoverageParameterChange: a new balance (the gains recombined into levels; a focal range
//   change does the same work);
// - CoverageHeightChange: a new mounting height (the audience plane and the levels);
// - AudienceFit: the whole search of one model for the zone 3..25 m, ears at 1.2 m, column at
//   2.5 m (the zone's coefficients included); AudienceFitAllModels: all six;
// - AudienceSpread: the spread of one state over that zone;
// - SideViewColumnChange: a new model or mounting height (every section point's coefficients);
// - SideViewGainChange: a new balance (the coefficients recombined into the section's levels);
// - ColumnPower: a model's column power coefficients per octave;
// - StiFit: the whole STI search of one model in the README room (30 x 20 x 12 m, T = 2.5 s in
//   every octave, no noise, 70 dB(A)) for the zone above, the column power and zone included;
//   StiFitAllModels: all six;
// - StiZone: every figure of one state over that zone (lowest and mean STI, share, spill);
// - StiMapColumnChange: a new model or mounting height (every in-room section point's octave
//   coefficients, README room);
// - StiMapGainChange: a new balance (the zone's calibration and the STI at every in-room point).
#include "core/steering.h"
#include "coverage/audience.h"
#include "coverage/columnpower.h"
#include "coverage/coveragepreview.h"
#include "coverage/room.h"
#include "coverage/sideview.h"
#include "coverage/stimap.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void modelChange(benchmark::State &state, int code)
{
    CoveragePreview preview;
    for (auto _ : state) {
        preview.setModel(code);
        benchmark::DoNotOptimize(preview.field().directivityLevels().data());
    }
}

void parameterChange(benchmark::State &state, int code)
{
    CoveragePreview preview;
    preview.setModel(code);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        preview.setBalance(flip ? 0.37 : -0.52); // as a drag does: every call a new value
        benchmark::DoNotOptimize(preview.field().distanceLevels().data());
    }
}

void heightChange(benchmark::State &state, int code)
{
    CoveragePreview preview;
    preview.setModel(code);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        preview.setMountingHeight(flip ? 3.1 : 2.4);
        benchmark::DoNotOptimize(preview.field().distanceLevels().data());
    }
}

// The gains the controller computes for a state.
std::vector<double> gainsOf(int code, double focalMin, double focalMax, double balance)
{
    std::vector<double> gains(static_cast<std::size_t>(kArrayModels[code].stepCount));
    computeStepGains(kArrayModels[code].stepCount, focalMin, focalMax, balance, gains.data());
    return gains;
}

void audienceFit(benchmark::State &state, int code)
{
    const AudienceZone zone; // 3..25 m, ears 1.2 m, mounted at 2.5 m
    for (auto _ : state) {
        const AudienceFit fit = fitAudience(code, zone);
        benchmark::DoNotOptimize(fit.spreadDb);
    }
}

void audienceFitAllModels(benchmark::State &state)
{
    const AudienceZone zone;
    for (auto _ : state) {
        const std::vector<AudienceFit> fits = fitAllModels(zone);
        benchmark::DoNotOptimize(fits.data());
    }
}

void audienceSpread(benchmark::State &state, int code)
{
    const AudienceEvaluator evaluator(code, AudienceZone{});
    const std::vector<double> gains = gainsOf(code, 10, 80, 0.37);
    for (auto _ : state)
        benchmark::DoNotOptimize(evaluator.spreadDb(gains));
}

void sideViewColumnChange(benchmark::State &state, int code)
{
    const CoverageColumn column = coverageColumn(kArrayModels[code]);
    for (auto _ : state) {
        const SideViewCoefficients section(column, kDefaultMountingHeight);
        benchmark::DoNotOptimize(section.memoryBytes());
    }
}

void sideViewGainChange(benchmark::State &state, int code)
{
    const SideViewCoefficients section(coverageColumn(kArrayModels[code]), kDefaultMountingHeight);
    const std::vector<double> gains[2] = {gainsOf(code, 0, 100, 0.37),
                                          gainsOf(code, 0, 100, -0.52)};
    std::vector<double> levels;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        section.levelsDb(gains[flip ? 0 : 1], levels);
        benchmark::DoNotOptimize(levels.data());
    }
}

void columnPower(benchmark::State &state, int code)
{
    const CoverageColumn column = coverageColumn(kArrayModels[code]);
    for (auto _ : state) {
        const std::vector<double> coefficients = columnPowerCoefficients(column);
        benchmark::DoNotOptimize(coefficients.data());
    }
}

// The README room: its defaults.
const Room kReadmeRoom;

void stiFit(benchmark::State &state, int code)
{
    const AudienceZone zone;
    for (auto _ : state) {
        const RoomFit fit = fitRoom(code, zone, kReadmeRoom);
        benchmark::DoNotOptimize(fit.figures.stiMin);
    }
}

void stiFitAllModels(benchmark::State &state)
{
    const AudienceZone zone;
    RoomFitOptions options;
    for (auto _ : state) {
        const std::vector<RoomFit> fits = fitRoomAllModels(zone, kReadmeRoom, options);
        benchmark::DoNotOptimize(fits.data());
    }
}

void stiZone(benchmark::State &state, int code)
{
    const RoomEvaluator evaluator(code, AudienceZone{}, kReadmeRoom);
    const std::vector<double> gains = gainsOf(code, 10, 80, 0.37);
    for (auto _ : state) {
        const RoomFigures figures = evaluator.figures(gains);
        benchmark::DoNotOptimize(figures.stiMin);
    }
}

void stiMapColumnChange(benchmark::State &state, int code)
{
    const CoverageColumn column = coverageColumn(kArrayModels[code]);
    for (auto _ : state) {
        const StiMapCoefficients map(column, kDefaultMountingHeight, kReadmeRoom);
        benchmark::DoNotOptimize(map.memoryBytes());
    }
}

void stiMapGainChange(benchmark::State &state, int code)
{
    const RoomEvaluator evaluator(code, AudienceZone{}, kReadmeRoom);
    const StiMapCoefficients map(coverageColumn(kArrayModels[code]), kDefaultMountingHeight,
                                 kReadmeRoom);
    const std::vector<double> gains[2] = {gainsOf(code, 0, 100, 0.37),
                                          gainsOf(code, 0, 100, -0.52)};
    std::vector<double> sti;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        map.stiValues(gains[flip ? 0 : 1], evaluator, sti);
        benchmark::DoNotOptimize(sti.data());
    }
}

} // namespace

int main(int argc, char **argv)
{
    for (int code = 0; code < kModelCount; ++code) {
        const std::string name = kArrayModels[code].name;
        benchmark::RegisterBenchmark(("CoverageModelChange/" + name).c_str(), modelChange, code)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("CoverageParameterChange/" + name).c_str(), parameterChange,
                                     code)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("CoverageHeightChange/" + name).c_str(), heightChange, code)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("AudienceFit/" + name).c_str(), audienceFit, code)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("AudienceSpread/" + name).c_str(), audienceSpread, code)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("SideViewColumnChange/" + name).c_str(), sideViewColumnChange,
                                     code)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("SideViewGainChange/" + name).c_str(), sideViewGainChange,
                                     code)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ColumnPower/" + name).c_str(), columnPower, code)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("StiFit/" + name).c_str(), stiFit, code)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("StiZone/" + name).c_str(), stiZone, code)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("StiMapColumnChange/" + name).c_str(), stiMapColumnChange,
                                     code)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("StiMapGainChange/" + name).c_str(), stiMapGainChange, code)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("AudienceFitAllModels", audienceFitAllModels)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("StiFitAllModels", stiFitAllModels)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
