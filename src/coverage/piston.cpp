#include "coverage/piston.h"

#include "core/units.h"

#include <cmath>

namespace {

// Up to here the power series loses at most about 1e-12 to cancellation; beyond it the
// asymptotic expansion's smallest term (about exp(-2x)) is below 1e-10.
constexpr double kSeriesLimit = 12;

// J1(x) = sum over m of (-1)^m (x/2)^(2m+1) / (m! (m+1)!).
double j1Series(double x)
{
    const double half = x / 2;
    const double step = -half * half;
    double term = half;
    double sum = half;
    for (int m = 1; m < 60; ++m) {
        term *= step / (m * (m + 1.0));
        sum += term;
        if (std::abs(term) <= 1e-17 * std::abs(sum))
            break;
    }
    return sum;
}

// Hankel's expansion for large x > 0: J1(x) = sqrt(2 / (pi x)) (P cos w - Q sin w) with
// w = x - 3 pi / 4. The terms a_k / x^k (a_k from 4 nu^2 = 4) go alternately to P (even k) and
// Q (odd k), with the signs + + - - + + ... for k = 0, 1, 2, ...; the series is asymptotic, so it
// stops before its terms grow again.
double j1Asymptotic(double x)
{
    constexpr double mu = 4; // 4 nu^2 for nu = 1
    double p = 1;
    double q = 0;
    double term = 1;
    for (int k = 1; k < 60; ++k) {
        const double odd = 2.0 * k - 1;
        const double next = term * (mu - odd * odd) / (k * 8.0 * x);
        if (std::abs(next) >= std::abs(term) || std::abs(next) < 1e-17)
            break;
        term = next;
        const bool positive = (k / 2) % 2 == 0;
        (k % 2 == 0 ? p : q) += positive ? term : -term;
    }
    const double w = x - 3 * kPi / 4;
    return std::sqrt(2 / (kPi * x)) * (p * std::cos(w) - q * std::sin(w));
}

} // namespace

double besselJ1(double x)
{
    const double magnitude = std::abs(x);
    const double value = magnitude <= kSeriesLimit ? j1Series(magnitude) : j1Asymptotic(magnitude);
    return x < 0 ? -value : value; // J1 is odd
}

double pistonDirectivity(double u)
{
    return u == 0 ? 1.0 : 2 * besselJ1(u) / u;
}

// 1024 samples per unit of u keep the interpolation error, at most h^2 / 8 times the largest
// curvature (1/4 at u = 0), near 3e-8.
PistonTable::PistonTable(double maxU) : samplesPerUnit(1024)
{
    lastInterval = static_cast<int>(std::ceil(maxU * samplesPerUnit)) + 1;
    lastPosition = std::nextafter(static_cast<double>(lastInterval), 0.0);
    samples.resize(static_cast<std::size_t>(lastInterval) + 1);
    for (int i = 0; i <= lastInterval; ++i)
        samples[static_cast<std::size_t>(i)] = pistonDirectivity(i / samplesPerUnit);
}
