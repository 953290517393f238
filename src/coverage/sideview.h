// The side view: the level over the vertical section of the room in front of a column.
//
// The section spans horizontal distances 0.5..40.0 m and heights 0.0..10.0 m above the floor, both
// on a 0.1 m grid, with the column's bottom at the mounting height as in the level over distance.
// The level at a point is the prediction's band-summed power (PlanePower), relative to the
// section's highest, floored at kLevelFloorDb.
//
// The power at every point is a quadratic form in the linear step gains, so a column or mounting
// height change computes its coefficients once (the costly part, about 40 000 points times every
// driver and band) and a gain change only recombines them. Plain C++, no Qt: the coefficients are
// built by a pure constructor that may run on a worker thread and be handed over when done.
#pragma once

#include "coverage/coveragefield.h"

#include <cstddef>
#include <vector>

// The section's grid: distance index i (0.5 m + i tenths), height index j (j tenths).
constexpr int kSectionDistanceCount = 396;
constexpr int kSectionHeightCount = 101;
constexpr int kSectionPointCount = kSectionDistanceCount * kSectionHeightCount;
constexpr double sectionDistanceMetres(int i)
{
    return (5 + i) / 10.0;
}
constexpr double sectionHeightMetres(int j)
{
    return j / 10.0;
}
// Points are stored height row by height row, from the floor up: point j * 396 + i.
constexpr int sectionPoint(int distanceIndex, int heightIndex)
{
    return heightIndex * kSectionDistanceCount + distanceIndex;
}

// The coefficients of every section point for one column and mounting height. Kept in single
// precision: half the memory (3.4 MB for six steps) and the recombination's reads, while the
// levels stay within a thousandth of a dB of double precision.
class SideViewCoefficients
{
public:
    SideViewCoefficients() = default; // no column: every level at the floor
    // Splits the work with one helper thread when the machine has a second core.
    SideViewCoefficients(const CoverageColumn &column, double mountingHeight,
                         FieldEvaluation evaluation = FieldEvaluation::fast);

    int stepCount() const { return steps; }
    double mountingHeight() const { return mounting; }
    std::size_t memoryBytes() const { return coefficients.size() * sizeof(float); }

    // gainsDb: one gain per step (missing steps get 0 dB, extra values are ignored).
    // The band-summed power at every point (kSectionPointCount, order of sectionPoint).
    std::vector<double> powers(const std::vector<double> &gainsDb) const;
    // The levels in dB relative to the section's highest, floored at kLevelFloorDb, into `levels`
    // (resized to kSectionPointCount; reusing one vector spares the allocation on every drag).
    void levelsDb(const std::vector<double> &gainsDb, std::vector<double> &levels) const;
    std::vector<double> levelsDb(const std::vector<double> &gainsDb) const;

private:
    void powersInto(const std::vector<double> &gainsDb, std::vector<double> &result) const;

    int steps = 0;
    double mounting = kDefaultMountingHeight;
    std::vector<float> coefficients; // stepPairCount(steps) per point
};
