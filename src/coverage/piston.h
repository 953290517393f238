// The baffled circular piston: the directivity every driver of the coverage prediction has.
//
// A rigid disc in an infinite baffle radiates, far from it, with the amplitude 2 J1(u) / u of the
// angle off its axis, where u = k a sin(angle), k the wavenumber and a the radius. J1 is computed
// here (not every standard library offers the cylindrical Bessel functions), and a table with
// linear interpolation serves the prediction's inner loops, where the series would dominate.
#pragma once

#include <algorithm>
#include <vector>

// The Bessel function of the first kind of order one, absolute error below 1e-9 for every x.
double besselJ1(double x);

// 2 J1(u) / u, the piston's far-field amplitude relative to its axis (1 at u = 0).
double pistonDirectivity(double u);

// pistonDirectivity sampled on a uniform grid of u from 0 up to a bound, read back with linear
// interpolation. Absolute error below 1e-7 on the grid's span; beyond it the exact form is used.
class PistonTable
{
public:
    explicit PistonTable(double maxU);

    double operator()(double u) const
    {
        const double position = (u < 0 ? -u : u) * samplesPerUnit;
        if (!(position < lastInterval)) // beyond the table (or not a number)
            return pistonDirectivity(u);
        const int index = static_cast<int>(position);
        const double fraction = position - index;
        return samples[index] + fraction * (samples[index + 1] - samples[index]);
    }

    // The same for u within the table's span, without the branch: a loop of these vectorises.
    // Beyond the span it continues the last interval's line (never reading past the table).
    double withinSpan(double u) const
    {
        const double position = std::min((u < 0 ? -u : u) * samplesPerUnit, lastPosition);
        const int index = static_cast<int>(position);
        const double fraction = position - index;
        return samples[index] + fraction * (samples[index + 1] - samples[index]);
    }
    double span() const { return lastPosition / samplesPerUnit; }

private:
    std::vector<double> samples;
    double samplesPerUnit;
    int lastInterval;    // samples.size() - 1
    double lastPosition; // just below lastInterval: its integer part is a valid interval
};
