// The compiled-in catalogue: every model's counts, grouping, delays, levels and driver tables.
#include "core/catalogue.h"

#include <QtTest>

#include <cmath>
#include <vector>

namespace {

// Finds a model by name with a linear scan. qFatal aborts the run if the name is absent, so a
// misspelled row stops everything instead of yielding a bad reference.
const ArrayModel &byName(const char *name)
{
    for (const ArrayModel &model : kArrayModels)
        if (qstrcmp(model.name, name) == 0)
            return model;
    qFatal("no model %s", name);
}

// Tilt is stored in radians; this converts it back to degrees to compare with the tables' values.
double tiltDegrees(const DriverEntry &driver)
{
    return driver.tilt * 180 / M_PI;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void models_data();
    void models();
    void sharedTables();
    void drivers_data();
    void drivers();
    void tiltIsStoredInRadians();
    void responseCurves_data();
    void responseCurves();
    void responseTablesHaveTheBands();
};

void TestCatalogue::models_data()
{
    // Rows are in code order 0 to 5 because models() indexes kArrayModels by code. eqGains holds
    // the model's kEqBands values. profile holds three points flattened as p0[0], p0[1], p1[0] and
    // so on.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("columnSize");
    QTest::addColumn<double>("referenceValue");
    QTest::addColumn<std::vector<int>>("stepDrivers");
    QTest::addColumn<std::vector<double>>("delays");
    QTest::addColumn<std::vector<double>>("eqGains");
    QTest::addColumn<std::vector<double>>("profile");

    QTest::newRow("KR210M") << 0 << "KR210M" << 1.02 << 3.0 << std::vector<int>{4, 4, 4}
                            << std::vector<double>{0.566, 0.453, 0.361}
                            << std::vector<double>{90, 102, 101, 103, 105, 110, 116, 119}
                            << std::vector<double>{0.0, -1.0, 5.0, -1.0, 20.0, -1.0};
    QTest::newRow("KR330M") << 1 << "KR330M" << 1.8 << 3.0 << std::vector<int>{4, 9, 9}
                            << std::vector<double>{0.362, 0.163, 0.0}
                            << std::vector<double>{90, 102, 102, 102, 106, 111, 114, 121}
                            << std::vector<double>{0.0, -1.0, 5.0, -1.0, 30.0, -1.0};
    QTest::newRow("KR330T") << 2 << "KR330T" << 1.8 << 3.0 << std::vector<int>{4, 9, 9}
                            << std::vector<double>{0.065, 0.0, 0.0}
                            << std::vector<double>{90, 102, 101, 103, 105, 110, 116, 119}
                            << std::vector<double>{0.0, -1.5, 5.0, -1.5, 20.0, 1.7000000000000002};
    QTest::newRow("KR470M") << 3 << "KR470M" << 2.505 << 3.0 << std::vector<int>{4, 4, 4, 6, 6, 6}
                            << std::vector<double>{0.566, 0.453, 0.361, 0.238, 0.119, 0.0}
                            << std::vector<double>{90, 102, 102, 103, 105, 110, 112, 118}
                            << std::vector<double>{0.0, -1.0, 5.0, -1.0, 40.0, -1.0};
    QTest::newRow("KR470T") << 4 << "KR470T" << 2.505 << 7.5 << std::vector<int>{2, 4, 4, 6, 6, 8}
                            << std::vector<double>{0.559, 0.327, 0.16, 0.05, 0.0, 0.0}
                            << std::vector<double>{87, 99, 100, 103, 108, 110, 113, 117}
                            << std::vector<double>{0.0, -2.7, 4.0, -2.7, 25.0, 1.63};
    QTest::newRow("KR560M") << 5 << "KR560M" << 4.0 << 3.0 << std::vector<int>{4, 9, 9, 9, 9, 9}
                            << std::vector<double>{0.867, 0.668, 0.505, 0.338, 0.173, 0.0}
                            << std::vector<double>{89, 101, 101, 103, 107, 110, 115, 120}
                            << std::vector<double>{0.0, -1.5, 10.0, -1.5, 50.0, -1.5};
}

void TestCatalogue::models()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(double, columnSize);
    QFETCH(double, referenceValue);
    QFETCH(std::vector<int>, stepDrivers);
    QFETCH(std::vector<double>, delays);
    QFETCH(std::vector<double>, eqGains);
    QFETCH(std::vector<double>, profile);

    // Indexed by code directly, so each row's code must match the model's position in the
    // catalogue.
    const ArrayModel &model = kArrayModels[code];
    QCOMPARE(QString::fromLatin1(model.name), name);
    QCOMPARE(model.stepCount, int(stepDrivers.size()));
    QCOMPARE(model.columnSize, columnSize);
    QCOMPARE(model.referenceValue, referenceValue);

    // Steps are contiguous from driver 0 and cover exactly the model's drivers.
    int first = 0;
    // Each step must start where the previous one ended. For KR470T, with 2, 4, 4, 6, 6 and 8
    // drivers, the first drivers are 0, 2, 6, 10, 16 and 22, and the sum 30 must equal
    // driverCount.
    for (int s = 0; s < model.stepCount; ++s) {
        QCOMPARE(model.stepTable[s].driverCount, stepDrivers[s]);
        QCOMPARE(model.stepTable[s].firstDriver, first);
        first += stepDrivers[s];
    }
    QCOMPARE(model.driverCount, first);

    // One delay per step, compared only up to stepCount.
    for (int s = 0; s < model.stepCount; ++s)
        QCOMPARE(model.stepDelays[s], delays[s]);
    for (int k = 0; k < kEqBands; ++k)
        QCOMPARE(model.eqGains[k], eqGains[k]);
    // profilePoints points to a table of three two-value points, read back in the flattened order
    // of profile.
    for (int p = 0; p < 3; ++p) {
        QCOMPARE((*model.profilePoints)[p][0], profile[2 * p]);
        QCOMPARE((*model.profilePoints)[p][1], profile[2 * p + 1]);
    }
}

void TestCatalogue::sharedTables()
{
    // The comparisons below are on pointers: equal addresses mean the very same arrays, not copies
    // with equal values.
    const ArrayModel &kr210m = byName("KR210M"), &kr330m = byName("KR330M");
    const ArrayModel &kr470m = byName("KR470M"), &kr560m = byName("KR560M");

    // The short models are the lower part of a long one and refer to its tables.
    QCOMPARE(kr210m.stepTable, kr470m.stepTable);
    // KR210M's three steps of 4 drivers and their delays 0.566, 0.453 and 0.361 are the first
    // three of KR470M, as the models rows show.
    QCOMPARE(kr210m.stepDelays, kr470m.stepDelays);
    QCOMPARE(kr210m.drivers, kr470m.drivers);
    // KR330M's steps of 4, 9 and 9 drivers are the lowest steps of KR560M, so the step table and
    // drivers are shared.
    QCOMPARE(kr330m.stepTable, kr560m.stepTable);
    QCOMPARE(kr330m.drivers, kr560m.drivers);
    // The delays are separate arrays: KR330M starts at 0.362, KR560M at 0.867.
    QVERIFY(kr330m.stepDelays != kr560m.stepDelays);

    // The default code must select KR330M, and no model may have more steps than kMaxStepCount.
    QCOMPARE(kArrayModels[kDefaultModelCode].name, "KR330M");
    for (const ArrayModel &model : kArrayModels)
        QVERIFY(model.stepCount <= kMaxStepCount);
}

void TestCatalogue::drivers_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("driver");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("z");
    // Drivers count from the bottom, so a model's top driver is driverCount - 1. For example, 4 +
    // 9 + 9 - 1 = 21 for KR330M and 4 + 5 * 9 - 1 = 48 for KR560M.
    QTest::addColumn<double>("tilt"); // degrees

    QTest::newRow("KR210M bottom") << "KR210M" << 0 << 0.071 << 0.058 << -17.4;
    QTest::newRow("KR210M top") << "KR210M" << 11 << 0.13197 << 0.95583 << -5.4;
    QTest::newRow("KR330M bottom") << "KR330M" << 0 << 0.05807 << 0.0573 << -15.92;
    QTest::newRow("KR330M top") << "KR330M" << 21 << 0.11295 << 1.78236 << -4.3;
    QTest::newRow("KR330T level") << "KR330T" << 8 << 0.13238 << 0.70644 << 0.0;
    QTest::newRow("KR330T upwards") << "KR330T" << 17 << 0.11867 << 1.44419 << 3.1;
    QTest::newRow("KR330T top") << "KR330T" << 21 << 0.10069 << 1.7717 << 3.1;
    QTest::newRow("KR470M top") << "KR470M" << 29 << 0.13245 << 2.43696 << -4.8;
    QTest::newRow("KR470T bottom") << "KR470T" << 0 << 0.05317 << 0.04788 << -27.7;
    QTest::newRow("KR470T off the line") << "KR470T" << 24 << 0.13162 << 2.03055 << 0.1;
    QTest::newRow("KR560M step 4") << "KR560M" << 22 << 0.06514 << 1.91112 << -4.21;
    QTest::newRow("KR560M top") << "KR560M" << 48 << 0.11275 << 4.05138 << -4.57;
}

void TestCatalogue::drivers()
{
    QFETCH(QString, model);
    QFETCH(int, driver);
    QFETCH(double, x);
    QFETCH(double, z);
    QFETCH(double, tilt);

    const ArrayModel &m = byName(qPrintable(model));
    // Checks the index before reading, so a bad row fails here rather than reading past the
    // model's drivers.
    QVERIFY(driver < m.driverCount);
    const DriverEntry &d = m.drivers[driver];
    QCOMPARE(d.x, x);
    QCOMPARE(d.z, z);
    // Every listed driver has y and azimuth zero.
    QCOMPARE(d.y, 0.0);
    QCOMPARE(d.azimuth, 0.0);
    // A tolerance instead of equality, since turning radians back into degrees need not reproduce
    // the decimal exactly.
    QVERIFY(qAbs(tiltDegrees(d) - tilt) < 1e-12);

    // Heights rise strictly from the bottom driver up.
    for (int i = 1; i < m.driverCount; ++i)
        QVERIFY(m.drivers[i].z > m.drivers[i - 1].z);
}

void TestCatalogue::tiltIsStoredInRadians()
{
    // Degrees times pi, then divided by 180, in double precision: the exported elevations
    // depend on these exact doubles.
    const double pi = 3.141592653589793;
    // The expected value is built in the same order as the stored one, degrees times pi and then
    // divided by 180, since dividing first can round differently.
    QCOMPARE(byName("KR560M").drivers[0].tilt, -15.92 * pi / 180);
    QCOMPARE(byName("KR470T").drivers[29].tilt, 0.1 * pi / 180);
    QCOMPARE(byName("KR330T").drivers[10].tilt, 0.0);

    // As the KR560M column shows them to one decimal.
    const int firsts[] = {0, 2, 4, 13, 22, 31, 40};
    const double shown[] = {-15.9, -8.5, -5.3, -4.3, -4.2, -4.4, -4.6};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(std::round(tiltDegrees(byName("KR560M").drivers[firsts[i]]) * 10) / 10, shown[i]);
}

void TestCatalogue::responseCurves_data()
{
    // A driver of the step, then the band (Hz) and magnitude that tell its curve apart.
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("driver");
    QTest::addColumn<QList<double>>("fromBandOn"); // magnitudes from the first non-zero band up
    // fromHz is the frequency of the band where fromBandOn begins.
    QTest::addColumn<int>("fromHz");

    // Rows with the same curve number share the same magnitudes, for example the curve 7 rows of
    // KR330M step 2 and KR560M step 5.
    QTest::newRow("curve 1: KR210M step 1")
        << "KR210M" << 3 << QList<double>{0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 0.6, 0.6} << 4000;
    QTest::newRow("curve 2: KR210M step 2")
        << "KR210M" << 4
        << QList<double>{0.1, 0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 0.6, 0.9, 1.4, 2.0, 2.0} << 1600;
    QTest::newRow("curve 3: KR210M step 3")
        << "KR210M" << 11
        << QList<double>{0.1, 0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 0.6, 0.9, 1.4, 2.1, 3.0, 3.0} << 1250;
    QTest::newRow("curve 4: KR470M step 4")
        << "KR470M" << 12
        << QList<double>{0.1, 0.1, 0.1, 0.1, 0.1, 0.2, 0.2, 0.4, 0.5, 0.8, 1.2, 1.9, 2.9, 3.9, 4.0}
        << 800;
    QTest::newRow("curve 5: KR470M step 5")
        << "KR470M" << 23 << QList<double>{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.2, 0.2, 0.3,
                                           0.5, 0.7, 1.1, 1.6, 2.6, 3.8, 5.1, 5.2}
        << 500;
    QTest::newRow("curve 6: KR470M step 6")
        << "KR470M" << 29 << QList<double>{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.2, 0.2, 0.3,
                                           0.4, 0.5, 0.8, 1.2, 1.8, 3.0, 4.4, 5.9, 6.0}
        << 315;
    QTest::newRow("curve 7: KR330M step 2")
        << "KR330M" << 12
        << QList<double>{0.1, 0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 6.0, 0.9, 1.4, 2.0, 2.0} << 1600;
    QTest::newRow("curve 3: KR330M step 3")
        << "KR330M" << 13
        << QList<double>{0.1, 0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 0.6, 0.9, 1.4, 2.1, 3.0, 3.0} << 1250;
    QTest::newRow("curve 1: KR560M step 4")
        << "KR560M" << 30 << QList<double>{0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 0.6, 0.6} << 4000;
    QTest::newRow("curve 7: KR560M step 5")
        << "KR560M" << 31
        << QList<double>{0.1, 0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 6.0, 0.9, 1.4, 2.0, 2.0} << 1600;
    QTest::newRow("curve 3: KR560M step 6")
        << "KR560M" << 48
        << QList<double>{0.1, 0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 0.6, 0.9, 1.4, 2.1, 3.0, 3.0} << 1250;
    QTest::newRow("curve 8: KR330T step 1")
        << "KR330T" << 0 << QList<double>{0.1, 0.1, 0.1, 0.2, 0.3, 0.5, 0.7, 1.0, 1.0} << 3150;
    QTest::newRow("curve 9: KR330T step 2")
        << "KR330T" << 12 << QList<double>{0.1, 0.1, 0.1, 0.2, 0.2, 0.4, 0.5, 0.9, 1.3, 1.8, 1.8}
        << 2000;
    QTest::newRow("curve 10: KR330T step 3")
        << "KR330T" << 21
        << QList<double>{0.1, 0.1, 0.1, 0.1, 0.2, 0.2, 0.3, 0.5, 0.7, 1.0, 1.7, 2.5, 3.4, 3.5}
        << 1000;
    QTest::newRow("curve 8: KR470T step 1")
        << "KR470T" << 1 << QList<double>{0.1, 0.1, 0.1, 0.2, 0.3, 0.5, 0.7, 1.0, 1.0} << 3150;
    QTest::newRow("curve 11: KR470T step 2")
        << "KR470T" << 5 << QList<double>{0.1, 0.1, 0.0, 0.1, 0.2, 0.3, 0.4, 0.6, 0.9, 1.3, 1.3}
        << 2000;
    QTest::newRow("curve 9: KR470T step 3")
        << "KR470T" << 9 << QList<double>{0.1, 0.1, 0.1, 0.2, 0.2, 0.4, 0.5, 0.9, 1.3, 1.8, 1.8}
        << 2000;
    QTest::newRow("curve 12: KR470T step 4")
        << "KR470T" << 15
        << QList<double>{0.1, 0.1, 0.1, 0.2, 0.2, 0.3, 0.5, 0.7, 1.2, 1.8, 2.5, 2.5} << 1600;
    QTest::newRow("curve 10: KR470T step 5")
        << "KR470T" << 16
        << QList<double>{0.1, 0.1, 0.1, 0.1, 0.2, 0.2, 0.3, 0.5, 0.7, 1.0, 1.7, 2.5, 3.4, 3.5}
        << 1000;
    QTest::newRow("curve 13: KR470T step 6")
        << "KR470T" << 29
        << QList<double>{0.1, 0.1, 0.1, 0.1, 0.1, 0.2, 0.3, 0.4, 0.6, 0.9, 1.3, 2.2, 3.2, 4.4, 4.5}
        << 800;
}

void TestCatalogue::responseCurves()
{
    QFETCH(QString, model);
    QFETCH(int, driver);
    QFETCH(QList<double>, fromBandOn);
    QFETCH(int, fromHz);

    const ArrayModel &m = byName(qPrintable(model));
    // response points to the table shared by the drivers of the step.
    const ResponseTable &table = *m.drivers[driver].response;
    // first is the index of fromBandOn's first entry. With the 30 bands listed in
    // responseTablesHaveTheBands and eight magnitudes for curve 1, first is 22, whose 4000 Hz
    // matches fromHz.
    const int first = kResponseBands - fromBandOn.size();
    QCOMPARE(table[first].frequency, fromHz);
    for (int k = 0; k < kResponseBands; ++k) {
        // Bands below first must hold zero; from first on they follow fromBandOn in order.
        QCOMPARE(table[k].magnitude, k < first ? 0.0 : fromBandOn[k - first]);
        // Phase is zero in every band.
        QCOMPARE(table[k].phase, 0.0);
    }

    // Every driver of a step shares its step's table.
    int step = 1;
    // step is 1-based and carried from one driver to the next. nextStepNumber gives the step of
    // driver d, and stepTable[step - 1].firstDriver names the driver whose table the others must
    // share.
    for (int d = 0; d < m.driverCount; ++d) {
        step = nextStepNumber(m, step, d);
        const int firstOfStep = m.stepTable[step - 1].firstDriver;
        QCOMPARE(m.drivers[d].response, m.drivers[firstOfStep].response);
    }
}

void TestCatalogue::responseTablesHaveTheBands()
{
    // The band frequencies in Hz, checked against every driver table and against kBandFrequencies.
    const int bands[kResponseBands] = {25,   31,   40,    50,    63,    80,   100,  125,
                                       160,  200,  250,   315,   400,   500,  630,  800,
                                       1000, 1250, 1600,  2000,  2500,  3150, 4000, 5000,
                                       6300, 8000, 10000, 12500, 16000, 20000};
    // Largest magnitude found over all drivers of all models.
    double highest = 0;
    for (const ArrayModel &model : kArrayModels) {
        for (int d = 0; d < model.driverCount; ++d) {
            const ResponseTable &table = *model.drivers[d].response;
            for (int k = 0; k < kResponseBands; ++k) {
                QCOMPARE(table[k].frequency, bands[k]);
                QCOMPARE(kBandFrequencies[k], bands[k]);
                // Bands up to 250 Hz, the first eleven, carry zero magnitude in every table.
                if (table[k].frequency <= 250)
                    QCOMPARE(table[k].magnitude, 0.0);
                highest = qMax(highest, table[k].magnitude);
            }
        }
    }
    // 6.0 is the overall peak, matching the largest value in the curve 6 and curve 7 rows.
    QCOMPARE(highest, 6.0);
}

// Runs the slots without creating a QApplication.
QTEST_APPLESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
