// CoverageModel: the coverage window's state, as QML sees it.
//
// It holds a coverage preview that the main window feeds with what its controller accepted (the
// model code the controller took, the focal handles where they rest, the balance slider's value,
// which the preview rounds as the controller does), the heights and the polar band that the
// coverage window sets, and a pinned reference curve. The views (plotviews.h) draw straight
// from it and repaint on its signals; everything else the window shows comes from its properties.
// With an audience zone and a room it gives the zone's speech intelligibility and the side view's
// STI map (coverageroom.cpp).
//
// Every setter recomputes only what its value changes: a new model both fields, a new height the
// audience plane, a new focal range or balance only the recombination of the stored step fields.
// An accepted value equal to the current one recomputes nothing.
#pragma once

#include "coverage/audience.h"
#include "coverage/coveragepreview.h"
#include "coverage/room.h"
#include "coverage/sideview.h"
#include "coverage/stimap.h"
#include "design/design.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

class LatestWorker;
class QQuickWindow;

// A curve kept for comparison: the polar at one band and the level over distance, with what it
// was computed for.
struct PinnedCoverage
{
    std::vector<double> polarDb;    // kElevationCount levels, -90 to +90 degrees
    std::vector<double> distanceDb; // kDistanceCount levels, 1 to 40 m
    std::vector<double> sectionDb;  // the side view (kSectionPointCount), empty when none was shown
    QString description;
};

class CoverageModel : public QObject
{
    Q_OBJECT

    // The column and its steering; everything that changes the steps table signals stepsChanged.
    Q_PROPERTY(int modelCode READ modelCode NOTIFY stepsChanged)
    Q_PROPERTY(QString modelName READ modelName NOTIFY stepsChanged)
    Q_PROPERTY(double focalMin READ focalMin WRITE setFocalMin NOTIFY stepsChanged)
    Q_PROPERTY(double focalMax READ focalMax WRITE setFocalMax NOTIFY stepsChanged)
    Q_PROPERTY(double balance READ balance WRITE setBalance NOTIFY stepsChanged)
    // One map per step: number, drivers, gainDb, delayMs, and gainText / delayText with two and
    // three decimals as the exports write them.
    Q_PROPERTY(QVariantList steps READ steps NOTIFY stepsChanged)
    // The step gains in dB, step 1 first.
    Q_PROPERTY(QVariantList gains READ gains NOTIFY stepsChanged)

    // Metres above the audience floor; values outside the ranges below are clamped.
    Q_PROPERTY(
        double mountingHeight READ mountingHeight WRITE setMountingHeight NOTIFY heightsChanged)
    Q_PROPERTY(
        double listeningHeight READ listeningHeight WRITE setListeningHeight NOTIFY heightsChanged)
    Q_PROPERTY(double minMountingHeight READ minMountingHeight CONSTANT)
    Q_PROPERTY(double maxMountingHeight READ maxMountingHeight CONSTANT)
    Q_PROPERTY(double minListeningHeight READ minListeningHeight CONSTANT)
    Q_PROPERTY(double maxListeningHeight READ maxListeningHeight CONSTANT)

    // The 30 band centres (Hz) and the one the polar plot shows; a frequency that is not a band
    // is ignored.
    Q_PROPERTY(QVariantList bandFrequencies READ bandFrequencies CONSTANT)
    Q_PROPERTY(
        int polarFrequency READ polarFrequency WRITE setPolarFrequency NOTIFY polarFrequencyChanged)

    // The level over distance: its median (dB) and the share of the distances within 3 dB of it.
    Q_PROPERTY(double distanceMedianDb READ distanceMedianDb NOTIFY levelsChanged)
    Q_PROPERTY(double distanceShareWithin3Db READ distanceShareWithin3Db NOTIFY levelsChanged)

    // Whether the prediction has been computed yet (it is, once the coverage window shows it).
    Q_PROPERTY(bool computed READ isComputed NOTIFY levelsChanged)

    Q_PROPERTY(bool pinned READ isPinned NOTIFY pinChanged)
    Q_PROPERTY(QString pinnedDescription READ pinnedDescription NOTIFY pinChanged)

    // The audience zone (coverage/audience.h): switched on or off, the nearest and farthest
    // listeners (metres from the column) and the ear height at the far end; the ear height at the
    // near end is the listening height, the column's bottom the mounting height. Any values are
    // kept; zoneProblem says what is wrong with them (empty when the zone is fine), and hasZone
    // is true for a zone switched on without a problem. zoneMap is the zone as a design keeps it
    // ({near, far, farListeningHeight}, empty when there is none): writing it switches the zone on
    // with those values, an empty map switches it off.
    Q_PROPERTY(bool zoneEnabled READ zoneEnabled WRITE setZoneEnabled NOTIFY zoneChanged)
    Q_PROPERTY(double zoneNear READ zoneNear WRITE setZoneNear NOTIFY zoneChanged)
    Q_PROPERTY(double zoneFar READ zoneFar WRITE setZoneFar NOTIFY zoneChanged)
    Q_PROPERTY(double zoneFarListeningHeight READ zoneFarListeningHeight WRITE
                   setZoneFarListeningHeight NOTIFY zoneChanged)
    Q_PROPERTY(QString zoneProblem READ zoneProblem NOTIFY zoneChanged)
    Q_PROPERTY(bool hasZone READ hasZone NOTIFY zoneChanged)
    Q_PROPERTY(QVariantMap zoneMap READ zoneMap WRITE setZoneMap NOTIFY zoneChanged)
    Q_PROPERTY(double minZoneDistance READ minZoneDistance CONSTANT)
    Q_PROPERTY(double maxZoneDistance READ maxZoneDistance CONSTANT)
    Q_PROPERTY(double minZoneEarHeight READ minZoneEarHeight CONSTANT)
    Q_PROPERTY(double maxZoneEarHeight READ maxZoneEarHeight CONSTANT)

    // The room (coverage/room.h): switched on or off, its length, width and height (metres), the
    // reverberation time per octave 125 Hz to 8 kHz (seven seconds), the background noise per
    // octave (seven dB SPL values, an empty list for none) and the speech level (dB(A)). Any
    // values are kept; roomProblem says what is wrong with them for the zone (empty when they are
    // fine, and without a valid zone), and hasRoom is true for a room switched on with a zone and
    // no problem. roomMap is the
    // room as a design keeps it ({length, width, height, reverberation, noise (a list or null),
    // speechLevel}, empty when there is none): writing it switches the room on with those values,
    // an empty map switches it off.
    Q_PROPERTY(bool roomEnabled READ roomEnabled WRITE setRoomEnabled NOTIFY roomChanged)
    Q_PROPERTY(double roomLength READ roomLength WRITE setRoomLength NOTIFY roomChanged)
    Q_PROPERTY(double roomWidth READ roomWidth WRITE setRoomWidth NOTIFY roomChanged)
    Q_PROPERTY(double roomHeight READ roomHeight WRITE setRoomHeight NOTIFY roomChanged)
    Q_PROPERTY(
        QVariantList reverberation READ reverberation WRITE setReverberation NOTIFY roomChanged)
    Q_PROPERTY(QVariantList noise READ noise WRITE setNoise NOTIFY roomChanged)
    Q_PROPERTY(double speechLevel READ speechLevel WRITE setSpeechLevel NOTIFY roomChanged)
    Q_PROPERTY(QString roomProblem READ roomProblemText NOTIFY roomChanged)
    Q_PROPERTY(bool hasRoom READ hasRoom NOTIFY roomChanged)
    Q_PROPERTY(QVariantMap roomMap READ roomMap WRITE setRoomMap NOTIFY roomChanged)
    Q_PROPERTY(double minRoomLength READ minRoomLength CONSTANT)
    Q_PROPERTY(double maxRoomLength READ maxRoomLength CONSTANT)
    Q_PROPERTY(double minRoomHeight READ minRoomHeight CONSTANT)
    Q_PROPERTY(double maxRoomHeight READ maxRoomHeight CONSTANT)
    Q_PROPERTY(double minReverberationTime READ minReverberationTime CONSTANT)
    Q_PROPERTY(double maxReverberationTime READ maxReverberationTime CONSTANT)
    Q_PROPERTY(double minNoiseLevel READ minNoiseLevel CONSTANT)
    Q_PROPERTY(double maxNoiseLevel READ maxNoiseLevel CONSTANT)
    Q_PROPERTY(double minSpeechLevel READ minSpeechLevel CONSTANT)
    Q_PROPERTY(double maxSpeechLevel READ maxSpeechLevel CONSTANT)

    // The current state's intelligibility over the zone in the room (not a number, or empty,
    // without a room): the lowest and mean STI, the lowest one's qualification letter, the share
    // of the zone's points at 0.50 or above (0..1) and the spill (dB); the texts with the decimals
    // of velarix-export --assess (STI %.3f, spill %.2f).
    Q_PROPERTY(double stiMin READ stiMin NOTIFY audienceChanged)
    Q_PROPERTY(double stiMean READ stiMean NOTIFY audienceChanged)
    Q_PROPERTY(QString stiQualification READ stiQualificationText NOTIFY audienceChanged)
    Q_PROPERTY(double intelligibleShare READ intelligibleShare NOTIFY audienceChanged)
    Q_PROPERTY(double spillDb READ spillDb NOTIFY audienceChanged)
    Q_PROPERTY(QString stiMinText READ stiMinText NOTIFY audienceChanged)
    Q_PROPERTY(QString stiMeanText READ stiMeanText NOTIFY audienceChanged)
    Q_PROPERTY(QString intelligibleShareText READ intelligibleShareText NOTIFY audienceChanged)
    Q_PROPERTY(QString spillText READ spillText NOTIFY audienceChanged)

    // What the fit optimises with a room: "spread" (the evenest level) or "sti" (the highest
    // lowest STI); and the optional spill limit (dB) that leaves out every state beyond it.
    // Without a room the fit is for the evenest level, without a limit.
    Q_PROPERTY(
        QString fitObjective READ fitObjective WRITE setFitObjective NOTIFY fitSettingsChanged)
    Q_PROPERTY(bool spillLimitEnabled READ spillLimitEnabled WRITE setSpillLimitEnabled NOTIFY
                   fitSettingsChanged)
    Q_PROPERTY(
        double spillLimitDb READ spillLimitDb WRITE setSpillLimitDb NOTIFY fitSettingsChanged)
    // The limit as the fit takes it: spillLimitDb when enabled, else infinity.
    Q_PROPERTY(double maxSpillDb READ maxSpillDb NOTIFY fitSettingsChanged)

    // The side view's map: "level" or "sti" (the STI inside the room; only with a room).
    Q_PROPERTY(QString sideViewMode READ sideViewMode WRITE setSideViewMode NOTIFY sideViewChanged)
    Q_PROPERTY(bool stiMapReady READ stiMapReady NOTIFY sideViewChanged)

    // The current state's spread over the zone (dB; not a number without a zone), the last fit's
    // outcome ("Best for this zone: ...; now ..." while it is for the current model, else empty),
    // the state that Apply sets ({model, focalMin, focalMax, balance}; empty when there is none)
    // and, after "Fit all models", one row per model, smallest spread first (modelCode, modelName,
    // focalMin, focalMax, balance, spreadDb, text).
    Q_PROPERTY(double zoneSpreadDb READ zoneSpreadDb NOTIFY audienceChanged)
    Q_PROPERTY(QString fitText READ fitText NOTIFY audienceChanged)
    Q_PROPERTY(QVariantMap fitResult READ fitResult NOTIFY audienceChanged)
    Q_PROPERTY(QVariantList fitRanking READ fitRanking NOTIFY audienceChanged)
    // A fit runs on a worker thread; once it has taken about 100 ms its share done (0..1) shows.
    Q_PROPERTY(bool fitting READ isFitting NOTIFY fitProgressChanged)
    Q_PROPERTY(bool fitProgressShown READ fitProgressShown NOTIFY fitProgressChanged)
    Q_PROPERTY(double fitProgress READ fitProgress NOTIFY fitProgressChanged)

    // The side view: whether there is a picture (the first one comes from a worker thread after
    // the window opens), whether it shows the current model, mounting height and steering, and
    // whether new coefficients are being computed (after a model or mounting height change; the
    // last picture stays meanwhile).
    Q_PROPERTY(bool sideViewReady READ sideViewReady NOTIFY sideViewChanged)
    Q_PROPERTY(bool sideViewCurrent READ sideViewCurrent NOTIFY sideViewChanged)
    Q_PROPERTY(bool sideViewComputing READ sideViewComputing NOTIFY sideViewChanged)

    // The outcome of the last save, for the window to show.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool messageIsError READ messageIsError NOTIFY messageChanged)

public:
    explicit CoverageModel(QObject *parent = nullptr);
    ~CoverageModel() override;

    // Registers CoverageModel and the three views in the QML module "VelarixCoverage" 1.0.
    static void declareQML();

    // Follows the controller's model: a code outside the catalogue (a row the controller ignores)
    // changes nothing and gives false.
    Q_INVOKABLE bool setModel(int code);

    // Keeps the current polar and distance curve as the reference; clearPin forgets it.
    Q_INVOKABLE void pin();
    Q_INVOKABLE void clearPin();

    // Searches every state of the current model (fit) or of every model (fitAll) for the smallest
    // spread over the zone, on a worker thread; a new request stops a running one. Nothing
    // happens without a zone. cancelFit stops a running fit and forgets its request.
    Q_INVOKABLE void fit();
    Q_INVOKABLE void fitAll();
    Q_INVOKABLE void cancelFit();
    // Row `index` of fitRanking as fitResult gives a state to apply; empty for no such row.
    Q_INVOKABLE QVariantMap rankingResult(int index) const;

    // The side view's level (dB) at the section point nearest to `distance` and `height` metres,
    // as the picture shows it; not a number outside the section or without a picture.
    Q_INVOKABLE double sideViewLevelAt(double distance, double height) const;

    // Writes the CSV files under `prefix` (all or none) and sets the message.
    Q_INVOKABLE bool saveData(const QString &prefix);
    // Writes a PNG picture of `window` to `path` (all or nothing) and sets the message. The
    // message of an earlier save is cleared first, so that the picture never shows it.
    Q_INVOKABLE bool savePicture(QQuickWindow *window, const QString &path);
    // Ask for a file in the save dialog, starting in the documents folder (later in the last
    // folder used) with a dated name; empty when cancelled. The data's answer is the prefix of
    // the files: a chosen name's ".csv" and a file kind's suffix ("_steps", ...) are taken
    // off. The picture's answer ends in ".png". Asking starts a new save: the message of the
    // last one is cleared.
    Q_INVOKABLE QString chooseDataPrefix();
    Q_INVOKABLE QString choosePictureFile();
    // The steering report: asks for the PDF (a dated name, ".pdf" added when missing), then
    // writes the report of `controller`'s state (a Velarix) with this model's heights, zone and
    // polar band, and the design's name and notes when given (and whether the state on screen
    // differs from it), all or nothing, and sets the message. It is the report velarix-report
    // writes for the same state and settings.
    Q_INVOKABLE QString chooseReportFile();
    Q_INVOKABLE bool saveReport(const QString &path, QObject *controller, const QString &designName,
                                const QString &notes, bool designModified = false);
    // Forgets the message of the last save.
    Q_INVOKABLE void clearMessage() { setMessage(QString(), false); }

    // While the zone on screen cannot be (zoneProblem), nothing that would hold another zone is
    // saved: the message that says why ("The design was not saved: ..." for what = "design");
    // empty when the zone is fine or off.
    QString invalidZoneRefusal(const QString &what) const;
    // The same for a room on screen that cannot be (a room waiting for its zone is kept).
    QString invalidRoomRefusal(const QString &what) const;
    // The room, objective and spill limit as a design keeps them: the room when it is on, the
    // objective and limit only with it (a design's "sti" needs a room). setDesignRoom takes them
    // from a design: a design with a room switches it on with its values, one without switches
    // it off.
    void designRoom(Design &design) const;
    void setDesignRoom(const Design &design);

    int modelCode() const { return steering.modelCode; }
    QString modelName() const;
    double focalMin() const { return steering.focalMin; }
    double focalMax() const { return steering.focalMax; }
    double balance() const { return steering.balance; }
    const SteeringState &state() const { return steering; }
    void setFocalMin(double requested);
    void setFocalMax(double requested);
    void setBalance(double requested);
    QVariantList steps() const;
    QVariantList gains() const;

    double mountingHeight() const { return mounting; }
    double listeningHeight() const { return listening; }
    void setMountingHeight(double requested);
    void setListeningHeight(double requested);
    static double minMountingHeight() { return kMinMountingHeight; }
    static double maxMountingHeight() { return kMaxMountingHeight; }
    static double minListeningHeight() { return kMinListeningHeight; }
    static double maxListeningHeight() { return kMaxListeningHeight; }

    static QVariantList bandFrequencies();
    int polarFrequency() const;
    int polarBand() const { return band; }
    void setPolarFrequency(int frequency);

    double distanceMedianDb() const;
    double distanceShareWithin3Db() const;

    bool isPinned() const { return !reference.polarDb.empty(); }
    QString pinnedDescription() const { return reference.description; }
    const PinnedCoverage &pinned() const { return reference; }

    QString message() const { return lastMessage; }
    bool messageIsError() const { return lastMessageIsError; }

    // What the views draw. The prediction is computed the first time anything asks for it (the
    // coverage window, when it first opens), so that the main window starts without its cost.
    const CoveragePreview &prediction() const;
    bool isComputed() const { return preview != nullptr; }

    // The prefix of the data files for a name chosen in the save dialog.
    static QString dataPrefixFor(const QString &chosenFile);

    bool zoneEnabled() const { return zoneOn; }
    double zoneNear() const { return zoneValues.nearMetres; }
    double zoneFar() const { return zoneValues.farMetres; }
    double zoneFarListeningHeight() const { return zoneValues.farListeningHeight; }
    void setZoneEnabled(bool on);
    void setZoneNear(double metres);
    void setZoneFar(double metres);
    void setZoneFarListeningHeight(double metres);
    QVariantMap zoneMap() const;
    void setZoneMap(const QVariantMap &zone);
    // The zone with the current heights, as the engine takes it.
    AudienceZone zone() const;
    QString zoneProblem() const;
    bool hasZone() const { return zoneOn && zoneProblem().isEmpty(); }
    static double minZoneDistance() { return kMinZoneDistance; }
    static double maxZoneDistance() { return kMaxZoneDistance; }
    static double minZoneEarHeight() { return kMinZoneEarHeight; }
    static double maxZoneEarHeight() { return kMaxZoneEarHeight; }
    double zoneSpreadDb() const;
    // The zone's points and their levels for the current state (both empty without a zone).
    const std::vector<PlanePoint> &zonePoints() const;
    QString fitText() const;
    // The last fit of the current zone (modelCode -1 and not complete when there is none).
    const AudienceFit &fitted() const { return best; }
    QVariantMap fitResult() const;
    QVariantList fitRanking() const;
    bool isFitting() const;
    bool fitProgressShown() const { return progressShown; }
    double fitProgress() const { return progress; }

    bool roomEnabled() const { return roomOn; }
    double roomLength() const { return roomValues.length; }
    double roomWidth() const { return roomValues.width; }
    double roomHeight() const { return roomValues.height; }
    QVariantList reverberation() const;
    QVariantList noise() const;
    double speechLevel() const { return roomValues.speechLevelDbA; }
    void setRoomEnabled(bool on);
    void setRoomLength(double metres);
    void setRoomWidth(double metres);
    void setRoomHeight(double metres);
    // Seven seconds (one value is taken for every octave); anything else is ignored.
    void setReverberation(const QVariantList &seconds);
    // Seven dB SPL values, or an empty list for no noise; anything else is ignored.
    void setNoise(const QVariantList &levels);
    void setSpeechLevel(double dbA);
    QVariantMap roomMap() const;
    void setRoomMap(const QVariantMap &room);
    // The room as the engine takes it, and what is wrong with it (empty when off or fine).
    const Room &room() const { return roomValues; }
    QString roomProblemText() const;
    bool hasRoom() const { return roomOn && hasZone() && roomProblemText().isEmpty(); }
    static double minRoomLength() { return kMinRoomLength; }
    static double maxRoomLength() { return kMaxRoomLength; }
    static double minRoomHeight() { return kMinRoomHeight; }
    static double maxRoomHeight() { return kMaxRoomHeight; }
    static double minReverberationTime() { return kMinReverberationTime; }
    static double maxReverberationTime() { return kMaxReverberationTime; }
    static double minNoiseLevel() { return kMinNoiseLevel; }
    static double maxNoiseLevel() { return kMaxNoiseLevel; }
    static double minSpeechLevel() { return kMinSpeechLevel; }
    static double maxSpeechLevel() { return kMaxSpeechLevel; }
    // The room evaluation of the current column, zone and room (null without a room, and while
    // the column power of a new model is computed).
    const RoomEvaluator *roomEvaluator() const;
    // The current state's figures over the zone (null without a room).
    const RoomFigures *roomFigures() const;
    double stiMin() const;
    double stiMean() const;
    QString stiQualificationText() const;
    double intelligibleShare() const;
    double spillDb() const;
    QString stiMinText() const;
    QString stiMeanText() const;
    QString intelligibleShareText() const;
    QString spillText() const;

    QString fitObjective() const;
    void setFitObjective(const QString &objective);
    FitObjective objective() const { return objectiveValue; }
    void setObjective(FitObjective objective);
    bool spillLimitEnabled() const { return spillLimitOn; }
    void setSpillLimitEnabled(bool on);
    double spillLimitDb() const { return spillLimit; }
    void setSpillLimitDb(double db);
    double maxSpillDb() const;
    // Sets the limit as a design keeps it: infinity for none.
    void setMaxSpillDb(double db);

    QString sideViewMode() const
    {
        return stiMode ? QStringLiteral("sti") : QStringLiteral("level");
    }
    void setSideViewMode(const QString &mode);
    bool stiMapShown() const { return stiMode && hasRoom(); }
    bool stiMapReady() const { return stiMapShown() && !stiMap.empty(); }
    bool stiMapComputing() const;
    // The STI map (kSectionPointCount values, NaN outside the room; empty when there is none)
    // and the room it was computed for.
    const std::vector<double> &stiMapValues() const { return stiMap; }
    double stiMapRoomLength() const { return stiMapLength; }
    double stiMapRoomHeight() const { return stiMapHeight; }
    // The STI map's value at the section point nearest to `distance` and `height` metres; not a
    // number outside the room or without a map.
    Q_INVOKABLE double stiAt(double distance, double height) const;

    bool sideViewReady() const { return !sectionLevels.empty(); }
    bool sideViewCurrent() const;
    bool sideViewComputing() const;
    // The picture: levels (kSectionPointCount, sectionPoint order), and the model and mounting
    // height it was computed for.
    const std::vector<double> &sideViewLevels() const { return sectionLevels; }
    int sideViewModelCode() const { return sectionModel; }
    double sideViewMountingHeight() const { return sectionMounting; }

signals:
    void stepsChanged();
    void heightsChanged();
    // Any change of the levels: the views repaint.
    void levelsChanged();
    void polarFrequencyChanged();
    void pinChanged();
    void messageChanged();
    void zoneChanged();
    void audienceChanged();
    void fitProgressChanged();
    void sideViewChanged();
    void roomChanged();
    void fitSettingsChanged();

private:
    void levelsUpdated();
    // What a new model or new heights do to the zone, the fit and the side view.
    void columnOrHeightsChanged(bool modelChanged);
    // The zone's values changed: the evaluator and every fit result are stale.
    void zoneValuesChanged();
    const AudienceEvaluator *zoneEvaluator() const;
    void startFit(bool allModels);
    void fitArrived(const std::vector<RoomFit> &results, bool allModels, const AudienceZone &fitted,
                    bool withRoom);
    void stopProgress();
    void updateProgress();
    void selectBestForModel();
    // Asks for the side view's coefficients of the current model and mounting height when the
    // ones held are for another; recombines the picture when they match.
    void requestSideView();
    void sideViewArrived(std::shared_ptr<const SideViewCoefficients> coefficients, int code);
    void recombineSideView();
    // The room's values changed: its evaluation, the fits and the STI map are stale.
    void roomValuesChanged(bool sectionChanged);
    void fitSettingsUpdated();
    // Asks for the STI map's coefficients of the current column and room when the ones held are
    // for another; recombines the map when they match.
    void requestStiMap();
    void stiMapArrived(std::shared_ptr<const StiMapCoefficients> coefficients, int code,
                       double length, double height);
    void recombineStiMap();
    QString roomFitDescription(const RoomFit &fit) const;
    // Asks for the current model's column power unless it is held or being computed; computes
    // it at once when `now` (for a save, which needs the figures).
    void requestColumnPower(bool now = false);
    void setMessage(const QString &text, bool isError);
    QString stateDescription() const;
    QString startFolder() const;

    void recomputeUniformity() const;

    // The state the main window feeds, always; the prediction of it once computed.
    SteeringState steering;
    double mounting = kDefaultMountingHeight;
    double listening = kDefaultListeningHeight;
    mutable std::unique_ptr<CoveragePreview> preview;
    int band;
    mutable DistanceUniformity uniformity;
    PinnedCoverage reference;
    QString lastMessage;
    bool lastMessageIsError = false;
    QString lastChosenFile;

    // The audience zone and the fits.
    bool zoneOn = false;
    AudienceZone zoneValues;
    bool farEarsChosen = false; // until then the far end's ears follow the listening height
    mutable std::unique_ptr<AudienceEvaluator> evaluator;
    AudienceFit best;                // for Apply and fitText; modelCode -1 when there is none
    std::vector<AudienceFit> ranked; // after "Fit all models"
    LatestWorker *fitWorker;
    bool fitIsForAllModels = false;
    std::shared_ptr<std::atomic<long long>> statesTried;
    long long statesToTry = 0;
    QTimer progressTimer;
    QElapsedTimer fitClock;
    bool progressShown = false;
    double progress = 0;

    // The side view: the coefficients held (for sectionCoefficientsModel at their own mounting
    // height) and the picture shown.
    LatestWorker *sideViewWorker;
    std::shared_ptr<const SideViewCoefficients> sectionCoefficients;
    int sectionCoefficientsModel = -1;
    int sectionRequestedModel = -1; // what the worker computes or waits to compute
    double sectionRequestedMounting = 0;
    std::vector<double> sectionLevels;
    int sectionModel = -1;
    double sectionMounting = kDefaultMountingHeight;
    std::vector<double> sectionGains; // the gains the picture was recombined with

    // The room, its evaluation (with the column power kept per model) and the fit's settings.
    bool roomOn = false;
    Room roomValues;
    FitObjective objectiveValue = FitObjective::spread;
    bool spillLimitOn = false;
    double spillLimit = 0;
    mutable std::unique_ptr<RoomEvaluator> roomEvaluation;
    // The zone or room changed since roomEvaluation was made (the column did not): the next one
    // is derived from it, keeping what still holds, so that a drag of the noise or the
    // reverberation recomputes no field.
    mutable bool roomEvaluationStale = false;
    // The column power of columnPowerModel; another model's comes from a worker thread (a
    // fraction of a second for the largest column), meanwhile the room has no figures.
    std::vector<double> columnPower;
    int columnPowerModel = -1;
    LatestWorker *powerWorker;
    int powerRequestedModel = -1;
    mutable std::vector<double> figuresGains; // the state the figures below are of
    mutable RoomFigures figuresNow;
    mutable bool figuresValid = false;
    // The fits with their room figures (figures meaningful when fitWithRoom).
    std::vector<RoomFit> rankedFigures;
    RoomFit bestFigures;
    bool fitWithRoom = false;
    QString fitNote; // a fit that found no state within the spill limit
    FitObjective fittedObjective = FitObjective::spread;

    // The STI map: its coefficients (for stiCoefficientsModel at their own mounting height and
    // room size) and the values shown.
    bool stiMode = false;
    LatestWorker *stiMapWorker;
    std::shared_ptr<const StiMapCoefficients> stiCoefficients;
    int stiCoefficientsModel = -1;
    double stiCoefficientsLength = 0;
    double stiCoefficientsHeight = 0;
    int stiRequestedModel = -1;
    double stiRequestedMounting = 0;
    double stiRequestedLength = 0;
    double stiRequestedHeight = 0;
    std::vector<double> stiMap;
    double stiMapLength = 0;
    double stiMapHeight = 0;
};
