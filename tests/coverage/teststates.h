// The steering states the coverage tests set up, written out once.
#pragma once

#include "core/catalogue.h"
#include "core/steering.h"

#include <vector>

// The gains the controller computes for catalogue model `code` at a state.
inline std::vector<double> gainsOf(int code, double focalMin, double focalMax, double balance)
{
    std::vector<double> gains(static_cast<std::size_t>(kArrayModels[code].stepCount));
    computeStepGains(kArrayModels[code].stepCount, focalMin, focalMax, balance, gains.data());
    return gains;
}
