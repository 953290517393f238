// The step gains from focal range and balance, against values worked out by hand.
#include "core/steering.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

// Checks computeStepGains against a table of hand-worked gains, then checks the exact value of its
// floor.
class TestSteering : public QObject
{
    Q_OBJECT

private slots:
    void gains_data();
    void gains();
    void floorIsMinus30dB();
};

void TestSteering::gains_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("focalMin");
    QTest::addColumn<double>("focalMax");
    QTest::addColumn<double>("balance");
    QTest::addColumn<std::vector<double>>("expected"); // dB, to two decimals

    const double nan = std::numeric_limits<double>::quiet_NaN();
    using G = std::vector<double>;
    // The full 0..100 range at zero balance leaves every step at 0 dB.
    QTest::newRow("default") << 3 << 0.0 << 100.0 << 0.0 << G{0, 0, 0};
    QTest::newRow("partial top step, positive balance")
        << 6 << 20.0 << 70.0 << 0.5 << G{-30.01, -0.90, -0.30, 0.30, -5.12, -30.01};
    QTest::newRow("narrowest range, balance -1")
        << 3 << 25.0 << 50.0 << -1.0 << G{-0.02, 0.00, -30.01};
    // The tilt is not symmetric: balance 1 moves the end steps by 3 dB each way, while balance -1
    // moves them by 6 dB, with the sign reversed.
    QTest::newRow("balance 1 tilts by 3 dB") << 3 << 0.0 << 100.0 << 1.0 << G{-3.00, 0.00, 3.00};
    QTest::newRow("balance -1 tilts by 6 dB") << 3 << 0.0 << 100.0 << -1.0 << G{6.00, 0.00, -6.00};
    QTest::newRow("lower half, balance -0.5")
        << 6 << 0.0 << 50.0 << -0.5 << G{3.00, 1.80, 0.60, -6.62, -30.01, -30.01};
    QTest::newRow("partial bottom step")
        << 6 << 25.0 << 100.0 << 0.0 << G{-30.01, -2.50, 0, 0, 0, 0};
    QTest::newRow("both ends partial") << 6 << 10.0 << 90.0 << 0.0 << G{-6.02, 0, 0, 0, 0, -6.02};
    QTest::newRow("range beyond the top")
        << 6 << 25.0 << 150.0 << 0.0 << G{-30.01, -2.50, 0, 0, 0, 0};
    // A NaN balance sends every step to the floor.
    QTest::newRow("balance NaN floors every step")
        << 3 << 0.0 << 100.0 << nan << G{-30.01, -30.01, -30.01};
}

void TestSteering::gains()
{
    QFETCH(int, steps);
    QFETCH(double, focalMin);
    QFETCH(double, focalMax);
    QFETCH(double, balance);
    QFETCH(std::vector<double>, expected);

    // The array is pre-filled with 99 as a sentinel, so the second loop can catch any write past
    // `steps`. Six is the largest step count in the table.
    double gains[6] = {99, 99, 99, 99, 99, 99};
    computeStepGains(steps, focalMin, focalMax, balance, gains);
    for (int i = 0; i < steps; ++i)
        QCOMPARE(std::round(gains[i] * 100) / 100 + 0.0, expected[i]);
    for (int i = steps; i < 6; ++i)
        QCOMPARE(gains[i], 99.0); // nothing written past the model's steps
}

void TestSteering::floorIsMinus30dB()
{
    double gains[3];
    // Here the top step of the narrow range falls on the floor, as in the "narrowest range" row.
    computeStepGains(3, 25, 50, 0, gains);
    // The floor is 20 log10(0.0316) = -30.0063 dB, which is why the table shows -30.01 and not
    // -30.00.
    QCOMPARE(gains[2], 20 * std::log10(0.0316));
    QCOMPARE(QString::number(gains[2], 'g', 6), QStringLiteral("-30.0063"));
}

QTEST_APPLESS_MAIN(TestSteering)
#include "test_steering.moc"
