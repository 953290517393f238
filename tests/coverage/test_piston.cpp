// The piston's directivity and its building blocks: J1, the table, the fast phase factor.
#include "coverage/phasor.h"
#include "coverage/piston.h"

#include <QtTest>

#include <cmath>

// Each slot tests one free function, and several compare a fast form against a direct evaluation
// of the same quantity.
class TestPiston : public QObject
{
    Q_OBJECT

private slots:
    void besselJ1_data();
    void besselJ1();
    void directivityLandmarks();
    void tableFollowsTheExactForm();
    void fastPhasor_data();
    void fastPhasor();
    void fastPhasorAgreesWithTheLibrary();
};

void TestPiston::besselJ1_data()
{
    // Reference values from an arbitrary-precision evaluation, to 15 significant digits.
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("0") << 0.0 << 0.0;
    QTest::newRow("0.1") << 0.1 << 0.049937526036242;
    QTest::newRow("0.5") << 0.5 << 0.242268457674874;
    QTest::newRow("1") << 1.0 << 0.440050585744934;
    QTest::newRow("2") << 2.0 << 0.576724807756873;
    // J1 is odd, so the negative argument must give the mirrored value within the same 1e-9.
    QTest::newRow("-2 (odd function)") << -2.0 << -0.576724807756873;
    QTest::newRow("3") << 3.0 << 0.339058958525936;
    QTest::newRow("5") << 5.0 << -0.327579137591465;
    QTest::newRow("7.5") << 7.5 << 0.135248427579706;
    QTest::newRow("10") << 10.0 << 0.0434727461688614;
    QTest::newRow("11.9") << 11.9 << -0.228983249661924;
    QTest::newRow("12.1") << 12.1 << -0.215748973376925;
    QTest::newRow("14.5") << 14.5 << 0.193429463596047;
    QTest::newRow("20") << 20.0 << 0.0668331241758499;
    QTest::newRow("25") << 25.0 << -0.125350249580290;
    QTest::newRow("30") << 30.0 << -0.118751062616623;
    QTest::newRow("50") << 50.0 << -0.0975118281251751;
}

void TestPiston::besselJ1()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    // Qualified with :: because inside this member the plain name besselJ1 would find the test
    // slot itself.
    const double value = ::besselJ1(x);
    QVERIFY2(std::abs(value - expected) < 1e-9,
             qPrintable(QStringLiteral("J1(%1) = %2").arg(x).arg(value, 0, 'g', 17)));
}

void TestPiston::directivityLandmarks()
{
    // At u = 0 the form 2 J1(u) / u is 0 / 0; the function must return its limit 1 exactly.
    QCOMPARE(pistonDirectivity(0), 1.0);
    // The first zero of J1 is the piston's first null; 2 J1(u) / u = 1/2 (-6 dB) at u = 2.21509.
    QVERIFY(std::abs(pistonDirectivity(3.831705970207512)) < 1e-9);
    QVERIFY(std::abs(pistonDirectivity(2.215089367724233) - 0.5) < 1e-9);
    QVERIFY(std::abs(pistonDirectivity(-2.215089367724233) - 0.5) < 1e-9); // even in u
    // Small u: 1 - u^2 / 8.
    QVERIFY(std::abs(pistonDirectivity(1e-3) - (1 - 1e-6 / 8)) < 1e-12);
}

void TestPiston::tableFollowsTheExactForm()
{
    const double maxU = 14.66;
    const PistonTable table(maxU);
    double worst = 0;
    for (int i = -200000; i <= 200000; ++i) {
        // The factor 1.0000003 keeps samples off the table's grid and pushes the outermost ones
        // just past maxU, so the edge of the span is covered too; 400001 samples in all.
        const double u = i * (maxU / 200000) * 1.0000003; // off the table's grid
        worst = std::max(worst, std::abs(table(u) - pistonDirectivity(u)));
    }
    QVERIFY2(worst < 1e-7, qPrintable(QString::number(worst)));
    // Beyond its span the table gives the exact form.
    QCOMPARE(table(20.5), pistonDirectivity(20.5));
    QCOMPARE(table(-20.5), pistonDirectivity(20.5));
}

void TestPiston::fastPhasor_data()
{
    // cos 45 degrees, the coordinates of an eighth of a turn.
    const double half = std::sqrt(0.5);
    QTest::addColumn<double>("cycles");
    QTest::addColumn<double>("re");
    QTest::addColumn<double>("im");
    // A cycle count c gives cos(2 pi c) + i sin(2 pi c): a quarter turn is (0, 1), half a turn
    // either way is (-1, 0).
    QTest::newRow("0") << 0.0 << 1.0 << 0.0;
    QTest::newRow("quarter") << 0.25 << 0.0 << 1.0;
    QTest::newRow("half") << 0.5 << -1.0 << 0.0;
    QTest::newRow("minus half") << -0.5 << -1.0 << 0.0;
    QTest::newRow("minus quarter") << -0.25 << 0.0 << -1.0;
    // Whole turns must drop out: 1000.125 leaves an eighth of a turn, and -1300.375 leaves -0.375
    // turn, 135 degrees clockwise, in the third quadrant.
    QTest::newRow("eighth after 1000 turns") << 1000.125 << half << half;
    QTest::newRow("three eighths before -1300 turns") << -1300.375 << -half << -half;
}

void TestPiston::fastPhasor()
{
    QFETCH(double, cycles);
    QFETCH(double, re);
    QFETCH(double, im);
    const Phasor fast = fastUnitPhasor(cycles);
    QVERIFY2(std::abs(fast.re - re) < 1e-12 && std::abs(fast.im - im) < 1e-12,
             qPrintable(QStringLiteral("%1 %2").arg(fast.re).arg(fast.im)));
    const Phasor reference = unitPhasor(cycles);
    QVERIFY(std::abs(reference.re - re) < 1e-12 && std::abs(reference.im - im) < 1e-12);
}

void TestPiston::fastPhasorAgreesWithTheLibrary()
{
    double worst = 0;
    for (int i = -300000; i <= 300000; ++i) {
        // 600001 samples over about -1500..1500 turns; the odd step keeps the fractional phase
        // from repeating a small set of values.
        const double cycles = i * 0.0050000017; // about +-1500 cycles, all phases
        const Phasor fast = fastUnitPhasor(cycles);
        const Phasor reference = unitPhasor(cycles);
        worst =
            std::max({worst, std::abs(fast.re - reference.re), std::abs(fast.im - reference.im)});
    }
    QVERIFY2(worst < 1e-12, qPrintable(QString::number(worst)));
}

QTEST_APPLESS_MAIN(TestPiston)
#include "test_piston.moc"
