#include "coverage/columnpower.h"

#include "core/units.h"
#include "coverage/twohalves.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Gauss-Legendre nodes and weights on [-1, 1].
struct GaussRule
{
    std::vector<double> nodes;
    std::vector<double> weights;
};

// Newton's iteration on the Legendre polynomial P_n from the usual first guesses; the nodes are
// symmetric, so half of them are computed.
GaussRule computeGaussRule(int n)
{
    GaussRule rule;
    rule.nodes.resize(static_cast<std::size_t>(n));
    rule.weights.resize(rule.nodes.size());
    for (int i = 0; i < (n + 1) / 2; ++i) {
        double x = std::cos(kPi * (i + 0.75) / (n + 0.5));
        double derivative = 1;
        for (int iteration = 0; iteration < 100; ++iteration) {
            double previous = 1;
            double value = x;
            for (int j = 2; j <= n; ++j) {
                const double next = ((2 * j - 1) * x * value - (j - 1) * previous) / j;
                previous = value;
                value = next;
            }
            derivative = n * (x * value - previous) / (x * x - 1);
            const double step = value / derivative;
            x -= step;
            if (std::abs(step) < 1e-15)
                break;
        }
        const double weight = 2 / ((1 - x * x) * derivative * derivative);
        const std::size_t low = static_cast<std::size_t>(i);
        const std::size_t high = static_cast<std::size_t>(n - 1 - i);
        rule.nodes[low] = x;
        rule.nodes[high] = -x;
        rule.weights[low] = weight;
        rule.weights[high] = weight;
    }
    return rule;
}

// Node counts come from a short ladder (multiples of 8, then steps of an eighth), so that a few
// dozen rules serve every band and direction; each is computed once per process.
int ladderCount(double needed)
{
    int n = 8;
    while (n < needed)
        n = n < 64 ? n + 8 : (n + n / 8 + 7) / 8 * 8;
    return n;
}

const GaussRule &gaussRule(int n)
{
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<GaussRule>> rules;
    const std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<GaussRule> &rule = rules[n];
    if (!rule)
        rule = std::make_unique<GaussRule>(computeGaussRule(n));
    return *rule;
}

// Gauss-Legendre nodes with at least `needed` points on [from, to], as (angle, weight).
void addNodes(double from, double to, double needed, std::vector<double> &angles,
              std::vector<double> &weights)
{
    const GaussRule &rule = gaussRule(ladderCount(needed));
    const double half = (to - from) / 2;
    const double middle = (to + from) / 2;
    for (std::size_t i = 0; i < rule.nodes.size(); ++i) {
        angles.push_back(middle + half * rule.nodes[i]);
        weights.push_back(half * rule.weights[i]);
    }
}

// The nodes a Gauss-Legendre rule needs for an integrand of angular frequency up to `omega`
// over `length` radians. n nodes integrate polynomials of degree 2 n - 1 exactly, and
// exp(j w x) on an interval of half-length h is a polynomial of degree a little above w h to
// within rounding (its Chebyshev coefficients, Bessel functions J_m(w h), vanish beyond), so
// about omega * length / 4 nodes suffice, with a margin for the slowly varying parts (half as
// many again change no octave by a ten-thousandth of a dB).
double nodesNeeded(double omega, double length, double density)
{
    return density * (0.25 * omega * length + 8);
}

// One band's work, the drivers relative to the column's centre (the phase reference does not
// change |p|^2, and a centred column oscillates least).
struct BandIntegral
{
    int steps;
    double cyclesPerMetre; // f / c
    double ka;
    double wavenumber;
    double reach;                   // largest distance of a driver from the centre
    std::vector<double> x, z;       // relative positions
    std::vector<double> tilt;       // radians
    std::vector<double> amplitude;  // linear response at the band
    std::vector<int> step;          // step of each driver
    std::vector<double> series;     // the piston's (pistonSeries)
    std::vector<double> thetaNodes; // every theta node of the band
    std::vector<double> thetaWeights;
};

// The theta nodes: the drivers radiate within 90 degrees of their tilts; every baffle edge
// (tilt +- 90 degrees) cuts the range, so each piece is smooth.
void placeThetaNodes(BandIntegral &band, double density)
{
    std::vector<double> cuts;
    for (double tilt : band.tilt) {
        cuts.push_back(tilt - kPi / 2);
        cuts.push_back(tilt + kPi / 2);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // |p|^2 holds harmonics of theta up to twice (k reach + k a).
    const double omega = 2 * (band.wavenumber * band.reach + band.ka);
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double length = cuts[i + 1] - cuts[i];
        if (length > 1e-12)
            addNodes(cuts[i], cuts[i + 1], nodesNeeded(omega, length, density), band.thetaNodes,
                     band.thetaWeights);
    }
}

// The piston 2 J1(u) / u as its power series in x = u^2 / 4, sum over m of
// (-1)^m x^m / (m! (m + 1)!), cut where the terms fall below 1e-13 for the band's largest u
// (k a, the edge of the baffle): a polynomial, so the loop over drivers vectorises.
std::vector<double> pistonSeries(double ka)
{
    const double largest = ka * ka / 4;
    std::vector<double> coefficients{1.0};
    double term = 1;
    double magnitude = 1;
    for (int m = 1; m < 200 && (m < 4 || magnitude > 1e-13); ++m) {
        term *= -1.0 / (m * (m + 1.0));
        magnitude = std::abs(term) * std::pow(largest, m);
        coefficients.push_back(term);
    }
    return coefficients;
}

// The drivers' terms in one direction: each driver's amplitude, piston and phase factor.
VELARIX_WIDE_VECTORS void
driverTerms(int count, const double *__restrict amplitude, const double *__restrict offAxisCos,
            const double *__restrict projection, double rho, double quarterKaSquared,
            double cyclesPerMetre, const double *series, int seriesLength, double *__restrict x,
            double *__restrict piston, double *__restrict re, double *__restrict im)
{
    const double turns = cyclesPerMetre * rho;
    for (int d = 0; d < count; ++d) {
        const double c = rho * offAxisCos[d];
        x[d] = quarterKaSquared * std::max(0.0, 1 - c * c); // (k a sin(alpha))^2 / 4
        const Phasor turn = fastUnitPhasor(turns * projection[d]);
        re[d] = amplitude[d] * turn.re;
        im[d] = amplitude[d] * turn.im;
    }
    for (int d = 0; d < count; ++d)
        piston[d] = series[seriesLength - 1];
    for (int m = seriesLength - 2; m >= 0; --m)
        for (int d = 0; d < count; ++d)
            piston[d] = piston[d] * x[d] + series[m];
    for (int d = 0; d < count; ++d) {
        re[d] *= piston[d];
        im[d] *= piston[d];
    }
}

// Adds the integral over the theta nodes i = share, share + 2, ... to `cross` (per step pair
// s <= t, re and im of the integral of F_s conj(F_t)).
void integrateShare(const BandIntegral &band, int share, double density, double *cross)
{
    const int drivers = static_cast<int>(band.x.size());
    std::vector<double> offAxisCos(band.x.size());
    std::vector<double> projection(band.x.size());
    std::vector<double> amplitude(band.x.size());
    std::vector<double> x(band.x.size());
    std::vector<double> piston(band.x.size());
    std::vector<double> re(band.x.size());
    std::vector<double> im(band.x.size());
    std::vector<double> stepRe(static_cast<std::size_t>(band.steps));
    std::vector<double> stepIm(stepRe.size());
    std::vector<double> psiNodes;
    std::vector<double> psiWeights;

    for (std::size_t i = static_cast<std::size_t>(share); i < band.thetaNodes.size(); i += 2) {
        const double theta = band.thetaNodes[i];
        const double cosTheta = std::cos(theta);
        const double sinTheta = std::sin(theta);
        double lowest = 0;
        double highest = 0;
        for (std::size_t d = 0; d < band.x.size(); ++d) {
            offAxisCos[d] = std::cos(theta - band.tilt[d]);
            // Behind its baffle a piston is silent.
            amplitude[d] = offAxisCos[d] > 0 ? band.amplitude[d] : 0;
            projection[d] = band.x[d] * cosTheta + band.z[d] * sinTheta;
            lowest = std::min(lowest, projection[d]);
            highest = std::max(highest, projection[d]);
        }
        // Along psi the phases turn at up to k times the column's extent in this direction.
        psiNodes.clear();
        psiWeights.clear();
        addNodes(0, kPi / 2,
                 nodesNeeded(band.wavenumber * (highest - lowest) + 2 * band.ka, kPi / 2, density),
                 psiNodes, psiWeights);
        for (std::size_t j = 0; j < psiNodes.size(); ++j) {
            const double rho = std::cos(psiNodes[j]);
            // Both signs of psi, and cos psi of the solid angle.
            const double weight = 2 * band.thetaWeights[i] * psiWeights[j] * rho;
            driverTerms(drivers, amplitude.data(), offAxisCos.data(), projection.data(), rho,
                        band.ka * band.ka / 4, band.cyclesPerMetre, band.series.data(),
                        static_cast<int>(band.series.size()), x.data(), piston.data(), re.data(),
                        im.data());
            std::fill(stepRe.begin(), stepRe.end(), 0.0);
            std::fill(stepIm.begin(), stepIm.end(), 0.0);
            for (int d = 0; d < drivers; ++d) {
                const std::size_t s =
                    static_cast<std::size_t>(band.step[static_cast<std::size_t>(d)]);
                stepRe[s] += re[static_cast<std::size_t>(d)];
                stepIm[s] += im[static_cast<std::size_t>(d)];
            }
            int pair = 0;
            for (int s = 0; s < band.steps; ++s)
                for (int t = s; t < band.steps; ++t, ++pair) {
                    const std::size_t a = static_cast<std::size_t>(s);
                    const std::size_t b = static_cast<std::size_t>(t);
                    cross[2 * pair] += weight * (stepRe[a] * stepRe[b] + stepIm[a] * stepIm[b]);
                    cross[2 * pair + 1] += weight * (stepIm[a] * stepRe[b] - stepRe[a] * stepIm[b]);
                }
        }
    }
}

BandIntegral bandIntegral(const CoverageColumn &column, int band, double density)
{
    BandIntegral integral;
    integral.steps = static_cast<int>(column.stepDelaysMs.size());
    integral.cyclesPerMetre = kBandFrequencies[band] / kSpeedOfSound;
    integral.wavenumber = 2 * kPi * integral.cyclesPerMetre;
    integral.ka = integral.wavenumber * kPistonRadius;
    double centreX = 0;
    double centreZ = 0;
    for (const CoverageDriver &driver : column.drivers) {
        centreX += driver.x / static_cast<double>(column.drivers.size());
        centreZ += driver.z / static_cast<double>(column.drivers.size());
    }
    integral.reach = 0;
    for (const CoverageDriver &driver : column.drivers) {
        integral.x.push_back(driver.x - centreX);
        integral.z.push_back(driver.z - centreZ);
        integral.tilt.push_back(driver.tilt);
        integral.amplitude.push_back(
            std::pow(10.0, driver.responseDb[static_cast<std::size_t>(band)] / 20));
        integral.step.push_back(driver.step);
        integral.reach = std::max(integral.reach, std::hypot(integral.x.back(), integral.z.back()));
    }
    integral.series = pistonSeries(integral.ka);
    placeThetaNodes(integral, density);
    return integral;
}

// Every band of `bands` integrated, the theta nodes of each split in two shares (one per
// thread); the shares are added in a fixed order, so the result does not depend on the threads.
// Returns per band the pair coefficients with the step delays applied.
std::vector<double> bandCoefficients(const CoverageColumn &column, const std::vector<int> &bands,
                                     double density)
{
    const int steps = static_cast<int>(column.stepDelaysMs.size());
    const int pairs = stepPairCount(steps);
    const std::size_t bandCount = bands.size();
    std::vector<BandIntegral> integrals;
    for (int band : bands)
        integrals.push_back(bandIntegral(column, band, density));

    // Unit u < bandCount is share 0 of band u, the others share 1 of band u - bandCount.
    const int units = static_cast<int>(2 * bandCount);
    std::vector<double> cross(static_cast<std::size_t>(units * 2 * pairs), 0.0);
    inTwoHalves(units, [&](int begin, int end) {
        for (int unit = begin; unit < end; ++unit) {
            const std::size_t band = static_cast<std::size_t>(unit) % bandCount;
            integrateShare(integrals[band], unit < static_cast<int>(bandCount) ? 0 : 1, density,
                           cross.data() + static_cast<std::size_t>(unit * 2 * pairs));
        }
    });

    // sum over s, t of g_s g_t Re(exp(-j w (tau_s - tau_t)) integral of F_s conj(F_t)).
    std::vector<double> coefficients(bandCount * static_cast<std::size_t>(pairs), 0.0);
    for (std::size_t b = 0; b < bandCount; ++b) {
        const double frequency = kBandFrequencies[bands[b]];
        const double *first = cross.data() + b * static_cast<std::size_t>(2 * pairs);
        const double *second = first + bandCount * static_cast<std::size_t>(2 * pairs);
        int pair = 0;
        for (int s = 0; s < steps; ++s)
            for (int t = s; t < steps; ++t, ++pair) {
                const double crossRe = first[2 * pair] + second[2 * pair];
                const double crossIm = first[2 * pair + 1] + second[2 * pair + 1];
                const double delayMs = column.stepDelaysMs[static_cast<std::size_t>(s)] -
                                       column.stepDelaysMs[static_cast<std::size_t>(t)];
                const Phasor delay = unitPhasor(-frequency * delayMs / 1000);
                const double value = delay.re * crossRe - delay.im * crossIm;
                coefficients[b * static_cast<std::size_t>(pairs) + static_cast<std::size_t>(pair)] =
                    s == t ? value : 2 * value;
            }
    }
    return coefficients;
}

} // namespace

std::vector<double> columnPowerCoefficients(const CoverageColumn &column, double density)
{
    const int pairs = stepPairCount(static_cast<int>(column.stepDelaysMs.size()));
    std::vector<int> bands;
    for (int b = 0; b < kOctaveCount * kBandsPerOctave; ++b)
        bands.push_back(kOctaveFirstBand + b);
    const std::vector<double> perBand = bandCoefficients(column, bands, density);
    std::vector<double> perOctave(static_cast<std::size_t>(kOctaveCount * pairs), 0.0);
    for (std::size_t b = 0; b < bands.size(); ++b)
        for (int pair = 0; pair < pairs; ++pair)
            perOctave[b / kBandsPerOctave * static_cast<std::size_t>(pairs) +
                      static_cast<std::size_t>(pair)] +=
                perBand[b * static_cast<std::size_t>(pairs) + static_cast<std::size_t>(pair)];
    return perOctave;
}

std::vector<double> bandPowerCoefficients(const CoverageColumn &column, int band, double density)
{
    if (band < 0 || band >= kResponseBands || column.drivers.empty())
        return std::vector<double>(
            static_cast<std::size_t>(stepPairCount(static_cast<int>(column.stepDelaysMs.size()))),
            0.0);
    return bandCoefficients(column, {band}, density);
}
