// The preview: the controller's start state, its steering state's gains, model rules, heights.
#include "coverage/coveragepreview.h"
#include "logcapture.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Fed to the setters to check that a value that is not a number is refused: heights fall back to
// their defaults and the focal minimum stays finite.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Returns false on a size mismatch before any indexing; since NaN never equals itself, any NaN
// entry makes two vectors unequal, while -0.0 and 0.0 still count as equal.
bool sameGains(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i])) // bit for bit, not fuzzy
            return false;
    return true;
}

} // namespace

// Every slot builds its own CoveragePreview, so no setting carries over from one test to the next.
class TestCoveragePreview : public QObject
{
    Q_OBJECT

private slots:
    void startsWhereTheControllerStarts();
    void gainsAreTheStatesGains();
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
    // The start model has three steps, so three gains, all 0 dB at the full focal range 0..100
    // with balance 0.
    QVERIFY(sameGains(preview.gains(), {0.0, 0.0, 0.0}));
    QCOMPARE(preview.field().mountingHeight(), 2.5);
    QCOMPARE(preview.field().listeningHeight(), 1.2);
    QCOMPARE(bandIndexOf(kDefaultPolarFrequency), 16);
}

// The preview keeps its steering in the same SteeringState as every other view (that state is
// checked against the controller in the controller's tests); here, that the levels it predicts
// are those of the state's own gains, after each kind of change.
void TestCoveragePreview::gainsAreTheStatesGains()
{
    CoveragePreview preview;
    // Only the first stepCount entries of the state's StepGains belong to the current model; the
    // rest are cut off before comparing with the preview's gains.
    const auto check = [&preview](const char *what) {
        const StepGains expected = preview.state().stepGains();
        QVERIFY2(sameGains(preview.gains(),
                           std::vector<double>(expected.begin(),
                                               expected.begin() + preview.model().stepCount)),
                 what);
    };
    preview.setModel(5);
    check("model");
    // Each setter returns the value it kept: 12.5 comes back as 13, 49 as 50 and -0.125 as -0.13,
    // and the check after each one compares against the state holding that kept value.
    QCOMPARE(preview.setFocalMin(12.5), 13.0);
    check("focal min");
    QCOMPARE(preview.setFocalMax(49.0), 50.0);
    check("focal max");
    QCOMPARE(preview.setBalance(-0.125), -0.13);
    check("balance");
    // Only finiteness is required here; which value a NaN focal minimum leaves behind is not fixed
    // by this test.
    QVERIFY(!std::isnan(preview.setFocalMin(kNaN)));
    check("focal min NaN");
    preview.setModel(0);
    check("back to three steps");

    // A whole state at once gives the same prediction as the changes one by one.
    CoveragePreview whole;
    whole.setState(preview.state());
    QVERIFY(whole.state() == preview.state());
    QVERIFY(sameGains(whole.gains(), preview.gains()));
    // Compared with == so the two routes to the same state must agree exactly, not within a
    // tolerance.
    QVERIFY(whole.field().distanceLevels() == preview.field().distanceLevels());
}

void TestCoveragePreview::ignoresModelsOutsideTheCatalogue()
{
    CoveragePreview preview;
    QVERIFY(preview.setModel(3));
    const std::vector<double> directivity = preview.field().directivityLevels();
    // A refused code returns false and leaves everything as it was: still model 3 with its six
    // gains and the same directivity.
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
    // Mounting heights are held to 0.5..10 m and listening heights to 0..10 m; NaN restores the
    // defaults 2.5 m and 1.2 m instead of a clamped value.
    QTest::newRow("mounting inside") << true << 4.25 << 4.25;
    QTest::newRow("mounting too low") << true << 0.1 << 0.5;
    QTest::newRow("mounting too high") << true << 12.0 << 10.0;
    QTest::newRow("mounting NaN") << true << kNaN << 2.5;
    QTest::newRow("listening inside") << false << 1.7 << 1.7;
    QTest::newRow("listening negative") << false << -1.0 << 0.0;
    QTest::newRow("listening on a balcony") << false << 5.5 << 5.5;
    QTest::newRow("listening too high") << false << 10.5 << 10.0;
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
    // Whatever height was accepted, every distance level stays between the floor and 0 dB.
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
    // The two steps with weight 0 both come out at -30.01 dB, and the last step carries no delay.
    const double gains[] = {-30.01, -0.90, -0.30, 0.30, -5.12, -30.01};
    const double delays[] = {0.566, 0.453, 0.361, 0.238, 0.119, 0.0};
    QCOMPARE(steps.size(), std::size_t(6));
    for (std::size_t s = 0; s < steps.size(); ++s) {
        QCOMPARE(steps[s].number, static_cast<int>(s) + 1);
        QCOMPARE(steps[s].drivers, drivers[s]);
        // Rounds to hundredths of a dB; adding 0.0 turns a negative zero left by rounding into
        // positive zero.
        QCOMPARE(std::round(steps[s].gainDb * 100) / 100 + 0.0, gains[s]);
        // Delays are compared unrounded, so steps() must give them at these values within
        // QCOMPARE's tolerance.
        QCOMPARE(steps[s].delayMs, delays[s]);
    }
}

QTEST_APPLESS_MAIN(TestCoveragePreview)
#include "test_coveragepreview.moc"
