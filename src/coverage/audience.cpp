#include "coverage/audience.h"

#include "core/steering.h"
#include "coverage/twohalves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The state at `index` in the fit's order (focal min, focal max, balance, each ascending), with
// the values the controller accepts for it.
struct FitState
{
    double focalMin;
    double focalMax;
    double balance;
};

FitState fitState(int focalPair, int balanceIndex)
{
    const int focalMin = focalPair / kFitFocalMaxCount;
    const int focalMax = 50 + focalPair % kFitFocalMaxCount;
    return {acceptedFocalMin(focalMin), acceptedFocalMax(focalMax),
            roundedToHundredths((balanceIndex - 100) / 100.0)};
}

// The best state one share of the search found: the first with the smallest spread.
struct ShareBest
{
    long long index = -1; // in the fit's order; -1 before any state was evaluated in full
    double ratio = 0;     // its lowest over its highest power
    double spread = std::numeric_limits<double>::infinity();
    bool complete = true;
};

// Searches the focal pairs p = share, share + shares, ... of the fit.
//
// Exact branch and bound: a state's points are visited until the ratio of its lowest to its
// highest power so far drops below the best state's ratio. The ratio only falls as points are
// added and the spread only grows as it falls, so such a state can never be strictly better than
// the best; it could at most tie, and a tie goes to the earlier state, which the best already
// is. The points that ended a state move to the front of the order, so the next states (mostly
// near neighbours) meet their likely extremes first.
ShareBest searchShare(const AudienceEvaluator &evaluator, int share, int shares,
                      const FitAdmission &admits, const FitControl &control)
{
    ShareBest best;
    const int steps = evaluator.stepCount();
    const int count = static_cast<int>(evaluator.points().size());
    if (count == 0 || steps < 2)
        return best;

    std::vector<int> order = searchOrder(count);

    std::vector<double> gains(static_cast<std::size_t>(steps));
    std::vector<double> products(static_cast<std::size_t>(stepPairCount(steps)));
    const int focalPairs = kFitFocalMinCount * kFitFocalMaxCount;
    for (int pair = share; pair < focalPairs; pair += shares) {
        if (control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed)) {
            best.complete = false;
            return best;
        }
        for (int b = 0; b < kFitBalanceCount; ++b) {
            const FitState state = fitState(pair, b);
            computeStepGains(steps, state.focalMin, state.focalMax, state.balance, gains.data());
            stepPairProducts(gains.data(), steps, products.data());

            double lowest = evaluator.power(products.data(), order[0]);
            double highest = lowest;
            int stoppedAt = -1;
            for (int k = 1; k < count; ++k) {
                const double power =
                    evaluator.power(products.data(), order[static_cast<std::size_t>(k)]);
                if (power < lowest)
                    lowest = power;
                else if (power > highest)
                    highest = power;
                else
                    continue;
                if (best.index >= 0 && lowest / highest < best.ratio) {
                    stoppedAt = k;
                    break;
                }
            }
            if (stoppedAt >= 0) {
                std::rotate(order.begin(), order.begin() + stoppedAt,
                            order.begin() + stoppedAt + 1);
                continue;
            }
            const double spread = spreadFromPowers(lowest, highest);
            if ((spread < best.spread || best.index < 0) && (!admits || admits(products.data()))) {
                best.index = static_cast<long long>(pair) * kFitBalanceCount + b;
                best.ratio = lowest / highest;
                best.spread = spread;
            }
        }
        if (control.statesTried != nullptr)
            control.statesTried->fetch_add(kFitBalanceCount, std::memory_order_relaxed);
    }
    return best;
}

} // namespace

std::vector<int> searchOrder(int count)
{
    std::vector<int> order;
    if (count > 0)
        order.push_back(count - 1);
    for (int i = 0; i < count - 1; ++i)
        order.push_back(i);
    return order;
}

std::string audienceZoneProblem(const AudienceZone &zone)
{
    for (double value : {zone.nearMetres, zone.farMetres, zone.listeningHeight,
                         zone.farListeningHeight, zone.mountingHeight})
        if (!std::isfinite(value))
            return "every value of the audience zone must be a finite number";
    if (zone.nearMetres < kMinZoneDistance || zone.farMetres > kMaxZoneDistance)
        return "the audience zone must lie from 1 m to 40 m in front of the column";
    if (zone.nearMetres >= zone.farMetres)
        return "the near distance must be less than the far distance";
    if (zone.listeningHeight < kMinZoneEarHeight || zone.listeningHeight > kMaxZoneEarHeight ||
        zone.farListeningHeight < kMinZoneEarHeight || zone.farListeningHeight > kMaxZoneEarHeight)
        return "listening heights must be from 0 m to 10 m";
    if (zone.mountingHeight < kMinMountingHeight || zone.mountingHeight > kMaxMountingHeight)
        return "the mounting height must be from 0.5 m to 10 m";
    return {};
}

std::vector<PlanePoint> audienceZonePoints(const AudienceZone &zone)
{
    std::vector<PlanePoint> points;
    if (!(zone.nearMetres <= zone.farMetres))
        return points;
    // The grid is in tenths of a metre from distanceMetres(0) = 1.0 m; a distance within a tenth
    // of a millimetre of a grid point counts as on it.
    constexpr double kSlack = 1e-3; // tenths of a metre
    const int first = std::max(0, static_cast<int>(std::ceil(zone.nearMetres * 10 - kSlack)) - 10);
    const int last = std::min(kDistanceCount - 1,
                              static_cast<int>(std::floor(zone.farMetres * 10 + kSlack)) - 10);
    const double rise = zone.farListeningHeight - zone.listeningHeight;
    const double length = zone.farMetres - zone.nearMetres;
    for (int i = first; i <= last; ++i) {
        const double distance = distanceMetres(i);
        const double along = length > 0 ? (distance - zone.nearMetres) / length : 0;
        points.push_back({distance, zone.listeningHeight + rise * along});
    }
    return points;
}

double spreadFromPowers(double lowest, double highest)
{
    if (!(highest > 0))
        return 0; // silent: every level at the floor
    return -relativeLevelDb(lowest / highest);
}

AudienceEvaluator::AudienceEvaluator(const CoverageColumn &column, const AudienceZone &zone,
                                     FieldEvaluation evaluation)
    : zoneUsed(zone), steps(static_cast<int>(column.stepDelaysMs.size())),
      pairs(stepPairCount(steps)), zonePoints(audienceZonePoints(zone))
{
    const PlanePower plane(column, evaluation);
    const int count = static_cast<int>(zonePoints.size());
    coefficients.assign(static_cast<std::size_t>(count * pairs), 0.0);
    inTwoHalves(count, [&](int begin, int end) {
        plane.coefficients(zonePoints.data() + begin, end - begin, zone.mountingHeight,
                           coefficients.data() + static_cast<std::size_t>(begin * pairs));
    });
}

AudienceEvaluator::AudienceEvaluator(const AudienceZone &zone, int stepCount)
    : zoneUsed(zone), steps(stepCount), pairs(stepPairCount(stepCount)),
      zonePoints(audienceZonePoints(zone)),
      coefficients(zonePoints.size() * static_cast<std::size_t>(pairs), 0.0)
{}

AudienceEvaluator::AudienceEvaluator(int code, const AudienceZone &zone, FieldEvaluation evaluation)
    : AudienceEvaluator(code >= 0 && code < kModelCount ? coverageColumn(kArrayModels[code])
                                                        : CoverageColumn{},
                        zone, evaluation)
{}

std::vector<double> AudienceEvaluator::productsOf(const std::vector<double> &gainsDb) const
{
    std::vector<double> gains = gainsDb;
    gains.resize(static_cast<std::size_t>(steps), 0.0);
    std::vector<double> products(static_cast<std::size_t>(pairs));
    stepPairProducts(gains.data(), steps, products.data());
    return products;
}

double AudienceEvaluator::spreadDb(const std::vector<double> &gainsDb) const
{
    const std::vector<double> products = productsOf(gainsDb);
    const int count = static_cast<int>(zonePoints.size());
    if (count == 0)
        return 0;
    double lowest = power(products.data(), 0);
    double highest = lowest;
    for (int i = 1; i < count; ++i) {
        const double p = power(products.data(), i);
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
    }
    return spreadFromPowers(lowest, highest);
}

std::vector<double> AudienceEvaluator::levelsDb(const std::vector<double> &gainsDb) const
{
    const std::vector<double> products = productsOf(gainsDb);
    std::vector<double> levels(zonePoints.size());
    double highest = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        levels[i] = power(products.data(), static_cast<int>(i));
        highest = std::max(highest, levels[i]);
    }
    for (double &level : levels)
        level = relativeLevelDb(level / highest);
    return levels;
}

AudienceFit fitAudience(const AudienceEvaluator &evaluator, int code, const FitControl &control)
{
    return fitAudience(evaluator, code, FitAdmission(), control);
}

AudienceFit fitAudience(const AudienceEvaluator &evaluator, int code, const FitAdmission &admits,
                        const FitControl &control)
{
    AudienceFit fit;
    fit.modelCode = code;
    if (code < 0 || code >= kModelCount || kArrayModels[code].stepCount != evaluator.stepCount() ||
        !audienceZoneProblem(evaluator.zone()).empty() || evaluator.points().empty())
        return fit;

    // Two shares, interleaved by focal pair so that both meet states of every kind.
    constexpr int kShares = 2;
    ShareBest shares[kShares];
    inTwoHalves(kShares, [&](int begin, int end) {
        for (int share = begin; share < end; ++share)
            shares[share] = searchShare(evaluator, share, kShares, admits, control);
    });

    const ShareBest *best = nullptr;
    for (const ShareBest &share : shares) {
        if (!share.complete)
            return fit;
        if (share.index >= 0 && (best == nullptr || share.spread < best->spread ||
                                 (share.spread == best->spread && share.index < best->index)))
            best = &share;
    }
    if (best == nullptr) {
        fit.noneAdmitted = true;
        return fit;
    }
    const int pair = static_cast<int>(best->index / kFitBalanceCount);
    const FitState state = fitState(pair, static_cast<int>(best->index % kFitBalanceCount));
    fit.focalMin = static_cast<int>(state.focalMin);
    fit.focalMax = static_cast<int>(state.focalMax);
    fit.balance = state.balance;
    fit.spreadDb = best->spread;
    fit.complete = true;
    return fit;
}

AudienceFit fitAudience(int code, const AudienceZone &zone, const FitControl &control)
{
    if (code < 0 || code >= kModelCount || !audienceZoneProblem(zone).empty()) {
        AudienceFit fit;
        fit.modelCode = code;
        return fit;
    }
    return fitAudience(AudienceEvaluator(code, zone), code, control);
}

std::vector<AudienceFit> fitAllModels(const AudienceZone &zone, const FitControl &control)
{
    std::vector<AudienceFit> fits;
    for (int code = 0; code < kModelCount; ++code) {
        const bool cancelled =
            control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed);
        if (cancelled) {
            AudienceFit fit;
            fit.modelCode = code;
            fits.push_back(fit);
        } else {
            fits.push_back(fitAudience(code, zone, control));
        }
    }
    std::stable_sort(fits.begin(), fits.end(), [](const AudienceFit &a, const AudienceFit &b) {
        if (a.complete != b.complete)
            return a.complete;
        return a.complete && a.spreadDb < b.spreadDb;
    });
    return fits;
}
