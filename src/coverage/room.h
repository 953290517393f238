// The room and speech intelligibility: the statistical (diffuse-field) STI of IEC 60268-16 for a
// column in a box room, and the steering that gives the audience the most intelligible speech.
//
// The room is a box LENGTH x WIDTH x HEIGHT; the column hangs on the front wall at mid-width,
// facing along the length, so the prediction's vertical plane is the room's centre section. At a
// point the direct power D_k of octave k is the free-field model's (PlanePower, near field); the
// reverberant power is the same everywhere, Rv_k = 4 P_k / R_k, from the column power P_k
// (columnpower.h) and the room constant R_k = S a_k / (1 - a_k) of Sabine's mean absorption
// a_k = 0.161 V / (S T_k). The system is equalised on the audience: per octave the zone's energy
// mean of D_k + Rv_k is the speech level L_S plus the male speech spectrum. From there the
// modulation transfer, the MTIs and the STI follow the standard (see StiModel).
//
// What the model leaves out: it is a diffuse field in a box (no shape, no absorption placed
// anywhere in particular, no air absorption), the reverberant field is the same at every seat,
// and reflections arrive only as reverberation: there are no discrete echoes.
//
// Pieces and what they cost (for a caller that recomputes on change):
// - StiModel: the room's acoustics and the MTI tables; once per room (the tables once per
//   reverberation time, shared).
// - columnPowerCoefficients: once per column (a model change).
// - RoomEvaluator: a column, zone and room ready to evaluate states (the zone's octave
//   coefficients, the spill surfaces); once per column, zone, mounting height or room size. One
//   derived from the last keeps what still holds, so a change of the reverberation, noise or
//   speech level costs only the StiModel.
// - A state: calibration() then pointSti() per point, or figures() for the whole zone; only
//   quadratic forms and table reads, so it follows a drag. A map of any other points (the
//   section inside the room) takes their PlanePower::octaveCoefficients once and the same
//   calibration per state: StiModel::at().
// Plain C++, no Qt; everything here is pure or const once built, so any thread may evaluate.
#pragma once

#include "coverage/audience.h"
#include "coverage/coveragefield.h"

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using OctaveValues = std::array<double, kOctaveCount>;

// The ranges a room must lie in.
constexpr double kMinRoomLength = 2; // metres, also the width
constexpr double kMaxRoomLength = 100;
constexpr double kMinRoomHeight = 2.5;
constexpr double kMaxRoomHeight = 30;
constexpr double kMinReverberationTime = 0.1; // seconds
constexpr double kMaxReverberationTime = 20;
constexpr double kMinNoiseLevel = 0; // dB SPL per octave
constexpr double kMaxNoiseLevel = 120;
constexpr double kMinSpeechLevel = 40; // dB(A)
constexpr double kMaxSpeechLevel = 110;
constexpr double kDefaultSpeechLevel = 70;

// A box room, its reverberation, its noise and the speech level: a plain value.
struct Room
{
    double length = 30; // metres along the column's axis
    double width = 20;
    double height = 12;
    OctaveValues reverberationSeconds{{2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5}};
    bool hasNoise = false;
    OctaveValues noiseDb{}; // dB SPL per octave, when hasNoise
    double speechLevelDbA = kDefaultSpeechLevel;
};

// What is wrong with a room for a column and its audience zone, as one short sentence for the
// user; empty when it is fine. The zone first (audienceZoneProblem), then the room's own values,
// the zone and the ears inside the room, the column (its bottom at the zone's mounting height,
// up to its highest driver) under the ceiling, and a reverberation time the room can have
// (a mean absorption below 1).
std::string roomProblem(const Room &room, const AudienceZone &zone, const CoverageColumn &column);

// The constants of IEC 60268-16 (fourth edition, 2011) that the STI uses, named after the
// standard's tables.
// The 14 modulation frequencies of the full STI method (Hz): the table of modulation
// frequencies, 0.63 Hz to 12.5 Hz in one-third-octave steps.
constexpr int kModulationFrequencyCount = 14;
constexpr double kModulationFrequencies[kModulationFrequencyCount] = {
    0.63, 0.8, 1.0, 1.25, 1.6, 2.0, 2.5, 3.15, 4.0, 5.0, 6.3, 8.0, 10.0, 12.5};
// The male speech spectrum relative to the A-weighted speech level, per octave (dB): the
// standard's table of the test signal's relative octave band levels for male speech.
constexpr OctaveValues kMaleSpeechSpectrumDb{{2.9, 2.9, -0.8, -6.8, -12.8, -18.8, -24.8}};
// The absolute speech reception thresholds per octave (dB SPL): Annex A, the table of the
// absolute reception threshold.
constexpr OctaveValues kReceptionThresholdDb{{46, 27, 12, 6.5, 7.5, 8, 12}};
// The male octave weighting factors alpha_k and redundancy factors beta_k: Annex A, the table of
// octave band weighting and redundancy factors (male).
constexpr OctaveValues kMaleAlpha{{0.085, 0.127, 0.230, 0.233, 0.309, 0.224, 0.173}};
constexpr std::array<double, kOctaveCount - 1> kMaleBeta{
    {0.085, 0.078, 0.065, 0.011, 0.047, 0.095}};

// The level-dependent auditory masking of the octave above by an octave of level `levelDb`
// (dB SPL), in dB (Annex A, the table of level-dependent auditory masking): 0.5 L - 65 below
// 63 dB, 1.8 L - 146.9 below 67 dB,
// 0.5 L - 59.8 below 100 dB, else -10.
double auditoryMaskingDb(double levelDb);
// The masking intensity I * 10^(amdB / 10) of an octave of intensity I (level 10 log10 I): the
// same formula in powers of I, so that no logarithm is needed.
double maskingIntensity(double intensity);

// The transmission index of a modulation transfer m: the apparent signal-to-noise ratio
// 10 log10(m / (1 - m)) clipped to -15..15 dB, mapped to 0..1.
double transmissionIndex(double modulation);
// The STI from the seven MTIs: sum alpha_k MTI_k - sum beta_k sqrt(MTI_k MTI_k+1).
double stiFromMti(const OctaveValues &mti);
// The standard's qualification band of an STI (its table of STI qualification bands): "A+" from
// 0.76, then "A" to
// "J" in steps of 0.04 down to 0.36, "U" below.
const char *stiQualification(double sti);

// The reverberation and intensities of one state, the same at every point: Rv_k in the unit of
// the direct power, and the factor that turns D_k + Rv_k into the speech intensity I_s,k (the
// equalisation on the audience).
struct StiCalibration
{
    OctaveValues reverberant{};
    OctaveValues speechScale{};
    double zoneDirectMean = 0; // the zone's energy mean of the direct pink-noise power
};

// An STI and its MTIs at one point.
struct PointSti
{
    double sti = 0;
    OctaveValues mti{};
};

// The room's side of the STI: its acoustics and the modulation transfer. The MTI of octave k
// depends on two numbers only, the direct share r = D / (D + Rv) and the signal share
// q = I_s / (I_s + I_n + I_am + I_rt), since
//   m_k(F) = |D + Rv / (1 + j 2 pi F T_k / (6 ln 10))| / (D + Rv) * q
//          = q sqrt(c + (1 - c) r^2) with c = 1 / (1 + (2 pi F T_k / (6 ln 10))^2);
// the fast evaluation reads MTI_k(r, q) from a table per reverberation time (bilinear, within
// a few ten-thousandths of the formula), the reference one evaluates the 14 terms.
class StiModel
{
public:
    explicit StiModel(const Room &room = {}, FieldEvaluation evaluation = FieldEvaluation::fast);

    const Room &room() const { return used; }
    double volume() const { return roomVolume; }
    double surface() const { return roomSurface; }
    // Sabine's mean absorption a_k = 0.161 V / (S T_k) and the room constant S a / (1 - a).
    const OctaveValues &absorption() const { return meanAbsorption; }
    const OctaveValues &roomConstant() const { return constant; }

    // The calibration of a state whose column power is P_k and whose zone has the energy mean
    // zoneDirect_k of the direct power, per octave.
    StiCalibration calibration(const OctaveValues &columnPower,
                               const OctaveValues &zoneDirect) const;
    // The STI at a point with direct power direct[k] per octave, and its MTIs.
    PointSti at(const double *direct, const StiCalibration &calibration) const;
    double stiAt(const double *direct, const StiCalibration &calibration) const;

    // MTI_k from the direct share r and the signal share q: as the evaluation reads it, and by
    // the formula.
    double mti(int octave, double directShare, double signalShare) const;
    double referenceMti(int octave, double directShare, double signalShare) const;

private:
    void octaveMtis(const double *direct, const StiCalibration &calibration,
                    OctaveValues &mtis) const;

    Room used;
    bool reference;
    double roomVolume;
    double roomSurface;
    OctaveValues meanAbsorption{};
    OctaveValues constant{};
    OctaveValues speechIntensity{}; // 10^((L_S + s_k) / 10)
    OctaveValues noiseIntensity{};
    OctaveValues thresholdIntensity{};
    // Each octave's (r, q) grid of its reverberation time, shared with every model of that time.
    std::array<std::shared_ptr<const std::vector<float>>, kOctaveCount> tables;
};

// The figures of one state over the zone.
struct RoomFigures
{
    double stiMin = 0;
    double stiMean = 0;
    double intelligibleShare = 0; // of the zone's points at STI 0.50 or more
    double spillDb = 0;
    std::vector<PointSti> points; // in the order of the zone's points
};

// The spill surfaces: the ceiling (height HEIGHT, distances 0.5 m to LENGTH) and the rear wall
// (distance LENGTH, heights 0 to HEIGHT), on a 0.1 m grid.
std::vector<PlanePoint> spillPoints(const Room &room);

// A column, an audience zone and a room, ready to evaluate states: the zone's octave
// coefficients, the column power and the spill surfaces, computed once (the column power is the
// costly part, a fraction of a second for the largest column; a caller that keeps it for a
// column passes it in). A state's figures then cost tens of microseconds.
class RoomEvaluator
{
public:
    RoomEvaluator(const CoverageColumn &column, const AudienceZone &zone, const Room &room,
                  FieldEvaluation evaluation = FieldEvaluation::fast);
    // With the column's columnPowerCoefficients computed already.
    RoomEvaluator(const CoverageColumn &column, std::vector<double> columnPower,
                  const AudienceZone &zone, const Room &room,
                  FieldEvaluation evaluation = FieldEvaluation::fast);
    // For catalogue model `code` (0..kModelCount-1; any other code gives an empty column).
    RoomEvaluator(int code, const AudienceZone &zone, const Room &room,
                  FieldEvaluation evaluation = FieldEvaluation::fast);
    // The same column in another zone or room, keeping what `before` computed that still holds:
    // the column power always, the zone's coefficients when the zone is the same, the spill
    // surfaces' when the room's length and height and the mounting height are. A change of the
    // reverberation, noise or speech level thus costs only the room's acoustics. Every figure is
    // exactly that of an evaluator built anew.
    RoomEvaluator(const RoomEvaluator &before, const AudienceZone &zone, const Room &room);

    const AudienceEvaluator &audience() const { return zoneLevels; }
    const std::vector<PlanePoint> &points() const { return zoneLevels.points(); }
    const StiModel &model() const { return sti; }
    int stepCount() const { return zoneLevels.stepCount(); }
    const std::vector<double> &columnPower() const { return powerCoefficients; }

    // For pair products of a state (stepPairProducts):
    StiCalibration calibration(const double *products) const;
    // The direct power per octave at zone point `point` (kOctaveCount values into `direct`).
    void directPowers(const double *products, int point, double *direct) const;
    double pointSti(const double *products, int point, const StiCalibration &calibration) const;
    // The direct pink-noise power at spill point `point` (of spillPoints(room)).
    double spillPower(const double *products, int point) const
    {
        return quadraticPower(
            products, spillCoefficients.data() + static_cast<std::size_t>(point) * pairs, pairs);
    }
    int spillPointCount() const { return spillCount; }
    // The highest direct pink-noise level on the spill surfaces minus the zone's energy-mean
    // direct level, dB (0 when the zone has no direct sound).
    double spillDb(const double *products, const StiCalibration &calibration) const;

    // Every figure of a state: gainsDb as computeStepGains gives them.
    RoomFigures figures(const std::vector<double> &gainsDb) const;

private:
    // The field's coefficients of the zone (band-summed for its levels, per octave, the octaves'
    // mean) and of the spill surfaces, each when asked for; the members they depend on are set.
    void computeCoefficients(bool zoneParts, bool spillParts);

    CoverageColumn columnUsed;
    FieldEvaluation evaluationUsed;
    AudienceEvaluator zoneLevels;
    StiModel sti;
    int pairs;
    std::vector<double> powerCoefficients; // kOctaveCount * pairs
    std::vector<double> zoneOctaves;       // kOctaveCount * pairs per zone point
    std::vector<double> zoneMean;          // kOctaveCount * pairs: the mean over the points
    int spillCount = 0;
    std::vector<double> spillCoefficients; // pairs per spill point
};

// What the fit maximises.
enum class FitObjective
{
    spread, // the smallest spread of the level (as fitAudience)
    sti,    // the highest lowest STI of the zone; ties: the smaller spread, then the first state
};

struct RoomFitOptions
{
    FitObjective objective = FitObjective::sti;
    // Every state whose spill exceeds this (dB) is left out; infinity for no limit.
    double maxSpillDb = std::numeric_limits<double>::infinity();
};

struct RoomFit
{
    AudienceFit state;            // the state and its spread; complete as for fitAudience
    RoomFigures figures;          // exactly RoomEvaluator::figures of the state (points left empty)
    bool noneWithinSpill = false; // the search was complete but every state exceeded the limit
};

// The fit of catalogue model `code` over all kFitStateCount states, exact as fitAudience: the
// reported figures are the evaluation's own and no state evaluates better. Two threads.
RoomFit fitRoom(const RoomEvaluator &evaluator, int code, const RoomFitOptions &options = {},
                const FitControl &control = {});
RoomFit fitRoom(int code, const AudienceZone &zone, const Room &room,
                const RoomFitOptions &options = {}, const FitControl &control = {});
// Every catalogue model fitted, the best first (highest lowest STI, or smallest spread; equal
// ones by model code); models whose states all exceed the spill limit come after, then any not
// fitted (cancelled).
std::vector<RoomFit> fitRoomAllModels(const AudienceZone &zone, const Room &room,
                                      const RoomFitOptions &options = {},
                                      const FitControl &control = {});
// The order of fitRoomAllModels: whether fit `a` of one model comes before fit `b` of another.
bool comesFirst(const RoomFit &a, const RoomFit &b, FitObjective objective);
