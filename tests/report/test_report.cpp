// The steering report: velarix-report run as a process beside velarix-export (its text holds the
// state, and its two hashes are those of the files velarix-export writes for the same arguments;
// the page renders with something in every plot area; failures write nothing), and the page
// drawn in process (the plot areas are where the plots are painted; long notes go on page 2).
#include "core/steering.h"
#include "coverage/sideview.h"
#include "plots/colourscale.h"
#include "plots/sectionmap.h"
#include "report/reportpage.h"
#include "report/steeringreport.h"
#include "roomdesigns.h"
#include "testfiles.h"

#include <QCryptographicHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Outcome
{
    int exitCode;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs a program in `directory` without any display: no X or Wayland display and no platform
// chosen, as in a batch job. `fileSizeLimitBlocks` (512-byte blocks) as `ulimit -f`; 0 for none.
Outcome run(const QString &program, const QStringList &arguments, const QString &directory,
            int fileSizeLimitBlocks = 0)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    if (fileSizeLimitBlocks > 0)
        process.start(
            QStringLiteral("/bin/sh"),
            QStringList{
                QStringLiteral("-c"),
                QStringLiteral("ulimit -f %1 && exec \"$0\" \"$@\"").arg(fileSizeLimitBlocks),
                program} +
                arguments);
    else
        process.start(program, arguments);
    if (!process.waitForFinished(60000))
        qFatal("%s did not finish", qPrintable(program));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

Outcome report(const QStringList &arguments, const QString &directory, int limitBlocks = 0)
{
    return run(QStringLiteral(VELARIX_REPORT_PROGRAM), arguments, directory, limitBlocks);
}

Outcome exporter(const QStringList &arguments, const QString &directory)
{
    return run(QStringLiteral(VELARIX_EXPORT_PROGRAM), arguments, directory);
}

// A poppler tool, which the test set-up installs; a test cannot pass without it.
QString popplerTool(const char *name)
{
    const QString path = QStandardPaths::findExecutable(QLatin1String(name));
    if (path.isEmpty())
        qFatal("%s is missing: install poppler-utils (scripts/install-deps.sh --test)", name);
    return path;
}

// The PDF's text as pdftotext lays it out, one line each with runs of blanks made single and the
// font's "fi" ligature as its two letters.
QStringList textLines(const QString &pdf, const QStringList &pages = {})
{
    QProcess process;
    process.start(popplerTool("pdftotext"),
                  pages + QStringList{QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    QStringList lines;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
        lines << line.simplified().replace(QChar(0xFB01), QLatin1String("fi"));
    return lines;
}

// The index of the first line that contains `text`, or -1.
int lineWith(const QStringList &lines, const QString &text)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text))
            return i;
    return -1;
}

// One word of a PDF page as poppler places it, in points from the page's top-left corner.
struct WordBox
{
    QString text;
    QRectF box;
};

struct PageWords
{
    QSizeF size;
    QList<WordBox> words;
};

// Every word of every page, as pdftotext -bbox-layout gives them.
QList<PageWords> wordBoxes(const QString &pdf)
{
    QProcess process;
    process.start(popplerTool("pdftotext"),
                  {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    const QString xhtml = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression page(
        QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<PageWords> pages;
    for (auto starts = page.globalMatch(xhtml); starts.hasNext();) {
        const QRegularExpressionMatch found = starts.next();
        pages.append({QSizeF(found.captured(1).toDouble(), found.captured(2).toDouble()), {}});
        const int at = found.capturedEnd();
        const int end = xhtml.indexOf(QLatin1String("</page>"), at);
        for (auto words = word.globalMatch(xhtml.mid(at, end - at)); words.hasNext();) {
            const QRegularExpressionMatch w = words.next();
            pages.last().words.append(
                {w.captured(5),
                 QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                        QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
        }
    }
    return pages;
}

QString describe(const WordBox &word)
{
    return QStringLiteral("\"%1\" at %2,%3-%4,%5")
        .arg(word.text)
        .arg(word.box.left(), 0, 'f', 1)
        .arg(word.box.top(), 0, 'f', 1)
        .arg(word.box.right(), 0, 'f', 1)
        .arg(word.box.bottom(), 0, 'f', 1);
}

constexpr int kRenderDpi = 50;

// The PDF's pages rendered at kRenderDpi into `directory`, one image per page.
QList<QImage> renderedPages(const QString &pdf, const QString &directory)
{
    QProcess process;
    process.start(popplerTool("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(kRenderDpi), QStringLiteral("-png"), pdf,
                   QDir(directory).filePath(QStringLiteral("page"))});
    process.waitForFinished(60000);
    QList<QImage> pages;
    for (const QString &name :
         QDir(directory).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name))
        pages << QImage(QDir(directory).filePath(name));
    return pages;
}

// The share of the pixels inside a plot area (in points; a pixel's width in from its edges, so
// that a frame on the edge does not count) that are not white.
double inkShare(const QImage &page, const QRectF &areaPoints)
{
    const double scale = kRenderDpi / 72.0;
    const QRect area = QRectF(areaPoints.topLeft() * scale, areaPoints.bottomRight() * scale)
                           .toAlignedRect()
                           .adjusted(2, 2, -2, -2);
    int inked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            inked += qGray(page.pixel(x, y)) < 250;
    return double(inked) / (area.width() * area.height());
}

// Enough ink for a drawing (a frame, axes and a few labels have a few per cent), far more than
// antialiasing bleeding over an edge.
constexpr double kDrawnShare = 0.01;

QByteArray sha256Of(const QString &path)
{
    return QCryptographicHash::hash(contentOf(path), QCryptographicHash::Sha256).toHex();
}

// A design of a non-default state with notes and an audience zone (KR470T: six steps).
constexpr char kDesign[] = R"({"format": "velarix-design", "version": 1, "writtenBy": "test",
 "model": "KR470T", "focalMin": 10, "focalMax": 80, "balance": -0.25, "columnHeight": 2.3,
 "mountingHeight": 3, "listeningHeight": 1.1,
 "audience": {"near": 3, "far": 25, "farListeningHeight": 1.6},
 "notes": "Stage left, gallery side"})";

// The design above with other notes, written to `path`.
bool writeDesign(const QString &path, const QString &notes)
{
    QJsonObject design = QJsonDocument::fromJson(kDesign).object();
    design.insert(QStringLiteral("notes"), notes);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(design).toJson()) > 0;
}

// The report of a default state, drawn in process; with a room but no zone (no STI) when asked.
ReportContent defaultContent(const QString &notes = QString(), bool withRoom = false)
{
    const SteeringState state;
    const StepGains gains = state.stepGains();
    ReportSetting setting;
    setting.date = "2026-12-05";
    setting.programName = QStringLiteral("test");
    setting.notes = notes;
    setting.hasRoom = withRoom;
    return reportContent(state, {&state.model(), gains.data(), 0, 100, 0}, setting);
}

// A state in a room, as velarix-export's options give it and as the window's report is made in
// process: KR470T steered into a zone of a reverberant, noisy hall.
const QStringList kRoomState{"--model",     "KR470T", "--focal-min", "10",
                             "--focal-max", "80",     "--balance",   "0.3"};
const QStringList kRoomSetting{"--mount-height",
                               "3",
                               "--listener-height",
                               "1.1",
                               "--near",
                               "3",
                               "--far",
                               "25",
                               "--far-listener-height",
                               "1.6",
                               "--room",
                               "28,18,9",
                               "--rt",
                               "2.4,2.1,1.8,1.6,1.5,1.3,1.1",
                               "--noise",
                               "48,44,40,36,32,28,24",
                               "--speech-level",
                               "68"};

SteeringState roomState()
{
    SteeringState state;
    state.setModel(4);
    state.set(SteeringValue::focalMin, 10);
    state.set(SteeringValue::focalMax, 80);
    state.set(SteeringValue::balance, 0.3);
    return state;
}

ReportSetting roomSetting(FitObjective objective, double maxSpillDb, bool withZone = true)
{
    ReportSetting setting;
    setting.date = "2026-12-05";
    setting.programName = QStringLiteral("test");
    setting.notes = QStringLiteral("Stage left");
    setting.mountingHeight = 3;
    setting.listeningHeight = 1.1;
    setting.hasZone = withZone;
    setting.zone.nearMetres = 3;
    setting.zone.farMetres = 25;
    setting.zone.farListeningHeight = 1.6;
    setting.hasRoom = true;
    setting.room.length = 28;
    setting.room.width = 18;
    setting.room.height = 9;
    setting.room.reverberationSeconds = {{2.4, 2.1, 1.8, 1.6, 1.5, 1.3, 1.1}};
    setting.room.hasNoise = true;
    setting.room.noiseDb = {{48, 44, 40, 36, 32, 28, 24}};
    setting.room.speechLevelDbA = 68;
    setting.objective = objective;
    setting.maxSpillDb = maxSpillDb;
    return setting;
}

// The report of roomState() in `setting` written to `pdf` in process, as the window writes it.
bool writeRoomReport(const QString &pdf, const ReportSetting &setting)
{
    const SteeringState state = roomState();
    const StepGains gains = state.stepGains();
    QString reason;
    const bool written = writeSteeringReport(
        pdf, state, {&state.model(), gains.data(), state.focalMin, state.focalMax, state.balance},
        setting, &reason);
    if (!written)
        qWarning("%s", qPrintable(reason));
    return written;
}

constexpr double kNoLimit = std::numeric_limits<double>::infinity();

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textHoldsTheStateAndTheHashesOfItsExports();
    void designModifiedSinceSaved_data();
    void designModifiedSinceSaved();
    void pageIsOneWithEveryPlotDrawn();
    void wordsStayApartInsideTheMargins_data();
    void wordsStayApartInsideTheMargins();
    void stiFiguresAreThoseOfAssessAndFit_data();
    void stiFiguresAreThoseOfAssessAndFit();
    void stiMapIsTheEnginesSti();
    void plotAreasAreWhereThePlotsArePainted_data();
    void plotAreasAreWhereThePlotsArePainted();
    void longNotesContinueOnASecondPage();
    void failedWriteLeavesNoFileAndExits1_data();
    void failedWriteLeavesNoFileAndExits1();
    void badInputExits2WithOneLine_data();
    void badInputExits2WithOneLine();

private:
    QTemporaryDir scratch;
    QString designPath;
    QString roomDesignPath; // a design with a room
};

void TestReport::initTestCase()
{
    QVERIFY(scratch.isValid());
    designPath = scratch.filePath(QStringLiteral("stage-left.velarix"));
    QFile design(designPath);
    QVERIFY(design.open(QIODevice::WriteOnly));
    design.write(kDesign);
    roomDesignPath = scratch.filePath(QStringLiteral("stage-left-room.velarix"));
    QFile roomDesign(roomDesignPath);
    QVERIFY(roomDesign.open(QIODevice::WriteOnly));
    roomDesign.write(kStageLeftInARoom);
}

void TestReport::textHoldsTheStateAndTheHashesOfItsExports()
{
    // The design's state with its balance overridden, as a user would vary a design.
    const QStringList state{QStringLiteral("--design"), designPath, QStringLiteral("--balance"),
                            QStringLiteral("0.3")};
    QTemporaryDir work;
    const Outcome made = report(state, work.path());
    QCOMPARE(made.standardError, QByteArray());
    QCOMPARE(made.exitCode, 0);
    const QString pdf = work.filePath(today() + QStringLiteral("-Velarix_KR470T_report.pdf"));
    QCOMPARE(entriesOf(work.path()), QStringList{QFileInfo(pdf).fileName()});
    const QStringList lines = textLines(pdf);

    for (const char *expected :
         {"Velarix KR470T steering", "Design: stage-left (modified since saved)",
          "Stage left, gallery side", "Model KR470T", "Focal range 10 to 80 %", "Balance 0.30",
          "Mounting height 3.0 m", "Ear heights 1.1 m near, 1.6 m far",
          "Audience zone 3.0 to 25.0 m from the column"})
        QVERIFY2(lineWith(lines, QLatin1String(expected)) >= 0, expected);
    QVERIFY(lineWith(lines, today() + QStringLiteral(" \u00b7 velarix-report ")) >= 0);
    // The column height changes no file and no prediction: the report leaves it out.
    QCOMPARE(lineWith(lines, QStringLiteral("Column height")), -1);

    // Each step as the exports print it: number, drivers, gain, delay.
    const ArrayModel &model = kArrayModels[4];
    double gains[kMaxStepCount];
    computeStepGains(model.stepCount, 10, 80, 0.3, gains);
    for (int s = 0; s < model.stepCount; ++s) {
        const QString row =
            QString::asprintf("%d %d %.2f %.3f", s + 1, model.stepTable[s].driverCount, gains[s],
                              model.stepDelays[s]);
        QVERIFY2(lineWith(lines, row) >= 0, qPrintable(row));
    }

    // The files velarix-export writes for the same arguments, under the names it proposes: each
    // name in the report, and the hash of its bytes on the line under it.
    QTemporaryDir exports;
    for (const char *format : {"ease", "catt"})
        QCOMPARE(exporter(state + QStringList{QStringLiteral("--format"), QLatin1String(format)},
                          exports.path())
                     .exitCode,
                 0);
    const QStringList written = entriesOf(exports.path());
    QCOMPARE(written.size(), 2);
    for (const QString &name : written) {
        const int at = lineWith(lines, name);
        QVERIFY2(at >= 0, qPrintable(name));
        QCOMPARE(lines.value(at + 1), QString::fromLatin1(sha256Of(exports.filePath(name))));
    }

    // The zone figures: the spread is the deepest level of the zone file (levels relative to the
    // zone's highest), and the fitted best is velarix-export's fit of the design.
    const Outcome coverage = exporter(
        state + QStringList{QStringLiteral("--coverage"), QStringLiteral("hall")}, exports.path());
    QCOMPARE(coverage.exitCode, 0);
    double deepest = 0;
    for (const QByteArray &row : contentOf(exports.filePath("hall_zone.csv")).split('\n').mid(1))
        if (!row.isEmpty())
            deepest = std::min(deepest, row.split(',').value(2).toDouble());
    QVERIFY(deepest < -1); // a state that covers the zone unevenly
    const QString spread = QString::asprintf("Spread with this steering: %.2f dB", -deepest);
    QVERIFY2(lineWith(lines, spread) >= 0, qPrintable(spread));

    const Outcome fit =
        exporter({QStringLiteral("--design"), designPath, QStringLiteral("--fit")}, exports.path());
    QCOMPARE(fit.exitCode, 0);
    const QList<QByteArray> best = fit.standardOutput.split('\n').value(1).split(',');
    QCOMPARE(best.size(), 5);
    const QString fitted =
        QStringLiteral("Fitted best: %1, focal range %2 to %3 %, balance %4, spread %5 dB")
            .arg(QString::fromLatin1(best[0]), QString::fromLatin1(best[1]),
                 QString::fromLatin1(best[2]), QString::fromLatin1(best[3]),
                 QString::fromLatin1(best[4]));
    QVERIFY2(lineWith(lines, fitted) >= 0, qPrintable(fitted));
}

// A design reported as it is, or with an option that changes its state, a height or its zone
// (an option that repeats the design's value changes nothing).
void TestReport::designModifiedSinceSaved_data()
{
    QTest::addColumn<bool>("withRoom"); // the design of a room
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("designLine");
    const QString same = QStringLiteral("Design: stage-left");
    const QString modified = QStringLiteral("Design: stage-left (modified since saved)");
    QTest::newRow("as saved") << false << QStringList() << same;
    QTest::newRow("its own balance again") << false << QStringList{"--balance", "-0.25"} << same;
    QTest::newRow("another model") << false << QStringList{"--model", "KR560M"} << modified;
    QTest::newRow("another mounting height")
        << false << QStringList{"--mount-height", "4"} << modified;
    QTest::newRow("another zone") << false << QStringList{"--far", "30"} << modified;
    QTest::newRow("a room added") << false << QStringList{"--room", "30,20,12", "--rt", "2"}
                                  << modified;
    QTest::newRow("room design as saved")
        << true << QStringList() << QStringLiteral("Design: stage-left-room");
    QTest::newRow("room design, another reverberation")
        << true << QStringList{"--rt", "1.5"}
        << QStringLiteral("Design: stage-left-room (modified since saved)");
}

void TestReport::designModifiedSinceSaved()
{
    QFETCH(bool, withRoom);
    QFETCH(QStringList, options);
    QFETCH(QString, designLine);
    QTemporaryDir work;
    const QString pdf = work.filePath(QStringLiteral("r.pdf"));
    const Outcome made =
        report(QStringList{QStringLiteral("--design"), withRoom ? roomDesignPath : designPath,
                           QStringLiteral("--output"), pdf} +
                   options,
               work.path());
    QCOMPARE(made.standardError, QByteArray());
    QCOMPARE(made.exitCode, 0);
    const QStringList lines = textLines(pdf);
    const int at = lineWith(lines, QStringLiteral("Design: "));
    QVERIFY(at >= 0);
    QCOMPARE(lines[at].trimmed(), designLine);
}

void TestReport::pageIsOneWithEveryPlotDrawn()
{
    QTemporaryDir work;
    const QString pdf = work.filePath(QStringLiteral("stage-left.pdf"));
    QCOMPARE(report({QStringLiteral("--design"), designPath, QStringLiteral("--output"), pdf},
                    work.path())
                 .exitCode,
             0);
    const QList<QImage> pages = renderedPages(pdf, work.path());
    QCOMPARE(pages.size(), 1);
    // Where the page puts the plots for the design's notes and zone.
    SteeringState state;
    state.setModel(4);
    ReportSetting setting;
    setting.notes = QStringLiteral("Stage left, gallery side");
    const ReportContent content =
        reportContent(state, {&state.model(), state.stepGains().data(), 10, 80, 0}, setting);
    for (const QRectF &area : reportPlotAreas(content, reportPlots(state, content)))
        QVERIFY2(inkShare(pages.front(), area) > kDrawnShare,
                 qPrintable(QStringLiteral("nothing drawn at %1,%2").arg(area.x()).arg(area.y())));
}

void TestReport::wordsStayApartInsideTheMargins_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<QString>("room"); // a room report drawn in process: "" none, "zone", "alone"
    QTest::newRow("short notes") << QStringLiteral("Stage left") << 1 << QString();
    QTest::newRow("room and zone") << QString() << 1 << QStringLiteral("zone");
    QTest::newRow("room without a zone") << QString() << 1 << QStringLiteral("alone");
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("Note line %1: aimed below the balcony front, checked on site.")
                     .arg(i);
    QTest::newRow("long notes") << lines.join('\n') << 2 << QString();
}

// As a reader sees the page: no word over another, every word inside the page's margins (15 mm),
// and no gap between the first page's blocks taller than two lines of text.
void TestReport::wordsStayApartInsideTheMargins()
{
    QFETCH(QString, notes);
    QFETCH(int, pageCount);
    QFETCH(QString, room);
    QTemporaryDir work;
    const QString pdf = work.filePath(QStringLiteral("hall.pdf"));
    if (room.isEmpty()) {
        const QString design = work.filePath(QStringLiteral("hall.velarix"));
        QVERIFY(writeDesign(design, notes));
        const Outcome made = report(
            {QStringLiteral("--design"), design, QStringLiteral("--output"), pdf}, work.path());
        QCOMPARE(made.exitCode, 0);
    } else {
        QVERIFY(writeRoomReport(pdf, roomSetting(FitObjective::spread, -4, room == "zone")));
    }
    const QList<PageWords> pages = wordBoxes(pdf);
    QCOMPARE(pages.size(), pageCount);

    constexpr double kMarginPoints = 15 / 25.4 * 72;
    constexpr double kSlack = 0.01; // poppler's rounding
    for (const PageWords &page : pages) {
        QVERIFY(page.words.size() > 10);
        const QRectF inside =
            QRectF(QPointF(0, 0), page.size)
                .adjusted(kMarginPoints, kMarginPoints, -kMarginPoints, -kMarginPoints)
                .adjusted(-kSlack, -kSlack, kSlack, kSlack);
        // Axis labels drawn too close run together into one word ("31 63125250500 1k").
        static const QRegularExpression runTogether(
            QStringLiteral("^\\d{6,}$|^(\\d+k){2,}$|\u00b0.*\u00b0"));
        for (int i = 0; i < page.words.size(); ++i) {
            const WordBox &word = page.words[i];
            QVERIFY2(inside.contains(word.box), qPrintable(describe(word)));
            QVERIFY2(!runTogether.match(word.text).hasMatch(), qPrintable(describe(word)));
            const QRectF shrunk = word.box.adjusted(kSlack, kSlack, -kSlack, -kSlack);
            for (int j = i + 1; j < page.words.size(); ++j)
                QVERIFY2(!shrunk.intersects(page.words[j].box),
                         qPrintable(describe(word) + " and " + describe(page.words[j])));
        }
    }

    // The first page's text from its first line to its last, with no empty band taller than two
    // lines (12.5 pt each) between one word's bottom and the next word's top.
    QList<QRectF> boxes;
    for (const WordBox &word : pages.front().words)
        boxes << word.box;
    std::sort(boxes.begin(), boxes.end(),
              [](const QRectF &a, const QRectF &b) { return a.top() < b.top(); });
    double reached = boxes.front().bottom();
    for (const QRectF &box : boxes) {
        QVERIFY2(box.top() - reached <= 2 * 12.5,
                 qPrintable(
                     QStringLiteral("an empty band from %1 to %2 pt").arg(reached).arg(box.top())));
        reached = std::max(reached, box.bottom());
    }
}

void TestReport::plotAreasAreWhereThePlotsArePainted_data()
{
    QTest::addColumn<bool>("withRoom");
    QTest::addColumn<int>("painted");
    for (bool withRoom : {false, true})
        for (int i = 0; i < reportPlotCount(withRoom); ++i)
            QTest::addRow("%splot %d", withRoom ? "room, " : "", i) << withRoom << i;
}

// One plot fills more than its area: its area is covered, the clip keeps the others blank.
void TestReport::plotAreasAreWhereThePlotsArePainted()
{
    QFETCH(bool, withRoom);
    QFETCH(int, painted);
    const int count = reportPlotCount(withRoom);
    const ReportContent content = defaultContent(QString(), withRoom);
    std::vector<ReportPlot> plots;
    for (int i = 0; i < count; ++i) {
        plots.push_back({QStringLiteral("plot %1").arg(i), nullptr, nullptr});
        if (i == painted)
            plots.back().paint = [](QPainter &painter, const QRectF &area) {
                painter.fillRect(area.adjusted(-30, -30, 30, 30), Qt::darkBlue);
            };
    }
    QTemporaryDir work;
    const QString pdf = work.filePath(QStringLiteral("r.pdf"));
    QString reason;
    QVERIFY2(writeReport(pdf, content, plots, &reason), qPrintable(reason));
    const QList<QImage> pages = renderedPages(pdf, work.path());
    QCOMPARE(pages.size(), 1);
    const std::vector<QRectF> areas = reportPlotAreas(content, plots);
    QCOMPARE(static_cast<int>(areas.size()), count);
    for (int i = 0; i < count; ++i) {
        const double share = inkShare(pages.front(), areas[static_cast<std::size_t>(i)]);
        if (i == painted)
            QVERIFY2(share > 0.99, qPrintable(QString::number(share)));
        else
            QCOMPARE(share, 0.0);
    }
}

// The report's STI figures are velarix-export's for the same state and room: velarix-report and
// velarix-export run with the same options, this steering's figures as --assess prints them, the
// fitted best as --fit prints it for the objective and spill limit.
void TestReport::stiFiguresAreThoseOfAssessAndFit_data()
{
    QTest::addColumn<QString>("objective");
    QTest::addColumn<double>("maxSpillDb");
    // (The intelligibility fit within a spill limit takes seconds: the rows cover each apart.)
    QTest::newRow("even level, spill limit") << "spread" << -4.0;
    QTest::newRow("intelligibility") << "sti" << kNoLimit;
}

void TestReport::stiFiguresAreThoseOfAssessAndFit()
{
    QFETCH(QString, objective);
    QFETCH(double, maxSpillDb);
    QStringList fitSetting = kRoomSetting + QStringList{"--objective", objective};
    if (std::isfinite(maxSpillDb))
        fitSetting << "--max-spill" << QString::number(maxSpillDb);
    QTemporaryDir work;
    const QString pdf = work.filePath(QStringLiteral("room.pdf"));
    const Outcome made =
        report(kRoomState + fitSetting + QStringList{"--output", pdf}, work.path());
    QCOMPARE(made.standardError, QByteArray());
    QCOMPARE(made.exitCode, 0);
    const QStringList lines = textLines(pdf);

    // model,focal_min,focal_max,balance,spread_db,sti_min,sti_mean,spill_db
    const auto row = [&](const QStringList &arguments) {
        const Outcome exported = exporter(arguments, work.path());
        if (exported.exitCode != 0)
            qWarning("%s", exported.standardError.constData());
        return QString::fromLatin1(exported.standardOutput.split('\n').value(1)).split(',');
    };
    const QStringList assessed = row(kRoomState + kRoomSetting + QStringList{"--assess"});
    QCOMPARE(assessed.size(), 8);
    const auto band = [](const QString &sti) {
        return QLatin1String(stiQualification(sti.toDouble()));
    };
    const QString now = QStringLiteral("This steering STI lowest %1 (%2), mean %3 (%4), ")
                            .arg(assessed[5], band(assessed[5]), assessed[6], band(assessed[6]));
    const int at = lineWith(lines, now);
    QVERIFY2(at >= 0, qPrintable(now));
    QVERIFY2(lines[at].endsWith(QStringLiteral("spill %1 dB").arg(assessed[7])),
             qPrintable(lines[at]));

    const QStringList fitted = row(QStringList{"--model", "KR470T", "--fit"} + fitSetting);
    QCOMPARE(fitted.size(), 8);
    const QString best =
        QStringLiteral("Fitted best For %1%2: focal range %3 to %4 %, balance %5")
            .arg(objective == QLatin1String("sti") ? "intelligibility" : "an even level",
                 std::isfinite(maxSpillDb)
                     ? QStringLiteral(", spill at most %1 dB").arg(maxSpillDb, 0, 'f', 2)
                     : QString(),
                 fitted[1], fitted[2], fitted[3]);
    const int fitAt = lineWith(lines, best);
    QVERIFY2(fitAt >= 0, qPrintable(best));
    const QString figures =
        QStringLiteral("STI lowest %1 (%2), mean %3 (%4), spread %5 dB, spill %6 dB")
            .arg(fitted[5], band(fitted[5]), fitted[6], band(fitted[6]), fitted[4], fitted[7]);
    QVERIFY2(lines.value(fitAt + 1).contains(figures),
             qPrintable(figures + " | " + lines.value(fitAt + 1)));
}

// The STI map the report draws is the engine's STI of the state in the room: its colour at
// points inside the room is that of the STI evaluated there from the column's octave powers and
// the zone's calibration; beyond the rear wall nothing is coloured.
void TestReport::stiMapIsTheEnginesSti()
{
    const SteeringState state = roomState();
    const StepGains gains = state.stepGains();
    const ReportSetting setting = roomSetting(FitObjective::spread, kNoLimit);
    const ReportContent content = reportContent(
        state, {&state.model(), gains.data(), state.focalMin, state.focalMax, state.balance},
        setting);
    QVERIFY(content.stiProblem.isEmpty());
    const std::vector<ReportPlot> plots = reportPlots(state, content);
    QCOMPARE(static_cast<int>(plots.size()), reportPlotCount(true));

    const QSize size(1000, 300);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        plots[1].paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    PlotStyle untitled;
    untitled.title = false;
    const SectionMapLayout layout = sectionMapLayout(
        QSizeF(size), stiSectionMap(nullptr, state.model(), 3, 1.1, 28, 9), untitled);

    const int steps = state.model().stepCount;
    const int pairs = stepPairCount(steps);
    std::vector<double> products(static_cast<std::size_t>(pairs));
    stepPairProducts(gains.data(), steps, products.data());
    AudienceZone zone = setting.zone;
    zone.mountingHeight = 3;
    zone.listeningHeight = 1.1;
    const RoomEvaluator evaluator(4, zone, setting.room);
    const StiCalibration calibration = evaluator.calibration(products.data());
    // Grid points clear of the grid lines, the ear line, the zone and the walls.
    const std::vector<PlanePoint> points{{5, 3}, {13, 5}, {21, 7}, {27, 8.5}, {9, 0.5}};
    std::vector<double> octaves(points.size() * kOctaveCount * static_cast<std::size_t>(pairs));
    PlanePower(coverageColumn(state.model()))
        .octaveCoefficients(points.data(), static_cast<int>(points.size()), 3, octaves.data());
    const ColourScale scale = stiScale();
    double lowest = 1;
    double highest = 0;
    for (std::size_t p = 0; p < points.size(); ++p) {
        double direct[kOctaveCount];
        for (int k = 0; k < kOctaveCount; ++k)
            direct[k] = quadraticPower(
                products.data(),
                octaves.data() + (p * kOctaveCount + static_cast<std::size_t>(k)) * pairs, pairs);
        const double sti = evaluator.model().at(direct, calibration).sti;
        lowest = std::min(lowest, sti);
        highest = std::max(highest, sti);
        const QRgb expected = scale.colourOf(sti);
        const QRgb drawn = image.pixel(layout.at(points[p].distance, points[p].height).toPoint());
        QVERIFY2(std::abs(qRed(drawn) - qRed(expected)) <= 3 &&
                     std::abs(qGreen(drawn) - qGreen(expected)) <= 3 &&
                     std::abs(qBlue(drawn) - qBlue(expected)) <= 3,
                 qPrintable(QStringLiteral("at %1 m, %2 m: STI %3, drawn %4, expected %5")
                                .arg(points[p].distance)
                                .arg(points[p].height)
                                .arg(sti)
                                .arg(drawn, 0, 16)
                                .arg(expected, 0, 16)));
    }
    QVERIFY2(highest - lowest > 0.05,
             qPrintable(QStringLiteral("%1..%2").arg(lowest).arg(highest)));
    QCOMPARE(image.pixel(layout.at(33, 5).toPoint()), kNoValueColour);
}

void TestReport::longNotesContinueOnASecondPage()
{
    QStringList noteLines;
    for (int i = 1; i <= 30; ++i)
        noteLines << QStringLiteral("Note line %1.").arg(i);
    QTemporaryDir work;
    const QString pdf = work.filePath(QStringLiteral("r.pdf"));
    QString reason;
    QVERIFY2(writeReport(pdf, defaultContent(noteLines.join('\n')), {}, &reason),
             qPrintable(reason));
    const QStringList first = textLines(pdf, {"-f", "1", "-l", "1"});
    const QStringList second = textLines(pdf, {"-f", "2", "-l", "2"});
    QVERIFY(lineWith(first, QStringLiteral("Note line 3.")) >= 0);
    QVERIFY(lineWith(first, QStringLiteral("The notes continue on page 2.")) >= 0);
    QCOMPARE(lineWith(first, QStringLiteral("Note line 4.")), -1);
    QVERIFY(lineWith(first, QStringLiteral("Files")) >= 0); // the first page stays whole
    QVERIFY(lineWith(second, QStringLiteral("Note line 4.")) >= 0);
    QVERIFY(lineWith(second, QStringLiteral("Note line 30.")) >= 0);
    QCOMPARE(renderedPages(pdf, work.path()).size(), 2);
}

void TestReport::failedWriteLeavesNoFileAndExits1_data()
{
    QTest::addColumn<QString>("target"); // relative to the work folder
    QTest::addColumn<int>("fileSizeLimitBlocks");
    QTest::addColumn<bool>("existing"); // an earlier report is in the target
    QTest::newRow("missing folder") << "missing/r.pdf" << 0 << false;
    // A report is about 30 KB; the limit lets 2 KB through, and the earlier file must survive.
    QTest::newRow("file too large, earlier report kept") << "r.pdf" << 4 << true;
}

void TestReport::failedWriteLeavesNoFileAndExits1()
{
    QFETCH(QString, target);
    QFETCH(int, fileSizeLimitBlocks);
    QFETCH(bool, existing);
    QTemporaryDir work;
    const QByteArray earlier = "%PDF-1.4 an earlier report";
    if (existing) {
        QFile file(work.filePath(target));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    const QStringList before = entriesOf(work.path());
    const Outcome made = report(
        {QStringLiteral("--model"), QStringLiteral("KR560M"), QStringLiteral("--output"), target},
        work.path(), fileSizeLimitBlocks);
    QCOMPARE(made.exitCode, 1);
    QVERIFY2(
        made.standardError.startsWith("velarix-report: cannot write " + target.toUtf8() + ": "),
        made.standardError.constData());
    QCOMPARE(made.standardError.count('\n'), 1);
    QCOMPARE(entriesOf(work.path()), before); // no report, no temporary file
    if (existing)
        QCOMPARE(contentOf(work.filePath(target)), earlier);
}

void TestReport::badInputExits2WithOneLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown model") << QStringList{"--model", "KR999"};
    QTest::newRow("balance out of range") << QStringList{"--balance", "1.5"};
    QTest::newRow("output to standard output") << QStringList{"--output", "-"};
    QTest::newRow("an exporter's option") << QStringList{"--format", "catt"};
    QTest::newRow("zone without its far end") << QStringList{"--near", "3"};
    QTest::newRow("design that is not there") << QStringList{"--design", "none.velarix"};
}

void TestReport::badInputExits2WithOneLine()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir work;
    const Outcome made = report(arguments, work.path());
    QCOMPARE(made.exitCode, 2);
    QVERIFY2(made.standardError.startsWith("velarix-report: "), made.standardError.constData());
    QCOMPARE(made.standardError.count('\n'), 1);
    QCOMPARE(entriesOf(work.path()), QStringList());
}

QTEST_MAIN(TestReport)
#include "test_report.moc"
