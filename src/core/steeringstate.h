// The state a user steers: a column model, the focal range, the balance and the column height,
// each held exactly as the controller accepts it.
//
// The window's controller, the coverage preview, the exporter and the tests all keep their state
// in this one value type, so that a requested value is accepted the same way everywhere and the
// gains of a state come from one place.
#pragma once

#include "core/catalogue.h"

#include <array>

// The values a user can request besides the model.
enum class SteeringValue
{
    focalMin,
    focalMax,
    balance,
    columnHeight
};

// The value the controller accepts for a request:
// - focal range start: whole percent in 0..25; anything else (negative values and NaN included)
//   gives 25;
// - focal range end: whole percent, at least 50 (below 50 or NaN gives 50), no upper bound;
// - balance and column height: rounded to hundredths (halves away from zero), not clamped; a
//   value that rounds to zero is +0.
double acceptedValue(SteeringValue which, double requested);

// One gain per step, step 1 (the bottom of the column) first; only stepCount entries are used.
using StepGains = std::array<double, kMaxStepCount>;

struct SteeringState
{
    int modelCode = kDefaultModelCode;
    double focalMin = 0;
    double focalMax = 100;
    double balance = 0;
    double columnHeight = 2.5; // metres; informative only, no gain depends on it

    const ArrayModel &model() const { return kArrayModels[modelCode]; }

    // Selects catalogue model `code`; false (and nothing changes) for a code outside 0..5, which
    // the window sends for rows a user appended to its model list.
    bool setModel(int code);
    // Stores the accepted value of a request and returns it.
    double set(SteeringValue which, double requested);
    double value(SteeringValue which) const;

    // The step gains in dB of this state, computed exactly as the controller computes them.
    StepGains stepGains() const;

    bool operator==(const SteeringState &other) const;
    bool operator!=(const SteeringState &other) const { return !(*this == other); }
};
