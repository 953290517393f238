// The GLL configuration and CATT-CTA writers: whole texts against fixtures written from the
// formats, sizes of every model, step/channel boundaries, polarity, aiming, the log, the buffer.
#include "controller/diagnostics.h"
#include "controller/velarix.h"
#include "export/exportfile.h"
#include "export/writers.h"
#include "exporttestsupport.h"
#include "logcapture.h"

#include <QRegularExpression>
#include <QtTest>

#include <cstring>
#include <vector>

// Registering the enum with the meta-type system is what lets the data-driven tests put
// ExportFormat in a column with QTest::addColumn and read it back with QFETCH.
Q_DECLARE_METATYPE(ExportFormat)

namespace {

// A controller as a user leaves it after choosing these values in the window.
struct State
{
    // Has no default, so State{code} sets only the model and keeps focal 0..100 and balance 0;
    // defaultTexts shows that State{1} writes the same text as a new controller.
    int modelCode;
    double focalMin = 0;
    double focalMax = 100;
    double balance = 0;
};

// Calls the four update operations in one fixed order, model first. Every test that builds a state
// goes through here, directly or through exportOf, so changing this order changes what all of them
// check.
void setUp(Velarix &controller, const State &state)
{
    controller.updateModel(state.modelCode);
    controller.updateFocalMin(state.focalMin);
    controller.updateFocalMax(state.focalMax);
    controller.updateSpatialBalance(state.balance);
}

// The export of a state through the controller's own operations, as the save flow calls them.
QByteArray exportOf(const State &state, ExportFormat format)
{
    Velarix controller;
    setUp(controller, state);
    // Filled with 'x' rather than zeros, so the length of the result comes only from the NUL the
    // writer puts at the end of its text and not from a zeroed buffer.
    std::vector<char> buffer(kFileContentSize, 'x');
    if (format == ExportFormat::Gll)
        controller.createEaseContentFile(buffer.data());
    else
        controller.createCattContentFile(buffer.data());
    // QByteArray(const char *) copies up to the first NUL, so the result is exactly the written
    // text without its terminator.
    return QByteArray(buffer.data());
}

// The lines of a CR LF text, without their line ends.
QList<QByteArray> linesOf(const QByteArray &text)
{
    // Splitting on LF and then dropping one trailing CR per piece turns "a\r\nb\r\n" into "a", "b"
    // and a final empty entry that comes from the last line end.
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    return lines;
}

// The CATT-CTA element of a 1-based driver number: from its heading to its closing END.
QByteArray cattElement(const QByteArray &text, int driverNumber)
{
    // The prefix ends in " (chan ", so looking for driver 1 cannot match the heading of driver 10
    // or 12.
    const QByteArray heading =
        QByteArray(";--------------------- Lsp ") + QByteArray::number(driverNumber) + " (chan ";
    const int start = text.indexOf(heading);
    if (start < 0)
        return {};
    // The search starts at the heading, so it finds this element's own closing pair. 11 is the
    // length of "\tEND\r\nEND\r\n" (1 + 3 + 2 + 3 + 2), which keeps that pair inside the slice. A
    // missing heading or a missing end both give an empty result.
    const int end = text.indexOf("\tEND\r\nEND\r\n", start);
    return end < 0 ? QByteArray() : text.mid(start, end + 11 - start);
}

// The GLL override block of a 1-based driver number: its gain and delay lines.
QPair<QByteArray, QByteArray> gllGainAndDelay(const QByteArray &text, int driverNumber)
{
    // The closing quote and CR LF are part of the name, so "S1" cannot match the block of "S10".
    const QByteArray name =
        "\"Override Internal Filter\", \"S" + QByteArray::number(driverNumber) + "\"\r\n";
    const int start = text.indexOf(name);
    if (start < 0)
        return {};
    // Counted from the name line as entry 0, entries 5 and 6 are the gain and delay lines, and
    // trimming removes their tab indentation. value() yields empty arrays if the block is shorter,
    // and the comparison then fails instead of crashing. The gain and delay lines have to lie
    // within 400 bytes of the name.
    const QList<QByteArray> block = linesOf(text.mid(start, 400));
    return {block.value(5).trimmed(), block.value(6).trimmed()};
}

const ArrayModel &model(int code)
{
    // Indexes the catalogue directly, without a range check; the codes these tests use run from 0
    // to 5.
    return kArrayModels[code];
}

} // namespace

// QtTest runs each private slot as a test. A slot named X_data adds the rows that X then reads
// with QFETCH, and X runs once per row.
class TestWriters : public QObject
{
    Q_OBJECT

private slots:
    void defaultTexts_data();
    void defaultTexts();
    void sizesOfEveryModel_data();
    void sizesOfEveryModel();
    void gllStepBoundaries_data();
    void gllStepBoundaries();
    void cattChannelBoundaries_data();
    void cattChannelBoundaries();
    void sixStepPolarity_data();
    void sixStepPolarity();
    void elevations_data();
    void elevations();
    void descriptionLine_data();
    void descriptionLine();
    void fileLengthLog();
    void fileLengthLogMatchesEveryBlock_data();
    void fileLengthLogMatchesEveryBlock();
    void cattLogsNothing();
    void secondCallLeavesOnlySecondText();
    void tooSmallBuffer_data();
    void tooSmallBuffer();
    void columnWithoutDrivers();
    void sameBytesUnderDecimalCommaLocale();
};

// One row per format, each paired with its full fixture text.
void TestWriters::defaultTexts_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("GLL") << ExportFormat::Gll << defaultGllText();
    QTest::newRow("CATT-CTA") << ExportFormat::Catt << defaultCattText();
}

void TestWriters::defaultTexts()
{
    QFETCH(ExportFormat, format);
    QFETCH(QByteArray, expected);

    // A new controller, before any parameter operation, and one set to the same values.
    Velarix untouched;
    std::vector<char> buffer(kFileContentSize, 'x');
    if (format == ExportFormat::Gll)
        untouched.createEaseContentFile(buffer.data());
    else
        untouched.createCattContentFile(buffer.data());
    // Compares a controller on which no update operation has run.
    QCOMPARE(QByteArray(buffer.data()), expected);
    // Sets the same values through every update operation; it must give the identical text, so
    // repeating a value a new controller already has changes nothing in the output.
    QCOMPARE(exportOf(State{1}, format), expected);
}

void TestWriters::sizesOfEveryModel_data()
{
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<int>("drivers");
    QTest::addColumn<int>("gllBytes");
    QTest::addColumn<int>("cattBytes");
    // One row per catalogue model, named after it, taking the expected driver count and byte sizes
    // from the shared size table.
    for (const ExportSizes &sizes : kDefaultSizes)
        QTest::newRow(sizes.name) << sizes.modelCode << sizes.drivers << sizes.gllBytes
                                  << sizes.cattBytes;
}

void TestWriters::sizesOfEveryModel()
{
    QFETCH(int, modelCode);
    QFETCH(int, drivers);
    QFETCH(int, gllBytes);
    QFETCH(int, cattBytes);

    const QByteArray gll = exportOf(State{modelCode}, ExportFormat::Gll);
    const QByteArray catt = exportOf(State{modelCode}, ExportFormat::Catt);
    QCOMPARE(gll.size(), gllBytes);
    QCOMPARE(catt.size(), cattBytes);
    // The GLL line count grows by a fixed 47 lines per driver above 29 fixed lines. For KR330M's
    // 22 drivers that is 29 + 1034 = 1063.
    QCOMPARE(gll.count("\r\n"), 29 + 47 * drivers);

    // ASCII with CR LF line ends only.
    for (const QByteArray &text : {gll, catt}) {
        // Equal counts of LF and of CR LF mean every LF follows a CR. The next check means every
        // CR precedes an LF, so there is no bare line end of either kind.
        QCOMPARE(text.count('\n'), text.count("\r\n"));
        QCOMPARE(text.count('\r'), text.count("\r\n"));
        // The cast keeps bytes of 0x80 and up from being read as negative where char is signed,
        // which would let them pass.
        for (char c : text)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
    }
    QVERIFY(gll.endsWith("\t\t\t\t\t\t\t\"Filters\", 0\r\n"));
    QVERIFY(catt.endsWith("\tEND\r\nEND\r\n"));
    QVERIFY(
        gll.contains("\"Internal Filters To Override\", " + QByteArray::number(drivers) + "\r\n"));
    QCOMPARE(gll.count("\"Override Internal Filter\""), drivers);
    // Counting "ELEMENT" with its line ends matches only the keyword on a line of its own; each
    // text has one such element more than the model has drivers.
    QCOMPARE(catt.count("\r\nELEMENT\r\n"), drivers + 1);
}

void TestWriters::gllStepBoundaries_data()
{
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<double>("focalMin");
    QTest::addColumn<double>("focalMax");
    QTest::addColumn<double>("balance");
    QTest::addColumn<int>("driverNumber");
    QTest::addColumn<QByteArray>("gain");
    QTest::addColumn<QByteArray>("delay");

    // KR330M, default state: steps of 4, 9 and 9 drivers with delays 0.362, 0.163 and 0.0 ms.
    QTest::newRow("KR330M S1") << 1 << 0.0 << 100.0 << 0.0 << 1 << QByteArray("0.00")
                               << QByteArray("0.362");
    QTest::newRow("KR330M S4") << 1 << 0.0 << 100.0 << 0.0 << 4 << QByteArray("0.00")
                               << QByteArray("0.362");
    QTest::newRow("KR330M S5") << 1 << 0.0 << 100.0 << 0.0 << 5 << QByteArray("0.00")
                               << QByteArray("0.163");
    QTest::newRow("KR330M S13") << 1 << 0.0 << 100.0 << 0.0 << 13 << QByteArray("0.00")
                                << QByteArray("0.163");
    QTest::newRow("KR330M S14") << 1 << 0.0 << 100.0 << 0.0 << 14 << QByteArray("0.00")
                                << QByteArray("0.000");
    QTest::newRow("KR330M S22") << 1 << 0.0 << 100.0 << 0.0 << 22 << QByteArray("0.00")
                                << QByteArray("0.000");

    // KR330M, focal range 25..50, balance -1: gains -0.02, 0.00 and the floor.
    QTest::newRow("KR330M 25-50 S4")
        << 1 << 25.0 << 50.0 << -1.0 << 4 << QByteArray("-0.02") << QByteArray("0.362");
    QTest::newRow("KR330M 25-50 S5")
        << 1 << 25.0 << 50.0 << -1.0 << 5 << QByteArray("0.00") << QByteArray("0.163");
    QTest::newRow("KR330M 25-50 S14")
        << 1 << 25.0 << 50.0 << -1.0 << 14 << QByteArray("-30.01") << QByteArray("0.000");

    // KR470M (steps of 4, 4, 4, 6, 6, 6), focal range 20..70, balance 0.5: gains -30.01, -0.90,
    // -0.30, 0.30, -5.12, -30.01 dB; delays 0.566, 0.453, 0.361, 0.238, 0.119, 0.0 ms.
    const struct
    {
        int driver;
        const char *gain;
        const char *delay;
    } kr470m[] = {{4, "-30.01", "0.566"},  {5, "-0.90", "0.453"},  {8, "-0.90", "0.453"},
                  {9, "-0.30", "0.361"},   {12, "-0.30", "0.361"}, {13, "0.30", "0.238"},
                  {18, "0.30", "0.238"},   {19, "-5.12", "0.119"}, {24, "-5.12", "0.119"},
                  {25, "-30.01", "0.000"}, {30, "-30.01", "0.000"}};
    // The steps of 4, 4, 4, 6, 6 and 6 end at drivers 4, 8, 12, 18, 24 and 30, and the rows check
    // both ends of each step. %d puts the driver number into each row's name.
    for (const auto &row : kr470m)
        QTest::addRow("KR470M 20-70 S%d", row.driver)
            << 3 << 20.0 << 70.0 << 0.5 << row.driver << QByteArray(row.gain)
            << QByteArray(row.delay);

    // KR560M: the last step runs from driver 41 to the top driver 49.
    QTest::newRow("KR560M S40") << 5 << 0.0 << 100.0 << 1.0 << 40 << QByteArray("1.80")
                                << QByteArray("0.173");
    QTest::newRow("KR560M S41") << 5 << 0.0 << 100.0 << 1.0 << 41 << QByteArray("3.00")
                                << QByteArray("0.000");
    QTest::newRow("KR560M S49") << 5 << 0.0 << 100.0 << 1.0 << 49 << QByteArray("3.00")
                                << QByteArray("0.000");
}

void TestWriters::gllStepBoundaries()
{
    QFETCH(int, modelCode);
    QFETCH(double, focalMin);
    QFETCH(double, focalMax);
    QFETCH(double, balance);
    QFETCH(int, driverNumber);
    QFETCH(QByteArray, gain);
    QFETCH(QByteArray, delay);

    const QByteArray text =
        exportOf(State{modelCode, focalMin, focalMax, balance}, ExportFormat::Gll);
    // An empty pair means the driver's block was not found, and both comparisons below then fail.
    const auto lines = gllGainAndDelay(text, driverNumber);
    QCOMPARE(lines.first, "\"Gain\", " + gain);
    QCOMPARE(lines.second, "\"Delay\", " + delay);
}

void TestWriters::cattChannelBoundaries_data()
{
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<int>("driverNumber");
    QTest::addColumn<int>("channel");

    // Channels follow steps. For KR330M, drivers 1–4 are channel 1, 5–13 channel 2 and 14–22
    // channel 3, and each boundary is checked from both sides.
    QTest::newRow("KR330M Lsp 1") << 1 << 1 << 1;
    QTest::newRow("KR330M Lsp 4") << 1 << 4 << 1;
    QTest::newRow("KR330M Lsp 5") << 1 << 5 << 2;
    QTest::newRow("KR330M Lsp 13") << 1 << 13 << 2;
    QTest::newRow("KR330M Lsp 14") << 1 << 14 << 3;
    QTest::newRow("KR330M Lsp 22") << 1 << 22 << 3;
    QTest::newRow("KR210M Lsp 8") << 0 << 8 << 2;
    QTest::newRow("KR210M Lsp 9") << 0 << 9 << 3;
    QTest::newRow("KR210M Lsp 12") << 0 << 12 << 3;
    // KR470T: steps of 2, 4, 4, 6, 6 and 8 drivers.
    QTest::newRow("KR470T Lsp 2") << 4 << 2 << 1;
    QTest::newRow("KR470T Lsp 3") << 4 << 3 << 2;
    QTest::newRow("KR470T Lsp 7") << 4 << 7 << 3;
    QTest::newRow("KR470T Lsp 11") << 4 << 11 << 4;
    QTest::newRow("KR470T Lsp 16") << 4 << 16 << 4;
    QTest::newRow("KR470T Lsp 17") << 4 << 17 << 5;
    QTest::newRow("KR470T Lsp 22") << 4 << 22 << 5;
    QTest::newRow("KR470T Lsp 23") << 4 << 23 << 6;
    QTest::newRow("KR470T Lsp 30") << 4 << 30 << 6;
    // KR560M: steps of 4 and then five of 9 drivers; channel 6 runs to the top driver.
    QTest::newRow("KR560M Lsp 23") << 5 << 23 << 4;
    QTest::newRow("KR560M Lsp 40") << 5 << 40 << 5;
    QTest::newRow("KR560M Lsp 41") << 5 << 41 << 6;
    QTest::newRow("KR560M Lsp 49") << 5 << 49 << 6;
}

void TestWriters::cattChannelBoundaries()
{
    QFETCH(int, modelCode);
    QFETCH(int, driverNumber);
    QFETCH(int, channel);

    const QByteArray text = exportOf(State{modelCode}, ExportFormat::Catt);
    const QByteArray element = cattElement(text, driverNumber);
    QVERIFY(!element.isEmpty());
    const QByteArray ch = QByteArray::number(channel);
    // The model name comes from the catalogue, so the expected FIR file name follows whichever
    // model the row uses.
    const QByteArray name = model(modelCode).name;
    QVERIFY(element.startsWith(";--------------------- Lsp " + QByteArray::number(driverNumber) +
                               " (chan " + ch + ") -------------------\r\n"));
    QVERIFY(element.contains("\r\n\tDELAY = delay_Ch" + ch + "\r\n"));
    QVERIFY(element.contains("\tWEIGHT  = GaindB_Ch" + ch + "\r\n"));
    QVERIFY(element.contains("\t\tWAVFILE = \"" + name + "_FIR" + ch + ".wav\"\r\n"));
    // On even channels the polarity line must sit between the DELAY and WEIGHT lines. The count
    // check after it requires exactly one such line there and none on odd channels.
    const QByteArray polarity = "\tDELAY = delay_Ch" + ch + "\r\n\tPOLARITYREVERSAL\r\n\tWEIGHT";
    QCOMPARE(element.contains(polarity), channel % 2 == 0);
    QCOMPARE(element.count("POLARITYREVERSAL"), channel % 2 == 0 ? 1 : 0);
}

void TestWriters::sixStepPolarity_data()
{
    QTest::addColumn<int>("modelCode");
    QTest::newRow("KR470M") << 3;
    QTest::newRow("KR470T") << 4;
    QTest::newRow("KR560M") << 5;
}

void TestWriters::sixStepPolarity()
{
    QFETCH(int, modelCode);
    const QByteArray text = exportOf(State{modelCode}, ExportFormat::Catt);

    // Elements per channel, and of them those with the polarity line.
    int elements[7] = {};
    int reversed[7] = {};
    // Captures the driver number and a one-digit channel from the heading; the text is ASCII, so
    // reading it as Latin-1 keeps every byte.
    const QRegularExpression heading(QStringLiteral("Lsp (\\d+) \\(chan (\\d)\\)"));
    for (int driver = 1; driver <= model(modelCode).driverCount; ++driver) {
        const QByteArray element = cattElement(text, driver);
        const auto match = heading.match(QString::fromLatin1(element));
        QVERIFY(match.hasMatch());
        const int channel = match.captured(2).toInt();
        QVERIFY(channel >= 1 && channel <= 6);
        ++elements[channel];
        // Matching the tab and CR LF counts only whole polarity lines inside the element.
        reversed[channel] += element.count("\tPOLARITYREVERSAL\r\n");
    }
    for (int channel = 1; channel <= 6; ++channel) {
        // These three models have six steps each, so all six channels must get at least one
        // driver.
        QVERIFY2(elements[channel] > 0, "every channel has drivers");
        QCOMPARE(reversed[channel], channel % 2 == 0 ? elements[channel] : 0);
    }
    // The total over the whole text equals the even channels' elements, so the keyword appears
    // nowhere outside them.
    QCOMPARE(text.count("POLARITYREVERSAL"), elements[2] + elements[4] + elements[6]);
}

void TestWriters::elevations_data()
{
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<int>("driverNumber");
    QTest::addColumn<QByteArray>("aimAngles");

    // KR330T: aimed down, level (tilt exactly 0 gives negative zero), then aimed up.
    QTest::newRow("KR330T Lsp 1, -16.6") << 2 << 1 << QByteArray("0.0 16.6");
    QTest::newRow("KR330T Lsp 5, -3.8") << 2 << 5 << QByteArray("0.0 3.8");
    QTest::newRow("KR330T Lsp 9, level") << 2 << 9 << QByteArray("0.0 -0.0");
    QTest::newRow("KR330T Lsp 13, level") << 2 << 13 << QByteArray("0.0 -0.0");
    QTest::newRow("KR330T Lsp 14, +2.0") << 2 << 14 << QByteArray("0.0 -2.0");
    QTest::newRow("KR330T Lsp 17, +2.0") << 2 << 17 << QByteArray("0.0 -2.0");
    QTest::newRow("KR330T Lsp 18, +3.1") << 2 << 18 << QByteArray("0.0 -3.1");
    QTest::newRow("KR330T Lsp 22, +3.1") << 2 << 22 << QByteArray("0.0 -3.1");
    QTest::newRow("KR470T Lsp 23, +0.1") << 4 << 23 << QByteArray("0.0 -0.1");
    QTest::newRow("KR560M Lsp 41, -4.57") << 5 << 41 << QByteArray("0.0 4.6");
}

void TestWriters::elevations()
{
    QFETCH(int, modelCode);
    QFETCH(int, driverNumber);
    QFETCH(QByteArray, aimAngles);
    const QByteArray element =
        cattElement(exportOf(State{modelCode}, ExportFormat::Catt), driverNumber);
    // The surrounding line ends make the whole line match, so "16.6" cannot pass as a match inside
    // "116.6".
    QVERIFY(element.contains("\r\n\tAIMANGLES = " + aimAngles + "\r\n"));
}

void TestWriters::descriptionLine_data()
{
    QTest::addColumn<double>("focalMin");
    QTest::addColumn<double>("focalMax");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QByteArray>("line");
    // Focal limits are printed as integers and the balance with two decimals. The last row shows
    // that values outside the window's range are written as given.
    QTest::newRow("default") << 0.0 << 100.0 << 0.0
                             << QByteArray("DESCRIPTION = \"Velarix model: KR470T, Focal 0-100, "
                                           "Bal: 0.00\"");
    QTest::newRow("extremes") << 25.0 << 50.0 << -1.0
                              << QByteArray("DESCRIPTION = \"Velarix model: KR470T, Focal 25-50, "
                                            "Bal: -1.00\"");
    QTest::newRow("beyond the window") << 7.0 << 150.0 << 0.57
                                       << QByteArray("DESCRIPTION = \"Velarix model: KR470T, "
                                                     "Focal 7-150, Bal: 0.57\"");
}

void TestWriters::descriptionLine()
{
    QFETCH(double, focalMin);
    QFETCH(double, focalMax);
    QFETCH(double, balance);
    QFETCH(QByteArray, line);
    const QByteArray text = exportOf(State{4, focalMin, focalMax, balance}, ExportFormat::Catt);
    // Entry 3 of the split is the text's fourth line.
    QCOMPARE(linesOf(text).value(3), line);
}

void TestWriters::fileLengthLog()
{
    Velarix controller;
    LogCapture log;
    // With the default model the writer logs one length per driver, 22 in all. The first three
    // step by 1634 bytes each (2076, 3710, 5344), and the last one stops just before the trailer.
    controller.createEaseContentFile(fileContent);
    const QStringList lines = log.take();
    QCOMPARE(lines.size(), 22);
    QCOMPARE(lines.mid(0, 3),
             QStringList({"File length:  2076", "File length:  3710", "File length:  5344"}));
    QCOMPARE(lines.last(), QStringLiteral("File length:  %1").arg(36631 - kGllTrailerLength));
}

void TestWriters::fileLengthLogMatchesEveryBlock_data()
{
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<double>("balance");
    // A balance off the default, so the gain values differ from those of the default texts.
    for (const ExportSizes &sizes : kDefaultSizes)
        QTest::newRow(sizes.name) << sizes.modelCode << -0.37;
}

void TestWriters::fileLengthLogMatchesEveryBlock()
{
    QFETCH(int, modelCode);
    QFETCH(double, balance);

    Velarix controller;
    setUp(controller, State{modelCode, 0, 100, balance});
    LogCapture log;
    std::vector<char> buffer(kFileContentSize);
    controller.createEaseContentFile(buffer.data());
    const QByteArray text(buffer.data());

    // After driver n the text ends just before the block of driver n + 1, or the trailer.
    const QStringList lines = log.take();
    const int drivers = model(modelCode).driverCount;
    QCOMPARE(lines.size(), drivers);
    for (int n = 1; n <= drivers; ++n) {
        QVERIFY(lines[n - 1].startsWith(QLatin1String("File length:  ")));
        // mid(14) skips "File length:  ", which is 12 characters plus two spaces.
        const int length = lines[n - 1].mid(14).toInt();
        // Each logged length is the offset where driver n's block ends. The bytes there are the CR
        // LF that closes it followed by the next driver's name line, or for the last driver the
        // external filter line.
        const QByteArray next = n < drivers
                                    ? "\r\n\t\t\t\t\t\t\t\t\"Override Internal Filter\", \"S" +
                                          QByteArray::number(n + 1) + "\"\r\n"
                                    : QByteArray("\r\n\t\t\t\t\t\t\"External Filter\"\r\n");
        QCOMPARE(text.mid(length, next.size()), next);
    }
    // The last logged length plus the trailer accounts for the whole text.
    QCOMPARE(text.size() - lines.last().mid(14).toInt(), kGllTrailerLength);
}

void TestWriters::cattLogsNothing()
{
    Velarix controller;
    LogCapture log;
    controller.createCattContentFile(fileContent);
    // The CATT-CTA writer logs nothing at all, not even lengths.
    QCOMPARE(log.take(), QStringList());
}

void TestWriters::secondCallLeavesOnlySecondText()
{
    Velarix controller;
    setUp(controller, State{5});
    std::vector<char> buffer(kFileContentSize, 'x'); // no NUL anywhere
    controller.createEaseContentFile(buffer.data());
    // Model 5 has 49 drivers and writes 80776 bytes; the shorter texts that follow overwrite only
    // the front of the buffer.
    QCOMPARE(int(std::strlen(buffer.data())), 80776);

    controller.updateModel(1);
    controller.createCattContentFile(buffer.data());
    // Passes only if the shorter text ends in its own NUL, so none of the longer GLL text left
    // behind is read as part of it.
    QCOMPARE(QByteArray(buffer.data()), defaultCattText());
    controller.createEaseContentFile(buffer.data());
    QCOMPARE(QByteArray(buffer.data()), defaultGllText());
}

void TestWriters::tooSmallBuffer_data()
{
    QTest::addColumn<ExportFormat>("format");
    QTest::addColumn<int>("capacity");
    const int gll = defaultGllText().size();
    const int catt = defaultCattText().size();
    // Capacities around the header, around the end of the first driver block (2076/2077), just
    // before the trailer and around the full length. fits first becomes true at gll + 1.
    for (int capacity : {0, 1, 2, 100, kGllHeaderLength, kGllHeaderLength + 1, 2076, 2077,
                         gll - kGllTrailerLength, gll - 1, gll, gll + 1, gll + 2})
        QTest::addRow("GLL, %d bytes", capacity) << ExportFormat::Gll << capacity;
    for (int capacity : {0, 1, 40, 41, 1000, catt - 5, catt - 4, catt, catt + 1})
        QTest::addRow("CATT-CTA, %d bytes", capacity) << ExportFormat::Catt << capacity;
}

void TestWriters::tooSmallBuffer()
{
    QFETCH(ExportFormat, format);
    QFETCH(int, capacity);
    const QByteArray expected = format == ExportFormat::Gll ? defaultGllText() : defaultCattText();
    // The NUL needs a byte of its own: a capacity equal to the text's length fails by one.
    const bool fits = capacity >= expected.size() + 1; // the text and its NUL

    constexpr char kGuard = 'Z';
    // 64 guard bytes beyond the longest text, so even capacity gll + 2 leaves guard bytes that a
    // write past the capacity would change.
    std::vector<char> buffer(std::size_t(expected.size()) + 64, kGuard);
    Velarix controller;
    LogCapture log;
    // The lower-level entry that takes an explicit capacity; the tests above go through the
    // controller, which passes kFileContentSize.
    const bool written = fillExportText(controller.exportSubject(), format, buffer.data(),
                                        std::size_t(capacity), &logFileLength);
    QCOMPARE(written, fits);
    for (std::size_t i = std::size_t(capacity); i < buffer.size(); ++i)
        QVERIFY2(buffer[i] == kGuard, "written past the capacity");
    if (fits)
        QCOMPARE(QByteArray(buffer.data()), expected);
    else if (capacity > 0)
        QCOMPARE(buffer[0], '\0'); // nothing that could pass for a whole text
}

void TestWriters::columnWithoutDrivers()
{
    // Not in the catalogue: a column record with three steps and no drivers.
    const StepEntry steps[3] = {{1.0, 0, 0}, {1.0, 0, 0}, {1.0, 0, 0}};
    const double delays[3] = {0.3, 0.2, 0.1};
    const ArrayModel empty = {
        "KR000X", 3, 0, 1.0, 3.0, nullptr, steps, delays, {1, 2, 3, 4, 5, 6, 7, 8}, nullptr};
    const double gains[3] = {-1.5, 0.0, 2.25};
    std::vector<char> buffer(kFileContentSize);

    LogCapture log;
    QVERIFY(writeGllConfiguration(empty, gains, buffer.data(), buffer.size()));
    const QByteArray gll(buffer.data());
    // With no drivers, the override count is 0 and is followed by a blank line and then straight
    // away by the external filter section.
    QVERIFY(gll.contains("\t\t\t\t\t\t\t\t\"Internal Filters To Override\", 0\r\n\r\n"
                         "\t\t\t\t\t\t\"External Filter\"\r\n"));
    // With no driver blocks the text is only header and trailer.
    QCOMPARE(gll.size(), kGllHeaderLength - 1 + kGllTrailerLength); // one-digit count
    // No drivers means no per-driver length lines.
    QCOMPARE(log.take(), QStringList());

    QVERIFY(writeCattArray(empty, gains, 0, 100, 0, buffer.data(), buffer.size()));
    const QByteArray catt(buffer.data());
    // With no elements, the text ends at the MRKFILE line and END with no closing CR LF, unlike
    // the "\tEND\r\nEND\r\n" ending of the catalogue models.
    QVERIFY(catt.endsWith("\tMRKFILE = \"Velarix_KR000X.MRK\"\r\nEND"));
    // Gains are printed with two decimals and delays with three: 2.25 gives "2.25" and 0.3 gives
    // "0.300".
    QVERIFY(catt.contains("\tGaindB_Ch1 = -1.50\r\n\tGaindB_Ch2 = 0.00\r\n\tGaindB_Ch3 = 2.25\r\n"
                          "\r\n\tdelay_Ch1 = 0.300\r\n"));
    QVERIFY(catt.contains("\tEQ1K  = 4.00\r\n\tEQ1K2 = 4.00\r\n\tEQ1K6 = 5.00\r\n"));
    QVERIFY(catt.contains("\tEQ12K8= 8.00\r\n"));
}

void TestWriters::sameBytesUnderDecimalCommaLocale()
{
    struct Case
    {
        State state;
        ExportFormat format;
        QByteArray underC;
    };
    std::vector<Case> cases;
    for (const ExportSizes &sizes : kDefaultSizes)
        for (ExportFormat format : {ExportFormat::Gll, ExportFormat::Catt})
            cases.push_back({State{sizes.modelCode, 13, 77, -0.41}, format, {}});
    for (Case &c : cases)
        c.underC = exportOf(c.state, c.format);

    DecimalCommaLocale german;
    VERIFY_DECIMAL_COMMA(german);
    QCOMPARE(exportOf(State{1}, ExportFormat::Gll), defaultGllText());
    QCOMPARE(exportOf(State{1}, ExportFormat::Catt), defaultCattText());
    const QRegularExpression decimalComma(QStringLiteral("\\d,\\d"));
    for (const Case &c : cases) {
        // GLL's separators are a comma and a space, so a digit, a comma and a digit can only be a
        // decimal comma. The reference texts must contain none, and each text written under the
        // comma locale must match its reference byte for byte.
        QVERIFY(!QString::fromLatin1(c.underC).contains(decimalComma));
        QCOMPARE(exportOf(c.state, c.format), c.underC);
    }
}

// main runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestWriters)
#include "test_writers.moc"
