// The coverage prediction: a simplified free-field model of a column's vertical coverage.
//
// Every driver is a baffled circular piston (radius 4 cm) at its place in the column, aimed at its
// tilt, fed with its step's gain and delay and its own one-third-octave response. Nothing else is
// modelled: no room, no reflections, no air absorption, no cabinet diffraction. The prediction
// gives two things:
// - the far-field vertical directivity: the level over elevation -90..90 degrees (1 degree steps)
//   at each of the 30 bands of the response tables, relative to each band's maximum;
// - the level over distance on the audience plane: listeners from 1 m to 40 m (0.1 m steps) at a
//   listening height, the column's bottom at a mounting height, pink noise over 100 Hz..10 kHz,
//   relative to the maximum over distance.
//
// The pressure is linear in the step amplitudes, so each step's complex field is computed once per
// column (far field) or per column and heights (audience plane); a gain change only recombines
// them: one complex term per step at each point of the directivity, and at each distance a
// quadratic form in the step levels. Plain C++: no Qt types, usable without a GUI. One thread uses
// an object at a time; a column or height change splits its work with one helper thread of its
// own when the machine has a second core.
#pragma once

#include "core/catalogue.h"
#include "coverage/phasor.h"
#include "coverage/piston.h"

#include <array>
#include <vector>

constexpr double kPistonRadius = 0.04; // metres
constexpr double kSpeedOfSound = 343;  // metres per second

// The elevation grid of the directivity: index 0 is -90 degrees (down), 180 is +90 (up).
constexpr int kElevationCount = 181;
constexpr int elevationDegrees(int index)
{
    return index - 90;
}

// The distance grid of the audience plane: index 0 is 1.0 m, 390 is 40.0 m.
constexpr int kDistanceCount = 391;
constexpr double distanceMetres(int index)
{
    return (10 + index) / 10.0;
}

// The bands (inclusive) whose power makes up the level over distance.
constexpr int kDistanceLowestFrequency = 100;    // Hz
constexpr int kDistanceHighestFrequency = 10000; // Hz

// The octaves of the intelligibility prediction, 125 Hz to 8 kHz: octave k is the sum of the
// three one-third-octave bands kOctaveFirstBand + 3 k, + 1, + 2 (125 Hz = 100 + 125 + 160 Hz, ...,
// 8 kHz = 6300 + 8000 + 10000 Hz), so the seven octaves together are exactly the bands of the
// level over distance.
constexpr int kOctaveCount = 7;
constexpr int kOctaveFrequencies[kOctaveCount] = {125, 250, 500, 1000, 2000, 4000, 8000};
constexpr int kBandsPerOctave = 3;
constexpr int kOctaveFirstBand = 6; // 100 Hz in kBandFrequencies

// Where the column's bottom and the listeners' ears are until told otherwise: metres above the
// audience floor.
constexpr double kDefaultMountingHeight = 2.5;
constexpr double kDefaultListeningHeight = 1.2;

// Every level of the prediction is relative to its maximum and no lower than this.
constexpr double kLevelFloorDb = -60;

// A power relative to the maximum as such a level: 10 log10 of it, or kLevelFloorDb when it is
// that low (or not a number, as when there is no power at all).
double relativeLevelDb(double powerRatio);

// The piston's directivity as a table spanning k a of every band (shared by every part of the
// prediction).
const PistonTable &bandPistonTable();

// The index of a band in the response tables (kBandFrequencies), or -1 when there is none.
int bandIndexOf(int frequency);

// One driver as the prediction sees it. y and azimuth play no part in a vertical prediction.
struct CoverageDriver
{
    double x = 0;    // horizontal offset, metres
    double z = 0;    // height above the column's bottom, metres
    double tilt = 0; // vertical aiming, radians; negative aims down
    int step = 0;    // 0-based index of the step (amplifier channel) that feeds it
    std::array<double, kResponseBands> responseDb{}; // magnitude per band of kBandFrequencies
};

// What the prediction needs to know about a column. Drivers sit within a few hundred metres of
// the column's foot (the phase factors are exact below 2^30 cycles).
struct CoverageColumn
{
    std::vector<CoverageDriver> drivers;
    std::vector<double> stepDelaysMs; // one per step, step 1 first; its size is the step count
};

// A catalogue model as the prediction sees it: its first driverCount drivers, each in the step
// that the file writers give it (nextStepNumber), and its first stepCount delays.
CoverageColumn coverageColumn(const ArrayModel &model);

// How the two costly functions of every term are evaluated: fast (the piston's directivity from a
// fine table, the phase factor from short polynomials; levels agree with the reference to far
// better than 0.01 dB) or reference (the Bessel function and the standard library's trigonometry).
enum class FieldEvaluation
{
    fast,
    reference
};

// A point of the vertical plane in front of a column: horizontal distance from the column and
// height above the audience floor, metres.
struct PlanePoint
{
    double distance;
    double height;
};

// How many step pairs s <= t the band-summed power has coefficients for.
constexpr int stepPairCount(int steps)
{
    return steps * (steps + 1) / 2;
}

// The band-summed power (pink noise over kDistanceLowestFrequency..kDistanceHighestFrequency) at
// any point of the vertical plane in front of a column. The pressure is linear in the step
// amplitudes and the delays are fixed per column, so the power is a quadratic form in the linear
// step gains g:
//   P = sum over steps s, t of g_s g_t C_st,
// with coefficients that depend only on the column, the point and the mounting height. They come
// for the pairs s <= t in order (0,0), (0,1), ..., (1,1), ..., with C_st + C_ts = 2 C_st for
// s < t. The level over distance, the audience zone and the side view all take their coefficients
// from here. Immutable once built: any number of threads may ask it at once.
class PlanePower
{
public:
    explicit PlanePower(const CoverageColumn &column = {},
                        FieldEvaluation evaluation = FieldEvaluation::fast);

    int stepCount() const { return steps; }
    int pairCount() const { return stepPairCount(steps); }

    // The coefficients of `count` points, column bottom at `mountingHeight` metres above the
    // floor: pairCount() values per point, point after point, overwriting `out`.
    void coefficients(const PlanePoint *points, int count, double mountingHeight,
                      double *out) const;
    // The same split by octave (kOctaveFrequencies): kOctaveCount * pairCount() values per point,
    // octave after octave, point after point. The octaves of a point add up to its band-summed
    // coefficients.
    void octaveCoefficients(const PlanePoint *points, int count, double mountingHeight,
                            double *out) const;
    // Both at once, for the price of one: the same values as coefficients() into `bandSummed`
    // and as octaveCoefficients() into `octaves`, to the last bit.
    void coefficientsAndOctaves(const PlanePoint *points, int count, double mountingHeight,
                                double *bandSummed, double *octaves) const;

private:
    // The work of all three: the band-summed coefficients into `bandSummed` and the octaves'
    // into `octaves`, either of them null when not wanted.
    void groupedCoefficients(const PlanePoint *points, int count, double mountingHeight,
                             double *bandSummed, double *octaves) const;

    struct DriverTerms
    {
        double x;
        double z;
        int step;
        double cosTilt;
        double sinTilt;
        std::array<double, kResponseBands> amplitude; // linear, per band
    };
    bool reference;
    int steps;
    std::vector<DriverTerms> drivers;
    std::vector<double> delayPhasors; // [step][band] of the summed bands, re and im interleaved
};

// The products g_s g_t of the linear step gains (10^(dB / 20)) for the pairs s <= t, in the
// order of PlanePower's coefficients. gainsDb has one value per step; `products` room for
// stepPairCount(steps).
void stepPairProducts(const double *gainsDb, int steps, double *products);

// The power of one point from its coefficients and the pair products, summed in pair order.
inline double quadraticPower(const double *products, const double *coefficients, int pairs)
{
    double sum = 0;
    for (int pair = 0; pair < pairs; ++pair)
        sum += products[pair] * coefficients[pair];
    return sum;
}

class CoverageField
{
public:
    using Evaluation = FieldEvaluation;

    explicit CoverageField(Evaluation evaluation = Evaluation::fast);

    // A new column: recomputes both fields and the levels. gainsDb holds one gain per step
    // (missing steps get 0 dB, extra values are ignored).
    void setColumn(CoverageColumn column, const std::vector<double> &gainsDb);
    // New heights (metres above the audience floor): recomputes the audience plane and the levels.
    void setHeights(double mountingHeight, double listeningHeight);
    // New step gains: only recombines the stored fields into levels.
    void setStepGains(const std::vector<double> &gainsDb);

    const CoverageColumn &column() const { return currentColumn; }
    int stepCount() const { return static_cast<int>(currentColumn.stepDelaysMs.size()); }
    const std::vector<double> &stepGainsDb() const { return gainsDb; }
    double mountingHeight() const { return mounting; }
    double listeningHeight() const { return listening; }

    // Level in dB at a band (index into kBandFrequencies) and elevation index, relative to that
    // band's maximum over elevation, floored at kLevelFloorDb.
    double directivityDb(int band, int elevation) const
    {
        return directivity[static_cast<std::size_t>(band * kElevationCount + elevation)];
    }
    // All of them, band by band: kResponseBands rows of kElevationCount levels.
    const std::vector<double> &directivityLevels() const { return directivity; }
    // Level in dB at each distance index, relative to the maximum over distance, floored at
    // kLevelFloorDb.
    const std::vector<double> &distanceLevels() const { return distance; }

private:
    void computeFarField(int firstElevation, int endElevation);
    void computeAudiencePlane(int firstDistance, int endDistance);
    void updateLevels();

    bool reference; // Evaluation::reference
    CoverageColumn currentColumn;
    PlanePower plane;
    std::vector<double> gainsDb;
    double mounting = kDefaultMountingHeight;
    double listening = kDefaultListeningHeight;

    // Per-column constants: each driver's linear response per band and its aiming, and each
    // step's delay as a unit phasor per band (re, im interleaved), [step][band].
    struct DriverTerms
    {
        std::array<double, kResponseBands> amplitude;
        double cosTilt;
        double sinTilt;
        double tiltDegrees;
    };
    std::vector<DriverTerms> driverTerms;
    std::vector<double> delayPhasors;

    // Far field of each step at unit gain: [step][band][elevation], real and imaginary parts.
    std::vector<double> farRe;
    std::vector<double> farIm;
    // Audience plane: PlanePower's coefficients per distance at the listening height.
    std::vector<double> audiencePower;

    std::vector<double> directivity; // [band][elevation], dB
    std::vector<double> distance;    // [distance], dB
};
