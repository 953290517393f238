#include "biquad.h"

#include "core/units.h"

#include <cmath>
#include <cstdio>

namespace {

// An analogue transfer function in ascending powers of s:
//   H(s) = (B0 + B1 s + B2 s^2) / (A0 + A1 s + A2 s^2)
// First-order prototypes leave B2 = A2 = 0 and take the first-order bilinear step.
struct AnaloguePrototype
{
    double B0, B1, B2;
    double A0, A1, A2;
    bool firstOrder;
};

constexpr biquad_t kPassThrough = {1, 0, 0, 1, 0, 0};

// The bilinear transform squeezes the whole analogue frequency axis into 0..fs/2: the digital
// frequency f answers like the analogue frequency
//   W(f) = 2 fs tan(pi f / fs)
// Designing the prototype at W(f) (pre-warping) lands each corner exactly where it was asked for.
double prewarped(double fs, double f)
{
    return std::tan(f / fs * kPi) * 2 * fs;
}

// A level in dB as an amplitude ratio (10^(dB/20)), and its square root (10^(dB/40)) for the
// kinds that split a level evenly between a zero and a pole.
double amplitude(double dB)
{
    return std::pow(10.0, dB / 20);
}
double halfAmplitude(double dB)
{
    return std::pow(10.0, dB / 40);
}

// Peaking equaliser around W0 whose band edges are WL (f0 * 2^(-octaves/2), pre-warped) and
// W0^2 / WL, with G = 10^(g0/40) and K = (W0^2 - WL^2) / WL the width of that band:
//   H(s) = (W0^2 + K G s + s^2) / (W0^2 + (K / G) s + s^2)
// At W0 the level is G^2 (g0 dB), at either edge G (g0/2 dB), and 0 dB far from W0.
AnaloguePrototype peak(double fs, double f0, double g0, double octaves)
{
    const double W0 = prewarped(fs, f0);
    const double WL = prewarped(fs, f0 * std::exp2(octaves * -0.5));
    const double G = halfAmplitude(g0);
    const double K = (W0 * W0 - WL * WL) / WL;
    return {W0 * W0, K * G, 1, W0 * W0, K / G, 1, false};
}

// Second-order low-pass with Q = 10^(g0/20), which is its level at the corner W0:
//   H(s) = 1 / (1 + s / (Q W0) + s^2 / W0^2)
AnaloguePrototype lowpass2(double fs, double f0, double g0)
{
    const double W0 = prewarped(fs, f0);
    const double Q = amplitude(g0);
    return {1, 0, 0, 1, 1 / (Q * W0), 1 / (W0 * W0), false};
}

// Second-order high-pass, the mirror image, again with the level Q at W0:
//   H(s) = (s^2 / W0^2) / (1 + s / (Q W0) + s^2 / W0^2)
AnaloguePrototype highpass2(double fs, double f0, double g0)
{
    const double W0 = prewarped(fs, f0);
    const double Q = amplitude(g0);
    return {0, 0, 1 / (W0 * W0), 1, 1 / (Q * W0), 1 / (W0 * W0), false};
}

// First-order high shelf, G = 10^(g0/40): zero at W0 / G, pole at G W0.
//   H(s) = (1 + G s / W0) / (1 + s / (G W0))
// 0 dB at DC, G^2 (g0 dB) at high frequencies, G (g0/2 dB) at W0.
AnaloguePrototype highshelf1(double fs, double f0, double g0)
{
    const double W0 = prewarped(fs, f0);
    const double G = halfAmplitude(g0);
    return {1, G / W0, 0, 1, 1 / (G * W0), 0, true};
}

// First-order low shelf, G = 10^(g0/40): zero at G W0, pole at W0 / G.
//   H(s) = (G^2 + G s / W0) / (1 + G s / W0)
// G^2 (g0 dB) at DC, 0 dB at high frequencies, G (g0/2 dB) at W0.
AnaloguePrototype lowshelf1(double fs, double f0, double g0)
{
    const double W0 = prewarped(fs, f0);
    const double G = halfAmplitude(g0);
    return {G * G, G / W0, 0, 1, G / W0, 0, true};
}

// A zero pair at W0 over a pole pair at W1:
//   H(s) = R (1 + s / (Qz W0) + s^2 / W0^2) / (1 + s / (Qp W1) + s^2 / W1^2)
// Qz = 10^(-g0/20) gives the zero pair alone the level g0 dB at W0 (a dip for negative g0), and
// Qp = 10^(g1/20) gives the pole pair alone the level g1 dB at W1. With R = 1 the section has
// 0 dB at DC and W1^2 / W0^2 at high frequencies; R = W0^2 / W1^2 scales it to 0 dB at high
// frequencies instead.
AnaloguePrototype polezero(double fs, double f0, double g0, double f1, double g1,
                           bool unityAtHighFrequencies)
{
    const double W0 = prewarped(fs, f0);
    const double W1 = prewarped(fs, f1);
    const double Qz = amplitude(-g0);
    const double Qp = amplitude(g1);
    const double R = unityAtHighFrequencies ? (W0 * W0) / (W1 * W1) : 1;
    return {R, R / (Qz * W0), R / (W0 * W0), 1, 1 / (Qp * W1), 1 / (W1 * W1), false};
}

// First-order all-pass: flat, with the phase falling from 0 to -180 degrees, -90 at W0.
//   H(s) = (1 - s / W0) / (1 + s / W0)
AnaloguePrototype allpass1(double fs, double f0)
{
    const double W0 = prewarped(fs, f0);
    return {1, -1 / W0, 0, 1, 1 / W0, 0, true};
}

// Second-order all-pass with linear Q = g0: flat, -180 degrees at W0.
//   H(s) = (1 - s / (Q W0) + s^2 / W0^2) / (1 + s / (Q W0) + s^2 / W0^2)
AnaloguePrototype allpass2(double fs, double f0, double Q)
{
    const double W0 = prewarped(fs, f0);
    return {1, -1 / (Q * W0), 1 / (W0 * W0), 1, 1 / (Q * W0), 1 / (W0 * W0), false};
}

// Two first-order shelves in one section, each corner placed symmetrically (in log frequency)
// around its nominal frequency:
//   H(s) = (1 + s / Z1) (1 + s / Z2) / ((1 + s / P1) (1 + s / P2))
//        = (1 + (1/Z1 + 1/Z2) s + s^2 / (Z1 Z2)) / (1 + (1/P1 + 1/P2) s + s^2 / (P1 P2))
// with Z1 = W0 10^(-g0/40), P1 = W0 10^(g0/40) (a step up of g0 dB around W0) and
// Z2 = W1 10^(g1/40), P2 = W1 10^(-g1/40) (a step down of g1 dB around W1). The level is 0 dB at
// DC, close to g0 dB between corners far apart, and g0 - g1 dB at high frequencies.
AnaloguePrototype bandshelf(double fs, double f0, double g0, double f1, double g1)
{
    const double W0 = prewarped(fs, f0);
    const double W1 = prewarped(fs, f1);
    const double Z1 = W0 * halfAmplitude(-g0);
    const double P1 = W0 * halfAmplitude(g0);
    const double Z2 = W1 * halfAmplitude(g1);
    const double P2 = W1 * halfAmplitude(-g1);
    return {1, 1 / Z1 + 1 / Z2, 1 / (Z1 * Z2), 1, 1 / P1 + 1 / P2, 1 / (P1 * P2), false};
}

// The bilinear transform s = 2 fs (1 - z^-1) / (1 + z^-1). Multiplying numerator and denominator
// by (1 + z^-1)^2 turns B0 + B1 s + B2 s^2 into
//   (B0 + 2 fs B1 + 4 fs^2 B2) + (2 B0 - 8 fs^2 B2) z^-1 + (B0 - 2 fs B1 + 4 fs^2 B2) z^-2
// and a first-order prototype, multiplied by (1 + z^-1) once, B0 + B1 s into
//   (B0 + 2 fs B1) + (B0 - 2 fs B1) z^-1
// The denominator maps the same way.
biquad_t bilinear(const AnaloguePrototype &p, double fs)
{
    const double k = 2 * fs;
    if (p.firstOrder)
        return {p.B0 + k * p.B1, p.B0 - k * p.B1, 0, p.A0 + k * p.A1, p.A0 - k * p.A1, 0};

    const double kk = 4 * fs * fs;
    return {p.B0 + k * p.B1 + kk * p.B2, 2 * p.B0 - 2 * kk * p.B2, p.B0 - k * p.B1 + kk * p.B2,
            p.A0 + k * p.A1 + kk * p.A2, 2 * p.A0 - 2 * kk * p.A2, p.A0 - k * p.A1 + kk * p.A2};
}

// Scales the section so that a0 is exactly 1, the form a difference equation runs on.
biquad_t normalised(biquad_t bq)
{
    bq.b0 /= bq.a0;
    bq.b1 /= bq.a0;
    bq.b2 /= bq.a0;
    bq.a1 /= bq.a0;
    bq.a2 /= bq.a0;
    bq.a0 = 1.0;
    return bq;
}

} // namespace

void biquad_init(biquad_t &bq, TYPE type, double fs, double f0, double g0, double f1, double g1)
{
    // A zero sampling rate has no meaning; report it and leave the caller's section as it was.
    // Ending the process is not an option inside a GUI program. (NaN passes this check.)
    if (fs == 0) {
        std::fputs("fs!=0\n", stderr);
        return;
    }

    AnaloguePrototype prototype;
    switch (type) {
    case PEAK:
        prototype = peak(fs, f0, g0, f1);
        break;
    case LOWPASS2:
        prototype = lowpass2(fs, f0, g0);
        break;
    case HIGHPASS2:
        prototype = highpass2(fs, f0, g0);
        break;
    case HIGHSHELF1:
        prototype = highshelf1(fs, f0, g0);
        break;
    case LOWSHELF1:
        prototype = lowshelf1(fs, f0, g0);
        break;
    case POLEZERO_DC:
        prototype = polezero(fs, f0, g0, f1, g1, false);
        break;
    case POLEZERO_HF:
        prototype = polezero(fs, f0, g0, f1, g1, true);
        break;
    case ALLPASS1:
        prototype = allpass1(fs, f0);
        break;
    case ALLPASS2:
        prototype = allpass2(fs, f0, g0);
        break;
    case BANDSHELF:
        prototype = bandshelf(fs, f0, g0, f1, g1);
        break;
    default: // any value outside the kinds
        bq = kPassThrough;
        return;
    }
    bq = normalised(bilinear(prototype, fs));
}

double biquad_dB_transfer(const biquad_t &bq, double fs, double f)
{
    // |H(e^jw)| with w = 2 pi f / fs: each polynomial c0 + c1 e^-jw + c2 e^-2jw has the real part
    // c0 + c1 cos w + c2 cos 2w and (up to sign) the imaginary part c1 sin w + c2 sin 2w.
    const double r = f / fs;
    const double w = r * 6.283185307179586;
    const double w2 = r * 12.566370614359172;
    const double c = std::cos(w), c2 = std::cos(w2);
    const double s = std::sin(w), s2 = std::sin(w2);

    const double numRe = bq.b0 + bq.b1 * c + bq.b2 * c2;
    const double numIm = bq.b1 * s + bq.b2 * s2;
    const double denRe = bq.a0 + bq.a1 * c + bq.a2 * c2;
    const double denIm = bq.a1 * s + bq.a2 * s2;

    const double numerator = std::sqrt(numRe * numRe + numIm * numIm);
    const double denominator = std::sqrt(denRe * denRe + denIm * denIm);
    return 20 * std::log10(numerator / denominator);
}
