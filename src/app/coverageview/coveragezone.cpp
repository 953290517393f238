// CoverageModel's audience zone: the values the window edits, the current state's spread over
// them, and the exhaustive fit, which runs on a worker thread so that the window stays responsive.
#include "app/coverageview/coveragemodel.h"
#include "app/coverageview/latestworker.h"

#include <cmath>
#include <limits>

namespace {

// The zone's values as a design keeps them.
const QString kNearKey = QStringLiteral("near");
const QString kFarKey = QStringLiteral("far");
const QString kFarListeningKey = QStringLiteral("farListeningHeight");

// E.g. "focal 40-80 %, balance 0.50, spread 1.23 dB".
QString fitDescription(const AudienceFit &fit)
{
    return QString::asprintf("focal %d-%d %%, balance %.2f, spread %.2f dB", fit.focalMin,
                             fit.focalMax, fit.balance, fit.spreadDb);
}

QVariantMap steeringOf(const AudienceFit &fit)
{
    // A negative model code marks "no fit", giving an empty map.
    if (fit.modelCode < 0)
        return {};
    return {{QStringLiteral("model"), fit.modelCode},
            {QStringLiteral("focalMin"), fit.focalMin},
            {QStringLiteral("focalMax"), fit.focalMax},
            {QStringLiteral("balance"), fit.balance}};
}

// The heights count too, because zone() fills them from the model's listening and mounting
// heights. A fit made before a height change then no longer matches.
bool sameZone(const AudienceZone &a, const AudienceZone &b)
{
    return a.nearMetres == b.nearMetres && a.farMetres == b.farMetres &&
           a.listeningHeight == b.listeningHeight && a.farListeningHeight == b.farListeningHeight &&
           a.mountingHeight == b.mountingHeight;
}

// How long a fit may run before its progress shows: a shorter one would only flicker.
constexpr qint64 kProgressDelayMs = 100;

} // namespace

void CoverageModel::setZoneEnabled(bool on)
{
    if (on == zoneOn)
        return;
    zoneOn = on;
    // A new zone starts level: the far end's ears at the listening height.
    if (on && !farEarsChosen)
        zoneValues.farListeningHeight = listening;
    zoneValuesChanged();
}

void CoverageModel::setZoneNear(double metres)
{
    if (metres == zoneValues.nearMetres)
        return;
    zoneValues.nearMetres = metres;
    zoneValuesChanged();
}

void CoverageModel::setZoneFar(double metres)
{
    if (metres == zoneValues.farMetres)
        return;
    zoneValues.farMetres = metres;
    zoneValuesChanged();
}

void CoverageModel::setZoneFarListeningHeight(double metres)
{
    // Set even when the value is unchanged, so that switching the zone on later keeps this height.
    farEarsChosen = true;
    if (metres == zoneValues.farListeningHeight)
        return;
    zoneValues.farListeningHeight = metres;
    zoneValuesChanged();
}

QVariantMap CoverageModel::zoneMap() const
{
    if (!zoneOn)
        return {};
    return {{kNearKey, zoneValues.nearMetres},
            {kFarKey, zoneValues.farMetres},
            {kFarListeningKey, zoneValues.farListeningHeight}};
}

void CoverageModel::setZoneMap(const QVariantMap &zoneMapValue)
{
    if (zoneMapValue.isEmpty()) {
        setZoneEnabled(false);
        return;
    }
    AudienceZone wanted = zoneValues;
    // Missing keys keep the current values.
    wanted.nearMetres = zoneMapValue.value(kNearKey, zoneValues.nearMetres).toDouble();
    wanted.farMetres = zoneMapValue.value(kFarKey, zoneValues.farMetres).toDouble();
    wanted.farListeningHeight =
        zoneMapValue.value(kFarListeningKey, zoneValues.farListeningHeight).toDouble();
    if (zoneOn && sameZone(wanted, zoneValues))
        return; // what the design hands back after the window wrote it
    zoneOn = true;
    zoneValues = wanted;
    // A loaded zone's far height counts as chosen, so it is not reset to the listening height.
    farEarsChosen = true;
    zoneValuesChanged();
}

AudienceZone CoverageModel::zone() const
{
    // The listening and mounting heights come from the model, not from the stored zone.
    AudienceZone used = zoneValues;
    used.listeningHeight = listening;
    used.mountingHeight = mounting;
    return used;
}

QString CoverageModel::zoneProblem() const
{
    if (!zoneOn)
        return QString();
    return QString::fromStdString(audienceZoneProblem(zone()));
}

QString CoverageModel::invalidZoneRefusal(const QString &what) const
{
    // zoneProblem is empty while the zone is off, so nothing is refused then.
    const QString problem = zoneProblem();
    if (problem.isEmpty())
        return QString();
    return QStringLiteral("The %1 was not saved: the audience zone on screen cannot be (%2). "
                          "Correct it or switch the zone off.")
        .arg(what, problem);
}

void CoverageModel::zoneValuesChanged()
{
    cancelFit();
    // zoneEvaluator builds a new evaluator for the new zone on its next call.
    evaluator.reset();
    // Stale but kept: roomEvaluator derives the new evaluation from it, recomputing only the
    // zone's part.
    roomEvaluationStale = true;
    best = AudienceFit();
    ranked.clear();
    bestFigures = RoomFit();
    rankedFigures.clear();
    fitNote.clear();
    // Without an evaluable room no STI map can be drawn.
    if (!hasRoom())
        stiMap.clear();
    else if (preview)
        requestStiMap(); // the calibration on the zone changes every point
    emit zoneChanged();
    if (roomOn)
        emit roomChanged(); // its problem may have changed
    emit sideViewChanged();
    emit audienceChanged();
    emit levelsChanged(); // the plots draw the zone
}

void CoverageModel::columnOrHeightsChanged(bool modelChanged)
{
    evaluator.reset();
    roomEvaluation.reset();
    fitNote.clear();
    // A model change keeps an all-models ranking and picks its row for the new model. A height
    // change moves the zone itself, so nothing of a fit holds.
    if (modelChanged) {
        // A fit of one model says nothing about another; a ranking of them all still holds.
        if (!fitIsForAllModels)
            cancelFit();
        selectBestForModel();
    } else {
        // The zone hangs on the heights: every fit is stale.
        cancelFit();
        best = AudienceFit();
        ranked.clear();
        bestFigures = RoomFit();
        rankedFigures.clear();
        if (zoneOn)
            emit zoneChanged(); // its problem may have changed
    }
    if (roomOn)
        emit roomChanged(); // the column may no longer fit under the ceiling
    if (preview) {
        requestSideView();
        if (!hasRoom())
            stiMap.clear();
        requestStiMap();
    }
    emit audienceChanged();
}

// Built lazily for the current model and zone, and dropped by zone or column changes. Null without
// a preview or a zone.
const AudienceEvaluator *CoverageModel::zoneEvaluator() const
{
    if (!preview || !hasZone())
        return nullptr;
    if (!evaluator)
        evaluator = std::make_unique<AudienceEvaluator>(steering.modelCode, zone());
    return evaluator.get();
}

double CoverageModel::zoneSpreadDb() const
{
    if (!hasZone())
        return std::numeric_limits<double>::quiet_NaN();
    const CoveragePreview &current = prediction();
    return zoneEvaluator()->spreadDb(current.gains());
}

const std::vector<PlanePoint> &CoverageModel::zonePoints() const
{
    // A static empty list, so the returned reference stays valid when there is no evaluator.
    static const std::vector<PlanePoint> none;
    const AudienceEvaluator *zoneNow = zoneEvaluator();
    return zoneNow ? zoneNow->points() : none;
}

QString CoverageModel::fitText() const
{
    // A note about a failed fit takes precedence. A fit is described only while it is for the
    // current model and a zone exists.
    if (!fitNote.isEmpty())
        return fitNote;
    if (best.modelCode < 0 || best.modelCode != steering.modelCode || !hasZone())
        return QString();
    if (!fitWithRoom)
        return QStringLiteral("Best for this zone: %1; now %2 dB")
            .arg(fitDescription(best), QString::asprintf("%.2f", zoneSpreadDb()));
    // A room fit whose room has since become unevaluable is not described.
    if (!hasRoom())
        return QString();
    if (fittedObjective == FitObjective::sti)
        return QStringLiteral("Best for intelligibility: %1; now STI min %2")
            .arg(roomFitDescription(bestFigures), stiMinText());
    return QStringLiteral("Best for even level: %1; now %2 dB")
        .arg(roomFitDescription(bestFigures), QString::asprintf("%.2f", zoneSpreadDb()));
}

QString CoverageModel::roomFitDescription(const RoomFit &fit) const
{
    const AudienceFit &state = fit.state;
    const QString sti = QString::asprintf("STI min %.3f (%s)", fit.figures.stiMin,
                                          stiQualification(fit.figures.stiMin));
    const QString spread = QString::asprintf("spread %.2f dB", state.spreadDb);
    return QString::asprintf("focal %d-%d %%, balance %.2f, ", state.focalMin, state.focalMax,
                             state.balance) +
           (fittedObjective == FitObjective::sti ? sti + QStringLiteral(", ") + spread
                                                 : spread + QStringLiteral(", ") + sti) +
           QString::asprintf(", spill %.2f dB", fit.figures.spillDb);
}

QVariantMap CoverageModel::fitResult() const
{
    return steeringOf(best);
}

QVariantList CoverageModel::fitRanking() const
{
    QVariantList rows;
    // rankedFigures is filled alongside ranked in fitArrived, so index i names the same fit in
    // both.
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const AudienceFit &fit = ranked[i];
        const QString name = QString::fromLatin1(kArrayModels[fit.modelCode].name);
        QVariantMap row = steeringOf(fit);
        row.insert(QStringLiteral("modelName"), name);
        row.insert(QStringLiteral("spreadDb"), fit.spreadDb);
        // A row has room for two lines: the objective's figure only (the Fit line has them all).
        const QString description =
            fitWithRoom && fittedObjective == FitObjective::sti
                ? QString::asprintf("focal %d-%d %%, balance %.2f, STI min %.3f (%s)", fit.focalMin,
                                    fit.focalMax, fit.balance, rankedFigures[i].figures.stiMin,
                                    stiQualification(rankedFigures[i].figures.stiMin))
                : fitDescription(fit);
        row.insert(QStringLiteral("text"), name + QStringLiteral(": ") + description);
        if (fitWithRoom)
            row.insert(QStringLiteral("stiMin"), rankedFigures[i].figures.stiMin);
        rows.append(row);
    }
    return rows;
}

QVariantMap CoverageModel::rankingResult(int index) const
{
    // An out-of-range index gives an empty map.
    if (index < 0 || index >= static_cast<int>(ranked.size()))
        return {};
    return steeringOf(ranked[static_cast<std::size_t>(index)]);
}

bool CoverageModel::isFitting() const
{
    return fitWorker->isBusy();
}

void CoverageModel::fit()
{
    startFit(false);
}

void CoverageModel::fitAll()
{
    startFit(true);
}

void CoverageModel::cancelFit()
{
    fitWorker->cancel();
}

void CoverageModel::startFit(bool allModels)
{
    if (!hasZone())
        return;
    // The zone, model, room and options are copied by value before submitting, so the worker never
    // reads the model's members.
    const AudienceZone fitted = zone();
    const int code = steering.modelCode;
    const bool withRoom = hasRoom();
    const Room roomNow = roomValues;
    RoomFitOptions options;
    options.objective = objectiveValue;
    options.maxSpillDb = maxSpillDb();
    // A shared counter: the worker counts the states it tries, and updateProgress reads it on the
    // timer.
    auto tried = std::make_shared<std::atomic<long long>>(0);
    statesTried = tried;
    // E.g. one model's kFitStateCount states, or that count times kModelCount for a ranking of all
    // models.
    statesToTry = allModels ? kFitStateCount * kModelCount : kFitStateCount;
    fitIsForAllModels = allModels;
    fitClock.start();
    progressShown = false;
    progress = 0;
    progressTimer.start();
    fitWorker->submit([this, fitted, code, allModels, tried, withRoom, roomNow,
                       options](const std::atomic<bool> &cancel) {
        const FitControl control{&cancel, tried.get()};
        std::vector<RoomFit> results;
        if (withRoom) {
            if (allModels)
                results = fitRoomAllModels(fitted, roomNow, options, control);
            else
                results.push_back(fitRoom(code, fitted, roomNow, options, control));
        } else if (allModels) {
            for (const AudienceFit &fit : fitAllModels(fitted, control))
                results.push_back({fit, {}, false});
        } else {
            results.push_back({fitAudience(code, fitted, control), {}, false});
        }
        // The delivery also carries the zone and room presence the fit was made for, so fitArrived
        // can discard a stale answer.
        return LatestWorker::Delivery([this, results, allModels, fitted, withRoom] {
            fitArrived(results, allModels, fitted, withRoom);
        });
    });
    emit fitProgressChanged();
}

void CoverageModel::fitArrived(const std::vector<RoomFit> &results, bool allModels,
                               const AudienceZone &fitted, bool withRoom)
{
    // An incomplete result (a cancelled fit) discards the whole delivery, unless it is incomplete
    // only because no state kept the spill within the limit.
    for (const RoomFit &result : results)
        if (!result.state.complete && !result.noneWithinSpill)
            return;
    // A fit for another zone, or made with or without a room unlike now, is dropped.
    if (results.empty() || !hasZone() || !sameZone(fitted, zone()) || withRoom != hasRoom())
        return;
    fitWithRoom = withRoom;
    fittedObjective = withRoom ? objectiveValue : FitObjective::spread;
    fitNote.clear();
    if (allModels) {
        ranked.clear();
        rankedFigures.clear();
        for (const RoomFit &result : results) {
            // Models with no state within the spill limit are left out of the ranking, and out of
            // rankedFigures with them.
            if (result.noneWithinSpill)
                continue;
            ranked.push_back(result.state);
            rankedFigures.push_back(result);
        }
        selectBestForModel();
        if (ranked.empty())
            fitNote = QStringLiteral("No state of any model keeps the spill within %1 dB.")
                          .arg(QString::asprintf("%.2f", maxSpillDb()));
    } else if (results.front().state.modelCode == steering.modelCode) {
        if (results.front().noneWithinSpill) {
            best = AudienceFit();
            bestFigures = RoomFit();
            fitNote = QStringLiteral("No state of %1 keeps the spill within %2 dB.")
                          .arg(modelName(), QString::asprintf("%.2f", maxSpillDb()));
        } else {
            best = results.front().state;
            bestFigures = results.front();
        }
    }
    emit audienceChanged();
}

void CoverageModel::selectBestForModel()
{
    // Clears best first, so a model absent from the ranking shows no fit; if several rows match,
    // the last one wins.
    best = AudienceFit();
    bestFigures = RoomFit();
    for (std::size_t i = 0; i < ranked.size(); ++i)
        if (ranked[i].modelCode == steering.modelCode) {
            best = ranked[i];
            if (i < rankedFigures.size())
                bestFigures = rankedFigures[i];
        }
}

void CoverageModel::updateProgress()
{
    // Nothing shows during a fit's first kProgressDelayMs or once the worker is idle. E.g. 3000 of
    // 12000 states tried gives 0.25, capped at 1.
    if (!fitWorker->isBusy() || fitClock.elapsed() < kProgressDelayMs || statesToTry <= 0)
        return;
    progressShown = true;
    progress =
        std::min(1.0, static_cast<double>(statesTried->load()) / static_cast<double>(statesToTry));
    emit fitProgressChanged();
}

void CoverageModel::stopProgress()
{
    // Resets what updateProgress set, so the next fit starts hidden at zero.
    progressTimer.stop();
    progressShown = false;
    progress = 0;
}
