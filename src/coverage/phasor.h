// exp(j 2 pi cycles): the phase factor of every term of the coverage prediction.
//
// A model change evaluates some 700 000 of them, so besides the standard library's form there is
// one made of short polynomials, which the compiler keeps inline (no call, no branch).
#pragma once

#include "core/units.h"

#include <cmath>

// The innermost loops over bands or drivers go to functions that GCC and Clang also compile for
// AVX2 where the loader can pick the variant by processor (x86-64, ELF): twice as many phase
// factors per instruction. No fused multiply-add is enabled, so every variant rounds exactly
// alike and the prediction is the same on every machine.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define VELARIX_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define VELARIX_WIDE_VECTORS
#endif

struct Phasor
{
    double re;
    double im;
};

// From the standard library. The whole cycles are taken off first, which is exact, so the
// trigonometric functions see an argument in [-pi, pi].
inline Phasor unitPhasor(double cycles)
{
    constexpr double kTwoPi = 2 * kPi;
    const double turn = kTwoPi * (cycles - std::nearbyint(cycles));
    return {std::cos(turn), std::sin(turn)};
}

// Taylor coefficients of sin x / x and cos x in powers of x^2: (-1)^k / (2k + 1)! and
// (-1)^k / (2k)!, up to x^16 and x^18.
constexpr double kSinOverXSeries[] = {1.0,
                                      -1.0 / 6,
                                      1.0 / 120,
                                      -1.0 / 5040,
                                      1.0 / 362880,
                                      -1.0 / 39916800,
                                      1.0 / 6227020800,
                                      -1.0 / 1307674368000,
                                      1.0 / 355687428096000};
constexpr double kCosSeries[] = {1.0,
                                 -1.0 / 2,
                                 1.0 / 24,
                                 -1.0 / 720,
                                 1.0 / 40320,
                                 -1.0 / 3628800,
                                 1.0 / 479001600,
                                 -1.0 / 87178291200,
                                 1.0 / 20922789888000,
                                 -1.0 / 6402373705728000};

// The polynomial with these coefficients at x^2 = `square` (Horner's scheme).
template <int N> inline double evenPolynomial(const double (&coefficients)[N], double square)
{
    double sum = coefficients[N - 1];
    for (int k = N - 2; k >= 0; --k)
        sum = sum * square + coefficients[k];
    return sum;
}

// The same as unitPhasor to within 1e-12 for |cycles| below 2^30 (the prediction's largest are
// near 1300). The fraction r of a cycle nearest to zero (|r| <= 1/2) gives x = pi r in
// [-pi/2, pi/2], where the series above are good to 1e-13; squaring cos x + j sin x then gives
// exp(j 2 pi r).
inline Phasor fastUnitPhasor(double cycles)
{
    const int whole = static_cast<int>(cycles + (cycles < 0 ? -0.5 : 0.5)); // nearest integer
    const double x = kPi * (cycles - whole);
    const double sinX = x * evenPolynomial(kSinOverXSeries, x * x);
    const double cosX = evenPolynomial(kCosSeries, x * x);
    return {cosX * cosX - sinX * sinX, 2 * sinX * cosX};
}
