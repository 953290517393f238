// The side view: the section's levels against plain evaluations of the field, the level over
// distance and free-field acoustics, and its CSV text.
#include "core/steering.h"
#include "coverage/coveragecsv.h"
#include "coverage/coveragepreview.h"
#include "coverage/sideview.h"
#include "directfield.h"
#include "syntheticcolumns.h"
#include "teststates.h"

#include <QtTest>

#include <clocale>
#include <cmath>

namespace {

int distanceIndex(double metres)
{
    return static_cast<int>(std::lround(metres * 10)) - 5;
}

int heightIndex(double metres)
{
    return static_cast<int>(std::lround(metres * 10));
}

double levelAt(const std::vector<double> &levels, double distance, double height)
{
    return levels[static_cast<std::size_t>(
        sectionPoint(distanceIndex(distance), heightIndex(height)))];
}

QStringList linesOf(const std::string &text)
{
    return QString::fromStdString(text).split('\n');
}

} // namespace

class TestSideView : public QObject
{
    Q_OBJECT

private slots:
    void quadraticFormMatchesTheDirectSum();
    void singlePrecisionKeepsTheLevels();
    void levelFallsSixDbPerDoublingFarAway();
    void earHeightRowIsTheDistanceCurve();
    void csvShapeAndValues();
};

void TestSideView::quadraticFormMatchesTheDirectSum()
{
    // Power ratios between points, so that the comparison sees the shape of the field and not
    // one common factor: a point in the beam, under the column, behind a null's likely place,
    // near the ceiling far away.
    const int code = 3; // KR470M, six steps
    const double mount = 3.1;
    const CoverageColumn column = coverageColumn(kArrayModels[code]);
    const SideViewCoefficients section(column, mount);
    QCOMPARE(section.stepCount(), 6);
    QCOMPARE(section.mountingHeight(), mount);
    const std::vector<double> gains = gainsOf(code, 12, 77, -0.43);
    const std::vector<double> powers = section.powers(gains);
    QCOMPARE(powers.size(), std::size_t(kSectionPointCount));

    const double points[][2] = {{8.0, 1.2}, {0.5, 0.0}, {2.3, 4.7}, {39.0, 9.9}, {17.6, 0.3}};
    const std::vector<double> linear = linearGains(gains);
    const double reference = directPower(stepPressuresAt(column, 8.0, 1.2, mount), linear);
    const double referenceHere = powers[static_cast<std::size_t>(sectionPoint(75, 12))];
    for (const auto &point : points) {
        const double direct =
            directPower(stepPressuresAt(column, point[0], point[1], mount), linear);
        const double engine = powers[static_cast<std::size_t>(
            sectionPoint(distanceIndex(point[0]), heightIndex(point[1])))];
        const double differenceDb =
            10 * std::log10((engine / referenceHere) / (direct / reference));
        QVERIFY2(
            std::abs(differenceDb) < 0.01,
            qPrintable(
                QStringLiteral("%1 m, %2 m: %3 dB").arg(point[0]).arg(point[1]).arg(differenceDb)));
    }
}

void TestSideView::singlePrecisionKeepsTheLevels()
{
    // The stored single-precision coefficients against the same coefficients in double
    // precision, for the largest column strongly steered, at every point above the floor.
    const int code = 5;
    const CoverageColumn column = coverageColumn(kArrayModels[code]);
    const SideViewCoefficients section(column, kDefaultMountingHeight);
    QVERIFY(section.memoryBytes() < 10u * 1024 * 1024);
    const std::vector<double> gains = gainsOf(code, 25, 50, 1.0);
    const std::vector<double> levels = section.levelsDb(gains);

    const PlanePower plane(column);
    std::vector<PlanePoint> points;
    for (int j = 0; j < kSectionHeightCount; ++j)
        for (int i = 0; i < kSectionDistanceCount; ++i)
            points.push_back({sectionDistanceMetres(i), sectionHeightMetres(j)});
    std::vector<double> coefficients(points.size() * 21);
    plane.coefficients(points.data(), static_cast<int>(points.size()), kDefaultMountingHeight,
                       coefficients.data());
    double products[21];
    stepPairProducts(gains.data(), 6, products);
    std::vector<double> exact(points.size());
    for (std::size_t p = 0; p < points.size(); ++p)
        exact[p] = quadraticPower(products, coefficients.data() + p * 21, 21);
    const double highest = *std::max_element(exact.begin(), exact.end());

    double worst = 0;
    for (std::size_t p = 0; p < points.size(); ++p)
        if (levels[p] > kLevelFloorDb)
            worst = std::max(worst, std::abs(levels[p] - relativeLevelDb(exact[p] / highest)));
    QVERIFY2(worst < 0.001, qPrintable(QString::number(worst)));
    QCOMPARE(*std::max_element(levels.begin(), levels.end()), 0.0);
}

void TestSideView::levelFallsSixDbPerDoublingFarAway()
{
    // One driver at 2.5 m radiating the 100 Hz band only: along its own height, far from it,
    // the level falls as 1 / distance, 6.02 dB per doubling.
    CoverageColumn column = singleDriver();
    for (int b = 0; b < kResponseBands; ++b)
        column.drivers[0].responseDb[static_cast<std::size_t>(b)] =
            kBandFrequencies[b] == 100 ? 0 : -300;
    const std::vector<double> levels = SideViewCoefficients(column, 2.5).levelsDb({0.0});
    for (double near : {5.0, 10.0, 20.0}) {
        const double drop = levelAt(levels, near, 2.5) - levelAt(levels, 2 * near, 2.5);
        QVERIFY2(std::abs(drop - 6.0206) < 0.01, qPrintable(QString::number(drop)));
    }
    // On the floor beneath it the height matters: from 1 m to 2 m much less than 6 dB.
    QVERIFY(levelAt(levels, 1, 0) - levelAt(levels, 2, 0) < 4);
}

void TestSideView::earHeightRowIsTheDistanceCurve()
{
    // Both are the same powers relative to different maxima: the row at 1.2 m, from 1 m on,
    // differs from the level over distance by one constant.
    CoveragePreview preview;
    preview.setModel(5);
    preview.setFocalMin(6);
    preview.setFocalMax(71);
    preview.setBalance(-0.2);
    const SideViewCoefficients section(preview.field().column(), kDefaultMountingHeight);
    const std::vector<double> levels = section.levelsDb(preview.gains());

    const double offset = levelAt(levels, 1.0, 1.2) - levelAtDistance(preview.field(), 1.0);
    QVERIFY(offset <= 0);
    for (int i = 0; i < kDistanceCount; ++i) {
        const double metres = distanceMetres(i);
        const double curve = levelAtDistance(preview.field(), metres);
        QVERIFY(curve > kLevelFloorDb);
        QVERIFY2(std::abs(levelAt(levels, metres, 1.2) - curve - offset) < 0.001,
                 qPrintable(QStringLiteral("%1 m").arg(metres)));
    }
}

void TestSideView::csvShapeAndValues()
{
    // One untilted driver at 2.5 m: along its height it is seen on axis from every distance, so
    // the level there is 20 log10(0.5 m / distance) below the nearest point, the loudest.
    const std::vector<double> levels = SideViewCoefficients(singleDriver(), 2.5).levelsDb({0.0});
    const std::string text = sideViewCsvText(levels);
    QVERIFY(text.find('\r') == std::string::npos);
    QVERIFY(text.back() == '\n');

    const QStringList lines = linesOf(text);
    QCOMPARE(lines.size(), 1 + 101 + 1);
    QVERIFY(lines.last().isEmpty());
    QString header = "height_m";
    for (int tenths = 5; tenths <= 400; ++tenths)
        header += ',' + QString::number(tenths / 10.0, 'f', 1);
    QCOMPARE(lines.first(), header);
    QVERIFY(lines.first().endsWith(",39.9,40.0"));

    const QRegularExpression level("^-?\\d+\\.\\d{2}$");
    for (int row = 0; row <= 100; ++row) {
        const QStringList fields = lines[row + 1].split(',');
        QCOMPARE(fields.size(), 397);
        QCOMPARE(fields[0], QString::number(row / 10.0, 'f', 1));
        for (int i = 1; i < fields.size(); ++i)
            QVERIFY2(level.match(fields[i]).hasMatch(), qPrintable(fields[i]));
    }
    const QStringList onAxis = lines[1 + 25].split(',');
    QCOMPARE(onAxis[0], QString("2.5"));
    QCOMPARE(onAxis[1], QString("0.00"));     // 0.5 m
    QCOMPARE(onAxis[2], QString("-1.58"));    // 0.6 m
    QCOMPARE(onAxis[6], QString("-6.02"));    // 1.0 m
    QCOMPARE(onAxis[46], QString("-20.00"));  // 5.0 m
    QCOMPARE(onAxis[396], QString("-38.06")); // 40.0 m

    // The same text whatever the C locale's decimal separator.
    const QByteArray previous = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const std::string localised = sideViewCsvText(levels);
    std::setlocale(LC_ALL, previous.constData());
    QVERIFY2(german, "the de_DE.UTF-8 locale is missing (scripts/install-deps.sh --test adds it)");
    QVERIFY(localised == text);

    QVERIFY(sideViewCsvText({0.0, -1.0}).empty());
}

QTEST_APPLESS_MAIN(TestSideView)
#include "test_sideview.moc"
