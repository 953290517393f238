// The room and speech intelligibility: the modulation transfer against a numerically integrated
// impulse response, the column power against closed forms, the STI against a plain evaluation of
// its definition, its trends, the room's problems and the fit against a brute force.
#include "core/steering.h"
#include "coverage/columnpower.h"
#include "coverage/room.h"
#include "directfield.h"
#include "syntheticcolumns.h"
#include "teststates.h"

#include <QtTest>

#include <cmath>
#include <complex>
#include <limits>

// Registered so the QTest data columns of roomProblems_data and derivedEvaluatorIsANewOne_data can
// hold rooms and zones.
Q_DECLARE_METATYPE(Room)
Q_DECLARE_METATYPE(AudienceZone)

namespace {

constexpr double kTestPi = 3.141592653589793;

// Every octave gets the same reverberation time; a negative noise means no noise, with noiseDb
// zeroed, while 0 or more turns noise on at that level in every octave. roomWith(2.5, 45, 80) is
// 2.5 s everywhere, 45 dB noise and speech at 80 dB(A).
Room roomWith(double reverberation, double noise = -1, double speech = 70)
{
    Room room;
    room.reverberationSeconds.fill(reverberation);
    room.hasNoise = noise >= 0;
    room.noiseDb.fill(noise >= 0 ? noise : 0);
    room.speechLevelDbA = speech;
    return room;
}

// The transmission index written out from its definition.
double plainTi(double m)
{
    // The apparent signal-to-noise ratio of modulation m, clipped to -15..15 dB and mapped
    // linearly to 0..1: m = 0.5 gives 0 dB and 0.5; m = 1 gives infinity, clipped to 15, and 1; m
    // = 0 gives 0.
    const double snr = 10 * std::log10(m / (1 - m));
    return (std::max(-15.0, std::min(15.0, snr)) + 15) / 30;
}

// The quadratic form of pair coefficients for linear step gains, summed plainly.
double plainQuadratic(const double *coefficients, const std::vector<double> &linear)
{
    double sum = 0;
    int pair = 0;
    // Pairs run over the upper triangle row by row, so for two steps the coefficients are (0,0),
    // (0,1), (1,1); each cross term is visited once, so any factor 2 must already be in its
    // coefficient.
    for (std::size_t s = 0; s < linear.size(); ++s)
        for (std::size_t t = s; t < linear.size(); ++t, ++pair)
            sum += coefficients[pair] * linear[s] * linear[t];
    return sum;
}

// The STI at every zone point straight from the definitions: the direct power per octave from
// the plain field sum, the reverberant power from the column power coefficients, the speech
// level equalised on the zone, masking, thresholds and noise, the complex MTF, 14 TIs per octave.
std::vector<double> plainZoneSti(const CoverageColumn &column, const AudienceZone &zone,
                                 const Room &room, const std::vector<double> &powerCoefficients,
                                 const std::vector<double> &gainsDb)
{
    const std::vector<double> linear = linearGains(gainsDb);
    // The power coefficients hold one block of this many pair coefficients per octave, read at
    // offset k * pairs below.
    const int pairs = stepPairCount(static_cast<int>(linear.size()));
    const double volume = room.length * room.width * room.height;
    // Volume and surface of the box-shaped room, for Sabine's formula for the mean absorption.
    const double surface =
        2 * (room.length * room.width + room.length * room.height + room.width * room.height);
    std::vector<std::array<double, 7>> direct;
    for (const PlanePoint &point : audienceZonePoints(zone)) {
        // The pressures come step by step, 21 bands each, so step s and band b sit at s * 21 + b.
        const StepPressures at =
            stepPressuresAt(column, point.distance, point.height, zone.mountingHeight);
        std::array<double, 7> octaves{};
        for (int band = 0; band < 21; ++band) {
            std::complex<double> sum = 0;
            for (int s = 0; s < at.steps; ++s)
                sum += linear[static_cast<std::size_t>(s)] *
                       at.pressure[static_cast<std::size_t>(s * 21 + band)];
            // Three bands to an octave: bands 0..2 add into octave 0 and so on up to band 20 in
            // octave 6, each as the squared magnitude of the steps' complex sum.
            octaves[static_cast<std::size_t>(band / 3)] += std::norm(sum);
        }
        direct.push_back(octaves);
    }
    // Per-octave weights of the transmission indices; beta weighs the products of neighbouring
    // octaves, six for seven octaves.
    const double alpha[7] = {0.085, 0.127, 0.230, 0.233, 0.309, 0.224, 0.173};
    const double beta[6] = {0.085, 0.078, 0.065, 0.011, 0.047, 0.095};
    const double spectrum[7] = {2.9, 2.9, -0.8, -6.8, -12.8, -18.8, -24.8};
    // The thresholds, in dB, enter as powers beside the noise in each octave's share.
    const double threshold[7] = {46, 27, 12, 6.5, 7.5, 8, 12};
    // The fourteen modulation frequencies in Hz over which each octave's transmission index is
    // averaged.
    const double modulation[14] = {0.63, 0.8, 1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8, 10, 12.5};
    double reverberant[7];
    double scale[7];
    for (int k = 0; k < 7; ++k) {
        const double t = room.reverberationSeconds[static_cast<std::size_t>(k)];
        // Sabine's T = 0.161 V / (S a) solved for the mean absorption a; a longer T gives a
        // smaller a.
        const double a = 0.161 * volume / (surface * t);
        const double power = plainQuadratic(powerCoefficients.data() + k * pairs, linear);
        // The reverberant energy is four times the radiated power over the room constant S a / (1
        // - a).
        reverberant[k] = 4 * power / (surface * a / (1 - a));
        double mean = 0;
        for (const auto &point : direct)
            mean += (point[static_cast<std::size_t>(k)] + reverberant[k]) / direct.size();
        // Each octave is scaled so that its mean over the zone's points, direct plus reverberant,
        // equals the speech level plus that octave's spectrum offset.
        scale[k] = std::pow(10.0, (room.speechLevelDbA + spectrum[k]) / 10) / mean;
    }
    std::vector<double> result;
    for (const auto &point : direct) {
        double mti[7];
        double speech[7];
        double noise[7];
        for (int k = 0; k < 7; ++k) {
            speech[k] = scale[k] * (point[static_cast<std::size_t>(k)] + reverberant[k]);
            noise[k] =
                room.hasNoise ? std::pow(10.0, room.noiseDb[static_cast<std::size_t>(k)] / 10) : 0;
        }
        for (int k = 0; k < 7; ++k) {
            double masking = 0;
            // Only the octave below masks, so the lowest octave gets none.
            if (k > 0) {
                const double level = 10 * std::log10(speech[k - 1] + noise[k - 1]);
                // The masking slope in dB depends on the level of the octave below: steeper
                // between 63 and 67 dB, fixed at -10 dB from 100 dB up.
                const double amdB = level < 63    ? 0.5 * level - 65
                                    : level < 67  ? 1.8 * level - 146.9
                                    : level < 100 ? 0.5 * level - 59.8
                                                  : -10;
                masking = (speech[k - 1] + noise[k - 1]) * std::pow(10.0, amdB / 10);
            }
            const double share =
                speech[k] / (speech[k] + noise[k] + masking + std::pow(10.0, threshold[k] / 10));
            const double d = point[static_cast<std::size_t>(k)];
            const double t = room.reverberationSeconds[static_cast<std::size_t>(k)];
            double sum = 0;
            for (double f : modulation) {
                // A squared response decaying with tau = T / (6 ln 10) transfers modulation f as 1
                // / (1 + i 2 pi f tau); this is that denominator.
                const std::complex<double> decay(1, 2 * kTestPi * f * t / (6 * std::log(10.0)));
                // The direct part transfers fully and the reverberant part by 1 / decay; their
                // magnitude over the total energy, times the share, is the modulation index.
                sum += plainTi(std::abs(d + reverberant[k] / decay) / (d + reverberant[k]) * share);
            }
            mti[k] = sum / 14;
        }
        double sti = 0;
        for (int k = 0; k < 7; ++k)
            sti += alpha[k] * mti[k] - (k < 6 ? beta[k] * std::sqrt(mti[k] * mti[k + 1]) : 0);
        result.push_back(sti);
    }
    return result;
}

// Ten log of a power ratio, so 0.005 dB in the tests below is about 0.1% in power.
double decibels(double ratio)
{
    return 10 * std::log10(ratio);
}

} // namespace

// Each slot builds its own columns, rooms and evaluators.
class TestRoom : public QObject
{
    Q_OBJECT

private slots:
    void octavesAddUpToTheBandSum();
    void modulationTransferOfAnImpulseResponse();
    void columnPowerOfPistonsInTheirBaffle();
    void columnPowerOfOnePiston();
    void columnPowerConverges();
    void stiFollowsItsDefinition();
    void stiTrends();
    void qualificationBands();
    void roomProblems_data();
    void roomProblems();
    void spillSurfaces();
    void derivedEvaluatorIsANewOne_data();
    void derivedEvaluatorIsANewOne();
    void stiFitIsTheBruteForceBest();
};

void TestRoom::octavesAddUpToTheBandSum()
{
    // The octave 125 Hz starts at the 100 Hz band, and the seven octaves are the pink-noise
    // level's bands: their coefficients add up to its coefficients at every point.
    QCOMPARE(kBandFrequencies[kOctaveFirstBand], 100);
    // Seven octaves of three bands from the 100 Hz band must end at the 10 kHz band.
    QCOMPARE(kBandFrequencies[kOctaveFirstBand + kOctaveCount * kBandsPerOctave - 1], 10000);
    const PlanePower plane(coverageColumn(kArrayModels[4]));
    const std::vector<PlanePoint> points{{1.0, 1.2}, {7.3, 4.0}, {25.0, 0.0}, {0.5, 12.0}};
    const int pairs = plane.pairCount();
    std::vector<double> summed(points.size() * static_cast<std::size_t>(pairs));
    std::vector<double> octaves(summed.size() * kOctaveCount);
    // The summed coefficients are laid out point by point, pairs each; the octave ones point, then
    // octave, then pair.
    plane.coefficients(points.data(), static_cast<int>(points.size()), 2.5, summed.data());
    plane.octaveCoefficients(points.data(), static_cast<int>(points.size()), 2.5, octaves.data());
    for (std::size_t i = 0; i < points.size(); ++i)
        for (int pair = 0; pair < pairs; ++pair) {
            double sum = 0;
            for (int k = 0; k < kOctaveCount; ++k)
                sum += octaves[(i * kOctaveCount + static_cast<std::size_t>(k)) * pairs +
                               static_cast<std::size_t>(pair)];
            const double expected = summed[i * pairs + static_cast<std::size_t>(pair)];
            // Relative tolerance of 1e-12; the 1e-300 lets an expected zero pass.
            QVERIFY(std::abs(sum - expected) <= 1e-12 * std::abs(expected) + 1e-300);
        }

    // Both at once are each of the two, to the last bit.
    std::vector<double> summedTogether(summed.size());
    std::vector<double> octavesTogether(octaves.size());
    plane.coefficientsAndOctaves(points.data(), static_cast<int>(points.size()), 2.5,
                                 summedTogether.data(), octavesTogether.data());
    // == on whole vectors, so the combined call must reproduce both separate calls bit for bit.
    QVERIFY(summedTogether == summed);
    QVERIFY(octavesTogether == octaves);
}

void TestRoom::modulationTransferOfAnImpulseResponse()
{
    // A direct impulse of energy r, then an exponentially decaying squared impulse response
    // (1 - r) exp(-t / tau) / tau with tau = T / (6 ln 10) (60 dB in T); the MTF is the Fourier
    // transform of the squared response over its integral, taken here by Simpson's rule.
    const double seconds = 1.7;
    const double tau = seconds / (6 * std::log(10.0));
    const StiModel model(roomWith(seconds));
    const StiModel reference(roomWith(seconds), FieldEvaluation::reference);
    const double modulation[14] = {0.63, 0.8, 1, 1.25, 1.6, 2, 2.5, 3.15, 4, 5, 6.3, 8, 10, 12.5};
    for (double r : {0.0, 0.02, 0.3, 0.75, 1.0}) {
        double transfer[14];
        for (int f = 0; f < 14; ++f) {
            // Simpson's rule needs an even number of intervals; 100000 of them over 40 tau leave a
            // tail of about e^-40 unintegrated.
            const int steps = 100000;
            const double end = 40 * tau;
            const double h = end / steps;
            std::complex<double> integral = 0;
            for (int i = 0; i <= steps; ++i) {
                const double t = i * h;
                // Simpson weights 1, 4, 2, 4, ..., 2, 4, 1: odd nodes 4, inner even nodes 2.
                const double weight = i == 0 || i == steps ? 1 : i % 2 ? 4 : 2;
                integral += weight * std::exp(-t / tau) / tau *
                            std::polar(1.0, -2 * kTestPi * modulation[f] * t);
            }
            integral *= h / 3;
            // The direct share r transfers modulation fully and the decaying rest by the integral;
            // r = 1 gives 1 at every frequency, r = 0 the pure reverberant transfer.
            transfer[f] = std::abs(r + (1 - r) * integral);
        }
        // q scales the transfer as the speech share does in plainZoneSti.
        for (double q : {1.0, 0.93, 0.5, 0.12}) {
            double mti = 0;
            for (double m : transfer)
                mti += plainTi(q * m) / 14;
            for (int k = 0; k < kOctaveCount; ++k) {
                // The reference evaluation must match to 1e-6 and the fast one to 5e-4, in every
                // octave, since the room has the same reverberation time in all.
                QVERIFY2(std::abs(reference.referenceMti(k, r, q) - mti) < 1e-6,
                         qPrintable(QStringLiteral("r %1 q %2").arg(r).arg(q)));
                QVERIFY2(std::abs(model.mti(k, r, q) - mti) < 5e-4,
                         qPrintable(QStringLiteral("r %1 q %2: %3 against %4")
                                        .arg(r)
                                        .arg(q)
                                        .arg(model.mti(k, r, q))
                                        .arg(mti)));
            }
        }
    }
}

void TestRoom::columnPowerOfPistonsInTheirBaffle()
{
    // At 25 Hz (k a = 0.02) a piston radiates alike into its half space, and pistons in one
    // baffle plane radiate 2 pi sum over i, j of sin(k r_ij) / (k r_ij).
    const int band = bandIndexOf(25);
    // The wavenumber at 25 Hz, shared by the line and the pair below.
    const double k = 2 * kTestPi * 25 / kSpeedOfSound;
    for (double spacing : {0.5, 3.0, 7.0}) {
        const CoverageColumn column = verticalLine(4, spacing);
        double expected = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const double kr = k * spacing * std::abs(i - j);
                // The diagonal term takes the limit 1 of sin(kr)/kr at r = 0, so each piston alone
                // contributes 2 pi.
                expected += 2 * kTestPi * (i == j ? 1 : std::sin(kr) / kr);
            }
        const std::vector<double> power = bandPowerCoefficients(column, band);
        // One step gives one pair, so one coefficient.
        QCOMPARE(power.size(), std::size_t(1));
        QVERIFY2(
            std::abs(decibels(power[0] / expected)) < 0.005,
            qPrintable(
                QStringLiteral("%1 m: %2 against %3").arg(spacing).arg(power[0]).arg(expected)));
    }

    // Two steps, the lower delayed: the cross term is 2 * 2 pi sinc(k d) cos(2 pi f tau).
    CoverageColumn pair = verticalLine(2, 5.0);
    // Driver 0 stays in step 0, delayed 7 ms, and driver 1 moves to the undelayed step 1; 7 ms at
    // 25 Hz is 0.175 of a cycle, which the cosine takes in.
    pair.stepDelaysMs = {7.0, 0.0};
    pair.drivers[1].step = 1;
    const std::vector<double> coefficients = bandPowerCoefficients(pair, band);
    // Pairs (0,0), (0,1), (1,1): index 1 is the cross term, carrying the factor 2 of both orders.
    QCOMPARE(coefficients.size(), std::size_t(3));
    const double kd = k * 5.0;
    const double cross = 2 * 2 * kTestPi * std::sin(kd) / kd * std::cos(2 * kTestPi * 25 * 0.007);
    // Each diagonal term is one piston alone: 2 pi, within 0.1%.
    QVERIFY(std::abs(coefficients[0] / (2 * kTestPi) - 1) < 1e-3);
    QVERIFY(std::abs(coefficients[2] / (2 * kTestPi) - 1) < 1e-3);
    QVERIFY2(std::abs(coefficients[1] - cross) < 1e-3 * std::abs(cross),
             qPrintable(QStringLiteral("%1 against %2").arg(coefficients[1]).arg(cross)));
}

void TestRoom::columnPowerOfOnePiston()
{
    // A baffled piston radiates (4 pi / (k a)^2) (1 - J1(2 k a) / (k a)) relative to its axis,
    // tilted or not; its octave is the sum of its three bands.
    for (double tilt : {0.0, -12.0}) {
        const CoverageColumn column = singleDriver(tilt);
        const std::vector<double> octaves = columnPowerCoefficients(column);
        // One step, so one coefficient per octave.
        QCOMPARE(octaves.size(), std::size_t(kOctaveCount));
        for (int octave = 0; octave < kOctaveCount; ++octave) {
            double expected = 0;
            for (int b = 0; b < 3; ++b) {
                const double ka = 2 * kTestPi *
                                  kBandFrequencies[kOctaveFirstBand + 3 * octave + b] /
                                  kSpeedOfSound * kPistonRadius;
                // Each of the octave's three bands adds the closed form at its own k a; the tilt
                // must not change the sum.
                expected += 4 * kTestPi / (ka * ka) * (1 - besselJ1(2 * ka) / ka);
            }
            QVERIFY2(
                std::abs(decibels(octaves[static_cast<std::size_t>(octave)] / expected)) < 0.002,
                qPrintable(
                    QStringLiteral("%1 Hz, tilt %2").arg(kOctaveFrequencies[octave]).arg(tilt)));
        }
    }
}

void TestRoom::columnPowerConverges()
{
    // Half as many nodes again in both directions change the power of the largest column by less
    // than a
    // hundredth of a dB (the goal is 0.05 dB of the converged integral), at the top band, where
    // the integrand oscillates most, and at 1 kHz.
    const int code = 5;
    const CoverageColumn column = coverageColumn(kArrayModels[code]);
    const int steps = kArrayModels[code].stepCount;
    for (int frequency : {1000, 10000}) {
        const int band = bandIndexOf(frequency);
        const std::vector<double> coarse = bandPowerCoefficients(column, band);
        const std::vector<double> fine = bandPowerCoefficients(column, band, 1.5);
        QCOMPARE(coarse.size(), std::size_t(stepPairCount(steps)));
        // Three steered gain sets; the power each gives through the quadratic form must agree
        // within 0.01 dB between the two integrations.
        for (const std::vector<double> &gains :
             {gainsOf(code, 0, 100, 0), gainsOf(code, 25, 50, -1), gainsOf(code, 10, 80, 0.7)}) {
            const std::vector<double> linear = linearGains(gains);
            const double a = plainQuadratic(coarse.data(), linear);
            const double b = plainQuadratic(fine.data(), linear);
            QVERIFY2(
                std::abs(decibels(a / b)) < 0.01,
                qPrintable(QStringLiteral("%1 Hz: %2 dB").arg(frequency).arg(decibels(a / b))));
        }
    }
}

void TestRoom::stiFollowsItsDefinition()
{
    // The fast evaluation within 0.002 of the definition evaluated plainly, with noise that
    // masks and without, at a raked zone.
    const int code = 3;
    const CoverageColumn column = coverageColumn(kArrayModels[code]);
    const std::vector<double> power = columnPowerCoefficients(column);
    const AudienceZone zone = zoneOf(4, 18, 1.2, 2.0, 3);
    // Noise 0 only switches noise on; the octave levels and reverberation times are then set one
    // by one.
    Room noisy = roomWith(1.8, 0, 75);
    noisy.noiseDb = {{62, 58, 50, 45, 40, 35, 30}};
    noisy.reverberationSeconds = {{2.9, 2.6, 2.2, 2.0, 1.8, 1.5, 1.1}};
    for (const Room &room : {roomWith(2.5), noisy}) {
        const RoomEvaluator evaluator(column, power, zone, room);
        for (const std::vector<double> &gains :
             {gainsOf(code, 0, 100, 0), gainsOf(code, 20, 60, 0.5)}) {
            // The plain evaluation uses the same power coefficients, so only the STI evaluation
            // itself is compared.
            const std::vector<double> plain = plainZoneSti(column, zone, room, power, gains);
            const RoomFigures figures = evaluator.figures(gains);
            QCOMPARE(figures.points.size(), plain.size());
            double lowest = 1;
            double largestError = 0;
            for (std::size_t i = 0; i < plain.size(); ++i) {
                largestError = std::max(largestError, std::abs(figures.points[i].sti - plain[i]));
                lowest = std::min(lowest, figures.points[i].sti);
            }
            QVERIFY2(largestError < 0.002, qPrintable(QString::number(largestError)));
            // stiMin must be exactly the lowest point STI.
            QCOMPARE(figures.stiMin, lowest);
            // Both rooms keep the lowest STI away from 0 and 1.
            QVERIFY(figures.stiMin > 0.2 && figures.stiMin < 0.9);
        }
    }
}

void TestRoom::stiTrends()
{
    // Lower as the room reverberates longer or gets noisier; higher as the speech gets louder,
    // until the masking of the octaves above takes over.
    const int code = 1;
    const CoverageColumn column = coverageColumn(kArrayModels[code]);
    const std::vector<double> power = columnPowerCoefficients(column);
    const AudienceZone zone;
    const std::vector<double> gains = gainsOf(code, 0, 100, 0);
    const auto lowest = [&](const Room &room) {
        return RoomEvaluator(column, power, zone, room).figures(gains).stiMin;
    };
    // 2 lies above any STI, so the first room always passes.
    double previous = 2;
    for (double seconds : {0.8, 1.5, 2.5, 4.0, 8.0}) {
        const double sti = lowest(roomWith(seconds));
        QVERIFY2(sti < previous, qPrintable(QStringLiteral("%1 s: %2").arg(seconds).arg(sti)));
        previous = sti;
    }
    previous = lowest(roomWith(2.5));
    for (double noise : {30.0, 45.0, 55.0, 65.0, 75.0}) {
        const double sti = lowest(roomWith(2.5, noise));
        QVERIFY2(sti < previous, qPrintable(QStringLiteral("%1 dB: %2").arg(noise).arg(sti)));
        previous = sti;
    }
    // Speech levels rise only to 60 dB(A) here; 110 against 80 below shows masking taking over,
    // where louder is worse.
    previous = 0;
    for (double speech : {40.0, 50.0, 60.0}) {
        const double sti = lowest(roomWith(2.5, 45, speech));
        QVERIFY2(sti > previous, qPrintable(QStringLiteral("%1 dB(A): %2").arg(speech).arg(sti)));
        previous = sti;
    }
    QVERIFY(lowest(roomWith(2.5, 45, 110)) < lowest(roomWith(2.5, 45, 80)));
}

void TestRoom::qualificationBands()
{
    const struct
    {
        double sti;
        const char *band;
    } cases[] = {{1.0, "A+"}, {0.76, "A+"}, {0.759, "A"}, {0.72, "A"}, {0.68, "B"},  {0.679, "C"},
                 {0.60, "D"}, {0.52, "F"},  {0.40, "I"},  {0.36, "J"}, {0.359, "U"}, {0.0, "U"}};
    for (const auto &each : cases)
        QCOMPARE(QString::fromLatin1(stiQualification(each.sti)), QString::fromLatin1(each.band));
}

void TestRoom::roomProblems_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<AudienceZone>("zone");
    QTest::addColumn<QString>("problem"); // a part of the text; empty: fine
    const AudienceZone zone;
    Room shortReverberation = roomWith(2.5);
    // Octave index 2 is the 500 Hz octave, counting from 125 Hz, as the expected text says.
    shortReverberation.reverberationSeconds[2] = 0.3;
    // 121 dB noise in every octave lies outside the accepted noise levels.
    Room noisy = roomWith(2.5, 121);
    Room notANumber = roomWith(2.5);
    notANumber.width = std::numeric_limits<double>::quiet_NaN();
    Room small = roomWith(1.0);
    small.length = 26;
    small.width = 5;
    small.height = 7;
    Room low = roomWith(2.5);
    low.height = 6;
    Room tooLong = roomWith(2.5);
    tooLong.length = 101;
    // Speech at 39 dB(A) is refused as too low.
    Room quiet = roomWith(2.5, -1, 39);
    QTest::newRow("README room") << roomWith(2.5) << zone << QString();
    QTest::newRow("noise and speech") << roomWith(2.5, 50, 85) << zone << QString();
    QTest::newRow("small room") << small << zone << QString();
    // A near distance of 5 m beyond the far distance of 4 m is reported.
    QTest::newRow("bad zone") << roomWith(2.5) << zoneOf(5, 4, 1.2, 1.2, 2.5)
                              << QStringLiteral("near distance");
    QTest::newRow("not a number") << notANumber << zone << QStringLiteral("finite");
    QTest::newRow("too long") << tooLong << zone << QStringLiteral("100 m");
    QTest::newRow("reverberation") << roomWith(21) << zone << QStringLiteral("0.1 s to 20 s");
    QTest::newRow("noise") << noisy << zone << QStringLiteral("noise levels");
    QTest::newRow("speech") << quiet << zone << QStringLiteral("speech level");
    QTest::newRow("zone beyond the rear wall")
        << small << zoneOf(3, 27, 1.2, 1.2, 2.5) << QStringLiteral("inside the room");
    QTest::newRow("ears at the ceiling")
        << small << zoneOf(3, 25, 1.2, 7, 2.5) << QStringLiteral("below the ceiling");
    QTest::newRow("column under the ceiling")
        << low << zoneOf(3, 25, 1.2, 1.2, 2.0) << QStringLiteral("does not fit");
    QTest::newRow("too short")
        << shortReverberation << zone
        << QStringLiteral(
               "reverberation time 0.3 s at 500 Hz is too short for a room of this size");
}

void TestRoom::roomProblems()
{
    QFETCH(Room, room);
    QFETCH(AudienceZone, zone);
    QFETCH(QString, problem);
    // Every row is judged against model 5's column.
    const std::string text = roomProblem(room, zone, coverageColumn(kArrayModels[5]));
    // The text must be one line, whatever the problem.
    QVERIFY(text.find('\n') == std::string::npos);
    if (problem.isEmpty())
        QCOMPARE(QString::fromStdString(text), QString());
    else
        QVERIFY2(QString::fromStdString(text).contains(problem), text.c_str());
}

void TestRoom::spillSurfaces()
{
    Room room = roomWith(2.5);
    room.length = 20.05; // the rear wall off the grid: the ceiling ends at 20.0 m
    room.height = 3;
    const std::vector<PlanePoint> points = spillPoints(room);
    // The ceiling from 0.5 m to 20.0 m and the rear wall from 0 to 3 m; the counts fit a 0.1 m
    // spacing: (20.0 - 0.5) / 0.1 + 1 = 196 and 3 / 0.1 + 1 = 31.
    QCOMPARE(points.size(), std::size_t(196 + 31));
    QCOMPARE(points.front().distance, 0.5);
    QCOMPARE(points.front().height, 3.0);
    QCOMPARE(points[195].distance, 20.0);
    // The rear wall's points sit at the true length 20.05 m, starting at the floor.
    QCOMPARE(points[196].distance, 20.05);
    QCOMPARE(points[196].height, 0.0);
    QCOMPARE(points.back().height, 3.0);

    // A column aimed at the ceiling spills more than one aimed at the audience.
    const AudienceZone zone;
    const Room hall = roomWith(2.5);
    // Built from the model code; balance -1 and +1 over the full focal range give the two aims
    // compared.
    const RoomEvaluator evaluator(4, zone, hall);
    const double down = evaluator.figures(gainsOf(4, 0, 100, -1)).spillDb;
    const double up = evaluator.figures(gainsOf(4, 0, 100, 1)).spillDb;
    QVERIFY2(up > down, qPrintable(QStringLiteral("%1 against %2").arg(up).arg(down)));
}

void TestRoom::derivedEvaluatorIsANewOne_data()
{
    QTest::addColumn<AudienceZone>("zone");
    QTest::addColumn<Room>("room");
    const AudienceZone zone = zoneOf(4, 18, 1.2, 2.0, 3);
    Room noisy = roomWith(1.8, 40, 75);
    noisy.reverberationSeconds[3] = 2.4;
    Room smaller = roomWith(2.5);
    smaller.length = 20;
    smaller.height = 8;
    Room wider = roomWith(2.5); // the width moves no spill surface, but changes the acoustics
    wider.width = 35;
    // Each row changes one kind of input from the evaluator derived from, the first nothing and
    // the last everything.
    QTest::newRow("same zone and room") << zone << roomWith(2.5);
    QTest::newRow("reverberation, noise, speech level") << zone << noisy;
    QTest::newRow("width") << zone << wider;
    QTest::newRow("length and height") << zone << smaller;
    QTest::newRow("zone") << zoneOf(6, 30, 1.2, 1.2, 3) << roomWith(2.5);
    QTest::newRow("mounting height") << zoneOf(4, 18, 1.2, 2.0, 4.5) << roomWith(2.5);
    QTest::newRow("everything") << zoneOf(2, 15, 1.0, 1.0, 2) << smaller;
}

void TestRoom::derivedEvaluatorIsANewOne()
{
    // Whatever a derived evaluator keeps from the one before it, its figures are bit for bit
    // those of an evaluator built anew for the same column, zone and room.
    QFETCH(AudienceZone, zone);
    QFETCH(Room, room);
    const int code = 2;
    const CoverageColumn column = coverageColumn(kArrayModels[code]);
    const std::vector<double> power = columnPowerCoefficients(column);
    const RoomEvaluator before(column, power, zoneOf(4, 18, 1.2, 2.0, 3), roomWith(2.5));
    // Built from before with the new zone and room; whatever it reuses, it must end up the same as
    // anew.
    const RoomEvaluator derived(before, zone, room);
    const RoomEvaluator anew(column, power, zone, room);
    QCOMPARE(derived.points().size(), anew.points().size());
    QCOMPARE(derived.spillPointCount(), anew.spillPointCount());
    for (const std::vector<double> &gains :
         {gainsOf(code, 0, 100, 0), gainsOf(code, 20, 60, 0.5), gainsOf(code, 5, 90, -0.8)}) {
        const RoomFigures a = derived.figures(gains);
        const RoomFigures b = anew.figures(gains);
        // == rather than QCOMPARE, which forgives the last bits of a double
        QVERIFY(a.stiMin == b.stiMin && a.stiMean == b.stiMean);
        QVERIFY(a.intelligibleShare == b.intelligibleShare && a.spillDb == b.spillDb);
        QCOMPARE(a.points.size(), b.points.size());
        for (std::size_t i = 0; i < a.points.size(); ++i)
            QVERIFY(a.points[i].sti == b.points[i].sti && a.points[i].mti == b.points[i].mti);
        // The audience levels must match too, and equal those of an AudienceEvaluator for the zone
        // alone, so the room adds nothing to them.
        QCOMPARE(derived.audience().levelsDb(gains), anew.audience().levelsDb(gains));
        // and the zone's levels are those of the zone alone
        const AudienceEvaluator alone(column, zone);
        QCOMPARE(anew.audience().levelsDb(gains), alone.levelsDb(gains));
        QVERIFY(anew.audience().spreadDb(gains) == alone.spreadDb(gains));
    }
}

void TestRoom::stiFitIsTheBruteForceBest()
{
    // Every state evaluated in full, in the fit's order: the best is the highest lowest STI,
    // then the smaller spread, then the first; with a spill limit only the states within it.
    const int code = 0;
    const AudienceZone zone = zoneOf(10, 10.4, 1.2, 1.2, 2.5);
    Room room = roomWith(3.2, 35);
    room.length = 12;
    room.height = 6;
    const RoomEvaluator evaluator(code, zone, room);

    struct Evaluated
    {
        double sti;
        double spread;
        double spill;
        int focalMin;
        int focalMax;
        int balance; // hundredths
    };
    std::vector<Evaluated> states;
    const int steps = kArrayModels[code].stepCount;
    const int count = static_cast<int>(evaluator.points().size());
    // Sized for the largest step count so any model fits; only the first steps entries are used.
    double gains[kMaxStepCount];
    double products[stepPairCount(kMaxStepCount)];
    // 26 focal minima, 51 focal maxima and 201 balances: 266526 states, in the fit's order, focal
    // minimum outermost.
    for (int focalMin = 0; focalMin <= 25; ++focalMin)
        for (int focalMax = 50; focalMax <= 100; ++focalMax)
            for (int k = -100; k <= 100; ++k) {
                computeStepGains(steps, focalMin, focalMax, k / 100.0, gains);
                stepPairProducts(gains, steps, products);
                // The calibration depends on the whole state's products and serves every point's
                // STI and the spill.
                const StiCalibration calibration = evaluator.calibration(products);
                double lowestSti = 1;
                // Starts at infinity so the first point's power always replaces it.
                double lowest = std::numeric_limits<double>::infinity();
                double highest = 0;
                for (int i = 0; i < count; ++i) {
                    lowestSti = std::min(lowestSti, evaluator.pointSti(products, i, calibration));
                    lowest = std::min(lowest, evaluator.audience().power(products, i));
                    highest = std::max(highest, evaluator.audience().power(products, i));
                }
                // spreadFromPowers turns the lowest and highest audience power into the spread the
                // fit compares.
                states.push_back({lowestSti, spreadFromPowers(lowest, highest),
                                  evaluator.spillDb(products, calibration), focalMin, focalMax, k});
            }
    const auto bruteForce = [&states](double limit) {
        const Evaluated *found = nullptr;
        // Strict > on STI and < on spread keep the earliest of equal states, so ties go to the
        // first in this order.
        for (const Evaluated &state : states)
            if (state.spill <= limit && (found == nullptr || state.sti > found->sti ||
                                         (state.sti == found->sti && state.spread < found->spread)))
                found = &state;
        return found;
    };
    std::vector<double> spillValues;
    for (const Evaluated &state : states)
        spillValues.push_back(state.spill);
    std::sort(spillValues.begin(), spillValues.end());

    const double inf = std::numeric_limits<double>::infinity();
    // No limit, then the spill a third of the way up the sorted list, which leaves roughly a third
    // of the states in.
    for (double limit : {inf, spillValues[spillValues.size() / 3]}) {
        const Evaluated *expected = bruteForce(limit);
        QVERIFY(expected != nullptr);
        RoomFitOptions options;
        options.maxSpillDb = limit;
        const RoomFit fit = fitRoom(evaluator, code, options);
        QVERIFY(fit.state.complete);
        QCOMPARE(fit.state.focalMin, expected->focalMin);
        QCOMPARE(fit.state.focalMax, expected->focalMax);
        // The brute force counts balance in hundredths; the fit's state gives it as a fraction.
        QCOMPARE(fit.state.balance, expected->balance / 100.0);
        QCOMPARE(fit.figures.stiMin, expected->sti);
        QCOMPARE(fit.state.spreadDb, expected->spread);
        QVERIFY(fit.figures.spillDb <= limit);
    }
    // The spread objective under the same limit: the smallest spread among the states within it.
    RoomFitOptions bySpread;
    bySpread.objective = FitObjective::spread;
    bySpread.maxSpillDb = spillValues[spillValues.size() / 3];
    // The smallest spread among the states within the limit, whatever their STI.
    double smallest = inf;
    for (const Evaluated &state : states)
        if (state.spill <= bySpread.maxSpillDb)
            smallest = std::min(smallest, state.spread);
    const RoomFit spreadFit = fitRoom(evaluator, code, bySpread);
    QVERIFY(spreadFit.state.complete);
    QCOMPARE(spreadFit.state.spreadDb, smallest);
    QVERIFY(spreadFit.figures.spillDb <= bySpread.maxSpillDb);

    // No state within the limit: said so, for both objectives.
    for (FitObjective objective : {FitObjective::sti, FitObjective::spread}) {
        RoomFitOptions impossible;
        impossible.objective = objective;
        // One dB below the smallest spill of any state, so no state qualifies; the fit must say so
        // rather than return a state.
        impossible.maxSpillDb = spillValues.front() - 1;
        const RoomFit none = fitRoom(evaluator, code, impossible);
        QVERIFY(!none.state.complete);
        QVERIFY(none.noneWithinSpill);
    }
}

QTEST_APPLESS_MAIN(TestRoom)

#include "test_room.moc"
