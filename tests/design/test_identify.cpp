// Tracing an export back to its state: files made by the real writers from controller states are
// identified, and any file that differs from an export by a single byte is not.
#include "controller/velarix.h"
#include "core/steering.h"
#include "design/identify.h"
#include "export/exportfile.h"
#include "logcapture.h"

#include <QtTest>

#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

Q_DECLARE_METATYPE(ExportFormat)
Q_DECLARE_METATYPE(IdentifyOutcome)

namespace {

struct State
{
    double focalMin;
    double focalMax;
    double balance;
};

void setUp(Velarix &controller, int modelCode, const State &state)
{
    controller.updateModel(modelCode);
    controller.updateFocalMin(state.focalMin);
    controller.updateFocalMax(state.focalMax);
    controller.updateSpatialBalance(state.balance);
}

QByteArray exportOf(int modelCode, const State &state, ExportFormat format)
{
    LogCapture quiet; // the controller's lines are not what these tests look at
    Velarix controller;
    setUp(controller, modelCode, state);
    std::vector<char> buffer(kFileContentSize);
    if (!fillExportText(controller.exportSubject(), format, buffer.data(), buffer.size()))
        return QByteArray("<did not fit>");
    return QByteArray(buffer.data());
}

// `from` replaced by `to` at its first place in `text` (which must hold it).
QByteArray edited(QByteArray text, const QByteArray &from, const QByteArray &to,
                  int *line = nullptr)
{
    const int at = text.indexOf(from);
    if (at < 0)
        qFatal("no %s in the text", from.constData());
    if (line)
        *line = text.left(at).count('\n') + 1;
    return text.replace(at, from.size(), to);
}

// The line on which byte `offset` of `text` lies.
int lineOf(const QByteArray &text, int offset)
{
    return text.left(offset).count('\n') + 1;
}

QString noState(const char *model, const QString &why)
{
    return QStringLiteral("no state of %1 writes this file: %2; the file was changed after "
                          "export or written by another program")
        .arg(QLatin1String(model), why);
}

QString differsFrom(int line)
{
    return QStringLiteral("it differs from the export of its settings from line %1 on").arg(line);
}

const char *formatName(ExportFormat format)
{
    return format == ExportFormat::Gll ? "GLL" : "CATT";
}

} // namespace

class TestIdentify : public QObject
{
    Q_OBJECT

private slots:
    void identifiesEveryExport_data();
    void identifiesEveryExport();
    void statesThatWriteTheSameFile();
    void findsEveryStateOfTheGains();
    void focalRangeEndAbove100();
    void rejects_data();
    void rejects();
    void identifiesAFile();
};

void TestIdentify::identifiesEveryExport_data()
{
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<double>("focalMin");
    QTest::addColumn<double>("focalMax");
    QTest::addColumn<double>("balance");
    QTest::addColumn<ExportFormat>("format");

    const State states[] = {{0, 100, 0},    {10, 80, -0.25}, {25, 50, -1},
                            {13, 77, 0.37}, {0, 50, 1},      {24, 99, -0.01}};
    for (int code = 0; code < kModelCount; ++code)
        for (const State &state : states)
            for (ExportFormat format : {ExportFormat::Gll, ExportFormat::Catt})
                QTest::addRow("%s %s %g-%g %g", kArrayModels[code].name, formatName(format),
                              state.focalMin, state.focalMax, state.balance)
                    << code << state.focalMin << state.focalMax << state.balance << format;
}

void TestIdentify::identifiesEveryExport()
{
    QFETCH(int, modelCode);
    QFETCH(double, focalMin);
    QFETCH(double, focalMax);
    QFETCH(double, balance);
    QFETCH(ExportFormat, format);

    const State written{focalMin, focalMax, balance};
    const QByteArray bytes = exportOf(modelCode, written, format);

    ExportIdentity identity;
    {
        LogCapture log;
        identity = identifyExport(bytes);
        QCOMPARE(log.take(), QStringList()); // the candidate texts are not logged
    }
    QCOMPARE(identity.outcome, IdentifyOutcome::Identified);
    QCOMPARE(identity.reason, QString());
    QCOMPARE(identity.format, format);
    QCOMPARE(identity.modelCode, modelCode);
    QVERIFY(identity.matchingStates >= 1);

    const State found{identity.focalMin, identity.focalMax, identity.balance};
    if (format == ExportFormat::Catt) {
        // The description names the state: no other writes the same text.
        QCOMPARE(found.focalMin, focalMin);
        QCOMPARE(found.focalMax, focalMax);
        QCOMPARE(found.balance, balance);
        QCOMPARE(identity.matchingStates, 1);
    } else {
        // The state that wrote the file matches too, so the first match comes no later.
        QVERIFY(std::tie(found.focalMin, found.focalMax, found.balance) <=
                std::tie(focalMin, focalMax, balance));
    }
    QCOMPARE(exportOf(modelCode, found, format), bytes);
}

void TestIdentify::statesThatWriteTheSameFile()
{
    // KR330M at balance 0 with the range 0..50 % or 0..51 %: the top step's weight is 0 or 0.02,
    // both under the floor, so both states give the gains 0.00, 0.00 and -30.01 dB and the same
    // GLL text, which carries only the gains. The first of them is the first state of all that
    // gives these gains (any balance but 0 moves the bottom step's gain off 0.00 at range start 0).
    const QByteArray gll = exportOf(1, {0, 51, 0}, ExportFormat::Gll);
    QCOMPARE(gll, exportOf(1, {0, 50, 0}, ExportFormat::Gll));
    const ExportIdentity identity = identifyExport(gll);
    QCOMPARE(identity.outcome, IdentifyOutcome::Identified);
    QCOMPARE(identity.focalMin, 0.0);
    QCOMPARE(identity.focalMax, 50.0);
    QCOMPARE(identity.balance, 0.0);

    // A partial bottom step lifted back by a negative balance gives these gains as well: every
    // state whose gains print the same writes this text, and no other does.
    std::vector<State> same;
    for (int min = 0; min <= 25; ++min) {
        for (int max = 50; max <= 100; ++max) {
            for (int k = -100; k <= 100; ++k) {
                double gains[3];
                computeStepGains(3, min, max, k / 100.0, gains);
                char printed[64];
                std::snprintf(printed, sizeof printed, "%.2f %.2f %.2f", gains[0], gains[1],
                              gains[2]);
                if (qstrcmp(printed, "0.00 0.00 -30.01") == 0)
                    same.push_back({double(min), double(max), k / 100.0});
            }
        }
    }
    QVERIFY(same.size() > 2);
    QCOMPARE(identity.matchingStates, int(same.size()));
    for (const State &state : same)
        QCOMPARE(exportOf(1, state, ExportFormat::Gll), gll);

    // The CATT-CTA text names the state as well.
    const ExportIdentity catt = identifyExport(exportOf(1, {0, 51, 0}, ExportFormat::Catt));
    QCOMPARE(catt.outcome, IdentifyOutcome::Identified);
    QCOMPARE(catt.matchingStates, 1);
    QCOMPARE(catt.focalMax, 51.0);
}

void TestIdentify::findsEveryStateOfTheGains()
{
    // A GLL text carries only the gains: the states that write it are exactly those whose gains
    // print the same. Counted here over every state the window can reach, one by one, for states
    // with partial steps at either end, a floored step and the steepest balances.
    const State written[] = {{13, 77, 0.37}, {25, 50, -1}, {7, 93, 1}, {0, 51, 0}, {20, 60, -0.6}};
    constexpr int kStates = sizeof written / sizeof written[0];
    for (int code = 0; code < kModelCount; ++code) {
        const int steps = kArrayModels[code].stepCount;
        const auto printedGains = [steps](const double *gains) {
            QByteArray text;
            char number[32];
            for (int i = 0; i < steps; ++i) {
                std::snprintf(number, sizeof number, "%.2f ", gains[i]);
                text += number;
            }
            return text;
        };
        double target[kStates][kMaxStepCount];
        QByteArray targetText[kStates];
        for (int k = 0; k < kStates; ++k) {
            computeStepGains(steps, written[k].focalMin, written[k].focalMax, written[k].balance,
                             target[k]);
            targetText[k] = printedGains(target[k]);
        }
        int count[kStates] = {};
        State first[kStates] = {};
        for (int min = 0; min <= 25; ++min)
            for (int max = 50; max <= 100; ++max)
                for (int hundredths = -100; hundredths <= 100; ++hundredths) {
                    double gains[kMaxStepCount];
                    computeStepGains(steps, min, max, hundredths / 100.0, gains);
                    for (int k = 0; k < kStates; ++k) {
                        bool close = true;
                        for (int i = 0; i < steps && close; ++i)
                            close = std::fabs(gains[i] - target[k][i]) < 0.01;
                        if (close && printedGains(gains) == targetText[k] && count[k]++ == 0)
                            first[k] = {double(min), double(max), hundredths / 100.0};
                    }
                }
        for (int k = 0; k < kStates; ++k) {
            const ExportIdentity identity =
                identifyExport(exportOf(code, written[k], ExportFormat::Gll));
            const QByteArray context = kArrayModels[code].name + (" " + targetText[k]);
            QVERIFY2(identity.outcome == IdentifyOutcome::Identified, context);
            QVERIFY2(identity.matchingStates == count[k], context);
            QVERIFY2(identity.focalMin == first[k].focalMin &&
                         identity.focalMax == first[k].focalMax &&
                         identity.balance == first[k].balance,
                     context);
        }
    }
}

void TestIdentify::focalRangeEndAbove100()
{
    // The controller accepts a focal range end above 100 (the command line can ask for it). A
    // CATT-CTA text names it, so that is the state; a GLL configuration's gains are those of the
    // end at 100, so the first match is at most 100, and the count is the window's states.
    for (double focalMax : {101.0, 102.0, 250.0}) {
        for (int code : {1, 4}) {
            const State written{10, focalMax, -0.37};
            const ExportIdentity catt = identifyExport(exportOf(code, written, ExportFormat::Catt));
            QCOMPARE(catt.outcome, IdentifyOutcome::Identified);
            QCOMPARE(catt.modelCode, code);
            QCOMPARE(catt.focalMax, focalMax);
            QCOMPARE(catt.focalMin, 10.0);
            QCOMPARE(catt.balance, -0.37);
            QCOMPARE(catt.matchingStates, 1);

            const QByteArray gll = exportOf(code, written, ExportFormat::Gll);
            QCOMPARE(gll, exportOf(code, {10, 100, -0.37}, ExportFormat::Gll));
            const ExportIdentity identity = identifyExport(gll);
            QCOMPARE(identity.outcome, IdentifyOutcome::Identified);
            QVERIFY(identity.focalMax <= 100);
            QVERIFY(identity.matchingStates >= 1);
            QCOMPARE(exportOf(code, {identity.focalMin, identity.focalMax, identity.balance},
                              ExportFormat::Gll),
                     gll);
        }
    }
}

void TestIdentify::rejects_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<IdentifyOutcome>("outcome");
    QTest::addColumn<QString>("reason");

    const QByteArray gll = exportOf(1, {0, 100, 0}, ExportFormat::Gll);
    const QByteArray catt = exportOf(1, {0, 100, 0}, ExportFormat::Catt);
    const QByteArray gll560 = exportOf(5, {10, 80, -0.25}, ExportFormat::Gll);
    const auto no = IdentifyOutcome::NoMatchingState;
    int line = 0;

    QTest::newRow("GLL: a sample's digit")
        << edited(gll, "\"Sample\", 4000, 0.10", "\"Sample\", 4000, 0.11", &line) << no
        << noState("KR330M", differsFrom(line));
    QTest::newRow("CATT: a position's digit")
        << edited(catt, "POS = 0.05807", "POS = 0.05817", &line) << no
        << noState("KR330M", differsFrom(line));
    // KR560M's first step has drivers 1 to 4: block S3 repeats the gain of S1, which is read.
    const int s3 = gll560.indexOf("\"Gain\", ", gll560.indexOf("\"S3\""));
    QTest::newRow("GLL: a gain inside a step")
        << QByteArray(gll560).insert(s3 + 8, '1') << no
        << noState("KR560M", differsFrom(lineOf(gll560, s3)));
    QTest::newRow("GLL: one line end")
        << edited(gll, "\"Angle\", 0.00\r\n", "\"Angle\", 0.00\n", &line) << no
        << noState("KR330M", differsFrom(line));
    QTest::newRow("CATT: one line end")
        << edited(catt, "\tEQ500 = 102.00\r\n", "\tEQ500 = 102.00\n", &line) << no
        << noState("KR330M", differsFrom(line));
    // Only the line ends changed: still no state, but the message says what changed.
    const QString lineEnds =
        QStringLiteral("no state writes this file: its line ends were changed from CR LF to LF "
                       "after export; with CR LF it would be the export of %1");
    QTest::newRow("CATT: every line end") << QByteArray(catt).replace("\r\n", "\n") << no
                                          << lineEnds.arg("KR330M, focal 0-100 %, balance 0.00");
    QTest::newRow("GLL: every line end") << QByteArray(gll560).replace("\r\n", "\n") << no
                                         << lineEnds.arg("KR560M, focal 10-80 %, balance -0.25");
    QTest::newRow("CATT: every line end and a digit")
        << edited(catt, "POS = 0.05807", "POS = 0.05817").replace("\r\n", "\n") << no
        << noState("KR330M", differsFrom(1));
    QTest::newRow("GLL: a blank at a line end")
        << edited(gll, "\"Elements\", 1\r\n", "\"Elements\", 1 \r\n", &line) << no
        << noState("KR330M", differsFrom(line));
    QTest::newRow("GLL: last line end missing")
        << gll.left(gll.size() - 2) << no
        << noState("KR330M", differsFrom(lineOf(gll, gll.size() - 2)));
    QTest::newRow("CATT: one byte more")
        << catt + ' ' << no << noState("KR330M", differsFrom(lineOf(catt, catt.size())));
    // KR330M's steps begin at drivers 1, 5 and 14: half the text has no block S14.
    QTest::newRow("GLL: cut in half")
        << gll.left(gll.size() / 2) << no
        << noState("KR330M", QStringLiteral("it has no gain for step 3"));
    QTest::newRow("GLL: first block's gain")
        << edited(gll, "\"Gain\", 0.00\r\n\t\t\t\t\t\t\t\t\t\"Delay\"",
                  "\"Gain\", 0.01\r\n\t\t\t\t\t\t\t\t\t\"Delay\"")
        << no << noState("KR330M", QStringLiteral("no state gives its step gains"));
    QTest::newRow("CATT: a step gain")
        << edited(catt, "GaindB_Ch2 = 0.00", "GaindB_Ch2 = 0.01", &line) << no
        << noState("KR330M", differsFrom(line));
    // A description names a state only as the writer prints one that the controller accepts.
    const QString undescribed =
        QStringLiteral("its description names no focal range and balance that the program "
                       "accepts");
    QTest::newRow("CATT: range end below 50")
        << edited(catt, "Focal 0-100", "Focal 0-49") << no << noState("KR330M", undescribed);
    QTest::newRow("CATT: range start above 25")
        << edited(catt, "Focal 0-100", "Focal 30-100") << no << noState("KR330M", undescribed);
    QTest::newRow("CATT: range end with a sign")
        << edited(catt, "Focal 0-100", "Focal 0-+100") << no << noState("KR330M", undescribed);
    QTest::newRow("CATT: balance beyond 1")
        << edited(catt, "Bal: 0.00", "Bal: 1.01") << no << noState("KR330M", undescribed);
    QTest::newRow("CATT: balance -0.00")
        << edited(catt, "Bal: 0.00", "Bal: -0.00") << no << noState("KR330M", undescribed);
    QTest::newRow("CATT: balance in thousandths")
        << edited(catt, "Bal: 0.00", "Bal: 0.001") << no << noState("KR330M", undescribed);
    QTest::newRow("CATT: no description")
        << edited(catt, "DESCRIPTION", "DESCRIPTOR") << no
        << QStringLiteral("no state writes this file: it names no Velarix model; the file was "
                          "changed after export or written by another program");
    QTest::newRow("GLL: unknown model")
        << edited(gll, "\"Velarix KR330M\"", "\"Velarix KR999X\"") << no
        << QStringLiteral("no state writes this file: it names a model this program does not "
                          "know; the file was changed after export or written by another program");
    QTest::newRow("empty") << QByteArray() << IdentifyOutcome::NotAnExport
                           << QStringLiteral("the file is empty");
    QTest::newRow("a design") << QByteArray(R"({"format": "velarix-design", "version": 1})")
                              << IdentifyOutcome::NotAnExport
                              << QStringLiteral("neither a GLL configuration nor a CATT-CTA file");
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                            << IdentifyOutcome::NotAnExport
                            << QStringLiteral("neither a GLL configuration nor a CATT-CTA file");
    QTest::newRow("GLL: first line only") << QByteArray("\"GLC\"\r\n") << no
                                          << QStringLiteral("no state writes this file: it names "
                                                            "no Velarix model; the file was "
                                                            "changed after export or written by "
                                                            "another program");
}

void TestIdentify::rejects()
{
    QFETCH(QByteArray, bytes);
    QFETCH(IdentifyOutcome, outcome);
    QFETCH(QString, reason);

    const ExportIdentity identity = identifyExport(bytes);
    QCOMPARE(identity.outcome, outcome);
    QCOMPARE(identity.reason, reason);
    QCOMPARE(identity.matchingStates, 0);
}

void TestIdentify::identifiesAFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stage-left.CTA"));
    Velarix controller;
    setUp(controller, 4, {10, 80, -0.25});
    QString reason;
    QVERIFY2(writeExportFile(path, controller.exportSubject(), ExportFormat::Catt, &reason),
             qPrintable(reason));

    const ExportIdentity identity = identifyExportFile(path);
    QCOMPARE(identity.outcome, IdentifyOutcome::Identified);
    QCOMPARE(identity.modelCode, 4);
    QCOMPARE(identity.focalMin, 10.0);

    const ExportIdentity missing = identifyExportFile(folder.filePath(QStringLiteral("none.xglc")));
    QCOMPARE(missing.outcome, IdentifyOutcome::NotAnExport);
    QCOMPARE(missing.reason, QStringLiteral("cannot read: No such file or directory"));
}

QTEST_APPLESS_MAIN(TestIdentify)
#include "test_identify.moc"
