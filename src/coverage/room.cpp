/*
 * Checks a room, predicts speech intelligibility (STI) over an audience zone and searches the
 * steering states for the best one. A Sabine reverberation model per octave feeds StiModel, which
 * turns a point's direct power into per-octave modulation transfer and STI. RoomEvaluator first
 * precomputes quadratic coefficients for every zone point and every spill surface point. After
 * that, figures for any step gains need only the pair products of the gains and a few dot
 * products. The fit walks the grid of focal ranges and balances, either maximising the lowest STI
 * by branch and bound or leaving the spread search to fitAudience with a spill limit.
 * Reverberation tables are cached across evaluators behind a mutex.
 */
#include "coverage/room.h"

#include "core/cnumericlocale.h"
#include "core/steering.h"
#include "coverage/columnpower.h"
#include "coverage/twohalves.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <deque>
#include <memory>
#include <mutex>

namespace {

// The intensity falls by a factor of 10^6 = e^(6 ln 10) in T seconds, so T / (6 ln 10) is its
// exponential time constant.
constexpr double kLn10 = 2.302585092994046;

// The MTI tables: the direct share r and the signal share q, each 0..1 in this many steps.
constexpr int kTableSteps = 128;
// The grid includes both ends, giving 129 values per axis and 129 × 129 = 16641 floats per table.
constexpr int kTableSide = kTableSteps + 1;
constexpr std::size_t kTableSize = static_cast<std::size_t>(kTableSide) * kTableSide;

// The STI at which speech counts as intelligible in the figures' share.
constexpr double kIntelligibleSti = 0.50;

// A value in 0..1 (anything else, not-a-number included, at the nearer end).
double unitClamped(double value)
{
    // Written with !(value > 0) so that NaN lands at 0: -0.2 gives 0 and 1.3 gives 1.
    return !(value > 0) ? 0 : value > 1 ? 1 : value;
}

std::string formatted(const char *format, double value)
{
    std::string text;
    appendFormatted(text, format, value);
    return text;
}

// Starts from 0, so an empty column, or one with only negative heights, gives 0.
double highestDriver(const CoverageColumn &column)
{
    double top = 0;
    for (const CoverageDriver &driver : column.drivers)
        top = std::max(top, driver.z);
    return top;
}

// |r + (1 - r) / (1 + j 2 pi F T / (6 ln 10))|: the modulation transfer of a direct impulse of
// share r followed by an exponential decay of 60 dB in T seconds (the squared impulse response's
// Fourier transform at F over its integral).
double reverberantModulation(double directShare, double reverberationSeconds, double modulationHz)
{
    // For F = 1 Hz and T = 1 s, omegaTau = 2π / 13.82 ≈ 0.455, so r = 0 gives |1 / (1 + 0.455j)| ≈
    // 0.91.
    const double omegaTau = 2 * kPi * modulationHz * reverberationSeconds / (6 * kLn10);
    return std::abs(directShare + (1 - directShare) / std::complex<double>(1, omegaTau));
}

// Sabine's mean absorption of octave k: 0.161 V / (S T_k).
double sabineAbsorption(const Room &room, std::size_t octave)
{
    const double volume = room.length * room.width * room.height;
    const double surface =
        2 * (room.length * room.width + room.length * room.height + room.width * room.height);
    // For a 10 × 10 × 3 m room, V = 300 and S = 320, so T = 1 s gives 0.161 × 300 / 320 ≈ 0.151.
    return 0.161 * volume / (surface * room.reverberationSeconds[octave]);
}

} // namespace

std::string roomProblem(const Room &room, const AudienceZone &zone, const CoverageColumn &column)
{
    // The first problem found is returned, and an empty string means the room can be evaluated.
    const std::string zoneProblem = audienceZoneProblem(zone);
    if (!zoneProblem.empty())
        return zoneProblem;
    bool finite = std::isfinite(room.length) && std::isfinite(room.width) &&
                  std::isfinite(room.height) && std::isfinite(room.speechLevelDbA);
    for (int k = 0; k < kOctaveCount; ++k)
        finite = finite && std::isfinite(room.reverberationSeconds[static_cast<std::size_t>(k)]) &&
                 (!room.hasNoise || std::isfinite(room.noiseDb[static_cast<std::size_t>(k)]));
    // Finiteness is checked before the ranges because every comparison with NaN is false, so NaN
    // would pass the range tests.
    if (!finite)
        return "every value of the room must be a finite number";
    if (room.length < kMinRoomLength || room.length > kMaxRoomLength ||
        room.width < kMinRoomLength || room.width > kMaxRoomLength ||
        room.height < kMinRoomHeight || room.height > kMaxRoomHeight)
        return "the room must be 2 m to 100 m long and wide and 2.5 m to 30 m high";
    for (double seconds : room.reverberationSeconds)
        if (seconds < kMinReverberationTime || seconds > kMaxReverberationTime)
            return "reverberation times must be from 0.1 s to 20 s";
    if (room.hasNoise)
        for (double level : room.noiseDb)
            if (level < kMinNoiseLevel || level > kMaxNoiseLevel)
                return "noise levels must be from 0 dB to 120 dB";
    if (room.speechLevelDbA < kMinSpeechLevel || room.speechLevelDbA > kMaxSpeechLevel)
        return "the speech level must be from 40 dB(A) to 110 dB(A)";
    if (zone.farMetres > room.length)
        return "the audience zone (to " + formatted("%g", zone.farMetres) +
               " m) must end inside the room (" + formatted("%g", room.length) + " m long)";
    if (std::max(zone.listeningHeight, zone.farListeningHeight) >= room.height)
        return "the listeners' ears must be below the ceiling (" + formatted("%g", room.height) +
               " m)";
    // The column's top is its mounting height plus its highest driver.
    const double top = zone.mountingHeight + highestDriver(column);
    if (top > room.height)
        return "the column (up to " + formatted("%.2f", top) +
               " m) does not fit under the ceiling (" + formatted("%g", room.height) + " m)";
    for (int k = 0; k < kOctaveCount; ++k)
        if (!(sabineAbsorption(room, static_cast<std::size_t>(k)) < 1))
            return "reverberation time " +
                   formatted("%g", room.reverberationSeconds[static_cast<std::size_t>(k)]) +
                   " s at " + std::to_string(kOctaveFrequencies[k]) +
                   " Hz is too short for a room of this size";
    return {};
}

double auditoryMaskingDb(double levelDb)
{
    // The pieces meet at 63 dB (-33.5) and at 67 dB (-26.3).
    if (levelDb < 63)
        return 0.5 * levelDb - 65;
    if (levelDb < 67)
        return 1.8 * levelDb - 146.9;
    if (levelDb < 100)
        return 0.5 * levelDb - 59.8;
    return -10;
}

// With L = 10 log10 I, 10^((a L + b) / 10) = 10^(b / 10) I^a, so I 10^(amdB / 10) is
// 10^(-6.5) I^1.5, 10^(-14.69) I^2.8, 10^(-5.98) I^1.5 or 0.1 I over the four ranges of L.
double maskingIntensity(double intensity)
{
    // The statics are computed once. The breakpoints are compared as intensities, so no logarithm
    // is needed per call; 1e10 is 100 dB.
    static const double lowFactor = std::pow(10.0, -6.5);
    static const double steepFactor = std::pow(10.0, -14.69);
    static const double highFactor = std::pow(10.0, -5.98);
    static const double level63 = std::pow(10.0, 6.3);
    static const double level67 = std::pow(10.0, 6.7);
    // A non-positive or NaN intensity masks nothing.
    if (!(intensity > 0))
        return 0;
    if (intensity < level63)
        return lowFactor * intensity * std::sqrt(intensity);
    if (intensity < level67)
        return steepFactor * std::pow(intensity, 2.8);
    if (intensity < 1e10)
        return highFactor * intensity * std::sqrt(intensity);
    return 0.1 * intensity;
}

double transmissionIndex(double modulation)
{
    if (!(modulation > 0))
        return 0;
    // Returning early for m ≥ 1 avoids dividing by zero in the next step.
    if (modulation >= 1)
        return 1;
    const double snr = 10 * std::log10(modulation / (1 - modulation));
    // The modulation becomes an apparent signal-to-noise ratio, clipped to ±15 dB and mapped onto
    // 0..1. m = 0.5 gives 0 dB and 0.5; m = 0.9 gives 9.54 dB and 0.818.
    return (std::min(15.0, std::max(-15.0, snr)) + 15) / 30;
}

double stiFromMti(const OctaveValues &mti)
{
    double sti = 0;
    for (std::size_t k = 0; k < mti.size(); ++k)
        sti += kMaleAlpha[k] * mti[k];
    for (std::size_t k = 0; k + 1 < mti.size(); ++k)
        sti -= kMaleBeta[k] * std::sqrt(mti[k] * mti[k + 1]);
    return sti;
}

const char *stiQualification(double sti)
{
    static const char *const bands[] = {"A+", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    // Band i starts at 0.76 - 0.04 i; compared in hundredths, so that 0.72 is A exactly.
    for (int i = 0; i < 11; ++i)
        if (sti * 100 >= 76 - 4 * i - 1e-9)
            return bands[i];
    return "U";
}

namespace {

// The MTI of one reverberation time over the (r, q) grid: the mean transmission index of the 14
// modulation frequencies, row by row of r.
std::vector<float> computeMtiTable(double reverberationSeconds)
{
    // Entry i × 129 + j holds direct share i/128 and signal share j/128. The modulations of a row
    // depend only on r, so they are computed once per row and then scaled by each q.
    std::vector<float> table(kTableSize);
    for (int i = 0; i < kTableSide; ++i) {
        const double r = static_cast<double>(i) / kTableSteps;
        double modulation[kModulationFrequencyCount];
        for (int f = 0; f < kModulationFrequencyCount; ++f)
            modulation[f] =
                reverberantModulation(r, reverberationSeconds, kModulationFrequencies[f]);
        for (int j = 0; j < kTableSide; ++j) {
            const double q = static_cast<double>(j) / kTableSteps;
            double sum = 0;
            for (double m : modulation)
                sum += transmissionIndex(q * m);
            table[static_cast<std::size_t>(i * kTableSide + j)] =
                static_cast<float>(sum / kModulationFrequencyCount);
        }
    }
    return table;
}

// The table of a reverberation time, computed once and shared while it is in use: most of a
// room evaluation's set-up is these tables (tens of milliseconds for seven times), and a room
// changed in anything but its times (its size, noise or speech level), or the same room's next
// evaluator, needs the same ones. The last kKeptTables times asked for are kept (66 KB each).
std::shared_ptr<const std::vector<float>> mtiTable(double reverberationSeconds)
{
    // The mutex guards the deque, and the newest entry sits at the front. Lookups use exact double
    // equality. A table dropped from the deque stays alive while any evaluator still holds its
    // pointer.
    constexpr std::size_t kKeptTables = 64;
    static std::mutex mutex;
    static std::deque<std::pair<double, std::shared_ptr<const std::vector<float>>>> kept;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        for (const auto &entry : kept)
            if (entry.first == reverberationSeconds)
                return entry.second;
    }
    // Computed outside the lock, so that threads that need other times do not wait; two threads
    // that need the same new time compute the same table.
    auto table = std::make_shared<const std::vector<float>>(computeMtiTable(reverberationSeconds));
    const std::lock_guard<std::mutex> lock(mutex);
    // When two threads compute the same new time, both insert it. Lookups then return the front
    // match.
    kept.emplace_front(reverberationSeconds, table);
    if (kept.size() > kKeptTables)
        kept.pop_back();
    return table;
}

} // namespace

StiModel::StiModel(const Room &room, FieldEvaluation evaluation)
    : used(room), reference(evaluation == FieldEvaluation::reference)
{
    // Volume and surface are computed as in sabineAbsorption, which roomProblem has already
    // required to be below 1.
    roomVolume = room.length * room.width * room.height;
    roomSurface =
        2 * (room.length * room.width + room.length * room.height + room.width * room.height);
    for (std::size_t k = 0; k < kOctaveCount; ++k) {
        meanAbsorption[k] = sabineAbsorption(room, k);
        // The room constant S a / (1 - a): with S = 320 and a = 0.151, it is about 56.9 m².
        constant[k] = roomSurface * meanAbsorption[k] / (1 - meanAbsorption[k]);
        speechIntensity[k] = std::pow(10.0, (room.speechLevelDbA + kMaleSpeechSpectrumDb[k]) / 10);
        // Without noise, the noise intensity is 0, so only masking and the reception threshold
        // limit the signal share.
        noiseIntensity[k] = room.hasNoise ? std::pow(10.0, room.noiseDb[k] / 10) : 0;
        thresholdIntensity[k] = std::pow(10.0, kReceptionThresholdDb[k] / 10);
    }
    // The reference mode computes every MTI exactly and takes no tables.
    if (reference)
        return;
    for (std::size_t k = 0; k < kOctaveCount; ++k)
        tables[k] = mtiTable(room.reverberationSeconds[k]);
}

// This is the same average a table entry holds, but at the exact r and q.
double StiModel::referenceMti(int octave, double directShare, double signalShare) const
{
    double sum = 0;
    for (double frequency : kModulationFrequencies)
        sum += transmissionIndex(
            signalShare *
            reverberantModulation(directShare,
                                  used.reverberationSeconds[static_cast<std::size_t>(octave)],
                                  frequency));
    return sum / kModulationFrequencyCount;
}

double StiModel::mti(int octave, double directShare, double signalShare) const
{
    if (reference)
        return referenceMti(octave, directShare, signalShare);
    const float *table = tables[static_cast<std::size_t>(octave)]->data();
    // Both shares are clamped into 0..1 before scaling to grid units.
    const double r = unitClamped(directShare) * kTableSteps;
    const double q = unitClamped(signalShare) * kTableSteps;
    // The cell index stops at 127, so a share of exactly 1 uses the last cell with weight 1 on its
    // upper edge. Index 128 stays inside the table.
    const int i = std::min(static_cast<int>(r), kTableSteps - 1);
    const int j = std::min(static_cast<int>(q), kTableSteps - 1);
    const double fr = r - i;
    const double fq = q - j;
    const float *low = table + i * kTableSide + j;
    const float *high = low + kTableSide;
    // Bilinear interpolation between the four grid values around (r, q).
    return (1 - fr) * ((1 - fq) * low[0] + fq * low[1]) + fr * ((1 - fq) * high[0] + fq * high[1]);
}

StiCalibration StiModel::calibration(const OctaveValues &columnPower,
                                     const OctaveValues &zoneDirect) const
{
    StiCalibration result;
    for (std::size_t k = 0; k < kOctaveCount; ++k) {
        // The reverberant energy per octave is 4 W / R, with W given by the column's power.
        result.reverberant[k] = 4 * columnPower[k] / constant[k];
        const double energy = zoneDirect[k] + result.reverberant[k];
        // The scale maps the zone's mean energy (mean direct plus reverberant) onto the speech
        // intensity. A point's speech level is therefore relative to the zone mean. An octave
        // without energy gets a scale of 0.
        result.speechScale[k] = energy > 0 ? speechIntensity[k] / energy : 0;
        // This is a sum of the octaves' zone-mean direct powers, which spillDb and the spill
        // limits compare against.
        result.zoneDirectMean += zoneDirect[k];
    }
    return result;
}

void StiModel::octaveMtis(const double *direct, const StiCalibration &calibration,
                          OctaveValues &mtis) const
{
    OctaveValues speech;
    OctaveValues directShare;
    // Speech is needed for every octave before the second loop, because each octave is masked by
    // the one below.
    for (std::size_t k = 0; k < kOctaveCount; ++k) {
        const double energy = direct[k] + calibration.reverberant[k];
        speech[k] = calibration.speechScale[k] * energy;
        directShare[k] = energy > 0 ? direct[k] / energy : 0;
    }
    for (std::size_t k = 0; k < kOctaveCount; ++k) {
        // Masking by the octave below (none for the lowest).
        const double masking = k == 0 ? 0 : maskingIntensity(speech[k - 1] + noiseIntensity[k - 1]);
        const double signalShare =
            speech[k] / (speech[k] + noiseIntensity[k] + masking + thresholdIntensity[k]);
        mtis[k] = mti(static_cast<int>(k), directShare[k], signalShare);
    }
}

PointSti StiModel::at(const double *direct, const StiCalibration &calibration) const
{
    PointSti result;
    octaveMtis(direct, calibration, result.mti);
    result.sti = stiFromMti(result.mti);
    return result;
}

// Same as at, but keeps no per-octave values. The search calls this in its inner loop.
double StiModel::stiAt(const double *direct, const StiCalibration &calibration) const
{
    OctaveValues mtis;
    octaveMtis(direct, calibration, mtis);
    return stiFromMti(mtis);
}

std::vector<PlanePoint> spillPoints(const Room &room)
{
    std::vector<PlanePoint> points;
    // Tenths of a metre; a length within a tenth of a millimetre of the grid counts as on it.
    const int lastDistance = static_cast<int>(std::floor(room.length * 10 + 1e-3));
    const int lastHeight = static_cast<int>(std::floor(room.height * 10 + 1e-3));
    for (int i = 5; i <= lastDistance; ++i)
        points.push_back({i / 10.0, room.height});
    for (int j = 0; j <= lastHeight; ++j)
        points.push_back({room.length, j / 10.0});
    return points;
}

RoomEvaluator::RoomEvaluator(const CoverageColumn &column, std::vector<double> columnPower,
                             const AudienceZone &zone, const Room &room, FieldEvaluation evaluation)
    : columnUsed(column), evaluationUsed(evaluation),
      zoneLevels(zone, static_cast<int>(column.stepDelaysMs.size())), sti(room, evaluation),
      pairs(stepPairCount(zoneLevels.stepCount())), powerCoefficients(std::move(columnPower))
{
    // The power coefficients are padded with zeros, or cut, to one block of pairs per octave,
    // which is the layout calibration reads.
    powerCoefficients.resize(static_cast<std::size_t>(kOctaveCount * pairs), 0.0);
    computeCoefficients(true, true);
}

namespace {

bool sameZone(const AudienceZone &a, const AudienceZone &b)
{
    // Exact equality of all five fields. Any difference at all makes the zone's coefficients be
    // recomputed.
    return a.nearMetres == b.nearMetres && a.farMetres == b.farMetres &&
           a.listeningHeight == b.listeningHeight && a.farListeningHeight == b.farListeningHeight &&
           a.mountingHeight == b.mountingHeight;
}

// The spill surfaces (spillPoints) lie where the room's length and height put them, seen from
// a column at the zone's mounting height.
bool sameSpillSurfaces(const RoomEvaluator &before, const AudienceZone &zone, const Room &room)
{
    const Room &used = before.model().room();
    // Only these three values place the spill points relative to the column, so the speech level,
    // noise and reverberation do not matter here.
    return used.length == room.length && used.height == room.height &&
           before.audience().zone().mountingHeight == zone.mountingHeight;
}

} // namespace

// Builds the evaluator for a changed room or zone, reusing what still holds. The column and its
// power coefficients are always carried over. The STI model is always rebuilt, and its
// reverberation tables usually come from the cache.
RoomEvaluator::RoomEvaluator(const RoomEvaluator &before, const AudienceZone &zone,
                             const Room &room)
    : columnUsed(before.columnUsed), evaluationUsed(before.evaluationUsed),
      zoneLevels(sameZone(before.audience().zone(), zone)
                     ? before.zoneLevels
                     : AudienceEvaluator(zone, before.zoneLevels.stepCount())),
      sti(room, evaluationUsed), pairs(before.pairs), powerCoefficients(before.powerCoefficients)
{
    const bool zoneKept = sameZone(before.audience().zone(), zone);
    const bool spillKept = sameSpillSurfaces(before, zone, room);
    if (zoneKept) {
        zoneOctaves = before.zoneOctaves;
        zoneMean = before.zoneMean;
    }
    if (spillKept) {
        spillCount = before.spillCount;
        spillCoefficients = before.spillCoefficients;
    }
    // Only the parts whose geometry changed are recomputed.
    computeCoefficients(!zoneKept, !spillKept);
}

void RoomEvaluator::computeCoefficients(bool zoneParts, bool spillParts)
{
    const PlanePower plane(columnUsed, evaluationUsed);
    const double mountingHeight = zoneLevels.zone().mountingHeight;
    const std::vector<PlanePoint> &zonePoints = zoneLevels.points();
    // With zoneParts false, count is 0, so the whole index range below is spill points.
    const int count = zoneParts ? static_cast<int>(zonePoints.size()) : 0;
    const int perPoint = kOctaveCount * pairs;
    if (zoneParts)
        zoneOctaves.assign(static_cast<std::size_t>(count * perPoint), 0.0);
    std::vector<PlanePoint> surfaces;
    if (spillParts) {
        surfaces = spillPoints(sti.room());
        spillCount = static_cast<int>(surfaces.size());
        spillCoefficients.assign(static_cast<std::size_t>(spillCount * pairs), 0.0);
    }
    const int spills = static_cast<int>(surfaces.size());
    // The zone (its band sums and octaves in one pass) and the spill surfaces in one split of
    // the points.
    inTwoHalves(count + spills, [&](int begin, int end) {
        // Indices below count are zone points and the rest are spill points. With 100 zone points
        // and 50 spill points, the half [75, 150) does zone points 75..99 and spill points 0..49,
        // while [0, 75) does zone points 0..74 only.
        const int zoneEnd = std::min(end, count);
        if (begin < zoneEnd)
            plane.coefficientsAndOctaves(
                zonePoints.data() + begin, zoneEnd - begin, mountingHeight,
                zoneLevels.coefficients.data() + static_cast<std::size_t>(begin) * pairs,
                zoneOctaves.data() + static_cast<std::size_t>(begin) * perPoint);
        const int spillBegin = std::max(begin, count) - count;
        if (end > count)
            plane.coefficients(
                surfaces.data() + spillBegin, end - count - spillBegin, mountingHeight,
                spillCoefficients.data() + static_cast<std::size_t>(spillBegin) * pairs);
    });
    if (!zoneParts)
        return;
    // The quadratic form is linear in its coefficients, so averaging the points' coefficients
    // gives a form for the zone's mean direct power.
    zoneMean.assign(static_cast<std::size_t>(perPoint), 0.0);
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < perPoint; ++c)
            zoneMean[static_cast<std::size_t>(c)] +=
                zoneOctaves[static_cast<std::size_t>(i * perPoint + c)];
    for (double &coefficient : zoneMean)
        coefficient /= std::max(count, 1);
}

RoomEvaluator::RoomEvaluator(const CoverageColumn &column, const AudienceZone &zone,
                             const Room &room, FieldEvaluation evaluation)
    : RoomEvaluator(column, columnPowerCoefficients(column), zone, room, evaluation)
{}

RoomEvaluator::RoomEvaluator(int code, const AudienceZone &zone, const Room &room,
                             FieldEvaluation evaluation)
    : RoomEvaluator(code >= 0 && code < kModelCount ? coverageColumn(kArrayModels[code])
                                                    : CoverageColumn{},
                    zone, room, evaluation)
{}

StiCalibration RoomEvaluator::calibration(const double *products) const
{
    OctaveValues power;
    OctaveValues zoneDirect;
    for (std::size_t k = 0; k < kOctaveCount; ++k) {
        const std::size_t at = k * static_cast<std::size_t>(pairs);
        // The products of the gains are formed once, and each octave's power and zone-mean direct
        // power are then a single dot product.
        power[k] = quadraticPower(products, powerCoefficients.data() + at, pairs);
        zoneDirect[k] = quadraticPower(products, zoneMean.data() + at, pairs);
    }
    return sti.calibration(power, zoneDirect);
}

void RoomEvaluator::directPowers(const double *products, int point, double *direct) const
{
    const double *coefficients =
        zoneOctaves.data() + static_cast<std::size_t>(point) * kOctaveCount * pairs;
    for (int k = 0; k < kOctaveCount; ++k)
        direct[k] = quadraticPower(products, coefficients + k * pairs, pairs);
}

double RoomEvaluator::pointSti(const double *products, int point,
                               const StiCalibration &calibration) const
{
    double direct[kOctaveCount];
    directPowers(products, point, direct);
    return sti.stiAt(direct, calibration);
}

double RoomEvaluator::spillDb(const double *products, const StiCalibration &calibration) const
{
    // highest starts at 0, so without spill points the 1e-300 floor gives a ratio of about -3000
    // dB.
    double highest = 0;
    for (int i = 0; i < spillCount; ++i)
        highest = std::max(highest, spillPower(products, i));
    // A zone without direct power gives 0 dB.
    if (!(calibration.zoneDirectMean > 0))
        return 0;
    return 10 * std::log10(std::max(highest, 1e-300) / calibration.zoneDirectMean);
}

RoomFigures RoomEvaluator::figures(const std::vector<double> &gainsDb) const
{
    std::vector<double> gains = gainsDb;
    // Missing gains count as 0 dB, and extra gains are dropped.
    gains.resize(static_cast<std::size_t>(stepCount()), 0.0);
    std::vector<double> products(static_cast<std::size_t>(pairs));
    stepPairProducts(gains.data(), stepCount(), products.data());
    const StiCalibration calibrated = calibration(products.data());

    RoomFigures figures;
    const int count = static_cast<int>(points().size());
    double sum = 0;
    int intelligible = 0;
    figures.points.reserve(static_cast<std::size_t>(count));
    // stiMin starts at infinity so the first point sets it. An empty zone leaves every figure at
    // 0.
    figures.stiMin = count > 0 ? std::numeric_limits<double>::infinity() : 0;
    for (int i = 0; i < count; ++i) {
        double direct[kOctaveCount];
        directPowers(products.data(), i, direct);
        const PointSti point = sti.at(direct, calibrated);
        figures.points.push_back(point);
        figures.stiMin = std::min(figures.stiMin, point.sti);
        sum += point.sti;
        // Counts the points at or above kIntelligibleSti (0.50).
        intelligible += point.sti >= kIntelligibleSti ? 1 : 0;
    }
    if (count > 0) {
        figures.stiMean = sum / count;
        figures.intelligibleShare = static_cast<double>(intelligible) / count;
    }
    figures.spillDb = spillDb(products.data(), calibrated);
    return figures;
}

namespace {

// The state at `index` of the fit's order, as the controller accepts it.
struct StateGains
{
    int focalMin;
    int focalMax;
    double balance;
};

StateGains stateAt(long long index)
{
    // The index is pair × kFitBalanceCount + b. The pair is the focal-minimum index ×
    // kFitFocalMaxCount plus (focalMax - 50).
    const int pair = static_cast<int>(index / kFitBalanceCount);
    const int balance = static_cast<int>(index % kFitBalanceCount);
    return {pair / kFitFocalMaxCount, 50 + pair % kFitFocalMaxCount,
            roundedToHundredths((balance - 100) / 100.0)};
}

void gainsOfState(const StateGains &state, int steps, double *gains)
{
    // Passing through acceptedFocalMin and acceptedFocalMax makes the fit's gains match what the
    // controller would hold.
    computeStepGains(steps, acceptedFocalMin(state.focalMin), acceptedFocalMax(state.focalMax),
                     state.balance, gains);
}

// Whether a state's spill stays within the limit (a power ratio to the zone's mean): the spill
// points are visited until one exceeds it, and that one moves to the front for the next state.
bool spillWithin(const RoomEvaluator &evaluator, const double *products, double limitPower,
                 std::vector<int> &order)
{
    for (std::size_t k = 0; k < order.size(); ++k)
        if (evaluator.spillPower(products, order[k]) > limitPower) {
            // Rotating [0, k + 1) moves element k to the front and shifts the others back: {0, 1,
            // 2, 3} with k = 2 becomes {2, 0, 1, 3}.
            std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(k),
                        order.begin() + static_cast<std::ptrdiff_t>(k) + 1);
            return false;
        }
    return true;
}

// The best state one share of the STI search found.
struct StiShareBest
{
    // index -1 means no state has been admitted yet. complete turns false only on cancellation.
    long long index = -1;
    double stiMin = -std::numeric_limits<double>::infinity();
    double spread = std::numeric_limits<double>::infinity();
    bool complete = true;
};

// Searches the focal pairs p = share, share + shares, ... for the highest lowest STI.
//
// Exact branch and bound: a state's points are visited until one has a lower STI than the best
// state's lowest; that state's lowest can then only be lower, so it cannot be better nor tie.
// A state that survives has a lowest STI at least the best's: higher wins, equal goes to the
// smaller spread, then to the earlier state (the best already is). The point that ended a state
// moves to the front, so neighbouring states meet their likely worst seat first.
StiShareBest searchStiShare(const RoomEvaluator &evaluator, int share, int shares,
                            double maxSpillDb, const FitControl &control)
{
    StiShareBest best;
    const int steps = evaluator.stepCount();
    const int count = static_cast<int>(evaluator.points().size());
    // With no points or fewer than 2 steps, the result admits no state but still counts as
    // complete.
    if (count == 0 || steps < 2)
        return best;
    std::vector<int> order = searchOrder(count);
    std::vector<int> spillOrder(static_cast<std::size_t>(evaluator.spillPointCount()));
    for (std::size_t i = 0; i < spillOrder.size(); ++i)
        spillOrder[i] = static_cast<int>(i);
    const bool limited = std::isfinite(maxSpillDb);
    // An infinite or NaN limit means no spill limit. -10 dB gives a ratio of 0.1 of the zone's
    // mean direct power.
    const double limitRatio = limited ? std::pow(10.0, maxSpillDb / 10) : 0;

    std::vector<double> gains(static_cast<std::size_t>(steps));
    std::vector<double> products(static_cast<std::size_t>(stepPairCount(steps)));
    const int focalPairs = kFitFocalMinCount * kFitFocalMaxCount;
    // With two shares, share 0 takes the even focal pairs and share 1 the odd ones. Each pair
    // tries every balance.
    for (int pair = share; pair < focalPairs; pair += shares) {
        // Cancellation is checked once per focal pair, and the share then reports itself
        // incomplete.
        if (control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed)) {
            best.complete = false;
            return best;
        }
        for (int b = 0; b < kFitBalanceCount; ++b) {
            const long long index = static_cast<long long>(pair) * kFitBalanceCount + b;
            gainsOfState(stateAt(index), steps, gains.data());
            stepPairProducts(gains.data(), steps, products.data());
            const StiCalibration calibration = evaluator.calibration(products.data());
            // The limit is turned into an absolute power for each state, because the zone's mean
            // direct power depends on the gains.
            const double limitPower = limitRatio * calibration.zoneDirectMean;
            // Until a state is admitted nothing prunes the seats, while a spill beyond the limit
            // usually shows at the first surface point: then the spill goes first.
            if (limited && best.index < 0 &&
                !spillWithin(evaluator, products.data(), limitPower, spillOrder))
                continue;

            double lowest = std::numeric_limits<double>::infinity();
            bool beaten = false;
            for (int k = 0; k < count; ++k) {
                const double sti = evaluator.pointSti(
                    products.data(), order[static_cast<std::size_t>(k)], calibration);
                lowest = std::min(lowest, sti);
                if (best.index >= 0 && sti < best.stiMin) {
                    std::rotate(order.begin(), order.begin() + k, order.begin() + k + 1);
                    beaten = true;
                    break;
                }
            }
            if (beaten)
                continue;
            double spread = std::numeric_limits<double>::quiet_NaN();
            // A state that was not beaten has lowest ≥ best.stiMin, so this test means a tie. Only
            // then is the spread needed to decide.
            if (best.index >= 0 && !(lowest > best.stiMin)) {
                spread = evaluator.audience().spreadDb(gains);
                if (!(spread < best.spread))
                    continue;
            }
            // Once a best exists, the spill is checked only for a state that would replace it,
            // since most states end earlier at a seat.
            if (limited && best.index >= 0 &&
                !spillWithin(evaluator, products.data(), limitPower, spillOrder))
                continue;
            best.index = index;
            best.stiMin = lowest;
            // A state that won outright has no spread yet, so it is computed here for later ties.
            best.spread = std::isnan(spread) ? evaluator.audience().spreadDb(gains) : spread;
        }
        if (control.statesTried != nullptr)
            control.statesTried->fetch_add(kFitBalanceCount, std::memory_order_relaxed);
    }
    return best;
}

// The fit's result for a state: its spread and figures from the evaluation itself.
RoomFit fitResult(const RoomEvaluator &evaluator, int code, long long index)
{
    RoomFit fit;
    const StateGains state = stateAt(index);
    std::vector<double> gains(static_cast<std::size_t>(evaluator.stepCount()));
    gainsOfState(state, evaluator.stepCount(), gains.data());
    fit.state.modelCode = code;
    fit.state.focalMin = state.focalMin;
    fit.state.focalMax = state.focalMax;
    fit.state.balance = state.balance;
    fit.state.spreadDb = evaluator.audience().spreadDb(gains);
    fit.state.complete = true;
    fit.figures = evaluator.figures(gains);
    // Only the summary figures are kept, so the points are cleared.
    fit.figures.points.clear();
    return fit;
}

RoomFit stiFit(const RoomEvaluator &evaluator, int code, double maxSpillDb,
               const FitControl &control)
{
    constexpr int kShares = 2;
    StiShareBest shares[kShares];
    // Each call writes only its own slot of shares.
    inTwoHalves(kShares, [&](int begin, int end) {
        for (int share = begin; share < end; ++share)
            shares[share] = searchStiShare(evaluator, share, kShares, maxSpillDb, control);
    });
    RoomFit none;
    none.state.modelCode = code;
    const StiShareBest *best = nullptr;
    for (const StiShareBest &share : shares) {
        // If either share was cancelled, the whole search reports no result.
        if (!share.complete)
            return none;
        if (share.index < 0)
            continue;
        // Same order as within a share: higher lowest STI, then smaller spread, then the earlier
        // index. The split into shares therefore does not change the result.
        if (best == nullptr || share.stiMin > best->stiMin ||
            (share.stiMin == best->stiMin &&
             (share.spread < best->spread ||
              (share.spread == best->spread && share.index < best->index))))
            best = &share;
    }
    if (best == nullptr) {
        none.noneWithinSpill = true;
        return none;
    }
    return fitResult(evaluator, code, best->index);
}

} // namespace

RoomFit fitRoom(const RoomEvaluator &evaluator, int code, const RoomFitOptions &options,
                const FitControl &control)
{
    RoomFit none;
    none.state.modelCode = code;
    // Rejects a code outside the catalogue, a model whose step count differs from the evaluator's,
    // an invalid zone or a zone without points.
    if (code < 0 || code >= kModelCount || kArrayModels[code].stepCount != evaluator.stepCount() ||
        !audienceZoneProblem(evaluator.audience().zone()).empty() || evaluator.points().empty())
        return none;
    if (options.objective == FitObjective::sti)
        return stiFit(evaluator, code, options.maxSpillDb, control);

    // The spread fit, leaving out the states beyond the spill limit.
    FitAdmission admits;
    if (std::isfinite(options.maxSpillDb)) {
        const double limitRatio = std::pow(10.0, options.maxSpillDb / 10);
        admits = [&evaluator, limitRatio](const double *products) {
            // Every admission check starts from a fresh identity order, so move-to-front does not
            // carry over between states here.
            std::vector<int> order(static_cast<std::size_t>(evaluator.spillPointCount()));
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = static_cast<int>(i);
            return spillWithin(evaluator, products,
                               limitRatio * evaluator.calibration(products).zoneDirectMean, order);
        };
    }
    const AudienceFit spread = fitAudience(evaluator.audience(), code, admits, control);
    if (!spread.complete) {
        // An incomplete spread fit is marked noneWithinSpill only when no state was admitted.
        none.noneWithinSpill = spread.noneAdmitted;
        return none;
    }
    RoomFit fit = fitResult(
        evaluator, code,
        (static_cast<long long>(spread.focalMin) * kFitFocalMaxCount + (spread.focalMax - 50)) *
                kFitBalanceCount +
            static_cast<long long>(std::lround(spread.balance * 100)) + 100);
    // The figures come from the evaluator, but the spread is the one fitAudience reported.
    fit.state.spreadDb = spread.spreadDb;
    return fit;
}

RoomFit fitRoom(int code, const AudienceZone &zone, const Room &room, const RoomFitOptions &options,
                const FitControl &control)
{
    // A room problem for this model's column gives a result holding only the model code.
    if (code < 0 || code >= kModelCount ||
        !roomProblem(room, zone, coverageColumn(kArrayModels[code])).empty()) {
        RoomFit fit;
        fit.state.modelCode = code;
        return fit;
    }
    return fitRoom(RoomEvaluator(code, zone, room), code, options, control);
}

std::vector<RoomFit> fitRoomAllModels(const AudienceZone &zone, const Room &room,
                                      const RoomFitOptions &options, const FitControl &control)
{
    std::vector<RoomFit> fits;
    for (int code = 0; code < kModelCount; ++code) {
        // After cancellation, each remaining model gets a placeholder result instead of a fit.
        if (control.cancel != nullptr && control.cancel->load(std::memory_order_relaxed)) {
            RoomFit fit;
            fit.state.modelCode = code;
            fits.push_back(fit);
        } else {
            fits.push_back(fitRoom(code, zone, room, options, control));
        }
    }
    // The sort is stable, so results that compare equal keep the catalogue order.
    std::stable_sort(fits.begin(), fits.end(), [&options](const RoomFit &a, const RoomFit &b) {
        return comesFirst(a, b, options.objective);
    });
    return fits;
}

bool comesFirst(const RoomFit &a, const RoomFit &b, FitObjective objective)
{
    if (a.state.complete != b.state.complete)
        return a.state.complete;
    // Among incomplete results, one that found no state within the spill limit comes before any
    // other incomplete result.
    if (!a.state.complete)
        return a.noneWithinSpill && !b.noneWithinSpill;
    if (objective == FitObjective::sti && a.figures.stiMin != b.figures.stiMin)
        return a.figures.stiMin > b.figures.stiMin;
    // Under the STI objective, an equal lowest STI falls through to the smaller spread.
    return a.state.spreadDb < b.state.spreadDb;
}
