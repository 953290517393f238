/*
 * Turns each request into the value the controller accepts and keeps those values in a
 * SteeringState. set stores the accepted value and value reads it back, while stepGains feeds the
 * stored focal range and balance, with the current model's step count, into computeStepGains.
 */
#include "core/steeringstate.h"

#include "core/steering.h"

double acceptedValue(SteeringValue which, double requested)
{
    switch (which) {
    case SteeringValue::focalMin:
        return acceptedFocalMin(requested);
    case SteeringValue::focalMax:
        return acceptedFocalMax(requested);
    case SteeringValue::balance:
    // Balance and column height share one rule, so both fall through to rounding.
    case SteeringValue::columnHeight:
        break;
    }
    return roundedToHundredths(requested);
}

bool SteeringState::setModel(int code)
{
    // A rejected code leaves the model unchanged, so model() keeps indexing kArrayModels within
    // range.
    if (code < 0 || code >= kModelCount)
        return false;
    modelCode = code;
    return true;
}

double SteeringState::set(SteeringValue which, double requested)
{
    // For example, a focalMin of 30 stores and returns 25, and a balance of -0.004 stores +0.
    const double accepted = acceptedValue(which, requested);
    switch (which) {
    case SteeringValue::focalMin:
        focalMin = accepted;
        break;
    case SteeringValue::focalMax:
        focalMax = accepted;
        break;
    case SteeringValue::balance:
        balance = accepted;
        break;
    case SteeringValue::columnHeight:
        columnHeight = accepted;
        break;
    }
    return accepted;
}

double SteeringState::value(SteeringValue which) const
{
    switch (which) {
    case SteeringValue::focalMin:
        return focalMin;
    case SteeringValue::focalMax:
        return focalMax;
    case SteeringValue::balance:
        return balance;
    case SteeringValue::columnHeight:
        break;
    }
    return columnHeight;
}

StepGains SteeringState::stepGains() const
{
    // Zero-filled, so entries past the model's stepCount read 0 dB.
    StepGains gains{};
    computeStepGains(model().stepCount, focalMin, focalMax, balance, gains.data());
    return gains;
}

bool SteeringState::operator==(const SteeringState &other) const
{
    // Compared as stored: a balance of -0 and 0 are the same state.
    return modelCode == other.modelCode && focalMin == other.focalMin &&
           focalMax == other.focalMax && balance == other.balance &&
           columnHeight == other.columnHeight;
}
