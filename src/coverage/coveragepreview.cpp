/*
 * Keeps a steering state and a coverage prediction in step, and adds free helpers for heights, the
 * steps table and a uniformity summary. A model change replaces the field's whole column together
 * with its gains. A change to the focal range or balance pushes only the recomputed step gains.
 * Mounting and listening heights go to the field alone and never touch the steering state. The
 * field's gains are always taken from the steering state, so both always describe the same model
 * and settings.
 */
#include "coverage/coveragepreview.h"

#include <algorithm>
#include <cmath>

namespace {

double clampedOrDefault(double requested, double low, double high, double fallback)
{
    // The NaN test comes first because std::clamp passes NaN through unchanged. For the mounting
    // range 0.5..10, a request of 12 gives 10 and NaN gives the default.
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
    // The steering member is declared before the field, so it is already built when its model and
    // gains are read here.
    prediction.setColumn(coverageColumn(model()), computeGains());
}

bool CoveragePreview::setModel(int requested)
{
    if (!steering.setModel(requested))
        return false;
    // A new model can change the driver layout and step count, so the whole column is replaced,
    // not just the gains.
    prediction.setColumn(coverageColumn(model()), computeGains());
    return true;
}

void CoveragePreview::setState(const SteeringState &state)
{
    // setModel's result is ignored, so a code outside the catalogue leaves the current model in
    // place while the other values are still taken.
    if (state.modelCode != steering.modelCode)
        setModel(state.modelCode);
    steering.set(SteeringValue::focalMin, state.focalMin);
    steering.set(SteeringValue::focalMax, state.focalMax);
    steering.set(SteeringValue::balance, state.balance);
    steering.set(SteeringValue::columnHeight, state.columnHeight);
    // The gains are pushed once, after all four values are set, even when setModel has already
    // pushed them for the new model.
    prediction.setStepGains(computeGains());
}

double CoveragePreview::set(SteeringValue which, double requested)
{
    const double accepted = steering.set(which, requested);
    // The column height changes no level, so the field is not touched for it.
    if (which != SteeringValue::columnHeight)
        prediction.setStepGains(computeGains());
    return accepted;
}

double CoveragePreview::setMountingHeight(double requested)
{
    const double accepted = acceptedMountingHeight(requested);
    // The listening height is read back from the field, so only the mounting height changes.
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
    const StepGains gains = steering.stepGains();
    // Only the first stepCount entries of the gain array belong to the current model's steps.
    return std::vector<double>(gains.begin(), gains.begin() + model().stepCount);
}

std::vector<CoverageStep> coverageSteps(const SteeringState &state)
{
    const ArrayModel &model = state.model();
    const StepGains gains = state.stepGains();
    std::vector<CoverageStep> rows;
    for (int s = 0; s < model.stepCount; ++s)
        rows.push_back({s + 1, model.stepTable[s].driverCount, gains[static_cast<std::size_t>(s)],
                        model.stepDelays[s]});
    return rows;
}

std::vector<CoverageStep> CoveragePreview::steps() const
{
    return coverageSteps(steering);
}

DistanceUniformity distanceUniformity(const std::vector<double> &levelsDb)
{
    if (levelsDb.empty())
        return {};
    // The median of the level over distance, and how much of the audience lies within a few dB of
    // it: the front-to-back uniformity at a glance.
    std::vector<double> sorted = levelsDb;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    // For an even count, this takes the upper of the two middle values: {1, 2, 3, 4} gives 3.
    const double median = *middle;
    const auto within = std::count_if(sorted.begin(), sorted.end(), [median](double level) {
        return std::abs(level - median) <= kUniformityHalfWidthDb;
    });
    // For {0, 2, 5, 10} the median is 5, and 2 and 5 lie within 3 dB of it, so the share is 2 / 4
    // = 0.5.
    return {median, static_cast<double>(within) / static_cast<double>(sorted.size())};
}
