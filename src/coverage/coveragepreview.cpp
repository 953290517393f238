#include "coveragepreview.h"

#include "steering.h"

#include <algorithm>
#include <cmath>

namespace {

double clampedOrDefault(double requested, double low, double high, double fallback)
{
    return std::isnan(requested) ? fallback : std::clamp(requested, low, high);
}

} // namespace

double acceptedMountingHeight(double requested)
{
    return clampedOrDefault(requested, kMinMountingHeight, kMaxMountingHeight,
                            kDefaultMountingHeight);
}

double acceptedListeningHeight(double requested)
{
    return clampedOrDefault(requested, kMinListeningHeight, kMaxListeningHeight,
                            kDefaultListeningHeight);
}

CoveragePreview::CoveragePreview(CoverageField::Evaluation evaluation) : prediction(evaluation)
{
    setModel(code);
}

bool CoveragePreview::setModel(int requested)
{
    if (requested < 0 || requested >= kModelCount)
        return false;
    code = requested;
    prediction.setColumn(coverageColumn(model()), computeGains());
    return true;
}

double CoveragePreview::setFocalMin(double requested)
{
    focalRangeMin = acceptedFocalMin(requested);
    prediction.setStepGains(computeGains());
    return focalRangeMin;
}

double CoveragePreview::setFocalMax(double requested)
{
    focalRangeMax = acceptedFocalMax(requested);
    prediction.setStepGains(computeGains());
    return focalRangeMax;
}

double CoveragePreview::setBalance(double requested)
{
    spatialBalance = roundedToHundredths(requested);
    prediction.setStepGains(computeGains());
    return spatialBalance;
}

double CoveragePreview::setMountingHeight(double requested)
{
    const double accepted = acceptedMountingHeight(requested);
    prediction.setHeights(accepted, prediction.listeningHeight());
    return accepted;
}

double CoveragePreview::setListeningHeight(double requested)
{
    const double accepted = acceptedListeningHeight(requested);
    prediction.setHeights(prediction.mountingHeight(), accepted);
    return accepted;
}

std::vector<double> CoveragePreview::computeGains() const
{
    std::vector<double> gains(static_cast<std::size_t>(model().stepCount));
    computeStepGains(model().stepCount, focalRangeMin, focalRangeMax, spatialBalance, gains.data());
    return gains;
}

std::vector<CoverageStep> CoveragePreview::steps() const
{
    const CoverageColumn &column = prediction.column();
    std::vector<CoverageStep> rows;
    for (int s = 0; s < prediction.stepCount(); ++s) {
        const std::size_t at = static_cast<std::size_t>(s);
        const int drivers = static_cast<int>(
            std::count_if(column.drivers.begin(), column.drivers.end(),
                          [s](const CoverageDriver &driver) { return driver.step == s; }));
        rows.push_back({s + 1, drivers, prediction.stepGainsDb()[at], column.stepDelaysMs[at]});
    }
    return rows;
}
