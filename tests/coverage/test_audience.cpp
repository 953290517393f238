// The audience zone, its spread and the exhaustive fit, against plain evaluations of the field
// and the level over distance.
#include "core/steering.h"
#include "coverage/audience.h"
#include "coverage/coveragepreview.h"
#include "directfield.h"
#include "syntheticcolumns.h"
#include "teststates.h"

#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

Q_DECLARE_METATYPE(AudienceZone)

namespace {

// One untilted driver at the column's bottom radiating the 100 Hz band only: there the piston is
// all but omnidirectional (k a = 0.07), so the power is 1 / R^2 to within a few thousandths of a
// dB.
CoverageColumn lowBandDriver()
{
    CoverageColumn column = singleDriver();
    for (int b = 0; b < kResponseBands; ++b)
        column.drivers[0].responseDb[static_cast<std::size_t>(b)] =
            kBandFrequencies[b] == 100 ? 0 : -300;
    return column;
}

} // namespace

class TestAudience : public QObject
{
    Q_OBJECT

private slots:
    void zoneProblems_data();
    void zoneProblems();
    void zonePointsOnTheDistanceGrid();
    void flatZoneSpreadIsTheDistanceCurvesRange_data();
    void flatZoneSpreadIsTheDistanceCurvesRange();
    void rakedZoneRaisesTheFarListeners();
    void fitIsTheBruteForceBest_data();
    void fitIsTheBruteForceBest();
    void fitBreaksTiesByOrder();
    void fitAllModelsRanksBySpread();
    void cancelStopsAFitEarly();
};

void TestAudience::zoneProblems_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<AudienceZone>("zone");
    QTest::addColumn<bool>("fine");
    QTest::newRow("defaults") << AudienceZone{} << true;
    QTest::newRow("widest") << zoneOf(1, 40, 0, 10, 0.5) << true;
    QTest::newRow("highest") << zoneOf(39.9, 40, 10, 0, 10) << true;
    QTest::newRow("near below 1") << zoneOf(0.9, 25, 1.2, 1.2, 2.5) << false;
    QTest::newRow("far beyond 40") << zoneOf(3, 40.1, 1.2, 1.2, 2.5) << false;
    QTest::newRow("near equals far") << zoneOf(10, 10, 1.2, 1.2, 2.5) << false;
    QTest::newRow("near beyond far") << zoneOf(20, 10, 1.2, 1.2, 2.5) << false;
    QTest::newRow("ears below floor") << zoneOf(3, 25, -0.1, 1.2, 2.5) << false;
    QTest::newRow("far ears above 10") << zoneOf(3, 25, 1.2, 10.1, 2.5) << false;
    QTest::newRow("mount below 0.5") << zoneOf(3, 25, 1.2, 1.2, 0.4) << false;
    QTest::newRow("mount above 10") << zoneOf(3, 25, 1.2, 1.2, 10.5) << false;
    QTest::newRow("not a number") << zoneOf(nan, 25, 1.2, 1.2, 2.5) << false;
    QTest::newRow("infinite far") << zoneOf(3, inf, 1.2, 1.2, 2.5) << false;
    QTest::newRow("infinite mount") << zoneOf(3, 25, 1.2, 1.2, -inf) << false;
}

void TestAudience::zoneProblems()
{
    QFETCH(AudienceZone, zone);
    QFETCH(bool, fine);
    const std::string problem = audienceZoneProblem(zone);
    QCOMPARE(problem.empty(), fine);
    QVERIFY(problem.find('\n') == std::string::npos);
    if (!fine) {
        // Nothing is searched for a zone that is not fine.
        std::atomic<long long> tried{0};
        const AudienceFit fit = fitAudience(5, zone, {nullptr, &tried});
        QVERIFY(!fit.complete);
        QCOMPARE(tried.load(), 0LL);
    }
}

void TestAudience::zonePointsOnTheDistanceGrid()
{
    // Ends a hair off the grid still count; ears rise linearly from near to far.
    const std::vector<PlanePoint> points =
        audienceZonePoints(zoneOf(2.95, 25.0000001, 1.0, 2.0, 2.5));
    QCOMPARE(points.size(), std::size_t(221));
    QCOMPARE(points.front().distance, distanceMetres(20));
    QCOMPARE(points.back().distance, distanceMetres(240));
    QVERIFY(std::abs(points.front().height - (1.0 + 0.05 / 22.0500001)) < 1e-9);
    QVERIFY(std::abs(points[100].height - (1.0 + 10.05 / 22.0500001)) < 1e-9);
    QVERIFY(std::abs(points.back().height - 2.0) < 1e-6);
    QCOMPARE(audienceZonePoints(zoneOf(1, 40, 1.2, 1.2, 2.5)).size(), std::size_t(kDistanceCount));
    QCOMPARE(audienceZonePoints(zoneOf(3.0, 3.1, 1.2, 1.2, 2.5)).size(), std::size_t(2));
}

void TestAudience::flatZoneSpreadIsTheDistanceCurvesRange_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<double>("focalMin");
    QTest::addColumn<double>("focalMax");
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("nearMetres");
    QTest::addColumn<double>("farMetres");
    QTest::newRow("KR560M steered") << 5 << 10.0 << 80.0 << 0.37 << 3.0 << 25.0;
    QTest::newRow("KR330T down") << 2 << 0.0 << 100.0 << -0.6 << 1.0 << 40.0;
    QTest::newRow("KR470M narrow") << 3 << 25.0 << 50.0 << 1.0 << 7.5 << 12.3;
}

void TestAudience::flatZoneSpreadIsTheDistanceCurvesRange()
{
    QFETCH(int, code);
    QFETCH(double, focalMin);
    QFETCH(double, focalMax);
    QFETCH(double, balance);
    QFETCH(double, nearMetres);
    QFETCH(double, farMetres);
    CoveragePreview preview;
    preview.setModel(code);
    preview.setFocalMin(focalMin);
    preview.setFocalMax(focalMax);
    preview.setBalance(balance);

    const AudienceZone zone = zoneOf(nearMetres, farMetres, kDefaultListeningHeight,
                                     kDefaultListeningHeight, kDefaultMountingHeight);
    const AudienceEvaluator evaluator(code, zone);
    double highest = -1000;
    double lowest = 1000;
    for (const PlanePoint &point : evaluator.points()) {
        highest = std::max(highest, levelAtDistance(preview.field(), point.distance));
        lowest = std::min(lowest, levelAtDistance(preview.field(), point.distance));
    }
    QVERIFY(lowest > kLevelFloorDb);
    const double spread = evaluator.spreadDb(preview.gains());
    QVERIFY2(std::abs(spread - (highest - lowest)) < 1e-9,
             qPrintable(QStringLiteral("%1 against %2").arg(spread).arg(highest - lowest)));

    // The zone's levels are the curve's, shifted to the zone's loudest point.
    const std::vector<double> levels = evaluator.levelsDb(preview.gains());
    QCOMPARE(levels.size(), evaluator.points().size());
    for (std::size_t i = 0; i < levels.size(); ++i)
        QVERIFY(
            std::abs(levels[i] - (levelAtDistance(preview.field(), evaluator.points()[i].distance) -
                                  highest)) < 1e-9);
}

void TestAudience::rakedZoneRaisesTheFarListeners()
{
    // A column hung at 4 m over listeners from 1 m to 5 m: raising the far ears from 1.2 m to
    // the column's height brings the quietest (farthest) seats nearer, so the spread shrinks.
    // With the power as 1 / R^2, the spread is the ratio of the largest to the smallest R^2.
    const auto expectedSpread = [](const AudienceZone &zone) {
        double nearest = std::numeric_limits<double>::infinity();
        double farthest = 0;
        for (int tenths = 10; tenths <= 50; ++tenths) {
            const double r = tenths / 10.0;
            const double h = zone.listeningHeight +
                             (zone.farListeningHeight - zone.listeningHeight) *
                                 (r - zone.nearMetres) / (zone.farMetres - zone.nearMetres);
            const double square = r * r + (h - zone.mountingHeight) * (h - zone.mountingHeight);
            nearest = std::min(nearest, square);
            farthest = std::max(farthest, square);
        }
        return 10 * std::log10(farthest / nearest);
    };
    const AudienceZone flat = zoneOf(1, 5, 1.2, 1.2, 4);
    const AudienceZone raked = zoneOf(1, 5, 1.2, 4, 4);
    const double flatSpread = AudienceEvaluator(lowBandDriver(), flat).spreadDb({0.0});
    const double rakedSpread = AudienceEvaluator(lowBandDriver(), raked).spreadDb({0.0});
    QVERIFY2(std::abs(flatSpread - expectedSpread(flat)) < 0.01,
             qPrintable(QString::number(flatSpread)));
    QVERIFY2(std::abs(rakedSpread - expectedSpread(raked)) < 0.01,
             qPrintable(QString::number(rakedSpread)));
    QVERIFY(rakedSpread < flatSpread - 0.5); // 4.83 dB against 5.70 dB
}

void TestAudience::fitIsTheBruteForceBest_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<AudienceZone>("zone");
    QTest::newRow("KR210M flat") << 0 << zoneOf(10, 10.4, 1.2, 1.2, 2.5);
    QTest::newRow("KR470M raked") << 3 << zoneOf(4, 4.6, 1.0, 1.6, 3);
}

void TestAudience::fitIsTheBruteForceBest()
{
    // Every accepted state evaluated in full from the plain field sum at the zone's points; the
    // best is the first with the smallest spread. Tie order matters: states whose gains floor
    // alike have exactly equal spreads.
    QFETCH(int, code);
    QFETCH(AudienceZone, zone);
    const CoverageColumn column = coverageColumn(kArrayModels[code]);
    std::vector<StepPressures> pressures;
    for (const PlanePoint &point : audienceZonePoints(zone))
        pressures.push_back(
            stepPressuresAt(column, point.distance, point.height, zone.mountingHeight));
    QVERIFY(pressures.size() >= 5);

    double bestSpread = std::numeric_limits<double>::infinity();
    int best[3] = {-1, -1, -1};
    for (int focalMin = 0; focalMin <= 25; ++focalMin) {
        for (int focalMax = 50; focalMax <= 100; ++focalMax) {
            for (int k = -100; k <= 100; ++k) {
                const std::vector<double> linear =
                    linearGains(gainsOf(code, focalMin, focalMax, k / 100.0));
                double lowest = std::numeric_limits<double>::infinity();
                double highest = 0;
                for (const StepPressures &at : pressures) {
                    const double power = directPower(at, linear);
                    lowest = std::min(lowest, power);
                    highest = std::max(highest, power);
                }
                const double spread = 10 * std::log10(highest / lowest);
                if (spread < bestSpread) {
                    bestSpread = spread;
                    best[0] = focalMin;
                    best[1] = focalMax;
                    best[2] = k;
                }
            }
        }
    }

    const AudienceEvaluator evaluator(column, zone, FieldEvaluation::reference);
    const AudienceFit fit = fitAudience(evaluator, code);
    QVERIFY(fit.complete);
    QCOMPARE(fit.modelCode, code);
    QCOMPARE(fit.focalMin, best[0]);
    QCOMPARE(fit.focalMax, best[1]);
    QCOMPARE(fit.balance, best[2] / 100.0);
    QVERIFY2(std::abs(fit.spreadDb - bestSpread) < 1e-9,
             qPrintable(QStringLiteral("%1 against %2").arg(fit.spreadDb).arg(bestSpread)));
    // Exactly the spread of that state, as the window shows it for the current state.
    QVERIFY(fit.spreadDb ==
            evaluator.spreadDb(gainsOf(code, fit.focalMin, fit.focalMax, fit.balance)));
}

void TestAudience::fitBreaksTiesByOrder()
{
    // A three-step column whose only driver faces straight up: nothing reaches the seats below
    // it, every state has the same spread (0 dB), and the fit must return the very first state,
    // whichever share of the search holds it.
    CoverageColumn column = singleDriver(90);
    column.stepDelaysMs = {0.0, 0.0, 0.0};
    const AudienceEvaluator evaluator(column, AudienceZone{});
    QCOMPARE(evaluator.spreadDb(gainsOf(0, 0, 100, 0)), 0.0);
    const AudienceFit fit = fitAudience(evaluator, 0);
    QVERIFY(fit.complete);
    QCOMPARE(fit.focalMin, 0);
    QCOMPARE(fit.focalMax, 50);
    QCOMPARE(fit.balance, -1.0);
    QCOMPARE(fit.spreadDb, 0.0);
}

void TestAudience::fitAllModelsRanksBySpread()
{
    const AudienceZone zone;
    std::atomic<long long> tried{0};
    const std::vector<AudienceFit> fits = fitAllModels(zone, {nullptr, &tried});
    QCOMPARE(fits.size(), std::size_t(kModelCount));
    QCOMPARE(tried.load(), kModelCount * kFitStateCount);
    QVector<bool> seen(kModelCount, false);
    for (std::size_t i = 0; i < fits.size(); ++i) {
        const AudienceFit &fit = fits[i];
        QVERIFY(fit.complete);
        seen[fit.modelCode] = true;
        if (i > 0)
            QVERIFY(fits[i - 1].spreadDb < fit.spreadDb || (fits[i - 1].spreadDb == fit.spreadDb &&
                                                            fits[i - 1].modelCode < fit.modelCode));
        // Each result is exactly its state's spread, and no worse than the state the controller
        // starts in.
        const AudienceEvaluator evaluator(fit.modelCode, zone);
        QVERIFY(fit.spreadDb == evaluator.spreadDb(gainsOf(fit.modelCode, fit.focalMin,
                                                           fit.focalMax, fit.balance)));
        QVERIFY(fit.spreadDb <= evaluator.spreadDb(gainsOf(fit.modelCode, 0, 100, 0)));
    }
    QVERIFY(!seen.contains(false));
}

void TestAudience::cancelStopsAFitEarly()
{
    // A watcher cancels as soon as the fit has tried some states, as a superseding request does.
    std::atomic<bool> cancel{false};
    std::atomic<long long> tried{0};
    std::thread watcher([&] {
        while (tried.load() < 20000)
            std::this_thread::yield();
        cancel = true;
    });
    const AudienceFit fit = fitAudience(5, AudienceZone{}, {&cancel, &tried});
    cancel = true;
    tried = kFitStateCount; // releases the watcher had the fit not reached it
    watcher.join();
    QVERIFY(!fit.complete);

    std::atomic<long long> afterCancel{0};
    const AudienceFit stopped = fitAudience(5, AudienceZone{}, {&cancel, &afterCancel});
    QVERIFY(!stopped.complete);
    QCOMPARE(afterCancel.load(), 0LL);
    for (const AudienceFit &each : fitAllModels(AudienceZone{}, {&cancel, nullptr}))
        QVERIFY(!each.complete);
}

QTEST_APPLESS_MAIN(TestAudience)
#include "test_audience.moc"
