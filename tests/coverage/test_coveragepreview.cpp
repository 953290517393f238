// The preview follows the controller: same accepted values, same gains, same model rules.
#include "controller/velarix.h"
#include "coverage/coveragepreview.h"
#include "logcapture.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

bool sameGains(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) // bit for bit, not fuzzy
            return false;
    return true;
}

QString gainsText(const std::vector<double> &gains)
{
    QStringList items;
    for (double gain : gains)
        items << QString::number(gain, 'g', 17);
    return items.join(' ');
}

} // namespace

class TestCoveragePreview : public QObject
{
    Q_OBJECT

private slots:
    void startsWhereTheControllerStarts();
    void gainsEqualTheControllersForRandomStates();
    void ignoresModelsOutsideTheCatalogue();
    void heights_data();
    void heights();
    void stepsTable();
};

void TestCoveragePreview::startsWhereTheControllerStarts()
{
    CoveragePreview preview;
    QCOMPARE(preview.modelCode(), 1);
    QCOMPARE(preview.model().name, "KR330M");
    QCOMPARE(preview.focalMin(), 0.0);
    QCOMPARE(preview.focalMax(), 100.0);
    QCOMPARE(preview.balance(), 0.0);
    QVERIFY(sameGains(preview.gains(), {0.0, 0.0, 0.0}));
    QCOMPARE(preview.field().mountingHeight(), 2.5);
    QCOMPARE(preview.field().listeningHeight(), 1.2);
    QCOMPARE(bandIndexOf(kDefaultPolarFrequency), 16);
}

void TestCoveragePreview::gainsEqualTheControllersForRandomStates()
{
    LogCapture quiet; // the controller's diagnostic lines are not under test here
    Velarix controller;
    CoveragePreview preview;
    QRandomGenerator random(20261205);

    for (int round = 0; round < 1000; ++round) {
        const int operation = random.bounded(4);
        QString what;
        if (operation == 0) {
            const int code = random.bounded(-2, 9); // codes beyond the catalogue included
            controller.updateModel(code);
            preview.setModel(code);
            what = QStringLiteral("model %1").arg(code);
        } else if (operation == 1) {
            const double value = random.bounded(1.0) < 0.05 ? kNaN : random.bounded(40.0) - 10;
            QCOMPARE(preview.setFocalMin(value), controller.updateFocalMin(value));
            what = QStringLiteral("focal min %1").arg(value, 0, 'g', 17);
        } else if (operation == 2) {
            const double value = random.bounded(1.0) < 0.05 ? kNaN : random.bounded(130.0) + 30;
            QCOMPARE(preview.setFocalMax(value), controller.updateFocalMax(value));
            what = QStringLiteral("focal max %1").arg(value, 0, 'g', 17);
        } else {
            const double value = random.bounded(3.0) - 1.5;
            const double accepted = preview.setBalance(value);
            QVERIFY(accepted == controller.updateSpatialBalance(value));
            what = QStringLiteral("balance %1").arg(value, 0, 'g', 17);
        }
        QVERIFY2(&preview.model() == &controller.model(), qPrintable(what));
        QVERIFY2(
            sameGains(preview.gains(), controller.gains()),
            qPrintable(QStringLiteral("after %1: %2 against %3")
                           .arg(what, gainsText(preview.gains()), gainsText(controller.gains()))));
    }
}

void TestCoveragePreview::ignoresModelsOutsideTheCatalogue()
{
    CoveragePreview preview;
    QVERIFY(preview.setModel(3));
    const std::vector<double> directivity = preview.field().directivityLevels();
    for (int code : {6, -1, 1000}) {
        QVERIFY(!preview.setModel(code));
        QCOMPARE(preview.modelCode(), 3);
        QCOMPARE(preview.gains().size(), std::size_t(6));
        QVERIFY(preview.field().directivityLevels() == directivity);
    }
}

void TestCoveragePreview::heights_data()
{
    QTest::addColumn<bool>("mounting");
    QTest::addColumn<double>("requested");
    QTest::addColumn<double>("accepted");
    QTest::newRow("mounting inside") << true << 4.25 << 4.25;
    QTest::newRow("mounting too low") << true << 0.1 << 0.5;
    QTest::newRow("mounting too high") << true << 12.0 << 10.0;
    QTest::newRow("mounting NaN") << true << kNaN << 2.5;
    QTest::newRow("listening inside") << false << 1.7 << 1.7;
    QTest::newRow("listening negative") << false << -1.0 << 0.0;
    QTest::newRow("listening too high") << false << 3.5 << 3.0;
    QTest::newRow("listening NaN") << false << kNaN << 1.2;
}

void TestCoveragePreview::heights()
{
    QFETCH(bool, mounting);
    QFETCH(double, requested);
    QFETCH(double, accepted);
    CoveragePreview preview;
    if (mounting) {
        QCOMPARE(preview.setMountingHeight(requested), accepted);
        QCOMPARE(preview.field().mountingHeight(), accepted);
    } else {
        QCOMPARE(preview.setListeningHeight(requested), accepted);
        QCOMPARE(preview.field().listeningHeight(), accepted);
    }
    for (double level : preview.field().distanceLevels())
        QVERIFY(level <= 0 && level >= kLevelFloorDb);
}

void TestCoveragePreview::stepsTable()
{
    // KR470M, focal range 20..70, balance 0.5: weights 0, 1, 1, 1, 0.5, 0.
    CoveragePreview preview;
    preview.setModel(3);
    preview.setFocalMin(20);
    preview.setFocalMax(70);
    preview.setBalance(0.5);
    const std::vector<CoverageStep> steps = preview.steps();
    const int drivers[] = {4, 4, 4, 6, 6, 6};
    const double gains[] = {-30.01, -0.90, -0.30, 0.30, -5.12, -30.01};
    const double delays[] = {0.566, 0.453, 0.361, 0.238, 0.119, 0.0};
    QCOMPARE(steps.size(), std::size_t(6));
    for (std::size_t s = 0; s < steps.size(); ++s) {
        QCOMPARE(steps[s].number, static_cast<int>(s) + 1);
        QCOMPARE(steps[s].drivers, drivers[s]);
        QCOMPARE(std::round(steps[s].gainDb * 100) / 100 + 0.0, gains[s]);
        QCOMPARE(steps[s].delayMs, delays[s]);
    }
}

QTEST_APPLESS_MAIN(TestCoveragePreview)
#include "test_coveragepreview.moc"
