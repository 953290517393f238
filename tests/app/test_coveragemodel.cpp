// The coverage window's model: it follows what the window feeds it exactly as the controller
// would, recomputes only on an accepted change, pins and clears, and names its data files; its
// audience zone gives the engine's spread and fit, its side view the engine's levels (computed on
// a worker thread, the last picture kept meanwhile), and its data files the exporter's texts.
#include "app/coverageview/coveragemodel.h"
#include "controller/velarix.h"
#include "coverage/coveragecsv.h"
#include "coverage/sideview.h"
#include "logcapture.h"
#include "testfiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// Turns the model's QVariant gain list into doubles, so it can be compared exactly with the
// controller's vector and fed to the side-view engine.
std::vector<double> gainsOf(const CoverageModel &model)
{
    std::vector<double> gains;
    for (const QVariant &gain : model.gains())
        gains.push_back(gain.toDouble());
    return gains;
}

// Recomputes the side view apart from the model: the engine's coefficients for the column of the
// model's current code and mounting height, combined with its current gains. Because it reads the
// current code, it matches sideViewLevels only once the picture for that code is current.
std::vector<double> expectedSection(const CoverageModel &model)
{
    return SideViewCoefficients(coverageColumn(kArrayModels[model.modelCode()]),
                                model.mountingHeight())
        .levelsDb(gainsOf(model));
}

// The map uses the keys that setZoneMap reads and zoneMap gives back, so a map built here compares
// equal to the model's own.
QVariantMap zoneMapOf(double nearMetres, double farMetres, double farEars)
{
    return {{QStringLiteral("near"), nearMetres},
            {QStringLiteral("far"), farMetres},
            {QStringLiteral("farListeningHeight"), farEars}};
}

// The text fitText should show, built with the same pattern. For example, a fit of focal 20 to 80,
// balance 0.35 and spread 4.12 dB, with a current spread of 5 dB, reads "Best for this zone: focal
// 20-80 %, balance 0.35, spread 4.12 dB; now 5.00 dB".
QString fitTextOf(const AudienceFit &fit, double nowDb)
{
    return QString::asprintf("Best for this zone: focal %d-%d %%, balance %.2f, spread %.2f dB; "
                             "now %.2f dB",
                             fit.focalMin, fit.focalMax, fit.balance, fit.spreadDb, nowDb);
}

// Upper bound for each QTRY wait on work done on a worker thread. Ranking every model waits four
// times as long, and a side view superseded by a second model change waits twice as long.
constexpr int kFitTimeoutMs = 30000;

} // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name.
class TestCoverageModel : public QObject
{
    Q_OBJECT

private slots:
    void followsTheController();
    void recomputesOnlyAcceptedChanges_data();
    void recomputesOnlyAcceptedChanges();
    void pinKeepsTheCurvesOfItsMoment();
    void polarFrequencyIsABand();
    void distanceMedian();
    void dataPrefix_data();
    void dataPrefix();
    void zoneSpread_data();
    void zoneSpread();
    void zoneMapAndFarEars();
    void fitDeliversTheEnginesBest();
    void newerFitSupersedes();
    void fitAllRanksEveryModel();
    void sideViewFollowsSteering();
    void saveDataWithZone_data();
    void saveDataWithZone();
};

// The window calls the controller and feeds the model what the controller accepted, except the
// balance, which both get unrounded from the slider and round alike.
void TestCoverageModel::followsTheController()
{
    LogCapture quiet; // the controller's lines are not the subject here
    Velarix controller;
    CoverageModel model;
    // Each setter receives what the controller returned, so the model only ever sees accepted
    // values.
    model.setModel(controller.updateModel(4));
    model.setFocalMin(controller.updateFocalMin(30));
    model.setFocalMax(controller.updateFocalMax(77.5));
    controller.updateSpatialBalance(-0.615);
    model.setBalance(-0.615);
    model.setModel(controller.updateModel(7)); // an appended row: the model stays
    QCOMPARE(model.modelName(), QString::fromLatin1(controller.model().name));
    QCOMPARE(gainsOf(model), controller.gains()); // bit for bit
    QCOMPARE(model.balance(), controller.balance());
}

void TestCoverageModel::recomputesOnlyAcceptedChanges_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("accepted");
    QTest::addColumn<bool>("changes");
    QTest::newRow("balance rounded to the same") << "balance" << 0.004 << 0.0 << false;
    QTest::newRow("balance") << "balance" << 0.256 << 0.26 << true;
    QTest::newRow("focal min moved back to 25") << "focalMin" << 40.0 << 25.0 << true;
    QTest::newRow("focal min the same") << "focalMin" << 0.3 << 0.0 << false;
    QTest::newRow("focal max raised to 50") << "focalMax" << 10.0 << 50.0 << true;
    QTest::newRow("mounting height clamped") << "mountingHeight" << 12.0 << 10.0 << true;
    QTest::newRow("mounting height, not a number")
        << "mountingHeight" << std::numeric_limits<double>::quiet_NaN() << 2.5 << false;
    QTest::newRow("listening height clamped") << "listeningHeight" << -1.0 << 0.0 << true;
    QTest::newRow("listening height the same") << "listeningHeight" << 1.2 << 1.2 << false;
}

// A write goes through the Qt property system, the way QML sets it. Any accepted change emits
// levelsChanged once, together with heightsChanged for the two height properties or stepsChanged
// for the others.
void TestCoverageModel::recomputesOnlyAcceptedChanges()
{
    QFETCH(QString, property);
    QFETCH(double, requested);
    QFETCH(double, accepted);
    QFETCH(bool, changes);

    CoverageModel model;
    QSignalSpy levels(&model, &CoverageModel::levelsChanged);
    QSignalSpy steps(&model, &CoverageModel::stepsChanged);
    QSignalSpy heights(&model, &CoverageModel::heightsChanged);
    // Snapshot taken before the write, to show that a height change really moves the distance
    // curve.
    const std::vector<double> distanceBefore = model.prediction().field().distanceLevels();

    // QObject::setProperty returns true whenever the property exists and is written, so a clamped
    // or unchanged value still passes here; whether the value was accepted shows only in the
    // read-back below.
    QVERIFY(model.setProperty(property.toLatin1().constData(), requested));

    QCOMPARE(model.property(property.toLatin1().constData()).toDouble(), accepted);
    QCOMPARE(levels.count(), changes ? 1 : 0);
    // Sorts the rows by name: mountingHeight and listeningHeight are the only ones ending in
    // "Height".
    const bool isHeight = property.endsWith(QLatin1String("Height"));
    QCOMPARE(heights.count(), changes && isHeight ? 1 : 0);
    QCOMPARE(steps.count(), changes && !isHeight ? 1 : 0);
    if (changes && isHeight)
        QVERIFY(model.prediction().field().distanceLevels() != distanceBefore);
}

// A pin copies the polar curve at the chosen frequency and the distance curve at that moment, with
// a description of the state. Clearing a pin emits pinChanged only when something was pinned.
void TestCoverageModel::pinKeepsTheCurvesOfItsMoment()
{
    CoverageModel model;
    QSignalSpy pins(&model, &CoverageModel::pinChanged);
    QVERIFY(!model.isPinned());
    model.setModel(3);
    model.setPolarFrequency(500);
    model.pin();
    QCOMPARE(pins.count(), 1);
    QVERIFY(model.isPinned());
    QCOMPARE(model.pinnedDescription(),
             QStringLiteral("KR470M, focal range 0–100 %, balance 0.00, 500 Hz, mounted at 2.50 m, "
                            "ears at 1.20 m"));
    // The field is indexed by band, not by frequency, so the pinned polar curve is checked against
    // the band that 500 Hz maps to, taken at every elevation.
    const int band = bandIndexOf(500);
    std::vector<double> polar;
    for (int e = 0; e < kElevationCount; ++e)
        polar.push_back(model.prediction().field().directivityDb(band, e));
    const std::vector<double> distance = model.prediction().field().distanceLevels();
    QCOMPARE(model.pinned().polarDb, polar);
    QCOMPARE(model.pinned().distanceDb, distance);

    // Steering on leaves the reference as it was.
    model.setBalance(0.9);
    model.setMountingHeight(6);
    model.setPolarFrequency(2000);
    // Confirms that the steering did move the live curve, so the unchanged pin below proves a copy
    // was kept.
    QVERIFY(model.prediction().field().distanceLevels() != distance);
    QCOMPARE(model.pinned().polarDb, polar);
    QCOMPARE(model.pinned().distanceDb, distance);

    model.clearPin();
    QVERIFY(!model.isPinned());
    QVERIFY(model.pinned().distanceDb.empty());
    QCOMPARE(model.pinnedDescription(), QString());
    QCOMPARE(pins.count(), 2);
    model.clearPin(); // nothing to clear
    QCOMPARE(pins.count(), 2);
}

// Only the frequency of a band is accepted. 1001 is ignored without a signal, while 31 is taken,
// maps to band 1 and gives the one change counted.
void TestCoverageModel::polarFrequencyIsABand()
{
    CoverageModel model;
    QSignalSpy changes(&model, &CoverageModel::polarFrequencyChanged);
    QCOMPARE(model.polarFrequency(), 1000);
    QCOMPARE(model.bandFrequencies().size(), kResponseBands);
    model.setPolarFrequency(1001); // not a band
    model.setPolarFrequency(31);
    QCOMPARE(model.polarFrequency(), 31);
    QCOMPARE(model.polarBand(), 1);
    QCOMPARE(changes.count(), 1);
}

// Half of the 391 distances lie at or below the median and half at or above it; the share within
// 3 dB counts the levels themselves.
void TestCoverageModel::distanceMedian()
{
    // Every model in the catalogue is checked in turn.
    CoverageModel model;
    for (int code = 0; code < kModelCount; ++code) {
        model.setModel(code);
        const std::vector<double> &levels = model.prediction().field().distanceLevels();
        const double median = model.distanceMedianDb();
        const auto below = std::count_if(levels.begin(), levels.end(),
                                         [median](double level) { return level <= median; });
        const auto above = std::count_if(levels.begin(), levels.end(),
                                         [median](double level) { return level >= median; });
        // With 391 levels, the median sits at the 196th in order, so at least 196 lie on each side
        // when equal values count for both sides.
        QVERIFY(below >= 196 && above >= 196);
        const auto within = std::count_if(levels.begin(), levels.end(), [median](double level) {
            return level >= median - 3 && level <= median + 3;
        });
        // The share is the count of levels within 3 dB of the median, both limits included,
        // divided by all 391 levels.
        QCOMPARE(model.distanceShareWithin3Db(), static_cast<double>(within) / 391);
    }
}

// The prefix drops ".csv" in any letter case, along with the suffix of any of the five data files,
// so that choosing an earlier file writes over its whole set. For example, "/d/hall_Distance.CSV"
// gives "/d/hall". Any other extension, or a dot in a folder name, stays.
void TestCoverageModel::dataPrefix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("plain name") << "/d/hall"
                                << "/d/hall";
    QTest::newRow(".csv") << "/d/hall.csv"
                          << "/d/hall";
    QTest::newRow(".CSV") << "/d/hall.CSV"
                          << "/d/hall";
    QTest::newRow("an earlier steps file") << "/d/hall_steps.csv"
                                           << "/d/hall";
    QTest::newRow("an earlier directivity file") << "/d/hall_directivity.csv"
                                                 << "/d/hall";
    QTest::newRow("an earlier distance file") << "/d/hall_Distance.CSV"
                                              << "/d/hall";
    QTest::newRow("an earlier side view file") << "/d/hall_sideview.csv"
                                               << "/d/hall";
    QTest::newRow("an earlier zone file") << "/d/hall_zone.csv"
                                          << "/d/hall";
    QTest::newRow("another extension") << "/d/hall.txt"
                                       << "/d/hall.txt";
    QTest::newRow("a dot in the folder") << "/d.csv/hall"
                                         << "/d.csv/hall";
}

void TestCoverageModel::dataPrefix()
{
    QFETCH(QString, chosen);
    QFETCH(QString, prefix);
    QCOMPARE(CoverageModel::dataPrefixFor(chosen), prefix);
}

// The zone takes the window's heights; one with a problem says so and has no spread. Setting it
// computes nothing until something asks for the spread (as the coverage window does).
void TestCoverageModel::zoneSpread_data()
{
    // Rows: whether the zone is switched on, its near and far distances, the ear height at the far
    // end, and whether a spread is expected. A far ear height equal to the listening height of 1.5
    // m makes a level floor.
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("nearMetres");
    QTest::addColumn<double>("farMetres");
    QTest::addColumn<double>("farEars");
    QTest::addColumn<bool>("valid");
    QTest::newRow("switched off") << false << 3.0 << 25.0 << 1.5 << false;
    QTest::newRow("level, 3 to 25 m") << true << 3.0 << 25.0 << 1.5 << true;
    QTest::newRow("raked, 5 to 30 m") << true << 5.0 << 30.0 << 4.0 << true;
    QTest::newRow("near beyond far") << true << 20.0 << 10.0 << 1.5 << false;
    QTest::newRow("far beyond 40 m") << true << 3.0 << 45.0 << 1.5 << false;
    QTest::newRow("ears above 10 m") << true << 3.0 << 25.0 << 12.0 << false;
}

void TestCoverageModel::zoneSpread()
{
    QFETCH(bool, enabled);
    QFETCH(double, nearMetres);
    QFETCH(double, farMetres);
    QFETCH(double, farEars);
    QFETCH(bool, valid);
    LogCapture quiet;
    Velarix controller;
    CoverageModel model;
    model.setModel(controller.updateModel(5));
    model.setFocalMin(controller.updateFocalMin(10));
    model.setBalance(controller.updateSpatialBalance(0.3));
    model.setMountingHeight(3.5);
    model.setListeningHeight(1.5);
    model.setZoneMap(zoneMapOf(nearMetres, farMetres, farEars));
    model.setZoneEnabled(enabled);

    // The same zone, with the heights the model was given (ears 1.5 m near, mounting 3.5 m), so
    // the engine can be asked directly for the reference values.
    AudienceZone zone{nearMetres, farMetres, 1.5, farEars, 3.5};
    QCOMPARE(model.hasZone(), valid);
    // A zone that is switched on reports the engine's own problem text, and one that is switched
    // off reports none.
    QCOMPARE(model.zoneProblem(),
             enabled ? QString::fromStdString(audienceZoneProblem(zone)) : QString());
    QCOMPARE(model.zoneProblem().isEmpty(), !enabled || valid);
    QVERIFY(!model.isComputed());
    if (!valid) {
        // An invalid zone gives NaN rather than a number, and no points to draw.
        QVERIFY(std::isnan(model.zoneSpreadDb()));
        QVERIFY(model.zonePoints().empty());
        return;
    }
    // This first request for the spread is what triggers the computation, so isComputed turns true
    // only after it.
    QCOMPARE(model.zoneSpreadDb(), AudienceEvaluator(5, zone).spreadDb(controller.gains()));
    QVERIFY(model.isComputed());
    // Live: a new balance, a new spread.
    const double before = model.zoneSpreadDb();
    model.setBalance(controller.updateSpatialBalance(-0.5));
    QCOMPARE(model.zoneSpreadDb(), AudienceEvaluator(5, zone).spreadDb(controller.gains()));
    QVERIFY(model.zoneSpreadDb() != before);
}

// A zone switched on starts level at the listening height; as a design keeps it, the zone goes
// out and comes back unchanged, and an empty map switches it off.
void TestCoverageModel::zoneMapAndFarEars()
{
    // Switching the zone on with no map gives 3 to 25 m, with far ears at the current listening
    // height of 1.7 m. A map equal to the current one emits nothing, while an empty one switches
    // the zone off with exactly one signal.
    CoverageModel model;
    QSignalSpy changes(&model, &CoverageModel::zoneChanged);
    model.setListeningHeight(1.7);
    QCOMPARE(model.zoneMap(), QVariantMap());
    model.setZoneEnabled(true);
    QCOMPARE(model.zoneMap(), zoneMapOf(3, 25, 1.7));
    model.setZoneMap(zoneMapOf(4.5, 18, 2.25));
    QCOMPARE(model.zoneMap(), zoneMapOf(4.5, 18, 2.25));
    const int count = changes.count();
    model.setZoneMap(model.zoneMap()); // handed back: no change
    QCOMPARE(changes.count(), count);
    model.setZoneMap({});
    QVERIFY(!model.zoneEnabled());
    QCOMPARE(model.zoneMap(), QVariantMap());
    QCOMPARE(changes.count(), count + 1);
}

void TestCoverageModel::fitDeliversTheEnginesBest()
{
    LogCapture quiet;
    Velarix controller;
    CoverageModel model;
    model.setModel(controller.updateModel(1));
    model.setZoneMap(zoneMapOf(3, 12, 1.2));
    // Before any fit, there is nothing running and no result.
    QVERIFY(!model.isFitting());
    QCOMPARE(model.fitResult(), QVariantMap());

    // fit() returns at once with isFitting true; the search runs on a worker, and the wait below
    // lasts until it reports.
    model.fit();
    QVERIFY(model.isFitting());
    QTRY_VERIFY_WITH_TIMEOUT(!model.isFitting(), kFitTimeoutMs);
    // The reference is the engine's synchronous search on the same zone, which has to finish its
    // search for the comparison to mean anything.
    const AudienceFit expected = fitAudience(1, model.zone());
    QVERIFY(expected.complete);
    QCOMPARE(model.fitResult(), (QVariantMap{{"model", 1},
                                             {"focalMin", expected.focalMin},
                                             {"focalMax", expected.focalMax},
                                             {"balance", expected.balance}}));
    const AudienceEvaluator evaluator(1, model.zone());
    // The "now" part is the spread of the zone under the current gains, not under the fitted ones.
    QCOMPARE(model.fitText(), fitTextOf(expected, evaluator.spreadDb(controller.gains())));

    // Steered to the fitted state, the spread now is the fit's.
    model.setFocalMin(controller.updateFocalMin(expected.focalMin));
    model.setFocalMax(controller.updateFocalMax(expected.focalMax));
    model.setBalance(controller.updateSpatialBalance(expected.balance));
    QCOMPARE(model.zoneSpreadDb(), expected.spreadDb);
    QCOMPARE(model.fitText(), fitTextOf(expected, expected.spreadDb));

    // Another model, another question: the fit is gone.
    model.setModel(controller.updateModel(0));
    QCOMPARE(model.fitResult(), QVariantMap());
    QCOMPARE(model.fitText(), QString());
}

// A zone changed while a fit runs stops it: no result for the old zone ever shows. Two fits asked
// for in a row give one result.
void TestCoverageModel::newerFitSupersedes()
{
    // A zone change during a fit discards it. The results spy is made after the zone is set, so it
    // counts only fit results and later changes.
    CoverageModel model;
    model.setModel(5);
    model.setZoneMap(zoneMapOf(3, 25, 1.2));
    QSignalSpy results(&model, &CoverageModel::audienceChanged);
    model.fit();
    model.setZoneNear(4);
    QTRY_VERIFY_WITH_TIMEOUT(!model.isFitting(), kFitTimeoutMs);
    // Delivers any result the worker queued before it stopped, so an old-zone result would show up
    // here if it slipped through.
    QCoreApplication::processEvents();
    QCOMPARE(model.fitResult(), QVariantMap());

    model.fit();
    model.fit();
    // Drops signals emitted while the two fits were started, so the count covers only what arrives
    // from the worker afterwards.
    results.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!model.isFitting(), kFitTimeoutMs);
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(model.fitResult().value("focalMin").toInt(), fitAudience(5, model.zone()).focalMin);
}

void TestCoverageModel::fitAllRanksEveryModel()
{
    // fitAll fits every model for the zone; the ranking must hold each model code once, in
    // ascending order of spread.
    CoverageModel model;
    model.setModel(2);
    model.setZoneMap(zoneMapOf(3, 12, 1.2));
    model.fitAll();
    // Four times the usual bound, because every model is fitted.
    QTRY_VERIFY_WITH_TIMEOUT(!model.isFitting(), 4 * kFitTimeoutMs);
    const QVariantList rows = model.fitRanking();
    QCOMPARE(rows.size(), kModelCount);
    QSet<int> codes;
    for (int r = 0; r < rows.size(); ++r) {
        const QVariantMap row = rows[r].toMap();
        codes.insert(row.value("model").toInt());
        if (r > 0)
            QVERIFY(rows[r - 1].toMap().value("spreadDb").toDouble() <=
                    row.value("spreadDb").toDouble());
        // rankingResult(r) gives the same model as row r of the ranking.
        QCOMPARE(model.rankingResult(r).value("model"), row.value("model"));
        if (row.value("model").toInt() == 0) {
            const AudienceFit expected = fitAudience(0, model.zone());
            QCOMPARE(row.value("spreadDb").toDouble(), expected.spreadDb);
            QCOMPARE(row.value("text").toString(),
                     QString::asprintf("KR210M: focal %d-%d %%, balance %.2f, spread %.2f dB",
                                       expected.focalMin, expected.focalMax, expected.balance,
                                       expected.spreadDb));
        }
        // The current model's row is what Apply sets.
        if (row.value("model").toInt() == 2)
            QCOMPARE(model.fitResult(), model.rankingResult(r));
    }
    QCOMPARE(codes.size(), kModelCount);
    // The ranking holds for any model: choosing another shows its row's fit.
    model.setModel(4);
    QCOMPARE(model.fitResult().value("model").toInt(), 4);
    QVERIFY(!model.fitText().isEmpty());
}

// The first picture comes from the worker; a balance change recombines it at once; a model change
// keeps the last picture (however the steering moves meanwhile) until the new column's arrives,
// and a change made while one is computed supersedes it.
void TestCoverageModel::sideViewFollowsSteering()
{
    // The side view is computed lazily: nothing runs until prediction() is first asked for.
    CoverageModel model;
    QVERIFY(!model.sideViewComputing());
    model.prediction();
    QVERIFY(model.sideViewComputing());
    QVERIFY(!model.sideViewReady());
    QTRY_VERIFY_WITH_TIMEOUT(model.sideViewCurrent(), kFitTimeoutMs);
    // Compared only after the picture is current, because expectedSection always uses the model's
    // current code.
    QCOMPARE(model.sideViewLevels(), expectedSection(model));

    model.setBalance(0.5);
    QVERIFY(model.sideViewCurrent());
    QCOMPARE(model.sideViewLevels(), expectedSection(model));
    model.pin();
    // The pin also keeps the side-view section shown at that moment.
    QCOMPARE(model.pinned().sectionDb, model.sideViewLevels());
    const std::vector<double> shown = model.sideViewLevels();

    model.setModel(5);
    QVERIFY(model.sideViewComputing());
    QVERIFY(!model.sideViewCurrent());
    model.setBalance(-0.4);
    model.setModel(3);
    QCOMPARE(model.sideViewLevels(), shown);
    // The picture shown is still that of model 1, which was current before the change, while model
    // 5 and then model 3 were chosen.
    QCOMPARE(model.sideViewModelCode(), 1);
    // Twice the bound, since the computation for model 5 may still run before model 3's.
    QTRY_VERIFY_WITH_TIMEOUT(model.sideViewCurrent(), 2 * kFitTimeoutMs);
    QCOMPARE(model.sideViewModelCode(), 3);
    QCOMPARE(model.sideViewLevels(), expectedSection(model));
    // A lookup at 10 m out and 1.2 m up reads one stored grid level. Points outside the section,
    // 0.2 m out or 10.2 m up, give NaN.
    QCOMPARE(model.sideViewLevelAt(10, 1.2),
             expectedSection(model)[static_cast<std::size_t>(sectionPoint(95, 12))]);
    QVERIFY(std::isnan(model.sideViewLevelAt(0.2, 1.2)));
    QVERIFY(std::isnan(model.sideViewLevelAt(10, 10.2)));

    // A mounting height change is a new section too.
    model.setMountingHeight(4);
    QVERIFY(!model.sideViewCurrent());
    QTRY_VERIFY_WITH_TIMEOUT(model.sideViewCurrent(), kFitTimeoutMs);
    QCOMPARE(model.sideViewMountingHeight(), 4.0);
    QCOMPARE(model.sideViewLevels(), expectedSection(model));
}

// The files "Save data…" writes are the exporter's texts for the same state, heights and zone,
// whether the side view shown is current (and reused) or still being computed.
void TestCoverageModel::saveDataWithZone_data()
{
    QTest::addColumn<bool>("waitForSideView");
    QTest::newRow("side view shown") << true;
    QTest::newRow("side view being computed") << false;
}

void TestCoverageModel::saveDataWithZone()
{
    QFETCH(bool, waitForSideView);
    // prediction() starts the side-view computation, so the changes below all arrive while it
    // runs; each row either waits for the picture to be current or saves while it is still
    // computing.
    CoverageModel model;
    model.prediction();
    model.setModel(4);
    model.setFocalMin(10);
    model.setBalance(-0.35);
    model.setMountingHeight(3.2);
    model.setListeningHeight(1.7);
    model.setZoneMap(zoneMapOf(4, 22.5, 2.4));
    if (waitForSideView)
        QTRY_VERIFY_WITH_TIMEOUT(model.sideViewCurrent(), kFitTimeoutMs);
    else
        QVERIFY(!model.sideViewCurrent());

    QTemporaryDir folder;
    // The chosen path is only a prefix: five files are written next to it, each named with its own
    // suffix and ".csv".
    QVERIFY(model.saveData(folder.filePath("hall")));
    QCOMPARE(entriesOf(folder.path()),
             QStringList({"hall_directivity.csv", "hall_distance.csv", "hall_sideview.csv",
                          "hall_steps.csv", "hall_zone.csv"}));

    // A separate preview set to the same state gives the exporter's texts as the reference.
    CoveragePreview preview;
    preview.setModel(4);
    preview.setFocalMin(10);
    preview.setBalance(-0.35);
    preview.setMountingHeight(3.2);
    preview.setListeningHeight(1.7);
    const AudienceZone zone = previewZone(preview, 4, 22.5, 2.4);
    const CoverageCsvTexts texts = coverageCsvTexts(preview, &zone);
    // Guards against an empty zone text, which would make the content check below prove nothing.
    QVERIFY(texts.zone.size() > 100);
    QCOMPARE(contentOf(folder.filePath("hall_steps.csv")), QByteArray::fromStdString(texts.steps));
    QCOMPARE(contentOf(folder.filePath("hall_distance.csv")),
             QByteArray::fromStdString(texts.distance));
    QCOMPARE(contentOf(folder.filePath("hall_sideview.csv")),
             QByteArray::fromStdString(texts.sideview));
    QCOMPARE(contentOf(folder.filePath("hall_zone.csv")), QByteArray::fromStdString(texts.zone));
    // The message lists the files in a fixed order and gives the folder with the platform's
    // separators.
    QCOMPARE(model.message(), QStringLiteral("Saved hall_steps.csv, hall_directivity.csv, "
                                             "hall_distance.csv, hall_sideview.csv and "
                                             "hall_zone.csv in %1.")
                                  .arg(QDir::toNativeSeparators(folder.path())));
}

// Runs without a GUI application object; an event loop is still needed for QTRY waits and for
// signals from the worker threads.
QTEST_GUILESS_MAIN(TestCoverageModel)
#include "test_coveragemodel.moc"
