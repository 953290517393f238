// The compiled-in catalogue of Velarix stepped columns.
//
// A column is a vertical line of drivers. Consecutive drivers form a step, and each step is fed by
// one amplifier channel with its own gain and delay. Every model is one constant ArrayModel record;
// shorter models that are the lower part of a longer one share that model's tables and use only
// their first stepCount / driverCount entries. Nothing here is ever modified or freed.
#pragma once

#include <array>

// One band of a driver's one-third-octave response.
struct ResponseSample
{
    int frequency;    // band centre, Hz (the second band is stored as 31, not 31.5)
    double magnitude; // dB
    double phase;     // degrees
};

constexpr int kResponseBands = 30;
using ResponseTable = std::array<ResponseSample, kResponseBands>;

struct DriverEntry
{
    double x;       // horizontal offset, metres
    double y;       // second horizontal coordinate, metres (always 0)
    double z;       // height along the column, metres
    double tilt;    // vertical aiming, radians; negative aims below the horizontal
    double azimuth; // horizontal aiming, degrees (always 0)
    const ResponseTable *response;
};

struct StepEntry
{
    double stepValue; // per-step constant carried with the data
    int driverCount;
    int firstDriver; // 0-based index of the step's lowest driver
};

// Three value pairs per model, carried with the data.
using ProfilePoints = std::array<std::array<double, 2>, 3>;

constexpr int kEqBands = 8;

struct ArrayModel
{
    const char *name;
    int stepCount;
    int driverCount;
    double columnSize; // metres
    double referenceValue;
    const ProfilePoints *profilePoints;
    const StepEntry *stepTable; // at least stepCount entries
    const double *stepDelays;   // milliseconds, at least stepCount entries, step 1 first
    double eqGains[kEqBands];   // dB, each for three consecutive one-third-octave bands
    const DriverEntry *drivers; // at least driverCount entries, bottom to top
};

constexpr int kModelCount = 6;
constexpr int kDefaultModelCode = 1; // KR330M
constexpr int kMaxStepCount = 6;

// Indexed by model code 0..5: KR210M, KR330M, KR330T, KR470M, KR470T, KR560M.
extern const ArrayModel kArrayModels[kModelCount];

// The band centres shared by every response table, in table order.
extern const int kBandFrequencies[kResponseBands];

// Walking the drivers bottom to top, the 1-based step number starts at 1 and advances at the next
// step's first driver: at most once per driver and never beyond the model's last step. Both file
// writers (and anything that must agree with them) use this rule.
constexpr int nextStepNumber(const ArrayModel &model, int step, int driver)
{
    return (step < model.stepCount && driver >= model.stepTable[step].firstDriver) ? step + 1
                                                                                   : step;
}
