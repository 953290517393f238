#include "coverage/coveragefield.h"

#include "core/units.h"
#include "coverage/twohalves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kDegree = kRadiansPerDegree;
constexpr double kDbPerNeper = 10 / 2.302585092994046; // 10 log10(x) = kDbPerNeper * ln(x)

// Powers below the maximum times this are shown at the floor.
const double kFloorPowerRatio = std::pow(10.0, kLevelFloorDb / 10);

const PistonTable &pistonTable()
{
    return bandPistonTable();
}

// Per band: cycles per metre of path (f / c), k a (the piston's u per unit of sine of the
// off-axis angle), and which bands make up the level over distance.
struct BandConstants
{
    double cyclesPerMetre[kResponseBands];
    double kaPerSine[kResponseBands];
    int distanceFirst = kResponseBands;
    int distanceCount = 0;
};

const BandConstants &bandConstants()
{
    static const BandConstants constants = [] {
        BandConstants c;
        for (int b = 0; b < kResponseBands; ++b) {
            c.cyclesPerMetre[b] = kBandFrequencies[b] / kSpeedOfSound;
            c.kaPerSine[b] = 2 * kPi * c.cyclesPerMetre[b] * kPistonRadius;
            if (kBandFrequencies[b] >= kDistanceLowestFrequency &&
                kBandFrequencies[b] <= kDistanceHighestFrequency) {
                c.distanceFirst = std::min(c.distanceFirst, b);
                ++c.distanceCount;
            }
        }
        return c;
    }();
    return constants;
}

// 10 log10 of each power relative to the largest, floored; all at the floor when there is no
// power at all.
void toRelativeLevels(const std::vector<double> &power, double *levels)
{
    double maximum = 0;
    for (double p : power)
        maximum = std::max(maximum, p);
    for (std::size_t i = 0; i < power.size(); ++i)
        levels[i] = relativeLevelDb(power[i] / maximum);
}

// The piston's directivity at u, from the table or the exact form.
inline double piston(bool reference, double u)
{
    return reference ? pistonDirectivity(u) : pistonTable()(u);
}

// Adds weight[b] exp(j 2 pi cyclesPerMetre[b] metres) to sum[b] for `count` bands. The fast
// phasors go in a loop of their own: without calls or branches it is vectorised.
inline void addPhased(bool reference, int count, const double *cyclesPerMetre, double metres,
                      const double *weight, double *sumRe, double *sumIm)
{
    double re[kResponseBands];
    double im[kResponseBands];
    if (reference) {
        for (int b = 0; b < count; ++b) {
            const Phasor turn = unitPhasor(cyclesPerMetre[b] * metres);
            re[b] = turn.re;
            im[b] = turn.im;
        }
    } else {
        for (int b = 0; b < count; ++b) {
            const Phasor turn = fastUnitPhasor(cyclesPerMetre[b] * metres);
            re[b] = turn.re;
            im[b] = turn.im;
        }
    }
    for (int b = 0; b < count; ++b) {
        sumRe[b] += weight[b] * re[b];
        sumIm[b] += weight[b] * im[b];
    }
}

// The plane's innermost work (see VELARIX_WIDE_VECTORS).
// Adds one driver's terms at range `range` and off-axis sine `sinOffAxis` to its step's sums of
// the `count` bands from `first` on.
VELARIX_WIDE_VECTORS void addDriverAtPoint(bool reference, const PistonTable &table,
                                           const double *amplitude, int first, int count,
                                           double range, double sinOffAxis, double *sumRe,
                                           double *sumIm)
{
    const BandConstants &band = bandConstants();
    const double *kaPerSine = band.kaPerSine + first;
    // One division per driver rather than per band: this loop is most of a side view.
    const double inverseRange = 1 / range;
    double weight[kResponseBands];
    if (reference) {
        for (int b = 0; b < count; ++b)
            weight[b] = amplitude[b] * pistonDirectivity(kaPerSine[b] * sinOffAxis) * inverseRange;
    } else if (kaPerSine[count - 1] < table.span()) {
        // |sin| <= 1 (to within rounding): every u of these bands is within the table.
        for (int b = 0; b < count; ++b)
            weight[b] = amplitude[b] * table.withinSpan(kaPerSine[b] * sinOffAxis) * inverseRange;
    } else {
        for (int b = 0; b < count; ++b)
            weight[b] = amplitude[b] * table(kaPerSine[b] * sinOffAxis) * inverseRange;
    }
    addPhased(reference, count, band.cyclesPerMetre + first, -range, weight, sumRe, sumIm);
}

// A driver's response per band as a linear amplitude.
std::array<double, kResponseBands> linearResponse(const CoverageDriver &driver)
{
    std::array<double, kResponseBands> amplitude;
    for (std::size_t b = 0; b < amplitude.size(); ++b)
        amplitude[b] = std::pow(10.0, driver.responseDb[b] / 20);
    return amplitude;
}

// A delay of tau seconds is the factor exp(-j 2 pi f tau): per step, per band from `first` on
// (`count` of them), re and im interleaved.
std::vector<double> delayPhasorsOf(const CoverageColumn &column, int first, int count)
{
    const int steps = static_cast<int>(column.stepDelaysMs.size());
    std::vector<double> phasors(static_cast<std::size_t>(2 * steps * count));
    for (int s = 0; s < steps; ++s) {
        const double tau = column.stepDelaysMs[static_cast<std::size_t>(s)] / 1000;
        for (int b = 0; b < count; ++b) {
            const Phasor delay = unitPhasor(-kBandFrequencies[first + b] * tau);
            const std::size_t at = static_cast<std::size_t>(2 * (s * count + b));
            phasors[at] = delay.re;
            phasors[at + 1] = delay.im;
        }
    }
    return phasors;
}

} // namespace

// The largest k a of any band: the table of the piston's directivity spans it.
const PistonTable &bandPistonTable()
{
    static const PistonTable table(2 * kPi * kBandFrequencies[kResponseBands - 1] / kSpeedOfSound *
                                   kPistonRadius);
    return table;
}

double relativeLevelDb(double powerRatio)
{
    return powerRatio > kFloorPowerRatio ? kDbPerNeper * std::log(powerRatio) : kLevelFloorDb;
}

int bandIndexOf(int frequency)
{
    for (int b = 0; b < kResponseBands; ++b)
        if (kBandFrequencies[b] == frequency)
            return b;
    return -1;
}

CoverageColumn coverageColumn(const ArrayModel &model)
{
    CoverageColumn column;
    column.stepDelaysMs.assign(model.stepDelays, model.stepDelays + model.stepCount);
    int step = 1;
    for (int d = 0; d < model.driverCount; ++d) {
        step = nextStepNumber(model, step, d);
        const DriverEntry &entry = model.drivers[d];
        CoverageDriver driver;
        driver.x = entry.x;
        driver.z = entry.z;
        driver.tilt = entry.tilt;
        driver.step = step - 1;
        for (int b = 0; b < kResponseBands; ++b)
            driver.responseDb[static_cast<std::size_t>(b)] = (*entry.response)[b].magnitude;
        column.drivers.push_back(driver);
    }
    return column;
}

PlanePower::PlanePower(const CoverageColumn &column, FieldEvaluation evaluation)
    : reference(evaluation == FieldEvaluation::reference),
      steps(static_cast<int>(column.stepDelaysMs.size()))
{
    for (const CoverageDriver &driver : column.drivers)
        drivers.push_back({driver.x, driver.z, driver.step, std::cos(driver.tilt),
                           std::sin(driver.tilt), linearResponse(driver)});
    const BandConstants &band = bandConstants();
    delayPhasors = delayPhasorsOf(column, band.distanceFirst, band.distanceCount);
}

// Point at horizontal distance r and height h, column bottom at height H:
//   dx = r - x_d, dz = h - (H + z_d), R = sqrt(dx^2 + dz^2), alpha = atan2(dz, dx) - tilt_d,
//   p(f) = sum over drivers of A_d(f) D(alpha, f) exp(-j k R) / R.
// Per step, the sums become the coefficients of the band-summed power (see the header).
void PlanePower::coefficients(const PlanePoint *points, int count, double mountingHeight,
                              double *out) const
{
    groupedCoefficients(points, count, mountingHeight, out, nullptr);
}

void PlanePower::octaveCoefficients(const PlanePoint *points, int count, double mountingHeight,
                                    double *out) const
{
    groupedCoefficients(points, count, mountingHeight, nullptr, out);
}

void PlanePower::coefficientsAndOctaves(const PlanePoint *points, int count, double mountingHeight,
                                        double *bandSummed, double *octaves) const
{
    groupedCoefficients(points, count, mountingHeight, bandSummed, octaves);
}

void PlanePower::groupedCoefficients(const PlanePoint *points, int count, double mountingHeight,
                                     double *bandSummed, double *octaves) const
{
    const int pairs = pairCount();
    const BandConstants &band = bandConstants();
    const int first = band.distanceFirst;
    const int bands = band.distanceCount;
    const PistonTable &table = pistonTable();
    std::vector<double> re(static_cast<std::size_t>(steps * bands));
    std::vector<double> im(re.size());
    std::vector<double> qRe(static_cast<std::size_t>(steps));
    std::vector<double> qIm(qRe.size());
    std::vector<double> terms(static_cast<std::size_t>(pairs));
    const int octaveValues = bands / kBandsPerOctave * pairs;

    for (int i = 0; i < count; ++i) {
        const double r = points[i].distance;
        const double h = points[i].height;
        std::fill(re.begin(), re.end(), 0.0);
        std::fill(im.begin(), im.end(), 0.0);

        for (const DriverTerms &driver : drivers) {
            const double dx = r - driver.x;
            const double dz = h - (mountingHeight + driver.z);
            const double range = std::sqrt(dx * dx + dz * dz);
            // cos and sin of alpha from the angle difference, without the arc tangent:
            // behind the baffle (|alpha| >= 90 degrees) exactly where cos alpha <= 0.
            const double cosOffAxis = (dx * driver.cosTilt + dz * driver.sinTilt) / range;
            if (!(cosOffAxis > 0))
                continue;
            const double sinOffAxis = (dz * driver.cosTilt - dx * driver.sinTilt) / range;
            addDriverAtPoint(reference, table, driver.amplitude.data() + first, first, bands, range,
                             sinOffAxis, re.data() + driver.step * bands,
                             im.data() + driver.step * bands);
        }

        // With each step's delay applied (q_s), the power of a band is
        // |sum g_s q_s|^2 = sum over s, t of g_s g_t Re(q_s conj(q_t)): the Re(...) summed over
        // the bands (all of them, or an octave's), once per pair s <= t, the pairs s < t counted
        // twice.
        double *summed = bandSummed ? bandSummed + static_cast<std::size_t>(i) * pairs : nullptr;
        double *octave = octaves ? octaves + static_cast<std::size_t>(i) * octaveValues : nullptr;
        if (summed)
            std::fill(summed, summed + pairs, 0.0);
        if (octave)
            std::fill(octave, octave + octaveValues, 0.0);
        for (int b = 0; b < bands; ++b) {
            for (int s = 0; s < steps; ++s) {
                const std::size_t at = static_cast<std::size_t>(s * bands + b);
                const double *delay = &delayPhasors[2 * at];
                qRe[static_cast<std::size_t>(s)] = re[at] * delay[0] - im[at] * delay[1];
                qIm[static_cast<std::size_t>(s)] = re[at] * delay[1] + im[at] * delay[0];
            }
            int pair = 0;
            for (std::size_t s = 0; s < qRe.size(); ++s) {
                for (std::size_t t = s; t < qRe.size(); ++t, ++pair) {
                    const double product = qRe[s] * qRe[t] + qIm[s] * qIm[t];
                    terms[static_cast<std::size_t>(pair)] = t == s ? product : 2 * product;
                }
            }
            if (summed)
                for (int p = 0; p < pairs; ++p)
                    summed[p] += terms[static_cast<std::size_t>(p)];
            if (octave) {
                double *group = octave + (b / kBandsPerOctave) * pairs;
                for (int p = 0; p < pairs; ++p)
                    group[p] += terms[static_cast<std::size_t>(p)];
            }
        }
    }
}

void stepPairProducts(const double *gainsDb, int steps, double *products)
{
    double linear[kMaxStepCount];
    std::vector<double> more; // only for columns with more steps than any catalogue model
    double *level = linear;
    if (steps > kMaxStepCount) {
        more.resize(static_cast<std::size_t>(steps));
        level = more.data();
    }
    for (int s = 0; s < steps; ++s)
        level[s] = std::pow(10.0, gainsDb[s] / 20);
    for (int s = 0, pair = 0; s < steps; ++s)
        for (int t = s; t < steps; ++t, ++pair)
            products[pair] = level[s] * level[t];
}

CoverageField::CoverageField(Evaluation evaluation)
    : reference(evaluation == Evaluation::reference), plane({}, evaluation),
      directivity(kResponseBands * kElevationCount, kLevelFloorDb),
      distance(kDistanceCount, kLevelFloorDb)
{}

void CoverageField::setColumn(CoverageColumn column, const std::vector<double> &gains)
{
    currentColumn = std::move(column);
    const int steps = stepCount();

    plane = PlanePower(currentColumn, reference ? Evaluation::reference : Evaluation::fast);
    driverTerms.clear();
    for (const CoverageDriver &driver : currentColumn.drivers) {
        DriverTerms terms;
        terms.amplitude = linearResponse(driver);
        terms.cosTilt = std::cos(driver.tilt);
        terms.sinTilt = std::sin(driver.tilt);
        terms.tiltDegrees = driver.tilt / kDegree;
        driverTerms.push_back(terms);
    }

    delayPhasors = delayPhasorsOf(currentColumn, 0, kResponseBands);

    const std::size_t farSize = static_cast<std::size_t>(steps * kResponseBands * kElevationCount);
    farRe.assign(farSize, 0.0);
    farIm.assign(farSize, 0.0);
    audiencePower.assign(static_cast<std::size_t>(kDistanceCount * stepPairCount(steps)), 0.0);

    // Both fields in one split, so a model change starts one helper thread only. The far field
    // has fewer points than the audience plane but all 30 bands; the halves come out even enough.
    inTwoHalves(kElevationCount + kDistanceCount, [this](int begin, int end) {
        const int farEnd = std::min(end, kElevationCount);
        if (begin < farEnd)
            computeFarField(begin, farEnd);
        const int audienceBegin = std::max(begin, kElevationCount) - kElevationCount;
        if (end > kElevationCount)
            computeAudiencePlane(audienceBegin, end - kElevationCount);
    });

    gainsDb = gains;
    gainsDb.resize(static_cast<std::size_t>(steps), 0.0);
    updateLevels();
}

void CoverageField::setHeights(double mountingHeight, double listeningHeight)
{
    mounting = mountingHeight;
    listening = listeningHeight;
    inTwoHalves(kDistanceCount, [this](int begin, int end) { computeAudiencePlane(begin, end); });
    updateLevels();
}

void CoverageField::setStepGains(const std::vector<double> &gains)
{
    gainsDb = gains;
    gainsDb.resize(static_cast<std::size_t>(stepCount()), 0.0);
    updateLevels();
}

// Far field at elevation theta:
//   p(theta, f) = sum over drivers of A_d(f) D(theta - tilt_d, f)
//                 * exp(+j k (x_d cos theta + z_d sin theta)),
// where the path term is how much nearer a driver is to a far point in that direction. Each step
// gets its own sum at unit gain and no delay.
void CoverageField::computeFarField(int firstElevation, int endElevation)
{
    const int steps = stepCount();
    const BandConstants &band = bandConstants();
    std::vector<double> re(static_cast<std::size_t>(steps * kResponseBands));
    std::vector<double> im(re.size());
    double directivityRow[kResponseBands];
    double weight[kResponseBands];

    for (int e = firstElevation; e < endElevation; ++e) {
        const int degrees = elevationDegrees(e);
        const double theta = degrees * kDegree;
        const double cosTheta = std::cos(theta);
        const double sinTheta = std::sin(theta);
        std::fill(re.begin(), re.end(), 0.0);
        std::fill(im.begin(), im.end(), 0.0);

        // Drivers of one segment share their tilt, hence their directivity in a direction.
        double rowTilt = std::numeric_limits<double>::quiet_NaN();
        for (std::size_t d = 0; d < currentColumn.drivers.size(); ++d) {
            const CoverageDriver &driver = currentColumn.drivers[d];
            const DriverTerms &terms = driverTerms[d];
            // Nothing radiates behind the baffle: off-axis angles of 90 degrees and more are
            // silent. Compared in degrees with a margin far below the grid's resolution, so that
            // a driver tilted by whole degrees is silent at exactly 90 degrees despite rounding.
            if (std::abs(degrees - terms.tiltDegrees) >= 90 - 1e-9)
                continue;
            if (!(driver.tilt == rowTilt)) {
                rowTilt = driver.tilt;
                const double sinOffAxis = std::sin(theta - driver.tilt);
                for (int b = 0; b < kResponseBands; ++b)
                    directivityRow[b] = piston(reference, band.kaPerSine[b] * sinOffAxis);
            }
            for (int b = 0; b < kResponseBands; ++b)
                weight[b] = terms.amplitude[static_cast<std::size_t>(b)] * directivityRow[b];
            const double path = driver.x * cosTheta + driver.z * sinTheta;
            addPhased(reference, kResponseBands, band.cyclesPerMetre, path, weight,
                      re.data() + driver.step * kResponseBands,
                      im.data() + driver.step * kResponseBands);
        }

        for (int s = 0; s < steps; ++s) {
            for (int b = 0; b < kResponseBands; ++b) {
                const std::size_t from = static_cast<std::size_t>(s * kResponseBands + b);
                const std::size_t to = from * kElevationCount + static_cast<std::size_t>(e);
                farRe[to] = re[from];
                farIm[to] = im[from];
            }
        }
    }
}

// The audience plane: the listeners' points at each distance.
void CoverageField::computeAudiencePlane(int firstDistance, int endDistance)
{
    std::vector<PlanePoint> points;
    for (int i = firstDistance; i < endDistance; ++i)
        points.push_back({distanceMetres(i), listening});
    plane.coefficients(points.data(), static_cast<int>(points.size()), mounting,
                       audiencePower.data() +
                           static_cast<std::size_t>(firstDistance * plane.pairCount()));
}

// Levels from the stored fields and the current gains: per band, the far-field power relative to
// its maximum over elevation; over distance, the band-summed power relative to its maximum.
void CoverageField::updateLevels()
{
    const std::size_t steps = static_cast<std::size_t>(stepCount());
    std::vector<double> linear(steps);
    for (std::size_t s = 0; s < steps; ++s)
        linear[s] = std::pow(10.0, gainsDb[s] / 20);

    // Far field: p = sum over steps of g_s exp(-j 2 pi f tau_s) F_s, at most one term per step.
    std::vector<double> power(kElevationCount);
    for (int b = 0; b < kResponseBands; ++b) {
        double sumRe[kElevationCount] = {};
        double sumIm[kElevationCount] = {};
        for (std::size_t s = 0; s < steps; ++s) {
            const std::size_t at = s * kResponseBands + static_cast<std::size_t>(b);
            const double cRe = linear[s] * delayPhasors[2 * at];
            const double cIm = linear[s] * delayPhasors[2 * at + 1];
            const double *fieldRe = farRe.data() + at * kElevationCount;
            const double *fieldIm = farIm.data() + at * kElevationCount;
            for (int e = 0; e < kElevationCount; ++e) {
                sumRe[e] += cRe * fieldRe[e] - cIm * fieldIm[e];
                sumIm[e] += cRe * fieldIm[e] + cIm * fieldRe[e];
            }
        }
        for (int e = 0; e < kElevationCount; ++e)
            power[static_cast<std::size_t>(e)] = sumRe[e] * sumRe[e] + sumIm[e] * sumIm[e];
        toRelativeLevels(power, directivity.data() + b * kElevationCount);
    }

    // Audience plane: the quadratic form in the linear gains.
    const int pairs = plane.pairCount();
    std::vector<double> products(static_cast<std::size_t>(pairs));
    stepPairProducts(gainsDb.data(), stepCount(), products.data());
    power.assign(kDistanceCount, 0.0);
    for (std::size_t i = 0; i < kDistanceCount; ++i)
        power[i] = quadraticPower(products.data(), audiencePower.data() + i * pairs, pairs);
    toRelativeLevels(power, distance.data());
}
