/*
 * Holds, for one column and mounting height, the coefficients that turn step gains into
 * band-summed power at every point of the side view's section, and recombines them when the gains
 * change. The constructor fills the coefficients row by row from the floor up, splitting the rows
 * between two threads; each row's results go through a double-precision buffer and are stored as
 * floats. powersInto weighs those stored coefficients with the gains' pair products, point by
 * point in sectionPoint order. powers and both levelsDb overloads are built on it, and levelsDb
 * then scales every power to the section's highest.
 */
#include "coverage/sideview.h"

#include "coverage/twohalves.h"

#include <algorithm>

SideViewCoefficients::SideViewCoefficients(const CoverageColumn &column, double mountingHeight,
                                           FieldEvaluation evaluation)
    : steps(static_cast<int>(column.stepDelaysMs.size())), mounting(mountingHeight)
{
    const PlanePower plane(column, evaluation);
    const int pairs = plane.pairCount();
    // One block of pairCount floats per section point: 39 996 points, stored in sectionPoint
    // order.
    coefficients.resize(static_cast<std::size_t>(kSectionPointCount) *
                        static_cast<std::size_t>(pairs));
    // Row by row, each through a double-precision buffer of one row.
    inTwoHalves(kSectionHeightCount, [&](int firstRow, int endRow) {
        // Each half of the rows gets its own buffers, so the two threads write only their own rows
        // of the shared vector.
        std::vector<PlanePoint> points(kSectionDistanceCount);
        std::vector<double> row(points.size() * static_cast<std::size_t>(pairs));
        for (int j = firstRow; j < endRow; ++j) {
            // Row j holds the 396 distances at one height: i = 0 is 0.5 m and i = 395 is 40.0 m; j
            // = 3 is 0.3 m.
            for (int i = 0; i < kSectionDistanceCount; ++i)
                points[static_cast<std::size_t>(i)] = {sectionDistanceMetres(i),
                                                       sectionHeightMetres(j)};
            plane.coefficients(points.data(), kSectionDistanceCount, mountingHeight, row.data());
            // Row j starts at point sectionPoint(0, j) = j * 396, so its block begins j * 396 *
            // pairs floats in; for j = 2 that is 792 * pairs.
            std::copy(row.begin(), row.end(),
                      coefficients.begin() +
                          static_cast<std::ptrdiff_t>(sectionPoint(0, j)) * pairs);
        }
    });
}

void SideViewCoefficients::powersInto(const std::vector<double> &gainsDb,
                                      std::vector<double> &result) const
{
    // Every point starts at zero power, so a map without steps returns 39 996 zeros.
    result.assign(kSectionPointCount, 0.0);
    if (steps == 0)
        return;
    const int pairs = stepPairCount(steps);
    std::vector<double> gains = gainsDb;
    // Missing steps get 0 dB and extra gains are dropped, so the products always match the stored
    // pair count.
    gains.resize(static_cast<std::size_t>(steps), 0.0);
    std::vector<double> products(static_cast<std::size_t>(pairs));
    stepPairProducts(gains.data(), steps, products.data());

    const float *coefficient = coefficients.data();
    // Result and coefficients share sectionPoint order, so one pointer that moves pairs floats per
    // point keeps them aligned.
    for (double &power : result) {
        double sum = 0;
        for (int pair = 0; pair < pairs; ++pair)
            sum += products[static_cast<std::size_t>(pair)] * coefficient[pair];
        power = sum;
        coefficient += pairs;
    }
}

std::vector<double> SideViewCoefficients::powers(const std::vector<double> &gainsDb) const
{
    std::vector<double> result;
    powersInto(gainsDb, result);
    return result;
}

void SideViewCoefficients::levelsDb(const std::vector<double> &gainsDb,
                                    std::vector<double> &levels) const
{
    powersInto(gainsDb, levels);
    const double highest = *std::max_element(levels.begin(), levels.end());
    for (double &level : levels)
        level = relativeLevelDb(level / highest);
}

std::vector<double> SideViewCoefficients::levelsDb(const std::vector<double> &gainsDb) const
{
    std::vector<double> levels;
    levelsDb(gainsDb, levels);
    return levels;
}
