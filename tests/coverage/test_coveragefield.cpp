// The prediction against what acoustics says it must give for layouts with a closed-form answer.
#include "coverage/coveragefield.h"
#include "coverage/coveragepreview.h"
#include "syntheticcolumns.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// 2 J1(u) / u falls to one half (-6.02 dB) at this u.
constexpr double kPistonHalfAmplitude = 2.215089367724233;
const double kMinus6dB = 20 * std::log10(0.5);

double degreesOf(double radians)
{
    return radians * 180 / kPi;
}

double kaAt(int frequency)
{
    return 2 * kPi * frequency / kSpeedOfSound * kPistonRadius;
}

} // namespace

class TestCoverageField : public QObject
{
    Q_OBJECT

private slots:
    void singleDriverIsThePiston_data();
    void singleDriverIsThePiston();
    void singleDriverIsOmnidirectionalAtLowBands();
    void tiltAimsTheDriver();
    void lineHasItsFirstNull_data();
    void lineHasItsFirstNull();
    void delaysSteerTheMainLobe_data();
    void delaysSteerTheMainLobe();
    void earLevelDriverFallsAsOneOverDistance();
    void highBandsAreQuietUnderTheColumn();
    void levelFallsSixDbPerDoublingFarAway_data();
    void levelFallsSixDbPerDoublingFarAway();
    void stepGainsActLikeLevelsOfTheirDrivers();
    void channelsWithEqualSettingsActAsOne();
    void heightsChangeOnlyTheAudiencePlane();
    void fastEvaluationMatchesTheReference();
    void silentColumnStaysAtTheFloor();
};

void TestCoverageField::singleDriverIsThePiston_data()
{
    // Every band where k a exceeds the -6 dB point of the piston, so it lies within 0..90 degrees.
    QTest::addColumn<int>("frequency");
    for (int frequency : {3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000})
        QTest::newRow(qPrintable(QString::number(frequency))) << frequency;
}

void TestCoverageField::singleDriverIsThePiston()
{
    QFETCH(int, frequency);
    CoverageField field;
    field.setColumn(singleDriver(), {0.0});

    // On axis is the loudest; the pattern is symmetric; the -6 dB angle is where
    // k a sin(angle) reaches the piston's half-amplitude point.
    QCOMPARE(levelAt(field, frequency, 0), 0.0);
    for (int degrees = 1; degrees <= 90; ++degrees)
        QVERIFY(std::abs(levelAt(field, frequency, degrees) - levelAt(field, frequency, -degrees)) <
                1e-9);
    const double halfAngle = degreesOf(std::asin(kPistonHalfAmplitude / kaAt(frequency)));
    const int inside = static_cast<int>(std::floor(halfAngle));
    QVERIFY2(levelAt(field, frequency, inside) > kMinus6dB,
             qPrintable(
                 QStringLiteral("%1 dB at %2").arg(levelAt(field, frequency, inside)).arg(inside)));
    QVERIFY2(levelAt(field, frequency, inside + 1) < kMinus6dB,
             qPrintable(QStringLiteral("%1 dB at %2")
                            .arg(levelAt(field, frequency, inside + 1))
                            .arg(inside + 1)));
    // Nothing behind the baffle: at +-90 degrees the untilted driver is silent.
    QCOMPARE(levelAt(field, frequency, 90), kLevelFloorDb);
    QCOMPARE(levelAt(field, frequency, -90), kLevelFloorDb);
}

void TestCoverageField::singleDriverIsOmnidirectionalAtLowBands()
{
    // k a = 0.073 at 100 Hz: 2 J1(u) / u = 1 - u^2 / 8 stays within 0.01 dB of 1.
    CoverageField field;
    field.setColumn(singleDriver(), {0.0});
    for (int degrees = -89; degrees <= 89; ++degrees)
        QVERIFY(levelAt(field, 100, degrees) > -0.01);
}

void TestCoverageField::tiltAimsTheDriver()
{
    // Aimed 10 degrees down, the beam is loudest at -10 degrees and its -6 dB points lie
    // symmetrically around it.
    CoverageField field;
    field.setColumn(singleDriver(-10), {0.0});
    QCOMPARE(loudestElevation(field, 10000), -10);
    for (int offset = 1; offset <= 70; ++offset)
        QVERIFY(std::abs(levelAt(field, 10000, -10 + offset) -
                         levelAt(field, 10000, -10 - offset)) < 1e-6);
    const double halfAngle = degreesOf(std::asin(kPistonHalfAmplitude / kaAt(10000)));
    const int inside = static_cast<int>(std::floor(halfAngle));
    QVERIFY(levelAt(field, 10000, -10 + inside) > kMinus6dB);
    QVERIFY(levelAt(field, 10000, -10 + inside + 1) < kMinus6dB);
    // The baffle now ends at 80 degrees up.
    QCOMPARE(levelAt(field, 10000, 80), kLevelFloorDb);
    QVERIFY(levelAt(field, 10000, -90) > kLevelFloorDb);
}

void TestCoverageField::lineHasItsFirstNull_data()
{
    // N drivers dz apart cancel first where sin(theta) = c / (N dz f); the spacing is chosen
    // so that this falls on a whole degree.
    QTest::addColumn<int>("drivers");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("nullDegrees");
    QTest::newRow("7 drivers, 1 kHz, 30 degrees") << 7 << 1000 << 30;
    QTest::newRow("12 drivers, 2 kHz, 10 degrees") << 12 << 2000 << 10;
    QTest::newRow("24 drivers, 4 kHz, 3 degrees") << 24 << 4000 << 3;
    QTest::newRow("16 drivers, 500 Hz, 45 degrees") << 16 << 500 << 45;
}

void TestCoverageField::lineHasItsFirstNull()
{
    QFETCH(int, drivers);
    QFETCH(int, frequency);
    QFETCH(int, nullDegrees);
    const double spacing =
        kSpeedOfSound / (drivers * frequency * std::sin(nullDegrees * kPi / 180));
    CoverageField field;
    field.setColumn(verticalLine(drivers, spacing), {0.0});

    // All drivers in phase on axis: the maximum of every band.
    for (int b = 0; b < kResponseBands; ++b)
        QVERIFY2(field.directivityDb(b, 90) > -1e-9, qPrintable(QString::number(b)));
    // The main lobe falls steadily to the null on both sides, and rises again after it.
    for (int side : {1, -1}) {
        for (int degrees = 1; degrees < nullDegrees; ++degrees)
            QVERIFY(levelAt(field, frequency, side * degrees) <
                    levelAt(field, frequency, side * (degrees - 1)));
        QCOMPARE(levelAt(field, frequency, side * nullDegrees), kLevelFloorDb);
        QVERIFY(levelAt(field, frequency, side * (nullDegrees + 1)) > kLevelFloorDb);
        QVERIFY(levelAt(field, frequency, side * (nullDegrees - 1)) > kLevelFloorDb);
    }
}

void TestCoverageField::delaysSteerTheMainLobe_data()
{
    QTest::addColumn<int>("frequency");
    QTest::addColumn<double>("steerDegrees");
    QTest::newRow("20 degrees up at 1 kHz") << 1000 << 20.0;
    QTest::newRow("30 degrees up at 500 Hz") << 500 << 30.0;
    QTest::newRow("15 degrees down at 1 kHz") << 1000 << -15.0;
    QTest::newRow("25 degrees down at 630 Hz") << 630 << -25.0;
}

void TestCoverageField::delaysSteerTheMainLobe()
{
    // Eight drivers 0.1 m apart, each on its own channel; the delays grow by dtau per driver
    // upwards (for a lobe above the axis) or downwards (below it): the lobe points to
    // asin(c dtau / dz).
    QFETCH(int, frequency);
    QFETCH(double, steerDegrees);
    const int drivers = 8;
    const double spacing = 0.1;
    const double stepMs =
        spacing * std::sin(std::abs(steerDegrees) * kPi / 180) / kSpeedOfSound * 1000;
    CoverageColumn column = verticalLine(drivers, spacing);
    column.stepDelaysMs.clear();
    for (int i = 0; i < drivers; ++i) {
        column.drivers[static_cast<std::size_t>(i)].step = i;
        const int rank = steerDegrees > 0 ? i : drivers - 1 - i;
        column.stepDelaysMs.push_back(rank * stepMs);
    }
    CoverageField field;
    field.setColumn(column, std::vector<double>(drivers, 0.0));

    const int loudest = loudestElevation(field, frequency);
    QVERIFY2(std::abs(loudest - steerDegrees) <= 1, qPrintable(QString::number(loudest)));
    // Without the delays the lobe is back on axis.
    column.stepDelaysMs.assign(drivers, 0.0);
    field.setColumn(column, std::vector<double>(drivers, 0.0));
    QCOMPARE(loudestElevation(field, frequency), 0);
}

void TestCoverageField::earLevelDriverFallsAsOneOverDistance()
{
    // A driver 0.7 m up a column mounted at 0.5 m sits at the listeners' 1.2 m: seen on axis from
    // every distance, its pressure falls as 1 / distance in every band.
    CoverageColumn column = singleDriver();
    column.drivers[0].z = 0.7;
    CoverageField field;
    field.setColumn(column, {0.0});
    field.setHeights(0.5, 1.2);
    for (int i = 0; i < kDistanceCount; ++i)
        QVERIFY2(std::abs(field.distanceLevels()[static_cast<std::size_t>(i)] +
                          20 * std::log10(distanceMetres(i))) < 1e-6,
                 qPrintable(QString::number(distanceMetres(i))));
}

void TestCoverageField::highBandsAreQuietUnderTheColumn()
{
    // A driver 1.3 m above the ears: at 100 Hz it is omnidirectional, so the nearest seat is the
    // loudest; at 10 kHz its beam (-6 dB at 17.6 degrees off axis) misses the near seats: at 1 m
    // (52 degrees off axis, 2 J1(u) / u near -0.11) it is about 5 dB below the seat at 5 m
    // (14 degrees off axis, near 0.63) despite the longer way.
    CoverageColumn column = singleDriver();
    const auto onlyAt = [&column](int frequency) {
        for (int b = 0; b < kResponseBands; ++b)
            column.drivers[0].responseDb[static_cast<std::size_t>(b)] =
                kBandFrequencies[b] == frequency ? 0 : -300;
        CoverageField field;
        field.setColumn(column, {0.0});
        return field;
    };
    const CoverageField low = onlyAt(100);
    QCOMPARE(levelAtDistance(low, 1), 0.0);
    const CoverageField high = onlyAt(10000);
    QVERIFY(levelAtDistance(high, 1) < levelAtDistance(high, 5) - 4);
    QVERIFY(levelAtDistance(high, 1) > levelAtDistance(high, 5) - 6.5);

    // Aimed down at the seat 5 m out (14.6 degrees), the beam reaches nearer seats: the loudest
    // seat moves from beyond 4 m to about 3 m.
    const auto loudestSeat = [](const CoverageField &field) {
        const auto &levels = field.distanceLevels();
        return distanceMetres(
            static_cast<int>(std::max_element(levels.begin(), levels.end()) - levels.begin()));
    };
    QVERIFY(loudestSeat(high) > 4);
    column.drivers[0].tilt = -std::atan2(1.3, 5);
    const CoverageField aimed = onlyAt(10000);
    QVERIFY2(loudestSeat(aimed) > 2.5 && loudestSeat(aimed) < 3.5,
             qPrintable(QString::number(loudestSeat(aimed))));
}

void TestCoverageField::levelFallsSixDbPerDoublingFarAway_data()
{
    QTest::addColumn<double>("near");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("10 m to 20 m") << 10.0 << 0.06;
    QTest::newRow("20 m to 40 m") << 20.0 << 0.02;
}

void TestCoverageField::levelFallsSixDbPerDoublingFarAway()
{
    // One driver 1.3 m above the ears (defaults 2.5 m and 1.2 m), radiating the 100 Hz band only:
    // far from it, the level falls as 1 / distance, 6.02 dB per doubling.
    QFETCH(double, near);
    QFETCH(double, tolerance);
    CoverageColumn column = singleDriver();
    for (int b = 0; b < kResponseBands; ++b)
        column.drivers[0].responseDb[static_cast<std::size_t>(b)] =
            kBandFrequencies[b] == 100 ? 0 : -300;
    CoverageField field;
    field.setColumn(column, {0.0});

    const double drop = levelAtDistance(field, near) - levelAtDistance(field, 2 * near);
    QVERIFY2(std::abs(drop - 6.0206) < tolerance, qPrintable(QString::number(drop)));
    // Close to the column the height difference matters: much less than 6 dB from 1 m to 2 m.
    QVERIFY(levelAtDistance(field, 1) - levelAtDistance(field, 2) < 4);
}

void TestCoverageField::stepGainsActLikeLevelsOfTheirDrivers()
{
    // A step's gain scales its drivers' pressure: the same as raising their response by it.
    const std::vector<double> gains{-4.5, 2.25};
    CoverageColumn stepped = verticalLine(10, 0.09);
    stepped.stepDelaysMs = {0.31, 0.0};
    for (std::size_t d = 0; d < stepped.drivers.size(); ++d) {
        stepped.drivers[d].step = d < 4 ? 0 : 1;
        stepped.drivers[d].tilt = d < 4 ? -0.2 : -0.05;
        stepped.drivers[d].x = 0.01 * static_cast<double>(d);
    }
    CoverageColumn baked = stepped;
    for (CoverageDriver &driver : baked.drivers)
        for (double &level : driver.responseDb)
            level += gains[static_cast<std::size_t>(driver.step)];

    CoverageField withGains;
    withGains.setColumn(stepped, gains);
    CoverageField withLevels;
    withLevels.setColumn(baked, {0.0, 0.0});
    for (std::size_t i = 0; i < withGains.directivityLevels().size(); ++i)
        QVERIFY(std::abs(withGains.directivityLevels()[i] - withLevels.directivityLevels()[i]) <
                1e-9);
    for (std::size_t i = 0; i < withGains.distanceLevels().size(); ++i)
        QVERIFY(std::abs(withGains.distanceLevels()[i] - withLevels.distanceLevels()[i]) < 1e-9);

    // And a gain change alone gives what a fresh computation gives.
    CoverageField changed;
    changed.setColumn(stepped, {0.0, 0.0});
    changed.setStepGains(gains);
    QVERIFY(changed.directivityLevels() == withGains.directivityLevels());
    QVERIFY(changed.distanceLevels() == withGains.distanceLevels());
}

void TestCoverageField::channelsWithEqualSettingsActAsOne()
{
    // Feeding half of the drivers from a second channel with the same gain and delay changes
    // nothing: the pressures add the same way whichever channel they come through.
    CoverageColumn one = verticalLine(12, 0.085);
    one.stepDelaysMs = {0.2};
    for (std::size_t d = 0; d < one.drivers.size(); ++d) {
        one.drivers[d].tilt = -0.03 * static_cast<double>(d % 4);
        one.drivers[d].x = 0.02 * static_cast<double>(d % 3);
    }
    CoverageColumn two = one;
    two.stepDelaysMs = {0.2, 0.2};
    for (std::size_t d = 0; d < two.drivers.size(); ++d)
        two.drivers[d].step = d % 2 == 0 ? 0 : 1;

    CoverageField single;
    single.setColumn(one, {-3.0});
    CoverageField split;
    split.setColumn(two, {-3.0, -3.0});
    for (std::size_t i = 0; i < single.directivityLevels().size(); ++i)
        QVERIFY(std::abs(single.directivityLevels()[i] - split.directivityLevels()[i]) < 1e-9);
    for (std::size_t i = 0; i < single.distanceLevels().size(); ++i)
        QVERIFY(std::abs(single.distanceLevels()[i] - split.distanceLevels()[i]) < 1e-9);
}

void TestCoverageField::heightsChangeOnlyTheAudiencePlane()
{
    CoveragePreview preview;
    preview.setModel(5);
    const std::vector<double> directivity = preview.field().directivityLevels();
    const std::vector<double> distance = preview.field().distanceLevels();
    QCOMPARE(preview.setMountingHeight(6), 6.0);
    QVERIFY(preview.field().directivityLevels() == directivity);
    QVERIFY(preview.field().distanceLevels() != distance);
    QCOMPARE(preview.field().mountingHeight(), 6.0);

    // Back at the old heights, the same levels as before.
    preview.setMountingHeight(kDefaultMountingHeight);
    QVERIFY(preview.field().distanceLevels() == distance);
}

void TestCoverageField::fastEvaluationMatchesTheReference()
{
    // The table of the directivity and the polynomial phase factor against the Bessel function
    // and the library's trigonometry, for every model in steered states.
    CoveragePreview fast;
    CoveragePreview reference(CoverageField::Evaluation::reference);
    for (int code = 0; code < kModelCount; ++code) {
        for (CoveragePreview *preview : {&fast, &reference}) {
            preview->setModel(code);
            preview->setFocalMin(10);
            preview->setFocalMax(80);
            preview->setBalance(-0.4);
            preview->setListeningHeight(1.7);
        }
        double worst = 0;
        for (std::size_t i = 0; i < fast.field().directivityLevels().size(); ++i)
            worst = std::max(worst, std::abs(fast.field().directivityLevels()[i] -
                                             reference.field().directivityLevels()[i]));
        for (std::size_t i = 0; i < fast.field().distanceLevels().size(); ++i)
            worst = std::max(worst, std::abs(fast.field().distanceLevels()[i] -
                                             reference.field().distanceLevels()[i]));
        QVERIFY2(worst < 0.01,
                 qPrintable(QStringLiteral("%1: %2 dB").arg(kArrayModels[code].name).arg(worst)));
    }
}

void TestCoverageField::silentColumnStaysAtTheFloor()
{
    // No drivers at all (or nothing in front of them): every level at the floor, none undefined.
    CoverageField field;
    field.setColumn(CoverageColumn{{}, {0.0}}, {0.0});
    for (double level : field.directivityLevels())
        QCOMPARE(level, kLevelFloorDb);
    for (double level : field.distanceLevels())
        QCOMPARE(level, kLevelFloorDb);
}

QTEST_APPLESS_MAIN(TestCoverageField)
#include "test_coveragefield.moc"
