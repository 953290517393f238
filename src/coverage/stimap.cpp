#include "coverage/stimap.h"

#include "coverage/twohalves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNoSti = std::numeric_limits<double>::quiet_NaN();

// How many of `count` grid lines, the first at `firstTenths` tenths of a metre and then one every
// tenth, lie within `metres` of the origin (a tenth of a millimetre short of a line reaches it).
int linesWithin(double metres, int firstTenths, int count)
{
    const double reach = metres * 10 + 1e-3 - firstTenths;
    if (!(reach >= 0))
        return 0;
    return reach >= count - 1 ? count : static_cast<int>(std::floor(reach)) + 1;
}

// How many of the section's distances and heights lie inside a room.
int distancesWithin(const Room &room)
{
    return linesWithin(room.length, 5, kSectionDistanceCount);
}

int heightsWithin(const Room &room)
{
    return linesWithin(room.height, 0, kSectionHeightCount);
}

// The pair products of gainsDb, taken as `steps` gains (missing ones 0 dB).
std::vector<double> pairProducts(const std::vector<double> &gainsDb, int steps)
{
    std::vector<double> gains = gainsDb;
    gains.resize(static_cast<std::size_t>(steps), 0.0);
    std::vector<double> products(static_cast<std::size_t>(stepPairCount(steps)));
    stepPairProducts(gains.data(), steps, products.data());
    return products;
}

} // namespace

StiMapCoefficients::StiMapCoefficients(const CoverageColumn &column, double mountingHeight,
                                       const Room &room, FieldEvaluation evaluation)
    : steps(static_cast<int>(column.stepDelaysMs.size())), mounting(mountingHeight)
{
    if (steps == 0)
        return;
    distances = distancesWithin(room);
    heights = heightsWithin(room);
    if (distances == 0 || heights == 0) {
        distances = heights = 0;
        return;
    }
    const PlanePower plane(column, evaluation);
    const std::size_t perPoint = static_cast<std::size_t>(kOctaveCount * plane.pairCount());
    const std::size_t perRow = static_cast<std::size_t>(distances) * perPoint;
    coefficients.resize(static_cast<std::size_t>(heights) * perRow);
    // Row by row, each through a double-precision buffer of one row.
    inTwoHalves(heights, [&](int firstRow, int endRow) {
        std::vector<PlanePoint> points(static_cast<std::size_t>(distances));
        std::vector<double> row(perRow);
        for (int j = firstRow; j < endRow; ++j) {
            for (int i = 0; i < distances; ++i)
                points[static_cast<std::size_t>(i)] = {sectionDistanceMetres(i),
                                                       sectionHeightMetres(j)};
            plane.octaveCoefficients(points.data(), distances, mountingHeight, row.data());
            std::copy(row.begin(), row.end(),
                      coefficients.begin() + static_cast<std::ptrdiff_t>(j * perRow));
        }
    });
}

void StiMapCoefficients::directPowers(const double *products, std::size_t point,
                                      double *direct) const
{
    const int pairs = stepPairCount(steps);
    const float *coefficient = coefficients.data() + point * kOctaveCount * pairs;
    // The seven sums side by side, each in pair order: independent additions keep the processor
    // busy where one sum after the other would wait on every addition (a third less time).
    double sums[kOctaveCount] = {};
    for (int pair = 0; pair < pairs; ++pair) {
        const double product = products[pair];
        for (int k = 0; k < kOctaveCount; ++k)
            sums[k] += product * coefficient[k * pairs + pair];
    }
    // Deep in a null the rounded terms may cancel to a little below nothing.
    for (int k = 0; k < kOctaveCount; ++k)
        direct[k] = std::max(sums[k], 0.0);
}

void StiMapCoefficients::stiValues(const std::vector<double> &gainsDb, const StiModel &model,
                                   const StiCalibration &calibration,
                                   std::vector<double> &sti) const
{
    sti.assign(kSectionPointCount, kNoSti);
    if (distances == 0)
        return;
    const int shownDistances = std::min(distances, distancesWithin(model.room()));
    const int shownHeights = std::min(heights, heightsWithin(model.room()));
    const std::vector<double> products = pairProducts(gainsDb, steps);
    // Tens of thousands of points, each seven quadratic forms and the MTI tables: worth both
    // cores even on a drag.
    inTwoHalves(shownHeights, [&](int firstRow, int endRow) {
        for (int j = firstRow; j < endRow; ++j)
            for (int i = 0; i < shownDistances; ++i) {
                double direct[kOctaveCount];
                directPowers(products.data(),
                             static_cast<std::size_t>(j) * static_cast<std::size_t>(distances) +
                                 static_cast<std::size_t>(i),
                             direct);
                sti[static_cast<std::size_t>(sectionPoint(i, j))] =
                    model.stiAt(direct, calibration);
            }
    });
}

void StiMapCoefficients::stiValues(const std::vector<double> &gainsDb,
                                   const RoomEvaluator &evaluator, std::vector<double> &sti) const
{
    const std::vector<double> products = pairProducts(gainsDb, evaluator.stepCount());
    stiValues(gainsDb, evaluator.model(), evaluator.calibration(products.data()), sti);
}

PointSti StiMapCoefficients::pointAt(int distanceIndex, int heightIndex,
                                     const std::vector<double> &gainsDb, const StiModel &model,
                                     const StiCalibration &calibration) const
{
    if (!inRoom(distanceIndex, heightIndex) || distanceIndex >= distancesWithin(model.room()) ||
        heightIndex >= heightsWithin(model.room())) {
        PointSti none;
        none.sti = kNoSti;
        none.mti.fill(kNoSti);
        return none;
    }
    double direct[kOctaveCount];
    directPowers(pairProducts(gainsDb, steps).data(),
                 static_cast<std::size_t>(heightIndex) * static_cast<std::size_t>(distances) +
                     static_cast<std::size_t>(distanceIndex),
                 direct);
    return model.at(direct, calibration);
}
