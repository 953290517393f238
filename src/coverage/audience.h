// The audience zone: how evenly a column covers a seating area, and the steering that covers it
// most evenly, found by trying every state the controller accepts.
//
// Listeners sit on the 0.1 m grid of the level over distance, from a near to a far distance in
// front of the column; their ears rise (or fall) in a straight line from a height at the near end
// to a height at the far end (a raked floor). The level at a zone point is the band-summed power
// of the prediction (PlanePower); the spread of a state is the highest minus the lowest level over
// the zone's points. The fit searches all 26 x 51 x 201 accepted states of a model (focal min
// 0..25 %, focal max 50..100 %, balance -1.00..1.00) and returns the one with the smallest spread,
// the first in the order focal min, focal max, balance among equals: a proven best, not an
// optimiser's guess.
//
// Plain C++, no Qt. Everything here is pure or const, so a fit can run on a worker thread while
// the window evaluates the current state's spread on its own.
#pragma once

#include "coverage/coveragefield.h"
#include "coverage/coveragepreview.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// The ranges a zone must lie in (metres).
constexpr double kMinZoneDistance = 1;
constexpr double kMaxZoneDistance = 40;
constexpr double kMinZoneEarHeight = 0;
constexpr double kMaxZoneEarHeight = 10;
// The mounting height has the coverage preview's range (kMinMountingHeight..kMaxMountingHeight).

struct AudienceZone
{
    double nearMetres = 3;           // nearest listeners, horizontal distance from the column
    double farMetres = 25;           // farthest listeners
    double listeningHeight = 1.2;    // ear height at the near end, above the floor
    double farListeningHeight = 1.2; // ear height at the far end
    double mountingHeight = 2.5;     // the column's bottom above the floor
};

// What is wrong with a zone, as a short sentence for the user; empty when it is fine. Needs
// 1 <= near < far <= 40, both ear heights in 0..10, mounting height in 0.5..10, all finite.
std::string audienceZoneProblem(const AudienceZone &zone);

// The zone's points: every distance of the level-over-distance grid (distanceMetres) from near to
// far, both ends included when they are on the grid (a tenth of a millimetre either way counts),
// each with its ear height interpolated linearly between the two ends.
std::vector<PlanePoint> audienceZonePoints(const AudienceZone &zone);

// The spread in dB of a zone whose lowest and highest band-summed powers are `lowest` and
// `highest`: the highest level minus the lowest, with levels floored at kLevelFloorDb below the
// highest as everywhere in the prediction (so at most 60 dB; 0 for a silent zone).
double spreadFromPowers(double lowest, double highest);

// A column and a zone, ready to evaluate states: the quadratic-form coefficients of every zone
// point, computed once. Building one costs about as much as a height change of the coverage
// preview; a state's spread then costs a few microseconds.
class AudienceEvaluator
{
public:
    AudienceEvaluator(const CoverageColumn &column, const AudienceZone &zone,
                      FieldEvaluation evaluation = FieldEvaluation::fast);
    // For catalogue model `code` (0..kModelCount-1; any other code gives an empty column).
    AudienceEvaluator(int code, const AudienceZone &zone,
                      FieldEvaluation evaluation = FieldEvaluation::fast);

    const AudienceZone &zone() const { return zoneUsed; }
    const std::vector<PlanePoint> &points() const { return zonePoints; }
    int stepCount() const { return steps; }

    // gainsDb: one gain per step, as computeStepGains gives them (missing steps get 0 dB, extra
    // values are ignored).
    // The spread of the state over the zone, dB.
    double spreadDb(const std::vector<double> &gainsDb) const;
    // The level at each zone point in dB, relative to the zone's highest, floored at
    // kLevelFloorDb; in the order of points().
    std::vector<double> levelsDb(const std::vector<double> &gainsDb) const;

    // The band-summed power at zone point `point` for the given pair products (stepPairProducts).
    double power(const double *products, int point) const
    {
        return quadraticPower(products,
                              coefficients.data() + static_cast<std::size_t>(point) * pairs, pairs);
    }

private:
    // The zone's points with their coefficients still zero: the room evaluation fills them in
    // the same pass as its octaves (PlanePower::coefficientsAndOctaves).
    friend class RoomEvaluator;
    AudienceEvaluator(const AudienceZone &zone, int stepCount);

    std::vector<double> productsOf(const std::vector<double> &gainsDb) const;

    AudienceZone zoneUsed;
    int steps;
    int pairs;
    std::vector<PlanePoint> zonePoints;
    std::vector<double> coefficients; // pairs per point
};

// The order in which a search first visits a zone's `count` points: the far end, then from the
// near end on (the nearest seats are usually the loudest, the farthest the quietest or the
// least intelligible).
std::vector<int> searchOrder(int count);

// The states a fit tries, per model.
constexpr int kFitFocalMinCount = 26; // 0..25 %
constexpr int kFitFocalMaxCount = 51; // 50..100 %
constexpr int kFitBalanceCount = 201; // -1.00..1.00
constexpr long long kFitStateCount =
    static_cast<long long>(kFitFocalMinCount) * kFitFocalMaxCount * kFitBalanceCount;

struct AudienceFit
{
    int modelCode = -1;
    int focalMin = 0;          // %
    int focalMax = 100;        // %
    double balance = 0;        // hundredths, as the controller accepts it
    double spreadDb = 0;       // exactly AudienceEvaluator::spreadDb of the state's gains
    bool complete = false;     // false when cancelled or not possible (a bad zone or model code)
    bool noneAdmitted = false; // searched to the end, but the admission left out every state
};

// Which states a fit may return (true: admitted), given the state's pair products
// (stepPairProducts). Asked only of a state that would be the best so far.
using FitAdmission = std::function<bool(const double *products)>;

// How a caller on another thread watches and stops a fit. Both are optional.
struct FitControl
{
    // Checked every 201 states (well under a millisecond): once it reads true, the fit returns
    // soon with complete = false.
    const std::atomic<bool> *cancel = nullptr;
    // The number of states tried so far is added here as the fit goes (kFitStateCount per model
    // fitted, when it completes).
    std::atomic<long long> *statesTried = nullptr;
};

// The fit of catalogue model `code` for `zone`: every accepted state's gains from
// computeStepGains, exactly as the controller computes them. Uses two threads on a machine with a
// second core; the result does not depend on it. Incomplete (and nothing tried) for a bad zone or
// code.
AudienceFit fitAudience(int code, const AudienceZone &zone, const FitControl &control = {});
// The same with an evaluator built already for catalogue model `code` and its zone.
AudienceFit fitAudience(const AudienceEvaluator &evaluator, int code,
                        const FitControl &control = {});
// The same among the states `admits` admits (every state when it is empty).
AudienceFit fitAudience(const AudienceEvaluator &evaluator, int code, const FitAdmission &admits,
                        const FitControl &control = {});
// Every catalogue model fitted, smallest spread first (equal spreads by model code). Stops at a
// cancel: the models fitted by then come first, then the rest marked incomplete.
std::vector<AudienceFit> fitAllModels(const AudienceZone &zone, const FitControl &control = {});
