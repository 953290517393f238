#include "core/steering.h"

#include <cmath>

void computeStepGains(int stepCount, double focalMin, double focalMax, double balance,
                      double *gains)
{
    const int span = stepCount - 1; // formed as an integer, then used as a double

    // Step coordinates (1-based, fractional) of the two ends of the focal range.
    const double start = focalMin / 100 * span + 1;
    const double end = focalMax / 100 * span + 1;
    const double firstFull = std::ceil(start);
    const double lastFull = std::floor(end);

    // A positive balance lifts the top by 3 dB per unit; otherwise the bottom gains 6 dB per unit.
    const double slope = balance > 0 ? 3 : 6;

    for (int i = 1; i <= stepCount; ++i) {
        double weight = 0;
        if (firstFull <= i && i <= lastFull)
            weight = 1;
        else if (i == firstFull - 1)
            weight = firstFull - start;
        else if (i == lastFull + 1)
            weight = end - lastFull;

        const double position = 2.0 * (i - 1) / span - 1; // -1 at the bottom step, +1 at the top
        const double factor = std::pow(10.0, position * slope * balance / 20);

        double level = factor * weight;
        if (level < kGainFloorLinear || std::isnan(level))
            level = kGainFloorLinear;
        gains[i - 1] = 20 * std::log10(level);
    }
}

double acceptedFocalMin(double requested)
{
    return (requested >= 0 && requested <= 25) ? std::round(requested) : 25;
}

double acceptedFocalMax(double requested)
{
    return requested >= 50 ? std::round(requested) : 50;
}

double roundedToHundredths(double requested)
{
    // A value that rounds to zero from below (-0.004) would otherwise be kept as -0, which the
    // CATT-CTA description prints as "-0.00" while every view shows 0: one state, two texts.
    const double rounded = std::round(requested * 100) / 100;
    return rounded == 0 ? 0.0 : rounded;
}
