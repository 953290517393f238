// The controller: accepted values, recomputed gains, and its diagnostic lines in order.
#include "controller/velarix.h"
#include "logcapture.h"

#include <QRandomGenerator>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The seven parameter lines of a controller state.
QStringList paramLines(const char *model, int steps, const char *size, const char *height,
                       const char *focalMin, const char *focalMax, const char *balance)
{
    // Builds the seven lines in the order the controller logs them, each label followed by two
    // spaces. The step count is an int, and every other value is passed as the exact text
    // expected, so "1.8" or "0.5" must match the log character for character.
    return {QStringLiteral("Model name:  %1").arg(model),
            QStringLiteral("Number of steps:  %1").arg(steps),
            QStringLiteral("Column size:  %1").arg(size),
            QStringLiteral("Column height:  %1").arg(height),
            QStringLiteral("Focal min:  %1").arg(focalMin),
            QStringLiteral("Focal max:  %1").arg(focalMax),
            QStringLiteral("Spatial balance:  %1").arg(balance)};
}

// Quiet NaN is both an argument the operations must cope with and the marker invoked() returns
// when a call cannot be made.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Calls one of the controller's double operations through its meta-object, as QML does; NaN when
// the call could not be made.
double invoked(Velarix &controller, const QString &operation, double argument)
{
    // Preset to NaN so the result stays NaN unless invokeMethod actually writes the returned
    // value.
    double result = kNaN;
    // qPrintable hands the operation name to invokeMethod for lookup. An unknown name or a
    // mismatched argument type makes the call return false, and the caller then sees NaN.
    if (!QMetaObject::invokeMethod(&controller, qPrintable(operation), Q_RETURN_ARG(double, result),
                                   Q_ARG(double, argument)))
        return kNaN;
    return result;
}

} // namespace

// Each slot builds its own Velarix, so no case depends on state left by another. take() on a
// LogCapture hands over the lines gathered since the previous take().
class TestVelarix : public QObject
{
    Q_OBJECT

private slots:
    void metaObject();
    void defaultState();
    void acceptedValues_data();
    void acceptedValues();
    void logLinesPerOperation_data();
    void logLinesPerOperation();
    void steeringStateFollowsTheController();
    void modelChanges();
    void unknownModelCodes();
    void logIgnoresLocale();
    void balanceRoundingToZeroIsPositiveZero();
};

// Checks the reflected interface QML relies on: no properties or enumerators beyond QObject's, and
// exactly ten public invokable methods in declaration order.
void TestVelarix::metaObject()
{
    const QMetaObject &meta = Velarix::staticMetaObject;
    QCOMPARE(meta.className(), "Velarix");
    QCOMPARE(meta.superClass(), &QObject::staticMetaObject);
    QCOMPARE(meta.propertyCount(), meta.superClass()->propertyCount());
    QCOMPARE(meta.enumeratorCount(), 0);

    const char *expected[] = {"int updateModel(int code)",
                              "double updateFocalMin(double val)",
                              "double updateFocalMax(double val)",
                              "double updateSpatialBalance(double val)",
                              "double updateColumnHeight(double val)",
                              "void zuzuRividazeGains()",
                              "void checkParams()",
                              "void createCattContentFile(char* fileContent)",
                              "void createEaseContentFile(char* fileContent)",
                              "void saveAsFile(QString fileFormat)"};
    // methodOffset skips QObject's own methods, so only the methods Velarix declares are counted.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 10);
    for (int i = 0; i < 10; ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        // Method rather than Slot or Signal: each entry is a plain invokable method.
        QCOMPARE(method.methodType(), QMetaMethod::Method);
        QCOMPARE(method.access(), QMetaMethod::Public);
        QStringList names;
        for (const QByteArray &n : method.parameterNames())
            names << QString::fromLatin1(n);
        // Rebuilds a readable declaration, because methodSignature gives only types; the parameter
        // name goes before the closing parenthesis. For example "int" and "updateModel(int)" with
        // the name "code" become "int updateModel(int code)". Methods without parameters, such as
        // zuzuRividazeGains, are left unchanged.
        const QString signature = QStringLiteral("%1 %2").arg(
            QString::fromLatin1(method.typeName()), QString::fromLatin1(method.methodSignature()));
        QString withNames = signature;
        if (!names.isEmpty())
            withNames.replace(QLatin1Char(')'),
                              QLatin1Char(' ') + names.join(QLatin1Char(',')) + QLatin1Char(')'));
        QCOMPARE(withNames, QString::fromLatin1(expected[i]));
    }

    // Dynamic invocation returns the accepted value through the caller's slot.
    Velarix controller;
    // Captures the call's diagnostic lines; they are not checked here.
    LogCapture log;
    double accepted = 0;
    QVERIFY(QMetaObject::invokeMethod(&controller, "updateFocalMin", Q_RETURN_ARG(double, accepted),
                                      Q_ARG(double, 12.5)));
    // 12.5 comes back as 13: the focal minimum is rounded to a whole number with halves going away
    // from zero.
    QCOMPARE(accepted, 13.0);
    QVERIFY(qobject_cast<Velarix *>(static_cast<QObject *>(&controller)));
}

void TestVelarix::defaultState()
{
    LogCapture log;
    Velarix controller;
    QVERIFY(log.take().isEmpty()); // construction computes and logs nothing
    QCOMPARE(controller.model().name, "KR330M");
    QCOMPARE(controller.focalRangeMin(), 0.0);
    QCOMPARE(controller.focalRangeMax(), 100.0);
    QCOMPARE(controller.balance(), 0.0);
    QCOMPARE(controller.height(), 2.5);
    // Three zero gains, one per step of the default model KR330M, before anything has been
    // computed.
    QCOMPARE(controller.gains(), (std::vector<double>{0, 0, 0}));
    QVERIFY(controller.lastSavedFile().isEmpty());

    // An explicit recompute from the defaults leaves the gains at zero and logs them as one
    // space-separated line.
    controller.zuzuRividazeGains();
    QCOMPARE(controller.gains(), (std::vector<double>{0, 0, 0}));
    QCOMPARE(log.take(), QStringList{"0 0 0"});
}

void TestVelarix::acceptedValues_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<double>("argument");
    QTest::addColumn<double>("accepted");

    // The rows show the rules. Focal limits round to whole numbers with halves away from zero. The
    // minimum is kept within 0 to 25, and negative or NaN requests give 25. The maximum is at
    // least 50 with no upper bound, and NaN gives 50. Balance and height round to two decimals
    // without clamping.
    QTest::newRow("min 12.5 rounds away from zero") << "updateFocalMin" << 12.5 << 13.0;
    QTest::newRow("min 24.6") << "updateFocalMin" << 24.6 << 25.0;
    QTest::newRow("min 25.4 is above the range") << "updateFocalMin" << 25.4 << 25.0;
    QTest::newRow("min -5 gives 25, not 0") << "updateFocalMin" << -5.0 << 25.0;
    QTest::newRow("min NaN") << "updateFocalMin" << kNaN << 25.0;
    QTest::newRow("min 0.4") << "updateFocalMin" << 0.4 << 0.0;
    QTest::newRow("min 25 is inside") << "updateFocalMin" << 25.0 << 25.0;
    QTest::newRow("max 49.9") << "updateFocalMax" << 49.9 << 50.0;
    QTest::newRow("max 50.5") << "updateFocalMax" << 50.5 << 51.0;
    QTest::newRow("max 150 has no upper bound") << "updateFocalMax" << 150.0 << 150.0;
    QTest::newRow("max NaN") << "updateFocalMax" << kNaN << 50.0;
    QTest::newRow("balance -0.125") << "updateSpatialBalance" << -0.125 << -0.13;
    QTest::newRow("balance 0.125") << "updateSpatialBalance" << 0.125 << 0.13;
    QTest::newRow("balance is not clamped") << "updateSpatialBalance" << 3.456 << 3.46;
    QTest::newRow("height 3.14159") << "updateColumnHeight" << 3.14159 << 3.14;
}

void TestVelarix::acceptedValues()
{
    QFETCH(QString, operation);
    QFETCH(double, argument);
    QFETCH(double, accepted);

    // A fresh controller per row, so every row starts from the default state.
    Velarix controller;
    LogCapture log;
    QCOMPARE(invoked(controller, operation, argument), accepted);
}

// Each operation from the default state (KR330M, 0..100 %, balance 0, height 2.5): its result
// and every line it logs, in order.
void TestVelarix::logLinesPerOperation_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<double>("argument");
    QTest::addColumn<double>("accepted");
    QTest::addColumn<QStringList>("lines");
    // For a value change the gains line comes first, then the change line, then the seven
    // parameter lines. A focal minimum of 10 thus gives its gains, "focalMin changed to : 10", and
    // parameters showing Focal min 10.
    QTest::newRow("focal min") << "updateFocalMin" << 10.0 << 10.0
                               << (QStringList{"-1.9382 0 0", "focalMin changed to : 10"}
                                   << paramLines("KR330M", 3, "1.8", "2.5", "10", "100", "0"));
    QTest::newRow("focal max") << "updateFocalMax" << 60.0 << 60.0
                               << (QStringList{"0 0 -13.9794", "focalMax changed to : 60"}
                                   << paramLines("KR330M", 3, "1.8", "2.5", "0", "60", "0"));
    QTest::newRow("balance") << "updateSpatialBalance" << 1.0 << 1.0
                             << (QStringList{"-3 0 3", "spatialBalance changed to : 1"}
                                 << paramLines("KR330M", 3, "1.8", "2.5", "0", "100", "1"));
    // The height is only logged: no gains line.
    QTest::newRow("column height") << "updateColumnHeight" << 3.14159 << 3.14
                                   << (QStringList{"columnHeight changed to : 3.14"}
                                       << paramLines("KR330M", 3, "1.8", "3.14", "0", "100", "0"));
}

void TestVelarix::logLinesPerOperation()
{
    QFETCH(QString, operation);
    QFETCH(double, argument);
    QFETCH(double, accepted);
    QFETCH(QStringList, lines);

    Velarix controller;
    LogCapture log;
    QCOMPARE(invoked(controller, operation, argument), accepted);
    // Holds exactly the lines of this one operation, since the capture began just before it.
    QCOMPARE(log.take(), lines);

    controller.checkParams();
    // checkParams logs only the seven parameter lines, which are the last seven of each row. They
    // already reflect the value just accepted.
    QCOMPARE(log.take(), lines.mid(lines.size() - 7));
    // The capture's others list stays empty: nothing beyond the compared lines was recorded there.
    QVERIFY(log.others.isEmpty());
}

// Every view that shows gains keeps its steering in a SteeringState (the coverage preview, the
// exporter, designs): fed the same requests in any order, such a state must hold exactly what the
// controller accepted and give its gains bit for bit. Codes outside the catalogue, NaN, values
// outside the ranges and repeated values included.
void TestVelarix::steeringStateFollowsTheController()
{
    LogCapture quiet; // the lines are checked above
    // A fixed seed makes the 5000 changes the same on every run, so a failure can be replayed.
    QRandomGenerator random(20261205);
    Velarix controller;
    SteeringState state;
    for (int change = 0; change < 5000; ++change) {
        // kind 0 changes the model. Kinds 1 to 4 pick a SteeringValue by kind - 1, each with its
        // own request span.
        const int kind = random.bounded(5);
        // About one request in twenty is NaN.
        const bool notANumber = random.bounded(20) == 0;
        QString what;
        if (kind == 0) {
            // bounded(-2, 9) yields -2 to 8, so codes below 0 and above the catalogue's 0 to 5 are
            // fed too.
            const int code = random.bounded(-2, 9);
            controller.updateModel(code);
            state.setModel(code);
            what = QStringLiteral("model %1").arg(code);
        } else {
            const SteeringValue which = SteeringValue(kind - 1);
            // ranges[kind - 1] is the span drawn for that value. The spans reach beyond the limits
            // the acceptedValues rows show, so both limited and unlimited requests occur.
            const double ranges[][2] = {{-10, 30}, {30, 160}, {-1.5, 1.5}, {0, 12}};
            const double *range = ranges[kind - 1];
            const double value =
                notANumber ? kNaN : range[0] + random.bounded(1.0) * (range[1] - range[0]);
            const double accepted = state.set(which, value);
            const double byController = controller.update(which, value);
            // Equal results, or NaN from both, since NaN never compares equal to itself.
            QVERIFY(accepted == byController || (std::isnan(accepted) && std::isnan(byController)));
            // Seventeen significant digits print the double precisely enough to replay it from a
            // failure message.
            what = QStringLiteral("value %1 = %2").arg(kind).arg(value, 0, 'g', 17);
        }
        // Only the model code of the controller's own state is compared here; the gains are
        // checked next.
        const SteeringState held = controller.state();
        QVERIFY2(held.modelCode == state.modelCode, qPrintable(what));
        const StepGains gains = state.stepGains();
        // Loops over the controller's gain count, which follows the current model's step count.
        for (std::size_t s = 0; s < controller.gains().size(); ++s) {
            const double expected = controller.gains()[s];
            // memcmp compares bytes, so -0 against +0 fails where == would pass, and equal NaNs
            // pass where == would always fail.
            QVERIFY2(std::memcmp(&gains[s], &expected, sizeof expected) == 0, qPrintable(what));
        }
    }
}

void TestVelarix::modelChanges()
{
    Velarix controller;
    LogCapture log;

    // KR470M, focal range 20..70, balance 0.5.
    controller.updateFocalMin(20);
    controller.updateFocalMax(70);
    controller.updateSpatialBalance(0.5);
    log.take();
    // updateModel returns the code. For a model change the order is the change line, the seven
    // parameter lines, then one gain per step.
    QCOMPARE(controller.updateModel(3), 3);
    QCOMPARE(log.take(), QStringList{"Model changed to  KR470M  (code 3 )"}
                             << paramLines("KR470M", 6, "2.505", "2.5", "20", "70", "0.5")
                             << "-30.0063 -0.9 -0.3 0.3 -5.1206 -30.0063");
    QCOMPARE(controller.gains().size(), std::size_t(6));

    // Back to three steps: exactly three gains, recomputed.
    QCOMPARE(controller.updateModel(1), 1);
    QCOMPARE(controller.gains().size(), std::size_t(3));
    // Only the last line, the three recomputed gains, is checked here.
    QCOMPARE(log.take().last(), QStringLiteral("-5.93697 0 -6.4588"));

    // Choosing the current model runs everything again.
    controller.updateModel(1);
    QCOMPARE(log.take(), QStringList{"Model changed to  KR330M  (code 1 )"}
                             << paramLines("KR330M", 3, "1.8", "2.5", "20", "70", "0.5")
                             << "-5.93697 0 -6.4588");
}

void TestVelarix::unknownModelCodes()
{
    Velarix controller;
    // A valid code first, so the model is KR560M while the unknown codes are tried. The capture
    // starts afterwards and sees only those calls.
    controller.updateModel(5);
    LogCapture log;
    for (int code : {6, -1, 7, 1000}) {
        // Unknown codes are returned unchanged, yet the model, its six gains and the log stay
        // untouched.
        QCOMPARE(controller.updateModel(code), code);
        QCOMPARE(controller.model().name, "KR560M");
        QCOMPARE(controller.gains().size(), std::size_t(6));
    }
    QVERIFY(log.take().isEmpty());
}

void TestVelarix::logIgnoresLocale()
{
    // Neither a decimal-comma C locale nor Qt's default locale may change a logged number.
    const QLocale previous;
    // Both locales are switched before the controller is built and restored before any comparison.
    // A failing check therefore cannot leave them changed for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The name setlocale returns may be overwritten by its next call, so it is copied into a
    // QByteArray first.
    const QByteArray oldC = std::setlocale(LC_ALL, nullptr);
    // If this locale is not installed, setlocale returns null and the C locale stays as it was.
    // Qt's default locale is still checked.
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // where installed

    Velarix controller;
    LogCapture log;
    controller.updateSpatialBalance(-0.125);
    // 1e-5 rounds to 0 at two decimals, so the height is logged as 0.
    controller.updateColumnHeight(1e-5);

    std::setlocale(LC_ALL, oldC.constData());
    QLocale::setDefault(previous);

    // -0.125 is accepted as -0.13 and the gains are recomputed. The height change adds no gains
    // line.
    QCOMPARE(log.take(), QStringList{"0.78 0 -0.78"}
                             << "spatialBalance changed to : -0.13"
                             << paramLines("KR330M", 3, "1.8", "2.5", "0", "100", "-0.13")
                             << "columnHeight changed to : 0"
                             << paramLines("KR330M", 3, "1.8", "0", "0", "100", "-0.13"));
}

void TestVelarix::balanceRoundingToZeroIsPositiveZero()
{
    // A balance just below 0 rounds to zero: it is kept as +0 (a negative zero would print as
    // -0 in the log and as "Bal: -0.00" in the CATT-CTA description while the window shows 0).
    for (double requested : {-0.0, -0.001, -0.004, -0.00499}) {
        Velarix controller;
        LogCapture log;
        const double accepted = controller.updateSpatialBalance(requested);
        // QCOMPARE cannot tell -0 from +0 because they compare equal, so the sign bit is tested
        // separately.
        QCOMPARE(accepted, 0.0);
        QVERIFY2(!std::signbit(accepted), qPrintable(QString::number(requested)));
        // The stored balance, not only the returned one, must be +0.
        QVERIFY(!std::signbit(controller.balance()));
        QCOMPARE(log.take(), QStringList{"0 0 0"}
                                 << "spatialBalance changed to : 0"
                                 << paramLines("KR330M", 3, "1.8", "2.5", "0", "100", "0"));
        // The column height turns the same requests into +0 as well.
        QVERIFY(!std::signbit(controller.updateColumnHeight(requested)));
    }
    // -0.005 is a half, rounded away from zero.
    Velarix controller;
    QCOMPARE(controller.updateSpatialBalance(-0.005), -0.01);
}

// QTEST_APPLESS_MAIN runs the slots without creating a QApplication.
QTEST_APPLESS_MAIN(TestVelarix)
#include "test_velarix.moc"
