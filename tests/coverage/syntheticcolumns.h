// Driver layouts made up for the tests, where the prediction has a closed-form answer, and
// audience zones written out in one line.
#pragma once

#include "coverage/audience.h"
#include "coverage/coveragefield.h"

#include <cmath>
#include <vector>

// n untilted drivers at x = 0, `spacing` metres apart from z = 0 upwards, all in one step
// without delay, flat response.
inline CoverageColumn verticalLine(int n, double spacing)
{
    CoverageColumn column;
    column.stepDelaysMs = {0.0};
    for (int i = 0; i < n; ++i) {
        CoverageDriver driver;
        driver.z = i * spacing;
        column.drivers.push_back(driver);
    }
    return column;
}

// One driver at the column's bottom, aimed at `tiltDegrees`, flat response.
inline CoverageColumn singleDriver(double tiltDegrees = 0)
{
    CoverageColumn column = verticalLine(1, 0);
    column.drivers[0].tilt = tiltDegrees * 3.141592653589793 / 180;
    return column;
}

// The level (dB) of a band at an elevation in degrees.
inline double levelAt(const CoverageField &field, int frequency, int degrees)
{
    return field.directivityDb(bandIndexOf(frequency), degrees + 90);
}

// The elevation (degrees) of the loudest point of a band.
inline int loudestElevation(const CoverageField &field, int frequency)
{
    int loudest = -90;
    for (int degrees = -90; degrees <= 90; ++degrees)
        if (levelAt(field, frequency, degrees) > levelAt(field, frequency, loudest))
            loudest = degrees;
    return loudest;
}

// Level over distance (dB) at r metres (a multiple of 0.1 m from 1 to 40).
inline double levelAtDistance(const CoverageField &field, double metres)
{
    const int index = static_cast<int>(std::lround(metres * 10)) - 10;
    return field.distanceLevels()[static_cast<std::size_t>(index)];
}

// A zone from near to far metres, ears at `ears` rising to `farEars`, the column at `mount`.
inline AudienceZone zoneOf(double nearMetres, double farMetres, double ears, double farEars,
                           double mount)
{
    AudienceZone zone;
    zone.nearMetres = nearMetres;
    zone.farMetres = farMetres;
    zone.listeningHeight = ears;
    zone.farListeningHeight = farEars;
    zone.mountingHeight = mount;
    return zone;
}
