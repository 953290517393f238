// CoverageModel's room: the values the window edits, the zone's intelligibility for the current
// state, and the STI map of the side view.
//
// The room evaluation (RoomEvaluator) is made when first asked for after a column, zone or room
// change; the column power inside it, its costly part, is kept per model, and a zone or room change
// derives the new evaluation from the last: a new zone recomputes the zone's coefficients, a new
// room length or height the spill surfaces', a new reverberation, noise or speech level neither.
// A focal range or balance change then only evaluates the state (tens of microseconds). The STI
// map's coefficients are computed on a worker thread after a model, mounting height or room size
// change, as the side view's are; a state change recombines them on the GUI thread.
#include "app/coverageview/coveragemodel.h"
#include "app/coverageview/latestworker.h"
#include "coverage/columnpower.h"

#include <cmath>
#include <limits>

namespace {

// The room's values as a design keeps them.
const QString kLengthKey = QStringLiteral("length");
const QString kWidthKey = QStringLiteral("width");
const QString kHeightKey = QStringLiteral("height");
const QString kReverberationKey = QStringLiteral("reverberation");
const QString kNoiseKey = QStringLiteral("noise");
const QString kSpeechLevelKey = QStringLiteral("speechLevel");

// Returned by the figure getters below when there are no figures; the text getters turn it into an
// empty string.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// Copies each octave value in order, so QML gets a plain list with one number per octave.
QVariantList listOf(const OctaveValues &values)
{
    QVariantList list;
    for (double value : values)
        list.append(value);
    return list;
}

// Seven numbers (or one, for every octave) into `values`; false for anything else.
bool octaveValuesOf(const QVariantList &list, OctaveValues &values)
{
    // A single number stands for every octave, so {1.2} gives 1.2 in each octave; any other length
    // is refused.
    if (list.size() != 1 && list.size() != kOctaveCount)
        return false;
    // Reads into a local copy so that `values` is left untouched when any entry fails to convert.
    // setRoomMap relies on this to keep the current reverberation when the stored list is missing
    // or bad.
    OctaveValues read{};
    for (int k = 0; k < kOctaveCount; ++k) {
        bool ok = false;
        read[static_cast<std::size_t>(k)] = list.at(list.size() == 1 ? 0 : k).toDouble(&ok);
        if (!ok)
            return false;
    }
    values = read;
    return true;
}

// Exact double equality. The noise levels count only when both rooms have noise, so levels left
// over from a room whose noise is off make no difference.
bool sameRoom(const Room &a, const Room &b)
{
    return a.length == b.length && a.width == b.width && a.height == b.height &&
           a.reverberationSeconds == b.reverberationSeconds && a.hasNoise == b.hasNoise &&
           (!a.hasNoise || a.noiseDb == b.noiseDb) && a.speechLevelDbA == b.speechLevelDbA;
}

// NaN (no figures yet) gives empty text; otherwise three decimals, e.g. 0.6234 gives "0.623".
QString stiText(double sti)
{
    return std::isnan(sti) ? QString() : QString::asprintf("%.3f", sti);
}

} // namespace

QVariantList CoverageModel::reverberation() const
{
    return listOf(roomValues.reverberationSeconds);
}

QVariantList CoverageModel::noise() const
{
    // An empty list means no noise; setNoise reads an empty list the same way, so the value
    // round-trips.
    return roomValues.hasNoise ? listOf(roomValues.noiseDb) : QVariantList();
}

void CoverageModel::setRoomEnabled(bool on)
{
    if (on == roomOn)
        return;
    roomOn = on;
    // Switching the room on or off counts as a section change, so the STI map is cleared.
    roomValuesChanged(true);
}

void CoverageModel::setRoomLength(double metres)
{
    if (metres == roomValues.length)
        return;
    roomValues.length = metres;
    // The length bounds the side view's section, so the STI map is cleared.
    roomValuesChanged(true);
}

void CoverageModel::setRoomWidth(double metres)
{
    if (metres == roomValues.width)
        return;
    roomValues.width = metres;
    // The width leaves the section alone, so the STI map held is kept while new figures come.
    roomValuesChanged(false);
}

void CoverageModel::setRoomHeight(double metres)
{
    if (metres == roomValues.height)
        return;
    roomValues.height = metres;
    roomValuesChanged(true);
}

void CoverageModel::setReverberation(const QVariantList &seconds)
{
    OctaveValues values{};
    // A list of the wrong length or with a non-number is ignored without any signal.
    if (!octaveValuesOf(seconds, values) || values == roomValues.reverberationSeconds)
        return;
    roomValues.reverberationSeconds = values;
    roomValuesChanged(false);
}

void CoverageModel::setNoise(const QVariantList &levels)
{
    // An empty list switches the noise off; an already silent room gives no signal.
    if (levels.isEmpty()) {
        if (!roomValues.hasNoise)
            return;
        roomValues.hasNoise = false;
        roomValuesChanged(false);
        return;
    }
    OctaveValues values{};
    // When noise was off, values equal to the stored levels still switch it on.
    if (!octaveValuesOf(levels, values) || (roomValues.hasNoise && values == roomValues.noiseDb))
        return;
    roomValues.hasNoise = true;
    roomValues.noiseDb = values;
    roomValuesChanged(false);
}

void CoverageModel::setSpeechLevel(double dbA)
{
    if (dbA == roomValues.speechLevelDbA)
        return;
    roomValues.speechLevelDbA = dbA;
    roomValuesChanged(false);
}

QVariantMap CoverageModel::roomMap() const
{
    // An empty map means the room is off; setRoomMap reads an empty map the same way.
    if (!roomOn)
        return {};
    return {{kLengthKey, roomValues.length},
            {kWidthKey, roomValues.width},
            {kHeightKey, roomValues.height},
            {kReverberationKey, reverberation()},
            {kNoiseKey, roomValues.hasNoise ? QVariant(noise()) : QVariant()},
            {kSpeechLevelKey, roomValues.speechLevelDbA}};
}

void CoverageModel::setRoomMap(const QVariantMap &roomMapValue)
{
    if (roomMapValue.isEmpty()) {
        setRoomEnabled(false);
        return;
    }
    Room wanted = roomValues;
    // Missing keys keep the current length, width and height.
    wanted.length = roomMapValue.value(kLengthKey, wanted.length).toDouble();
    wanted.width = roomMapValue.value(kWidthKey, wanted.width).toDouble();
    wanted.height = roomMapValue.value(kHeightKey, wanted.height).toDouble();
    octaveValuesOf(roomMapValue.value(kReverberationKey).toList(), wanted.reverberationSeconds);
    const QVariantList noiseLevels = roomMapValue.value(kNoiseKey).toList();
    // A missing or malformed noise entry means the room has no noise.
    wanted.hasNoise = octaveValuesOf(noiseLevels, wanted.noiseDb);
    // A missing speech level falls back to kDefaultSpeechLevel, not to the current value.
    wanted.speechLevelDbA = roomMapValue.value(kSpeechLevelKey, kDefaultSpeechLevel).toDouble();
    if (roomOn && sameRoom(wanted, roomValues))
        return; // what the design hands back after the window wrote it
    // Switching on from off always counts as a section change, like setRoomEnabled.
    const bool sectionChanged =
        !roomOn || wanted.length != roomValues.length || wanted.height != roomValues.height;
    roomOn = true;
    roomValues = wanted;
    roomValuesChanged(sectionChanged);
}

QString CoverageModel::roomProblemText() const
{
    // Without a zone there is nothing to judge the room by (the window says the STI needs one);
    // a zone with a problem says so itself.
    if (!roomOn || !hasZone())
        return QString();
    const AudienceZone zoneNow = zone();
    // The column comes from the current steering model, so a model change can change the problem.
    return QString::fromStdString(
        roomProblem(roomValues, zoneNow, coverageColumn(steering.model())));
}

// Runs after every room edit. It marks the evaluation and figures stale, drops every fit, and
// clears the STI map only when the section changed or no room can be evaluated. It then asks for a
// new map and announces every view that depends on the room.
void CoverageModel::roomValuesChanged(bool sectionChanged)
{
    // roomEvaluator rebuilds the evaluation on its next call, deriving it from the last one.
    roomEvaluationStale = true;
    figuresValid = false;
    // Every fit is stale: its figures are of another room.
    cancelFit();
    best = AudienceFit();
    ranked.clear();
    bestFigures = RoomFit();
    rankedFigures.clear();
    fitNote.clear();
    if (sectionChanged || !hasRoom())
        stiMap.clear();
    // requestStiMap returns at once when the STI map is not shown.
    if (preview)
        requestStiMap();
    emit roomChanged();
    emit audienceChanged();
    emit sideViewChanged();
    emit levelsChanged(); // the side view draws the room
}

// Returns null while there is no room, or while the column power of the current model is still
// missing. In that case it starts the power computation, which needs the const_cast in a const
// getter. Callers then show no figures until the power arrives and audienceChanged fires.
const RoomEvaluator *CoverageModel::roomEvaluator() const
{
    if (!hasRoom())
        return nullptr;
    if (columnPowerModel != steering.modelCode) {
        const_cast<CoverageModel *>(this)->requestColumnPower();
        return nullptr;
    }
    // A fresh evaluation is reused across calls; only a zone, room or column change marks it
    // stale.
    if (roomEvaluation && !roomEvaluationStale)
        return roomEvaluation.get();
    // Another zone or room for the same column keeps what still holds of the last evaluation.
    roomEvaluation = roomEvaluation
                         ? std::make_unique<RoomEvaluator>(*roomEvaluation, zone(), roomValues)
                         : std::make_unique<RoomEvaluator>(coverageColumn(steering.model()),
                                                           columnPower, zone(), roomValues);
    roomEvaluationStale = false;
    // The cached figures belong to the old evaluation, so roomFigures must recompute them.
    figuresValid = false;
    return roomEvaluation.get();
}

// With `now`, the power is computed at once on the calling thread and any pending job is
// cancelled. Otherwise the work goes to the worker unless the same model is already being
// computed.
void CoverageModel::requestColumnPower(bool now)
{
    const int code = steering.modelCode;
    if (columnPowerModel == code)
        return;
    if (now) {
        powerWorker->cancel();
        powerRequestedModel = -1;
        columnPower = columnPowerCoefficients(coverageColumn(kArrayModels[code]));
        columnPowerModel = code;
        // A new column's power cannot be derived from an evaluation of another column, so the next
        // evaluation is built from scratch.
        roomEvaluation.reset();
        return;
    }
    if (powerWorker->isBusy() && powerRequestedModel == code)
        return;
    powerRequestedModel = code;
    powerWorker->submit([this, code](const std::atomic<bool> &) {
        auto power = std::make_shared<const std::vector<double>>(
            columnPowerCoefficients(coverageColumn(kArrayModels[code])));
        return LatestWorker::Delivery([this, power, code] {
            powerRequestedModel = -1;
            // The steering may have moved on while the worker ran, so a power for a model no
            // longer current is dropped.
            if (code != steering.modelCode)
                return; // the next model's is asked for when its figures are
            columnPower = *power;
            columnPowerModel = code;
            roomEvaluation.reset();
            figuresValid = false;
            // The STI map waited on the evaluation that this power now allows.
            if (preview && stiMapShown())
                recombineStiMap();
            emit audienceChanged();
            emit levelsChanged();
        });
    });
}

// The figures are cached by the gains they were computed for. They are recomputed when the current
// prediction's gains differ from figuresGains, or when figuresValid was cleared by a new
// evaluation.
const RoomFigures *CoverageModel::roomFigures() const
{
    const RoomEvaluator *evaluation = roomEvaluator();
    if (!evaluation)
        return nullptr;
    const std::vector<double> &gainsNow = prediction().gains();
    if (!figuresValid || figuresGains != gainsNow) {
        figuresNow = evaluation->figures(gainsNow);
        figuresGains = gainsNow;
        figuresValid = true;
    }
    return &figuresNow;
}

double CoverageModel::stiMin() const
{
    const RoomFigures *figures = roomFigures();
    return figures ? figures->stiMin : kNotANumber;
}

double CoverageModel::stiMean() const
{
    const RoomFigures *figures = roomFigures();
    return figures ? figures->stiMean : kNotANumber;
}

QString CoverageModel::stiQualificationText() const
{
    const RoomFigures *figures = roomFigures();
    return figures ? QString::fromLatin1(stiQualification(figures->stiMin)) : QString();
}

double CoverageModel::intelligibleShare() const
{
    const RoomFigures *figures = roomFigures();
    return figures ? figures->intelligibleShare : kNotANumber;
}

double CoverageModel::spillDb() const
{
    const RoomFigures *figures = roomFigures();
    return figures ? figures->spillDb : kNotANumber;
}

QString CoverageModel::stiMinText() const
{
    return stiText(stiMin());
}

QString CoverageModel::stiMeanText() const
{
    return stiText(stiMean());
}

QString CoverageModel::intelligibleShareText() const
{
    const double share = intelligibleShare();
    // A share of 0.87 gives "87 %"; NaN gives empty text.
    return std::isnan(share) ? QString() : QString::asprintf("%.0f %%", 100 * share);
}

QString CoverageModel::spillText() const
{
    const double spill = spillDb();
    // A spill of 1.254 gives "1.25 dB".
    return std::isnan(spill) ? QString() : QString::asprintf("%.2f dB", spill);
}

QString CoverageModel::fitObjective() const
{
    // Any objective other than sti reads as "spread".
    return objectiveValue == FitObjective::sti ? QStringLiteral("sti") : QStringLiteral("spread");
}

void CoverageModel::setFitObjective(const QString &objective)
{
    // Strings other than "sti" and "spread" are ignored.
    if (objective == QLatin1String("sti"))
        setObjective(FitObjective::sti);
    else if (objective == QLatin1String("spread"))
        setObjective(FitObjective::spread);
}

void CoverageModel::setObjective(FitObjective objective)
{
    if (objective == objectiveValue)
        return;
    objectiveValue = objective;
    fitSettingsUpdated();
}

void CoverageModel::setSpillLimitEnabled(bool on)
{
    if (on == spillLimitOn)
        return;
    spillLimitOn = on;
    fitSettingsUpdated();
}

void CoverageModel::setSpillLimitDb(double db)
{
    // NaN is refused. While the limit is off, a new value is stored and announced but no fit is
    // dropped, because fits do not use it yet.
    if (db == spillLimit || std::isnan(db))
        return;
    spillLimit = db;
    if (spillLimitOn)
        fitSettingsUpdated();
    else
        emit fitSettingsChanged();
}

double CoverageModel::maxSpillDb() const
{
    // Infinity stands for "no limit", the form designs and fit options use.
    return spillLimitOn ? spillLimit : std::numeric_limits<double>::infinity();
}

void CoverageModel::setMaxSpillDb(double db)
{
    if (std::isnan(db))
        return;
    // Infinity switches the limit off but keeps the stored spillLimit for when it is switched on
    // again; any finite value switches it on. E.g. setMaxSpillDb(inf) makes maxSpillDb() return
    // inf while spillLimit keeps its old value.
    const bool on = !std::isinf(db);
    if (on == spillLimitOn && (!on || db == spillLimit))
        return;
    spillLimitOn = on;
    if (on)
        spillLimit = db;
    fitSettingsUpdated();
}

void CoverageModel::fitSettingsUpdated()
{
    // A fit for other settings answers another question.
    if (fitWithRoom || hasRoom()) {
        cancelFit();
        best = AudienceFit();
        ranked.clear();
        bestFigures = RoomFit();
        rankedFigures.clear();
        fitNote.clear();
        emit audienceChanged();
    }
    emit fitSettingsChanged();
}

void CoverageModel::setSideViewMode(const QString &mode)
{
    // Only "sti" and "level" are accepted; anything else is ignored.
    const bool sti = mode == QLatin1String("sti");
    if (!sti && mode != QLatin1String("level"))
        return;
    if (sti == stiMode)
        return;
    stiMode = sti;
    if (preview)
        requestStiMap();
    emit sideViewChanged();
    emit levelsChanged();
}

void CoverageModel::requestStiMap()
{
    if (!stiMapShown())
        return;
    const int code = steering.modelCode;
    const double height = mounting;
    const double length = roomValues.length;
    const double roomHeightNow = roomValues.height;
    // When the coefficients held already match the model, mounting height and room size, any
    // pending job is cancelled and the map is just recombined.
    if (stiCoefficients && stiCoefficientsModel == code &&
        stiCoefficients->mountingHeight() == height && stiCoefficientsLength == length &&
        stiCoefficientsHeight == roomHeightNow) {
        stiMapWorker->cancel();
        stiRequestedModel = -1;
        recombineStiMap();
        return;
    }
    // Meanwhile the last coefficients of the same column still draw the points inside both rooms.
    recombineStiMap();
    // The same request is already running, so it is not resubmitted.
    if (stiMapWorker->isBusy() && stiRequestedModel == code && stiRequestedMounting == height &&
        stiRequestedLength == length && stiRequestedHeight == roomHeightNow)
        return;
    stiRequestedModel = code;
    stiRequestedMounting = height;
    stiRequestedLength = length;
    stiRequestedHeight = roomHeightNow;
    // The room is copied by value, so later edits cannot change what the running job computes.
    const Room roomNow = roomValues;
    stiMapWorker->submit([this, code, height, roomNow](const std::atomic<bool> &) {
        auto coefficients = std::make_shared<const StiMapCoefficients>(
            coverageColumn(kArrayModels[code]), height, roomNow);
        return LatestWorker::Delivery([this, coefficients, code, roomNow] {
            stiMapArrived(coefficients, code, roomNow.length, roomNow.height);
        });
    });
}

// Stores what arrived, even if the model or mounting has since changed. recombineStiMap then
// checks both and clears or keeps the map accordingly.
void CoverageModel::stiMapArrived(std::shared_ptr<const StiMapCoefficients> coefficients, int code,
                                  double length, double height)
{
    stiCoefficients = std::move(coefficients);
    stiCoefficientsModel = code;
    stiCoefficientsLength = length;
    stiCoefficientsHeight = height;
    stiRequestedModel = -1;
    recombineStiMap();
    emit sideViewChanged();
    emit levelsChanged();
}

void CoverageModel::recombineStiMap()
{
    const RoomEvaluator *evaluation = stiMapShown() ? roomEvaluator() : nullptr;
    if (!preview || !evaluation || !stiCoefficients || stiCoefficientsModel != steering.modelCode ||
        stiCoefficients->mountingHeight() != mounting) {
        // Clears only when the map cannot belong to this column: the map is hidden, or the
        // coefficients are for another model or mounting height. When only the evaluation is
        // missing (the column power is still computing), the last map stays on screen.
        if (!stiMapShown() || stiCoefficientsModel != steering.modelCode ||
            (stiCoefficients && stiCoefficients->mountingHeight() != mounting))
            stiMap.clear();
        return;
    }
    stiCoefficients->stiValues(preview->gains(), *evaluation, stiMap);
    // The map covers only points inside both rooms. E.g. coefficients for a 30 m room with the
    // room now 25 m give 25 m.
    stiMapLength = std::min(roomValues.length, stiCoefficientsLength);
    stiMapHeight = std::min(roomValues.height, stiCoefficientsHeight);
}

double CoverageModel::stiAt(double distance, double height) const
{
    // The section grid is 0.1 m. With a first distance of 0.5 m, a distance of 2.34 m gives i =
    // round(18.4) = 18.
    const double i = std::round((distance - sectionDistanceMetres(0)) * 10);
    const double j = std::round(height * 10);
    // The negated tests also reject NaN coordinates.
    if (stiMap.empty() || !(i >= 0 && i < kSectionDistanceCount) ||
        !(j >= 0 && j < kSectionHeightCount))
        return kNotANumber;
    return stiMap[static_cast<std::size_t>(sectionPoint(static_cast<int>(i), static_cast<int>(j)))];
}

bool CoverageModel::stiMapComputing() const
{
    return stiMapWorker->isBusy();
}

QString CoverageModel::invalidRoomRefusal(const QString &what) const
{
    // Nothing is refused while the room is off or there is no zone, since roomProblemText has
    // nothing to judge.
    if (!roomOn || !hasZone())
        return QString();
    const QString problem = roomProblemText();
    if (problem.isEmpty())
        return QString();
    return QStringLiteral("The %1 was not saved: the room on screen cannot be (%2). Correct it or "
                          "switch the room off.")
        .arg(what, problem);
}

void CoverageModel::designRoom(Design &design) const
{
    design.hasRoom = roomOn;
    design.room = roomValues;
    // A design without a room gets the spread objective and no spill limit, whatever the window
    // holds.
    design.objective = roomOn ? objectiveValue : FitObjective::spread;
    design.maxSpillDb = roomOn ? maxSpillDb() : std::numeric_limits<double>::infinity();
}

void CoverageModel::setDesignRoom(const Design &design)
{
    // A design's room equal to the one on screen changes nothing.
    if (design.hasRoom && !(roomOn && sameRoom(design.room, roomValues))) {
        const bool sectionChanged = !roomOn || design.room.length != roomValues.length ||
                                    design.room.height != roomValues.height;
        roomOn = true;
        roomValues = design.room;
        roomValuesChanged(sectionChanged);
    } else if (!design.hasRoom) {
        setRoomEnabled(false);
    }
    // The objective and spill limit are applied even when the design has no room.
    setObjective(design.objective);
    setMaxSpillDb(design.maxSpillDb);
}
