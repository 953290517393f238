// What the coverage preview costs when the user changes something, per catalogue model:
// - CoverageModelChange: a new model (both fields, gains and levels);
// - CoverageParameterChange: a new balance (the gains recombined into levels; a focal range
//   change does the same work);
// - CoverageHeightChange: a new mounting height (the audience plane and the levels).
#include "coverage/coveragepreview.h"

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
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
