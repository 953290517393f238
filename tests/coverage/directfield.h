// The band-summed power at a point, evaluated plainly for the tests: every band's pressure summed
// over the drivers as complex numbers, with the exact piston and the library's trigonometry, then
// |p|^2 summed over 100 Hz..10 kHz. It shares nothing with the engine's quadratic form, so it can
// check it.
#pragma once

#include "coverage/coveragefield.h"

#include <cmath>
#include <complex>
#include <vector>

// The pressure of every step at unit gain, its delay applied, per band of 100 Hz..10 kHz: at
// horizontal distance r and height h above the floor, the column's bottom at height H.
struct StepPressures
{
    int steps = 0;
    std::vector<std::complex<double>> pressure; // [step][band]
};

inline StepPressures stepPressuresAt(const CoverageColumn &column, double r, double h, double H)
{
    const double pi = 3.141592653589793;
    std::vector<int> bands;
    for (int b = 0; b < kResponseBands; ++b)
        if (kBandFrequencies[b] >= 100 && kBandFrequencies[b] <= 10000)
            bands.push_back(b);
    StepPressures result;
    result.steps = static_cast<int>(column.stepDelaysMs.size());
    result.pressure.assign(static_cast<std::size_t>(result.steps) * bands.size(), 0.0);
    for (const CoverageDriver &driver : column.drivers) {
        const double dx = r - driver.x;
        const double dz = h - (H + driver.z);
        const double distance = std::hypot(dx, dz);
        const double offAxis = std::atan2(dz, dx) - driver.tilt;
        if (std::cos(offAxis) <= 0)
            continue; // behind the baffle
        for (std::size_t k = 0; k < bands.size(); ++k) {
            const int b = bands[k];
            const double wavenumber = 2 * pi * kBandFrequencies[b] / kSpeedOfSound;
            const double amplitude =
                std::pow(10.0, driver.responseDb[static_cast<std::size_t>(b)] / 20);
            const double delay = column.stepDelaysMs[static_cast<std::size_t>(driver.step)] / 1000;
            const double phase = -wavenumber * distance - 2 * pi * kBandFrequencies[b] * delay;
            result.pressure[static_cast<std::size_t>(driver.step) * bands.size() + k] +=
                amplitude * pistonDirectivity(wavenumber * kPistonRadius * std::sin(offAxis)) /
                distance * std::polar(1.0, phase);
        }
    }
    return result;
}

// The linear step levels of gains in dB.
inline std::vector<double> linearGains(const std::vector<double> &gainsDb)
{
    std::vector<double> linear;
    for (double gain : gainsDb)
        linear.push_back(std::pow(10.0, gain / 20));
    return linear;
}

// The band-summed power of those pressures for linear step gains.
inline double directPower(const StepPressures &at, const std::vector<double> &linear)
{
    const std::size_t bands = at.pressure.size() / static_cast<std::size_t>(at.steps);
    double power = 0;
    for (std::size_t k = 0; k < bands; ++k) {
        std::complex<double> sum = 0;
        for (int s = 0; s < at.steps; ++s)
            sum += linear[static_cast<std::size_t>(s)] *
                   at.pressure[static_cast<std::size_t>(s) * bands + k];
        power += std::norm(sum);
    }
    return power;
}
