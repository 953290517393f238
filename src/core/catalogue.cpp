// The catalogue data: response curves, driver layouts, step groupings, delays and per-band levels
// of the six Velarix column models. Everything is constant-initialised, so the catalogue is
// complete before main() runs; invariants are checked at compile time at the end of this file.
#include "core/catalogue.h"

#include "core/units.h"

constexpr int kBandFrequencies[kResponseBands] = {
    25,  31,   40,   50,   63,   80,   100,  125,  160,  200,  250,  315,   400,   500,   630,
    800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

namespace {

// A response table that is 0 dB (phase 0) below `fromHz` and holds `magnitudes` from that band up
// to 20000 Hz. The list must end exactly at the top band; anything else fails to compile.
template <int N> constexpr ResponseTable curveFrom(int fromHz, const double (&magnitudes)[N])
{
    static_assert(N > 0 && N <= kResponseBands, "a curve has at most 30 bands");
    if (kBandFrequencies[kResponseBands - N] != fromHz)
        throw "the magnitudes do not reach 20000 Hz from the given band";
    ResponseTable table{};
    for (int i = 0; i < kResponseBands; ++i)
        table[i] = {kBandFrequencies[i], 0.0, 0.0};
    for (int k = 0; k < N; ++k)
        table[kResponseBands - N + k].magnitude = magnitudes[k];
    return table;
}

// The 13 distinct response curves; all drivers of one step share one of them.
constexpr ResponseTable kCurve1 = curveFrom(4000, {0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 0.6, 0.6});
constexpr ResponseTable kCurve2 =
    curveFrom(1600, {0.1, 0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 0.6, 0.9, 1.4, 2.0, 2.0});
constexpr ResponseTable kCurve3 =
    curveFrom(1250, {0.1, 0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 0.6, 0.9, 1.4, 2.1, 3.0, 3.0});
constexpr ResponseTable kCurve4 =
    curveFrom(800, {0.1, 0.1, 0.1, 0.1, 0.1, 0.2, 0.2, 0.4, 0.5, 0.8, 1.2, 1.9, 2.9, 3.9, 4.0});
constexpr ResponseTable kCurve5 = curveFrom(
    500, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.2, 0.2, 0.3, 0.5, 0.7, 1.1, 1.6, 2.6, 3.8, 5.1, 5.2});
constexpr ResponseTable kCurve6 = curveFrom(315, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.2, 0.2, 0.3,
                                                  0.4, 0.5, 0.8, 1.2, 1.8, 3.0, 4.4, 5.9, 6.0});
// Curve 2 except at 8000 Hz, which holds 6.0 dB.
constexpr ResponseTable kCurve7 =
    curveFrom(1600, {0.1, 0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 6.0, 0.9, 1.4, 2.0, 2.0});
constexpr ResponseTable kCurve8 = curveFrom(3150, {0.1, 0.1, 0.1, 0.2, 0.3, 0.5, 0.7, 1.0, 1.0});
constexpr ResponseTable kCurve9 =
    curveFrom(2000, {0.1, 0.1, 0.1, 0.2, 0.2, 0.4, 0.5, 0.9, 1.3, 1.8, 1.8});
constexpr ResponseTable kCurve10 =
    curveFrom(1000, {0.1, 0.1, 0.1, 0.1, 0.2, 0.2, 0.3, 0.5, 0.7, 1.0, 1.7, 2.5, 3.4, 3.5});
// 0.0 dB at 3150 Hz between two bands of 0.1 dB.
constexpr ResponseTable kCurve11 =
    curveFrom(2000, {0.1, 0.1, 0.0, 0.1, 0.2, 0.3, 0.4, 0.6, 0.9, 1.3, 1.3});
constexpr ResponseTable kCurve12 =
    curveFrom(1600, {0.1, 0.1, 0.1, 0.2, 0.2, 0.3, 0.5, 0.7, 1.2, 1.8, 2.5, 2.5});
constexpr ResponseTable kCurve13 =
    curveFrom(800, {0.1, 0.1, 0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 0.6, 0.9, 1.3, 2.2, 3.2, 4.4, 4.5});

// A driver at (x, 0, z), aimed at `tiltDegrees` (stored in radians), azimuth 0.
constexpr DriverEntry driver(double x, double z, double tiltDegrees, const ResponseTable &response)
{
    return {x, 0.0, z, tiltDegrees * kPi / 180.0, 0.0, &response};
}

// Driver layouts, bottom to top. Within a segment (one tilt) the drivers lie close to a straight
// line inclined from the vertical by the tilt.
constexpr DriverEntry kKR470MDrivers[30] = {
    // drivers 0-1: step 1, -17.4 degrees
    driver(0.071, 0.058, -17.4, kCurve1),
    driver(0.09555, 0.13624, -17.4, kCurve1),
    // drivers 2-3: step 1, -9.8 degrees
    driver(0.11483, 0.21575, -9.8, kCurve1),
    driver(0.12885, 0.29655, -9.8, kCurve1),
    // drivers 4-7: step 2, -6.8 degrees
    driver(0.10197, 0.38219, -6.8, kCurve2),
    driver(0.11165, 0.46361, -6.8, kCurve2),
    driver(0.12133, 0.54504, -6.8, kCurve2),
    driver(0.13101, 0.62647, -6.8, kCurve2),
    // drivers 8-11: step 3, -5.4 degrees
    driver(0.10864, 0.71094, -5.4, kCurve3),
    driver(0.11642, 0.79257, -5.4, kCurve3),
    driver(0.12419, 0.8742, -5.4, kCurve3),
    driver(0.13197, 0.95583, -5.4, kCurve3),
    // drivers 12-17: step 4, -4.9 degrees
    driver(0.09724, 1.0411, -4.9, kCurve4),
    driver(0.10426, 1.1228, -4.9, kCurve4),
    driver(0.11128, 1.2045, -4.9, kCurve4),
    driver(0.1183, 1.2862, -4.9, kCurve4),
    driver(0.12532, 1.3679, -4.9, kCurve4),
    driver(0.13234, 1.4496, -4.9, kCurve4),
    // drivers 18-23: step 5, -4.7 degrees
    driver(0.09861, 1.53467, -4.7, kCurve5),
    driver(0.10538, 1.61639, -4.7, kCurve5),
    driver(0.11215, 1.69811, -4.7, kCurve5),
    driver(0.11892, 1.77983, -4.7, kCurve5),
    driver(0.12569, 1.86155, -4.7, kCurve5),
    driver(0.13247, 1.94327, -4.7, kCurve5),
    // drivers 24-29: step 6, -4.8 degrees
    driver(0.09846, 2.02838, -4.8, kCurve6),
    driver(0.10526, 2.11009, -4.8, kCurve6),
    driver(0.11206, 2.19181, -4.8, kCurve6),
    driver(0.11886, 2.27353, -4.8, kCurve6),
    driver(0.12565, 2.35525, -4.8, kCurve6),
    driver(0.13245, 2.43696, -4.8, kCurve6),
};

constexpr DriverEntry kKR560MDrivers[49] = {
    // drivers 0-1: step 1, -15.92 degrees
    driver(0.05807, 0.0573, -15.92, kCurve1),
    driver(0.08042, 0.13568, -15.92, kCurve1),
    // drivers 2-3: step 1, -8.51 degrees
    driver(0.09792, 0.21709, -8.51, kCurve1),
    driver(0.10997, 0.29769, -8.51, kCurve1),
    // drivers 4-12: step 2, -5.28 degrees
    driver(0.05219, 0.38865, -5.28, kCurve7),
    driver(0.0597, 0.46981, -5.28, kCurve7),
    driver(0.06721, 0.55096, -5.28, kCurve7),
    driver(0.07471, 0.63212, -5.28, kCurve7),
    driver(0.08222, 0.71327, -5.28, kCurve7),
    driver(0.08973, 0.79442, -5.28, kCurve7),
    driver(0.09723, 0.87558, -5.28, kCurve7),
    driver(0.10474, 0.95673, -5.28, kCurve7),
    driver(0.11225, 1.03788, -5.28, kCurve7),
    // drivers 13-21: step 3, -4.3 degrees
    driver(0.06408, 1.1322, -4.3, kCurve3),
    driver(0.07019, 1.21347, -4.3, kCurve3),
    driver(0.07629, 1.29474, -4.3, kCurve3),
    driver(0.0824, 1.37601, -4.3, kCurve3),
    driver(0.08851, 1.45728, -4.3, kCurve3),
    driver(0.09462, 1.53855, -4.3, kCurve3),
    driver(0.10073, 1.61982, -4.3, kCurve3),
    driver(0.10684, 1.70109, -4.3, kCurve3),
    driver(0.11295, 1.78236, -4.3, kCurve3),
    // drivers 22-30: step 4, -4.21 degrees
    driver(0.06514, 1.91112, -4.21, kCurve1),
    driver(0.07113, 1.9924, -4.21, kCurve1),
    driver(0.07711, 2.07368, -4.21, kCurve1),
    driver(0.08309, 2.15496, -4.21, kCurve1),
    driver(0.08908, 2.23624, -4.21, kCurve1),
    driver(0.09506, 2.31752, -4.21, kCurve1),
    driver(0.10104, 2.3988, -4.21, kCurve1),
    driver(0.10703, 2.48008, -4.21, kCurve1),
    driver(0.11301, 2.56136, -4.21, kCurve1),
    // drivers 31-39: step 5, -4.36 degrees
    driver(0.06337, 2.65625, -4.36, kCurve7),
    driver(0.06956, 2.73752, -4.36, kCurve7),
    driver(0.07575, 2.81878, -4.36, kCurve7),
    driver(0.08195, 2.90005, -4.36, kCurve7),
    driver(0.08814, 2.98131, -4.36, kCurve7),
    driver(0.09433, 3.06257, -4.36, kCurve7),
    driver(0.10052, 3.14384, -4.36, kCurve7),
    driver(0.10671, 3.2251, -4.36, kCurve7),
    driver(0.1129, 3.30637, -4.36, kCurve7),
    // drivers 40-48: step 6, -4.57 degrees
    driver(0.06078, 3.40145, -4.57, kCurve3),
    driver(0.06728, 3.4827, -4.57, kCurve3),
    driver(0.07377, 3.56394, -4.57, kCurve3),
    driver(0.08027, 3.64518, -4.57, kCurve3),
    driver(0.08677, 3.72642, -4.57, kCurve3),
    driver(0.09326, 3.80766, -4.57, kCurve3),
    driver(0.09976, 3.8889, -4.57, kCurve3),
    driver(0.10626, 3.97014, -4.57, kCurve3),
    driver(0.11275, 4.05138, -4.57, kCurve3),
};

constexpr DriverEntry kKR330TDrivers[22] = {
    // drivers 0-1: step 1, -16.6 degrees
    driver(0.071, 0.058, -16.6, kCurve8),
    driver(0.09439, 0.13659, -16.6, kCurve8),
    // drivers 2-3: step 1, -9.2 degrees
    driver(0.11267, 0.21636, -9.2, kCurve8),
    driver(0.12583, 0.29729, -9.2, kCurve8),
    // drivers 4-7: step 2, -3.8 degrees
    driver(0.11316, 0.37909, -3.8, kCurve9),
    driver(0.11866, 0.4609, -3.8, kCurve9),
    driver(0.12416, 0.54272, -3.8, kCurve9),
    driver(0.12966, 0.62453, -3.8, kCurve9),
    // drivers 8-12: step 2, 0.0 degrees
    driver(0.13238, 0.70644, 0.0, kCurve9),
    driver(0.13232, 0.78844, 0.0, kCurve9),
    driver(0.13226, 0.87044, 0.0, kCurve9),
    driver(0.1322, 0.95244, 0.0, kCurve9),
    driver(0.13214, 1.03444, 0.0, kCurve9),
    // drivers 13-16: step 3, 2.0 degrees
    driver(0.13097, 1.11643, 2.0, kCurve10),
    driver(0.1281, 1.19838, 2.0, kCurve10),
    driver(0.12523, 1.28033, 2.0, kCurve10),
    driver(0.12235, 1.36228, 2.0, kCurve10),
    // drivers 17-21: step 3, 3.1 degrees
    driver(0.11867, 1.44419, 3.1, kCurve10),
    driver(0.11417, 1.52607, 3.1, kCurve10),
    driver(0.10968, 1.60795, 3.1, kCurve10),
    driver(0.10519, 1.68982, 3.1, kCurve10),
    driver(0.10069, 1.7717, 3.1, kCurve10),
};

constexpr DriverEntry kKR470TDrivers[30] = {
    // drivers 0-1: step 1, -27.7 degrees
    driver(0.05317, 0.04788, -27.7, kCurve8),
    driver(0.09106, 0.12004, -27.7, kCurve8),
    // drivers 2-5: step 2, -17.2 degrees
    driver(0.04915, 0.22682, -17.2, kCurve11),
    driver(0.07311, 0.30472, -17.2, kCurve11),
    driver(0.09707, 0.38262, -17.2, kCurve11),
    driver(0.12102, 0.46052, -17.2, kCurve11),
    // drivers 6-9: step 3, -9.7 degrees
    driver(0.08474, 0.55551, -9.7, kCurve9),
    driver(0.09853, 0.63584, -9.7, kCurve9),
    driver(0.11232, 0.71616, -9.7, kCurve9),
    driver(0.12611, 0.79649, -9.7, kCurve9),
    // drivers 10-15: step 4, -5.0 degrees
    driver(0.0992, 0.88536, -5.0, kCurve12),
    driver(0.10535, 0.96662, -5.0, kCurve12),
    driver(0.11149, 1.04789, -5.0, kCurve12),
    driver(0.11764, 1.12916, -5.0, kCurve12),
    driver(0.12378, 1.21043, -5.0, kCurve12),
    driver(0.12993, 1.2917, -5.0, kCurve12),
    // drivers 16-21: step 5, -1.9 degrees
    driver(0.11746, 1.37782, -1.9, kCurve10),
    driver(0.12028, 1.45927, -1.9, kCurve10),
    driver(0.12311, 1.54072, -1.9, kCurve10),
    driver(0.12593, 1.62217, -1.9, kCurve10),
    driver(0.12876, 1.70362, -1.9, kCurve10),
    driver(0.13159, 1.78507, -1.9, kCurve10),
    // drivers 22-29: step 6, 0.1 degrees
    driver(0.13292, 1.86955, 0.1, kCurve13),
    driver(0.13277, 1.95105, 0.1, kCurve13),
    driver(0.13162, 2.03055, 0.1, kCurve13),
    driver(0.13247, 2.11405, 0.1, kCurve13),
    driver(0.13232, 2.19555, 0.1, kCurve13),
    driver(0.13217, 2.27705, 0.1, kCurve13),
    driver(0.13202, 2.35855, 0.1, kCurve13),
    driver(0.13187, 2.44005, 0.1, kCurve13),
};

// Step groupings as (stepValue, driverCount, firstDriver), step 1 first.
constexpr StepEntry kKR470MSteps[6] = {{1.93, 4, 0},   {8.79, 4, 4},    {26.67, 4, 8},
                                       {85.64, 6, 12}, {671.05, 6, 18}, {388.18, 6, 24}};
constexpr StepEntry kKR560MSteps[6] = {{2.15, 4, 0},    {21.0, 9, 4},   {193.32, 9, 13},
                                       {452.07, 9, 22}, {218.9, 9, 31}, {181.13, 9, 40}};
constexpr StepEntry kKR330TSteps[3] = {{1.27, 4, 0}, {5.6, 9, 4}, {19.08, 9, 13}};
constexpr StepEntry kKR470TSteps[6] = {{0.8795, 2, 0},  {1.8431, 4, 2},   {3.6186, 4, 6},
                                       {6.9429, 6, 10}, {12.5604, 6, 16}, {21.6278, 8, 22}};

// Step delays in milliseconds, step 1 (bottom) first. They never increase towards the top.
constexpr double kKR470MDelays[6] = {0.566, 0.453, 0.361, 0.238, 0.119, 0.0};
constexpr double kKR330MDelays[3] = {0.362, 0.163, 0.0};
constexpr double kKR330TDelays[3] = {0.065, 0.0, 0.0};
constexpr double kKR470TDelays[6] = {0.559, 0.327, 0.16, 0.05, 0.0, 0.0};
constexpr double kKR560MDelays[6] = {0.867, 0.668, 0.505, 0.338, 0.173, 0.0};

constexpr ProfilePoints kKR210MProfile = {{{0.0, -1.0}, {5.0, -1.0}, {20.0, -1.0}}};
constexpr ProfilePoints kKR330MProfile = {{{0.0, -1.0}, {5.0, -1.0}, {30.0, -1.0}}};
constexpr ProfilePoints kKR330TProfile = {{{0.0, -1.5}, {5.0, -1.5}, {20.0, 1.7000000000000002}}};
constexpr ProfilePoints kKR470MProfile = {{{0.0, -1.0}, {5.0, -1.0}, {40.0, -1.0}}};
constexpr ProfilePoints kKR470TProfile = {{{0.0, -2.7}, {4.0, -2.7}, {25.0, 1.63}}};
constexpr ProfilePoints kKR560MProfile = {{{0.0, -1.5}, {10.0, -1.5}, {50.0, -1.5}}};

} // namespace

constexpr ArrayModel kArrayModels[kModelCount] = {
    {"KR210M",
     3,
     12,
     1.02,
     3.0,
     &kKR210MProfile,
     kKR470MSteps,
     kKR470MDelays,
     {90, 102, 101, 103, 105, 110, 116, 119},
     kKR470MDrivers},
    {"KR330M",
     3,
     22,
     1.8,
     3.0,
     &kKR330MProfile,
     kKR560MSteps,
     kKR330MDelays,
     {90, 102, 102, 102, 106, 111, 114, 121},
     kKR560MDrivers},
    {"KR330T",
     3,
     22,
     1.8,
     3.0,
     &kKR330TProfile,
     kKR330TSteps,
     kKR330TDelays,
     {90, 102, 101, 103, 105, 110, 116, 119},
     kKR330TDrivers},
    {"KR470M",
     6,
     30,
     2.505,
     3.0,
     &kKR470MProfile,
     kKR470MSteps,
     kKR470MDelays,
     {90, 102, 102, 103, 105, 110, 112, 118},
     kKR470MDrivers},
    {"KR470T",
     6,
     30,
     2.505,
     7.5,
     &kKR470TProfile,
     kKR470TSteps,
     kKR470TDelays,
     {87, 99, 100, 103, 108, 110, 113, 117},
     kKR470TDrivers},
    {"KR560M",
     6,
     49,
     4.0,
     3.0,
     &kKR560MProfile,
     kKR560MSteps,
     kKR560MDelays,
     {89, 101, 101, 103, 107, 110, 115, 120},
     kKR560MDrivers},
};

namespace {

// The step-table invariants every reader relies on: steps start at driver 0, are contiguous, and
// the model's steps cover exactly its drivers; heights rise strictly with the driver index.
constexpr bool stepsAreConsistent(const ArrayModel &model)
{
    if (model.stepCount < 1 || model.stepCount > kMaxStepCount ||
        model.stepTable[0].firstDriver != 0)
        return false;
    int drivers = 0;
    for (int s = 0; s < model.stepCount; ++s) {
        if (model.stepTable[s].firstDriver != drivers || model.stepTable[s].driverCount < 1)
            return false;
        drivers += model.stepTable[s].driverCount;
    }
    if (drivers != model.driverCount)
        return false;
    for (int d = 1; d < model.driverCount; ++d)
        if (!(model.drivers[d].z > model.drivers[d - 1].z))
            return false;
    return true;
}

constexpr bool catalogueIsConsistent()
{
    for (const ArrayModel &model : kArrayModels)
        if (!stepsAreConsistent(model))
            return false;
    return true;
}
static_assert(catalogueIsConsistent(), "a model's step table does not match its drivers");

} // namespace
