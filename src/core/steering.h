// Rividaze steering: the gain of every step of a column from the focal range and the balance.
#pragma once

// Computes `stepCount` gains in dB into `gains` (entry k for step k + 1, bottom first).
//
// The focal range [focalMin, focalMax] (percent of the column) selects the steps that radiate at
// full level; the step just below and just above it get the fraction of a step that the range
// covers, the others drop to the floor. The balance tilts the gains linearly in dB across the
// column: from -3*b dB at the bottom to +3*b dB at the top for b > 0, with a slope of 6 dB per unit
// otherwise. Levels below 0.0316 (and NaN) are floored, so no gain is lower than -30.0063 dB.
//
// A pure function of its arguments, with the arithmetic in exactly the order that the controller
// and its log lines rely on. Needs stepCount >= 2.
void computeStepGains(int stepCount, double focalMin, double focalMax, double balance,
                      double *gains);

// The values the controller accepts for what the user asks; every view that shows gains must feed
// computeStepGains with these, exactly as the controller does.
//
// Focal range start: whole percent in 0..25; anything else (negative values and NaN included)
// gives 25.
double acceptedFocalMin(double requested);
// Focal range end: whole percent, at least 50 (below 50 or NaN gives 50), no upper bound.
double acceptedFocalMax(double requested);
// Balance and column height: rounded to hundredths (halves away from zero), not clamped; a value
// that rounds to zero is +0, never -0.
double roundedToHundredths(double requested);

// The floor of the linear step level, and its value in dB (20 * log10(0.0316)).
constexpr double kGainFloorLinear = 0.0316;
