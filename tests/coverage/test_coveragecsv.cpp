// The three CSV texts of the coverage prediction, and the files they go to through the writer
// the program saves them with.
#include "coverage/coveragecsv.h"
#include "export/coveragefiles.h"
#include "syntheticcolumns.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>

namespace {

// The header is an elevation column followed by one column for each of the 30 band frequencies,
// from 25 Hz to 20 kHz, so every row has 31 fields.
const char *const kBandHeader =
    "elevation_deg,25,31,40,50,63,80,100,125,160,200,250,315,400,500,630,800,1000,1250,1600,"
    "2000,2500,3150,4000,5000,6300,8000,10000,12500,16000,20000";

// Splitting on LF leaves an empty last element after the final newline, and the shape checks count
// that element.
QStringList linesOf(const std::string &text)
{
    return QString::fromStdString(text).split('\n');
}

// A single untilted driver with its centre at the listeners' height: it is seen on axis from
// every distance, so its level falls exactly as 1 / distance.
CoverageField earLevelDriver()
{
    CoverageField field;
    field.setColumn(singleDriver(), {0.0});
    field.setHeights(1.2, 1.2);
    return field;
}

} // namespace

// Checks the steps, directivity, distance, side-view and zone CSV texts for content and
// formatting, and checks the all-or-nothing file writing.
class TestCoverageCsv : public QObject
{
    Q_OBJECT

private slots:
    void stepsOfAKnownState_data();
    void stepsOfAKnownState();
    void directivityShape();
    void directivityValues();
    void distanceShapeAndValues();
    void decimalPointInEveryLocale();
    void writesItsFiles();
    void reportsWhatCannotBeWritten_data();
    void reportsWhatCannotBeWritten();
};

void TestCoverageCsv::stepsOfAKnownState_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<double>("focalMin");
    QTest::addColumn<double>("focalMax");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("expected");
    // With the full range and zero balance, every step reads 0.00 dB. The delays fall to 0.000 ms
    // at the top step.
    QTest::newRow("KR330M at start") << 1 << 0.0 << 100.0 << 0.0
                                     << "step,drivers,gain_db,delay_ms\n"
                                        "1,4,0.00,0.362\n"
                                        "2,9,0.00,0.163\n"
                                        "3,9,0.00,0.000\n";
    // The gain column matches the "partial top step, positive balance" row of the steering test (6
    // steps, 20..70, balance 0.5), rounded to two decimals.
    QTest::newRow("KR470M, 20..70, balance 0.5") << 3 << 20.0 << 70.0 << 0.5
                                                 << "step,drivers,gain_db,delay_ms\n"
                                                    "1,4,-30.01,0.566\n"
                                                    "2,4,-0.90,0.453\n"
                                                    "3,4,-0.30,0.361\n"
                                                    "4,6,0.30,0.238\n"
                                                    "5,6,-5.12,0.119\n"
                                                    "6,6,-30.01,0.000\n";
    // The gains here are those of the steering test's "lower half, balance -0.5" row.
    QTest::newRow("KR560M, 0..50, balance -0.5") << 5 << 0.0 << 50.0 << -0.5
                                                 << "step,drivers,gain_db,delay_ms\n"
                                                    "1,4,3.00,0.867\n"
                                                    "2,9,1.80,0.668\n"
                                                    "3,9,0.60,0.505\n"
                                                    "4,9,-6.62,0.338\n"
                                                    "5,9,-30.01,0.173\n"
                                                    "6,9,-30.01,0.000\n";
}

void TestCoverageCsv::stepsOfAKnownState()
{
    QFETCH(int, model);
    QFETCH(double, focalMin);
    QFETCH(double, focalMax);
    QFETCH(double, balance);
    QFETCH(QString, expected);
    CoveragePreview preview;
    preview.setModel(model);
    preview.setFocalMin(focalMin);
    preview.setFocalMax(focalMax);
    preview.setBalance(balance);
    // The whole text is compared, so the header, column order, two decimals for gain, three for
    // delay, and the trailing LF all count.
    QCOMPARE(QString::fromStdString(coverageCsvTexts(preview).steps), expected);
}

void TestCoverageCsv::directivityShape()
{
    CoveragePreview preview;
    preview.setModel(5);
    preview.setFocalMin(15);
    preview.setBalance(0.3);
    const QStringList lines = linesOf(coverageCsvTexts(preview).directivity);

    // The total is 183 lines: the header, 181 elevations from -90 to 90, and the empty element
    // after the final LF.
    QCOMPARE(lines.size(), 1 + 181 + 1); // header, -90..90, and the empty rest after the last LF
    QCOMPARE(lines.first(), QString(kBandHeader));
    QVERIFY(lines.last().isEmpty());
    // Each cell has three decimals and an optional minus sign, with no plus sign and no exponent.
    const QRegularExpression level("^-?\\d+\\.\\d{3}$");
    QVector<bool> bandHasItsMaximum(kResponseBands, false);
    for (int row = 0; row < 181; ++row) {
        const QStringList fields = lines[row + 1].split(',');
        QCOMPARE(fields.size(), 31);
        QCOMPARE(fields[0], QString::number(row - 90));
        for (int b = 0; b < kResponseBands; ++b) {
            const QString &text = fields[b + 1];
            QVERIFY2(level.match(text).hasMatch(), qPrintable(text));
            // Levels lie between 0 and -60 dB. The -60 bound is the floor that cell(90, 25)
            // reaches in directivityValues.
            QVERIFY(text.toDouble() <= 0 && text.toDouble() >= -60);
            // Each band is relative to its own loudest elevation, so every band must show exactly
            // "0.000" somewhere.
            if (text == "0.000")
                bandHasItsMaximum[b] = true;
        }
    }
    QVERIFY(!bandHasItsMaximum.contains(false));
}

void TestCoverageCsv::directivityValues()
{
    // One untilted driver: the piston itself. Expected levels from an arbitrary-precision
    // evaluation of 20 log10 |2 J1(u) / u|, u = k a sin(elevation).
    CoverageField field;
    field.setColumn(singleDriver(), {0.0});
    const QStringList lines = linesOf(coverageCsvTexts({}, field).directivity);
    const auto cell = [&lines](int degrees, int frequency) {
        return lines[degrees + 90 + 1].split(',')[bandIndexOf(frequency) + 1];
    };
    // An untilted piston is symmetric about its axis, so +10 and -10 degrees give the same text.
    QCOMPARE(cell(10, 20000), QString("-8.365"));
    QCOMPARE(cell(-10, 20000), QString("-8.365"));
    QCOMPARE(cell(40, 10000), QString("-18.461"));
    QCOMPARE(cell(30, 1000), QString("-0.146"));
    QCOMPARE(cell(20, 8000), QString("-4.807"));
    QCOMPARE(cell(45, 5000), QString("-8.743"));
    QCOMPARE(cell(0, 12500), QString("0.000"));
    // This cell sits at the -60 dB floor.
    QCOMPARE(cell(90, 25), QString("-60.000"));
    QCOMPARE(lines[91], QString("0" + QString(",0.000").repeated(30)));
}

void TestCoverageCsv::distanceShapeAndValues()
{
    const QStringList lines = linesOf(coverageCsvTexts({}, earLevelDriver()).distance);
    // Distances run from 1.0 to 40.0 m in 0.1 m steps, which gives 391 rows.
    QCOMPARE(lines.size(), 1 + 391 + 1);
    QCOMPARE(lines.first(), QString("distance_m,level_db"));
    QVERIFY(lines.last().isEmpty());
    // 1 / distance from the loudest point at 1 m: 20 log10(distance) below it.
    QCOMPARE(lines[1], QString("1.0,0.000"));
    QCOMPARE(lines[2], QString("1.1,-0.828"));
    QCOMPARE(lines[11], QString("2.0,-6.021"));
    QCOMPARE(lines[91], QString("10.0,-20.000"));
    QCOMPARE(lines[391], QString("40.0,-32.041"));
    // Row r holds distance (10 + r) / 10, written with exactly one decimal.
    for (int row = 0; row < 391; ++row)
        QVERIFY(lines[row + 1].startsWith(QString::number((10 + row) / 10.0, 'f', 1) + ','));
}

void TestCoverageCsv::decimalPointInEveryLocale()
{
    CoveragePreview preview;
    preview.setModel(4);
    preview.setBalance(-0.25);
    const CoverageCsvTexts plain = coverageCsvTexts(preview);

    // The locale name is copied into a QByteArray because setlocale's returned string may be
    // overwritten by the next setlocale call.
    const QByteArray previous = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const CoverageCsvTexts localised = coverageCsvTexts(preview);
    // The locale is restored before any check, since a failing QVERIFY returns at once and would
    // leave the process in the German locale.
    std::setlocale(LC_ALL, previous.constData());

    // The German locale uses a decimal comma, so identical texts show that the numbers do not
    // follow the C locale.
    QVERIFY2(german, "the de_DE.UTF-8 locale is missing (scripts/install-deps.sh --test adds it)");
    QCOMPARE(localised.steps, plain.steps);
    QCOMPARE(localised.directivity, plain.directivity);
    QCOMPARE(localised.distance, plain.distance);
    for (const std::string *text : {&plain.steps, &plain.directivity, &plain.distance}) {
        // Lines end in LF only, and each text ends with one.
        QVERIFY(text->find('\r') == std::string::npos);
        QVERIFY(text->back() == '\n');
    }
}

// The program writes the texts through the group writer: every file, byte for byte; the zone's
// only when there is a zone.
void TestCoverageCsv::writesItsFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const CoveragePreview preview;
    CoverageCsvTexts texts = coverageCsvTexts(preview);
    // The default preview has no zone, so the zone text is empty and only four files are written,
    // as the directory listing below confirms.
    QVERIFY(texts.zone.empty());
    // The side-view text is the side-view levels at the default mounting height for the current
    // gains.
    QCOMPARE(texts.sideview, sideViewCsvText(SideViewCoefficients(coverageColumn(preview.model()),
                                                                  kDefaultMountingHeight)
                                                 .levelsDb(preview.gains())));
    // The name contains a space and a non-ASCII letter, so the test covers paths that need more
    // than plain ASCII.
    const QString name = QStringLiteral("Säle 1");
    const QString prefix = dir.filePath(name);
    // These sentinels show that a successful write leaves both out-parameters untouched.
    QString failedPath = "untouched";
    QString reason = "untouched";
    QVERIFY(writeWholeFiles(coverageFiles(texts, prefix), &failedPath, &reason));
    QCOMPARE(failedPath, QString("untouched"));
    QCOMPARE(reason, QString("untouched"));
    QCOMPARE(contentOf(prefix + "_steps.csv"), QByteArray::fromStdString(texts.steps));
    QCOMPARE(contentOf(prefix + "_directivity.csv"), QByteArray::fromStdString(texts.directivity));
    QCOMPARE(contentOf(prefix + "_distance.csv"), QByteArray::fromStdString(texts.distance));
    QCOMPARE(contentOf(prefix + "_sideview.csv"), QByteArray::fromStdString(texts.sideview));
    QCOMPARE(entriesOf(dir.path()), QStringList({name + "_directivity.csv", name + "_distance.csv",
                                                 name + "_sideview.csv", name + "_steps.csv"}));

    // With a zone of 3 to 25 m: one row per zone point, as the evaluator gives them.
    const AudienceZone zone = previewZone(preview, 3, 25, 2.0);
    texts = coverageCsvTexts(preview, &zone);
    const QStringList rows = QString::fromStdString(texts.zone).split('\n', Qt::SkipEmptyParts);
    // There are 221 zone points: (25 - 3) / 0.1 + 1 points from 3.0 m to 25.0 m.
    QCOMPARE(rows.size(), 1 + 221);
    QCOMPARE(rows[0], QString("distance_m,height_m,level_db"));
    // The ears start at 1.2 m at the near end and reach 2.0 m at the far end. Heights have three
    // decimals.
    QVERIFY2(rows[1].startsWith("3.0,1.200,"), qPrintable(rows[1]));
    QVERIFY2(rows.last().startsWith("25.0,2.000,"), qPrintable(rows.last()));
    const AudienceEvaluator evaluator(0 + preview.modelCode(), zone);
    const std::vector<double> levels = evaluator.levelsDb(preview.gains());
    // Row 111 is point 110, at 3.0 + 11.0 = 14.0 m. Its height is 1.2 + 0.8 × 11 / 22 = 1.6 m, and
    // its level is the evaluator's value to three decimals.
    QCOMPARE(rows[111], QString::asprintf("14.0,1.600,%.3f", levels[110]));
    QVERIFY(writeWholeFiles(coverageFiles(texts, prefix), &failedPath, &reason));
    QCOMPARE(contentOf(prefix + "_zone.csv"), QByteArray::fromStdString(texts.zone));
}

void TestCoverageCsv::reportsWhatCannotBeWritten_data()
{
    // A directory with a file's name makes that single file impossible to write.
    QTest::addColumn<QString>("blockingFolder"); // made where a file should go; empty for none
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("failing"); // the file named as the one that could not be written
    QTest::addColumn<QString>("reason");
    // The temporary directory has no "missing" subfolder, so the first file, the steps file,
    // fails.
    QTest::newRow("missing folder") << QString() << "missing/coverage"
                                    << "missing/coverage_steps.csv"
                                    << "No such file or directory";
    // The failure names the directivity file, and the steps file is checked below, so the steps
    // file is handled before the directivity file and must still not remain.
    QTest::newRow("a folder in the second file's place") << "blocked_directivity.csv"
                                                         << "blocked"
                                                         << "blocked_directivity.csv"
                                                         << "Filename refers to a directory";
}

void TestCoverageCsv::reportsWhatCannotBeWritten()
{
    QFETCH(QString, blockingFolder);
    QFETCH(QString, prefix);
    QFETCH(QString, failing);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    if (!blockingFolder.isEmpty())
        QVERIFY(QDir(dir.path()).mkdir(blockingFolder));
    // A listing taken before the write is compared afterwards, so any leftover file, temporary or
    // final, shows up.
    const QStringList before = entriesOf(dir.path());

    const CoverageCsvTexts texts = coverageCsvTexts(CoveragePreview());
    QString failedPath;
    QString failure;
    // On failure the writer returns false and reports the full failing path and the system's error
    // text.
    QVERIFY(!writeWholeFiles(coverageFiles(texts, dir.filePath(prefix)), &failedPath, &failure));
    QCOMPARE(failedPath, dir.filePath(failing));
    QCOMPARE(failure, reason);
    // All or nothing: not even the steps file before the failing one (nor a temporary file) is
    // left behind.
    QVERIFY(!QFile::exists(dir.filePath(prefix + "_steps.csv")));
    QCOMPARE(entriesOf(dir.path()), before);
}

// The tests create no widgets, so they run without an application object.
QTEST_APPLESS_MAIN(TestCoverageCsv)
#include "test_coveragecsv.moc"
