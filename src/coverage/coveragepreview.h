// The coverage preview: the prediction of a catalogue column for the state the user steers.
//
// It follows the controller's rules: a model code outside the catalogue is ignored, the focal
// range and the balance are accepted exactly as the controller accepts them, and the step gains
// come from the same function, so the preview shows the gains the controller holds and the
// exporters write. The mounting and listening heights belong to the preview alone.
#pragma once

#include "core/steeringstate.h"
#include "coverage/coveragefield.h"

#include <vector>

// The ranges of heights the preview accepts (metres); it starts at the field's defaults.
constexpr double kMinMountingHeight = 0.5;
constexpr double kMaxMountingHeight = 10;
// The listening height is also the ear height at the near end of an audience zone, which may be a
// balcony: it has the zone's ear-height range.
constexpr double kMinListeningHeight = 0;
constexpr double kMaxListeningHeight = 10;

// Heights are clamped into their ranges; a value that is not a number gives the default.
double acceptedMountingHeight(double requested);
double acceptedListeningHeight(double requested);

// The band the polar plot starts at.
constexpr int kDefaultPolarFrequency = 1000; // Hz

// One row of the steps table.
struct CoverageStep
{
    int number;     // 1 at the bottom of the column
    int drivers;    // how many drivers the step feeds
    double gainDb;  // as the controller computes it
    double delayMs; // the model's delay of the step
};

// The steps table of a state: from the catalogue and the state's gains, no prediction needed. The
// coverage window, the CSV files and the report all show this one table.
std::vector<CoverageStep> coverageSteps(const SteeringState &state);

// Front-to-back uniformity of a level over distance: its median (dB) and the share of the
// distances whose level lies within kUniformityHalfWidthDb of it (0 to 1).
constexpr double kUniformityHalfWidthDb = 3;
struct DistanceUniformity
{
    double medianDb = 0;
    double shareWithin = 0;
};
DistanceUniformity distanceUniformity(const std::vector<double> &levelsDb);

class CoveragePreview
{
public:
    // The controller's initial state (KR330M, focal range 0..100, balance 0) at the default
    // heights. `evaluation` as for CoverageField.
    explicit CoveragePreview(
        CoverageField::Evaluation evaluation = CoverageField::Evaluation::fast);

    // Selects catalogue model `code` and recomputes everything; false (and nothing changes) for a
    // code outside the catalogue.
    bool setModel(int code);
    // Takes a whole steering state (a model outside the catalogue keeps the current one):
    // recomputes the fields only when the model changes.
    void setState(const SteeringState &state);
    // Accepts a focal range end or balance exactly as the controller does and returns the
    // accepted value (the column height is kept but changes no level).
    double set(SteeringValue which, double requested);
    double setFocalMin(double requested) { return set(SteeringValue::focalMin, requested); }
    double setFocalMax(double requested) { return set(SteeringValue::focalMax, requested); }
    double setBalance(double requested) { return set(SteeringValue::balance, requested); }
    double setMountingHeight(double requested);
    double setListeningHeight(double requested);

    const SteeringState &state() const { return steering; }
    int modelCode() const { return steering.modelCode; }
    const ArrayModel &model() const { return steering.model(); }
    double focalMin() const { return steering.focalMin; }
    double focalMax() const { return steering.focalMax; }
    double balance() const { return steering.balance; }
    const std::vector<double> &gains() const { return prediction.stepGainsDb(); }
    std::vector<CoverageStep> steps() const;
    const CoverageField &field() const { return prediction; }

private:
    std::vector<double> computeGains() const;

    SteeringState steering;
    CoverageField prediction;
};
