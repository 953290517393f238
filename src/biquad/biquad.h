// Biquad filter design: one digital second-order section from a filter kind and a few physical
// parameters, and the magnitude of such a section's response.
//
// Every kind is designed the same way: an analogue prototype H(s) whose characteristic
// frequencies are pre-warped, mapped to z by the bilinear transform and normalised so that the
// leading denominator coefficient is exactly 1. Plain C++ without state or allocation; both
// operations are reentrant.
#pragma once

// The section H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2).
struct biquad_t
{
    double b0;
    double b1;
    double b2;
    double a0; // exactly 1.0 after biquad_init
    double a1;
    double a2;
};

// Filter kinds. Any other value (negative ones included) selects the pass-through section, so the
// enumeration is given the full range of an int.
enum TYPE : int
{
    PEAK = 0,        // peaking equaliser: g0 dB at f0, bandwidth f1 in octaves
    LOWPASS2 = 1,    // low-pass, level g0 dB at the corner f0
    HIGHPASS2 = 2,   // high-pass, level g0 dB at the corner f0
    HIGHSHELF1 = 3,  // first-order high shelf: 0 dB at DC, g0 dB at high frequencies
    LOWSHELF1 = 4,   // first-order low shelf: g0 dB at DC, 0 dB at high frequencies
    POLEZERO_DC = 5, // zero pair at f0 (level g0) over pole pair at f1 (level g1), 0 dB at DC
    POLEZERO_HF = 6, // the same shape, 0 dB at high frequencies
    ALLPASS1 = 7,    // first-order all-pass, 90 degrees of lag at f0
    ALLPASS2 = 8,    // second-order all-pass, 180 degrees of lag at f0, g0 is the linear Q
    BANDSHELF = 9,   // 0 dB at DC, g0 dB above the corner f0, g0 - g1 dB above the corner f1
};

// Designs the section of kind `type` for the sampling rate `fs` (Hz) into `bq`, overwriting all
// six fields. `f0` is the first frequency (Hz); `g0` a level in dB (the linear Q for ALLPASS2);
// `f1` the bandwidth in octaves (PEAK) or a second frequency in Hz; `g1` a second level in dB.
// Parameters a kind does not use are ignored; nothing else is validated.
//
// `fs` must not be 0: then "fs!=0" is written to standard error and `bq` is left untouched.
void biquad_init(biquad_t &bq, TYPE type, double fs, double f0, double g0, double f1, double g1);

// The magnitude of the section's response at `f` Hz for the sampling rate `fs` Hz, in dB
// (minus infinity where the numerator vanishes). Uses the stored a0 as it is.
double biquad_dB_transfer(const biquad_t &bq, double fs, double f);
