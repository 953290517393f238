// The coverage window's model: it follows what the window feeds it exactly as the controller
// would, recomputes only on an accepted change, pins and clears, and names its data files.
#include "app/coverageview/coveragemodel.h"
#include "controller/velarix.h"
#include "coverage/coveragecsv.h"
#include "logcapture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

std::vector<double> gainsOf(const CoverageModel &model)
{
    std::vector<double> gains;
    for (const QVariant &gain : model.gains())
        gains.push_back(gain.toDouble());
    return gains;
}

} // namespace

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
};

// The window calls the controller and feeds the model what the controller accepted, except the
// balance, which both get unrounded from the slider and round alike.
void TestCoverageModel::followsTheController()
{
    LogCapture quiet; // the controller's lines are not the subject here
    Velarix controller;
    CoverageModel model;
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
    const std::vector<double> distanceBefore = model.prediction().field().distanceLevels();

    QVERIFY(model.setProperty(property.toLatin1().constData(), requested));

    QCOMPARE(model.property(property.toLatin1().constData()).toDouble(), accepted);
    QCOMPARE(levels.count(), changes ? 1 : 0);
    const bool isHeight = property.endsWith(QLatin1String("Height"));
    QCOMPARE(heights.count(), changes && isHeight ? 1 : 0);
    QCOMPARE(steps.count(), changes && !isHeight ? 1 : 0);
    if (changes && isHeight)
        QVERIFY(model.prediction().field().distanceLevels() != distanceBefore);
}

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
    CoverageModel model;
    for (int code = 0; code < kModelCount; ++code) {
        model.setModel(code);
        const std::vector<double> &levels = model.prediction().field().distanceLevels();
        const double median = model.distanceMedianDb();
        const auto below = std::count_if(levels.begin(), levels.end(),
                                         [median](double level) { return level <= median; });
        const auto above = std::count_if(levels.begin(), levels.end(),
                                         [median](double level) { return level >= median; });
        QVERIFY(below >= 196 && above >= 196);
        const auto within = std::count_if(levels.begin(), levels.end(), [median](double level) {
            return level >= median - 3 && level <= median + 3;
        });
        QCOMPARE(model.distanceShareWithin3Db(), static_cast<double>(within) / 391);
    }
}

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

QTEST_GUILESS_MAIN(TestCoverageModel)
#include "test_coveragemodel.moc"
