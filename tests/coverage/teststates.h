// The steering states and audience zones the coverage tests set up, written out once.
#pragma once

#include "core/catalogue.h"
#include "core/steering.h"
#include "coverage/audience.h"

#include <vector>

// The gains the controller computes for catalogue model `code` at a state.
inline std::vector<double> gainsOf(int code, double focalMin, double focalMax, double balance)
{
    std::vector<double> gains(static_cast<std::size_t>(kArrayModels[code].stepCount));
    computeStepGains(kArrayModels[code].stepCount, focalMin, focalMax, balance, gains.data());
    return gains;
}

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
