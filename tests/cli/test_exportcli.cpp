// velarix-export, run as a process the way scripts run it (and its library entry point with odd
// argument vectors): default exports equal to the fixtures, adjusted values, refused input,
// unwritable targets, the log, --all, standard output, the coverage files, --help and --version.
#include "cli/exportcli.h"
#include "cli/request.h"
#include "controller/velarix.h"
#include "core/steering.h"
#include "coverage/audience.h"
#include "coverage/coveragecsv.h"
#include "coverage/room.h"
#include "exporttestsupport.h"
#include "roomdesigns.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What one finished run left behind. A test checks exitStatus before it trusts exitCode, because a
// run that crashed has no exit code worth comparing.
struct Outcome
{
    QProcess::ExitStatus exitStatus;
    int exitCode;
    QByteArray standardOutput;
    QByteArray standardError;
};

// How the child process is set up. The tests build it by position, as {work, environment,
// QString(), 0}, so the order of the fields below is part of every call.
struct RunOptions
{
    QString workingDirectory;
    QStringList environment;     // NAME=value entries added to the current environment
    QString standardOutputFile;  // instead of a pipe
    int fileSizeLimitBlocks = 0; // ulimit -f (512-byte blocks); 0 for none
};

// Starts velarix-export as a child process in the given folder and waits until it ends. It then
// returns both output streams in full. Every test that runs the program as a script would run it
// goes through here, so the exit status, exit code and both streams can be compared exactly.
Outcome runExporter(const QStringList &arguments, const RunOptions &options)
{
    QProcess process;
    process.setWorkingDirectory(options.workingDirectory);
    // The child starts from this process's whole environment. Each entry only adds a variable or
    // replaces one, so PATH and the other variables stay as they are.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Each entry is split at its first '=': "LC_ALL=de_DE.UTF-8" sets LC_ALL to de_DE.UTF-8, and
    // "A=b=c" sets A to "b=c". An entry with no '=' sets its whole text as the name, with an empty
    // value.
    for (const QString &entry : options.environment)
        environment.insert(entry.section(QLatin1Char('='), 0, 0),
                           entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(environment);
    // With a file for standard output, readAllStandardOutput later returns nothing. Only
    // standardOutputFull uses this, pointing it at /dev/full so every write to standard output
    // fails.
    if (!options.standardOutputFile.isEmpty())
        process.setStandardOutputFile(options.standardOutputFile);

    // A file-size limit needs a shell: ulimit applies to the shell itself, and exec then replaces
    // the shell with the program, which keeps the limit. The exit code seen is then the program's
    // own, not the shell's.
    if (options.fileSizeLimitBlocks > 0) {
        // Inside "sh -c" the word after the script becomes $0 and the rest become "$@". The
        // program's path and the test's arguments therefore arrive in that order, each quoted
        // once. With 4 blocks the limit is 4 × 512 = 2048 bytes.
        const QString script =
            QStringLiteral("ulimit -f %1 && exec \"$0\" \"$@\"").arg(options.fileSizeLimitBlocks);
        process.start(
            QStringLiteral("/bin/sh"),
            QStringList{QStringLiteral("-c"), script, QStringLiteral(VELARIX_EXPORT_PROGRAM)} +
                arguments);
    } else {
        process.start(QStringLiteral(VELARIX_EXPORT_PROGRAM), arguments);
    }
    // A 60-second wait. A hang ends the whole test binary through qFatal, not just one data row,
    // so a stuck run cannot pass quietly.
    if (!process.waitForFinished(60000))
        qFatal("velarix-export did not finish");
    // The streams are read only after the process has ended, so each holds everything the program
    // wrote, and the comparisons are over whole outputs.
    return {process.exitStatus(), process.exitCode(), process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// The seven parameter lines that every parameter change logs.
QStringList parameterLines(const QString &focalMin, const QString &focalMax, const QString &balance)
{
    // The model, step count and column size are fixed to KR330M's. The lines match only a run of
    // that model, which is the only model logFile runs. The two spaces after each colon must match
    // the log byte for byte.
    return {"Model name:  KR330M",         "Number of steps:  3",     "Column size:  1.8",
            "Column height:  2.5",         "Focal min:  " + focalMin, "Focal max:  " + focalMax,
            "Spatial balance:  " + balance};
}

// Where the default GLL text stands after each driver: just before the next override block, and
// before the trailer after the last.
QStringList defaultFileLengthLines()
{
    // The log's "File length" lines give byte offsets into the GLL text being written. The default
    // text, which the export must equal, tells where each one falls.
    const QByteArray text = defaultGllText();
    // The override block starts with CR LF and eight tabs. The search is for that exact byte
    // sequence, so a change to the fixture's whitespace would change every offset found.
    const QByteArray block = "\r\n\t\t\t\t\t\t\t\t\"Override Internal Filter\"";
    QStringList lines;
    // Starting one byte past the header means a block at offset kGllHeaderLength or earlier is
    // never counted. Each search after a match starts one byte later, so every later block is
    // found, even one that follows right after.
    for (int at = text.indexOf(block, kGllHeaderLength + 1); at >= 0;
         at = text.indexOf(block, at + 1))
        lines << QStringLiteral("File length:  %1").arg(at);
    // The last driver ends where the trailer begins, so its length is the text's size less the
    // trailer's length.
    lines << QStringLiteral("File length:  %1").arg(text.size() - kGllTrailerLength);
    return lines;
}

// The empty environment list. A row with it runs under the test's own environment and skips the
// decimal-comma locale check in defaultExport.
const QStringList kNoLines;

// The coverage files of a state as the coverage window's preview computes them.
struct CoverageState
{
    int model;
    double focalMin;
    double focalMax;
    double balance;
    double mountingHeight;
    double listeningHeight;
};

// Computes inside this process the four coverage texts the command should write. It sets the model
// first, then the three steering values, then the heights. The command's files are compared with
// the library's preview, not with stored fixtures.
CoverageCsvTexts coverageTextsOf(const CoverageState &state)
{
    SteeringState steering;
    steering.setModel(state.model);
    steering.set(SteeringValue::focalMin, state.focalMin);
    steering.set(SteeringValue::focalMax, state.focalMax);
    steering.set(SteeringValue::balance, state.balance);
    CoveragePreview preview;
    preview.setState(steering);
    preview.setMountingHeight(state.mountingHeight);
    preview.setListeningHeight(state.listeningHeight);
    // The result holds the four texts the tests compare: steps, directivity, distance and
    // sideview.
    return coverageCsvTexts(preview);
}

QByteArray bytesOf(const std::string &text)
{
    // Builds the array with an explicit length, so the whole std::string is copied, including any
    // NUL bytes, and the comparison sees every byte.
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

// The names are in alphabetical order, so the list can be compared directly with a folder listing.
// coverageWithExport appends the export's name and sorts again.
const QStringList kCoverageNames{"col_directivity.csv", "col_distance.csv", "col_sideview.csv",
                                 "col_steps.csv"};

// A file for the test to set up. WriteOnly truncates any earlier content. The result is true only
// if the file opened and every byte was written, which is what the callers' QVERIFY checks.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The line an identified export gives: the first state, in the order focal range start, end,
// balance, whose step gains print as those of the state given (all that a GLL text carries of a
// state), and how many states print them.
QString identifiedGllLine(int model, double focalMin, double focalMax, double balance)
{
    // The number of steps of the model decides how many gains a state prints. A six-step model
    // compares six values, a three-step model three.
    const int steps = kArrayModels[model].stepCount;
    // Each gain prints with two decimals and a trailing space. Two states count as the same here
    // exactly when their printed texts are equal, as they would be in the export.
    const auto printedGains = [steps](double min, double max, double bal) {
        double gains[kMaxStepCount];
        computeStepGains(steps, min, max, bal, gains);
        QString text;
        for (int step = 0; step < steps; ++step)
            text += QString::asprintf("%.2f ", gains[step]);
        return text;
    };
    // The printed gains of the state that was exported. The search below looks for every state
    // that prints the same.
    const QString wanted = printedGains(focalMin, focalMax, balance);
    QString first;
    int count = 0;
    // A search over every state a GLL text could name: focal min 0 to 25 and focal max 50 to 100
    // in whole percent, and balance from -1 to 1 in hundredths. That is 26 × 51 × 201 = 266,526
    // states.
    for (int min = 0; min <= 25; ++min)
        for (int max = 50; max <= 100; ++max)
            for (int k = -100; k <= 100; ++k)
                if (printedGains(min, max, k / 100.0) == wanted && count++ == 0)
                    first = QString::asprintf("%s,%d,%d,%.2f,", kArrayModels[model].name, min, max,
                                              k / 100.0);
    // The expected line is "name,min,max,balance," followed by the number of matching states. If
    // nothing matched, first stays empty and the result is just "0".
    return first + QString::number(count);
}

// `text` with its last digit changed.
QByteArray withLastDigitChanged(QByteArray text, int *line)
{
    // The search runs back from the end to the last digit in the text. A text with no digit ends
    // the test run through qFatal.
    int at = text.size() - 1;
    while (at >= 0 && !std::isdigit(static_cast<unsigned char>(text[at])))
        --at;
    if (at < 0)
        qFatal("no digit in the text");
    // The digit goes up by one, and 9 wraps to 0, so the byte always becomes a different digit.
    // The text keeps its length and stays digits-only at that place.
    text[at] = text[at] == '9' ? '0' : char(text[at] + 1);
    *line = text.left(at).count('\n') + 1;
    return text;
}

// A design as the documentation shows it, with values that the controller takes as they are.
constexpr char kStageLeft[] =
    R"({"format": "velarix-design", "version": 1, "writtenBy": "a test", "model": "KR470T",)"
    R"( "focalMin": 10, "focalMax": 80, "balance": -0.25, "columnHeight": 2.3,)"
    R"( "mountingHeight": 2.5, "listeningHeight": 1.2,)"
    R"( "audience": {"near": 3, "far": 25, "farListeningHeight": 1.2}, "notes": "Stage left"})";

// Stand-ins for the run's long computations that give marked results, as a caller that checks
// the command's handling (the fuzz target) gives cheap ones: what the run prints and writes must
// be theirs.
RoomFit markedFit(int code, bool noneWithinSpill)
{
    // Each figure is a value no real computation would give. A row such as
    // "KR470M,7,63,0.41,1.50,0.123,0.456,-7.89" therefore proves the run printed these results and
    // not its own.
    RoomFit fit;
    fit.state.modelCode = code;
    fit.state.focalMin = 7;
    fit.state.focalMax = 63;
    fit.state.balance = 0.41;
    fit.state.spreadDb = 1.5;
    // complete is the opposite of noneWithinSpill: a fit with no state within the spill limit is
    // marked as not complete.
    fit.state.complete = !noneWithinSpill;
    fit.figures.stiMin = 0.123;
    fit.figures.stiMean = 0.456;
    fit.figures.spillDb = -7.89;
    fit.noneWithinSpill = noneWithinSpill;
    return fit;
}

// One marked fit for each requested model code, in request order. With --model any this gives one
// result per model, which the spill test counts on standard error.
std::vector<RoomFit> markedFits(const ExportRequest &request)
{
    // A spill limit of -1 dB stands for one that no state keeps.
    const bool none = request.maxSpillDb == -1;
    // The comparison with -1 above is exact. Only a request parsed from "--max-spill -1" produces
    // fits with no state within the limit.
    std::vector<RoomFit> fits;
    for (int code : request.modelCodes)
        fits.push_back(markedFit(code, none));
    return fits;
}

// Keeps the model code and the focal min of the state given, and takes every other figure from
// markedFit. So "--assess --focal-min 12" prints a row with 12 but 63 and 0.41 after it. That
// shows the typed value reached the assessment.
RoomFit markedAssessment(const SteeringState &state, const ExportRequest &)
{
    RoomFit assessed = markedFit(state.modelCode, false);
    assessed.state.focalMin = static_cast<int>(state.focalMin);
    return assessed;
}

// The four base texts are the same marked line. The zone text exists only with a zone, and the STI
// text only with both a zone and a room. The test reads this back as hall_zone.csv and
// hall_sti.csv.
CoverageCsvTexts markedCoverage(const SteeringState &, const ExportRequest &request)
{
    CoverageCsvTexts texts;
    texts.steps = texts.directivity = texts.distance = texts.sideview = "marked\n";
    if (request.hasZone)
        texts.zone = "zone\n";
    if (request.hasZone && request.hasRoom)
        texts.sti = "sti\n";
    return texts;
}

// Brace order is fit, then assessment, then coverage. This set replaces the run's long
// computations in roomThroughTheComputations; argumentVectors leaves it out.
const ExportComputations kMarkedComputations{&markedFits, &markedAssessment, &markedCoverage};

} // namespace

// Registers CoverageState with Qt's type system. Without this, QTest::addColumn<CoverageState> and
// QFETCH of it would not compile.
Q_DECLARE_METATYPE(CoverageState)

class TestExportCli : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and before each data row. So every row starts in
    // a new, empty scratch folder, and the folder listings compared below hold only what that row
    // made.
    void init();
    void defaultExport_data();
    void defaultExport();
    void defaultNameInCurrentFolder_data();
    void defaultNameInCurrentFolder();
    void bothOptionSyntaxes();
    void adjustedValues_data();
    void adjustedValues();
    void badInput_data();
    void badInput();
    void unwritableTarget_data();
    void unwritableTarget();
    void standardOutputFull();
    void logFile();
    void logSharingAnExportFile_data();
    void logSharingAnExportFile();
    void allModels();
    void coverageFiles_data();
    void coverageFiles();
    void coverageGainsAreTheControllers();
    void coverageWithExport_data();
    void coverageWithExport();
    void coverageAllOrNothing();
    void designRoundTrip();
    void designOverrides_data();
    void designOverrides();
    void designSavedAgain();
    void designAdjusted();
    void designWithARoomSavedAgain();
    void designRoomOverridden_data();
    void designRoomOverridden();
    void roomOfTheRequest_data();
    void roomOfTheRequest();
    void identify_data();
    void identify();
    void identifyRefuses_data();
    void identifyRefuses();
    void fitPrintsTheBest();
    void fitWritesTheFittedState();
    void coverageWithAZone();
    void roomFitAndAssessment();
    void roomThroughTheComputations();
    void helpAndVersion();
    void argumentVectors_data();
    void argumentVectors();

private:
    // Owns the row's scratch folder until the next init or the end of the test object.
    QScopedPointer<QTemporaryDir> scratch;
    // The scratch folder's path. It is the working directory of every child process, and the base
    // of every path the tests read.
    QString work;
};

void TestExportCli::init()
{
    // Resetting destroys the previous QTemporaryDir, which removes its folder by default. Then a
    // new unique folder is made for this row.
    scratch.reset(new QTemporaryDir);
    QVERIFY(scratch->isValid());
    work = scratch->path();
}

void TestExportCli::defaultExport_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Besides "-" for standard output, the target is the file name expected in the folder. It can
    // differ from the --output given, as when "out" becomes "out.CTA".
    QTest::addColumn<QString>("target"); // "-" for standard output
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QStringList>("environment");

    // The byte-exact fixtures the exports must equal, one for each format.
    const QByteArray gll = defaultGllText();
    const QByteArray catt = defaultCattText();
    // The format comes from the extension, in either case for CATT-CTA: ".CTA" and ".cta" both
    // give the CATT text.
    QTest::newRow(".xglc") << QStringList{"--output", "out.xglc"} << "out.xglc" << gll << kNoLines;
    QTest::newRow(".CTA") << QStringList{"--output", "out.CTA"} << "out.CTA" << catt << kNoLines;
    QTest::newRow(".cta") << QStringList{"--output", "out.cta"} << "out.cta" << catt << kNoLines;
    // A plain name gets the format's extension, as the window gives it.
    QTest::newRow("--format catt, a plain name")
        << QStringList{"--format", "catt", "--output", "out"} << "out.CTA" << catt << kNoLines;
    // "--format=ease" with "--output=out": the joined form, and a plain name that gains ".xglc".
    QTest::newRow("--format ease, a plain name")
        << QStringList{"--format=ease", "--output=out"} << "out.xglc" << gll << kNoLines;
    // An explicit --format keeps an unknown extension as it is. Without --format, the same name is
    // refused (see "unknown extension" in badInput_data).
    QTest::newRow("--format, another extension")
        << QStringList{"--format", "ease", "--output", "out.txt"} << "out.txt" << gll << kNoLines;
    QTest::newRow("all four values given")
        << QStringList{"--model", "KR330M",    "--focal-min", "0",        "--focal-max",
                       "100",     "--balance", "0",           "--output", "out.xglc"}
        << "out.xglc" << gll << kNoLines;
    // Model code 1 is KR330M, the default model, so the export equals the default fixture.
    QTest::newRow("model by code")
        << QStringList{"--model", "1", "--output", "out.xglc"} << "out.xglc" << gll << kNoLines;
    // Model names match in any case. Compare "format in capitals", where "EASE" for --format is
    // refused.
    QTest::newRow("model in lower case")
        << QStringList{"--model", "kr330m", "--output", "o.cta"} << "o.cta" << catt << kNoLines;
    QTest::newRow("standard output, ease")
        << QStringList{"--format", "ease", "--output", "-"} << "-" << gll << kNoLines;
    QTest::newRow("standard output, catt")
        << QStringList{"--format", "catt", "--output", "-"} << "-" << catt << kNoLines;
    // The child runs under a locale with a decimal comma. The export must still equal the fixture,
    // so numbers are written and read with points whatever the locale.
    QTest::newRow("decimal-comma locale, GLL")
        << QStringList{"--output", "out.xglc", "--balance", "0.0"} << "out.xglc" << gll
        << QStringList{"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"};
    QTest::newRow("decimal-comma locale, CATT-CTA")
        << QStringList{"--format", "catt", "--output", "-"} << "-" << catt
        << QStringList{"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"};
}

void TestExportCli::defaultExport()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, target);
    QFETCH(QByteArray, expected);
    QFETCH(QStringList, environment);
    // The locale check applies only to rows that set one. The DecimalCommaLocale object lives only
    // inside this block.
    if (!environment.isEmpty()) {
        DecimalCommaLocale german;
        VERIFY_DECIMAL_COMMA(german);
    }

    // The row's environment goes only to the child. This process's locale is not changed for the
    // comparison.
    const Outcome run = runExporter(arguments, {work, environment, QString(), 0});
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.standardError, QByteArray());
    QCOMPARE(run.exitCode, 0);
    // Writing to standard output must leave the folder empty, and no stray file may be named "-".
    if (target == "-") {
        QCOMPARE(run.standardOutput, expected);
        QCOMPARE(entriesOf(work), QStringList());
    } else {
        // A file export prints nothing, and the folder holds exactly the one file named.
        QCOMPARE(run.standardOutput, QByteArray());
        QCOMPARE(contentOf(work + "/" + target), expected);
        QCOMPARE(entriesOf(work), QStringList(target));
    }
}

// Without --output the name is today's date followed by "-Velarix_MODEL_custom" and the format's
// extension, written to the current folder, which is the working directory set by runExporter.
void TestExportCli::defaultNameInCurrentFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("no options") << QStringList() << today() + "-Velarix_KR330M_custom.xglc"
                                << defaultGllText();
    QTest::newRow("catt") << QStringList{"--format=catt"} << today() + "-Velarix_KR330M_custom.CTA"
                          << defaultCattText();
    // An empty expected value means no fixture exists for KR560M. Only the file's size is checked
    // for that row.
    QTest::newRow("another model") << QStringList{"--model=KR560M", "--format=ease"}
                                   << today() + "-Velarix_KR560M_custom.xglc" << QByteArray();
}

void TestExportCli::defaultNameInCurrentFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    QFETCH(QByteArray, expected);
    // The scratch folder is the child's working directory, so "current folder" here is work.
    const Outcome run = runExporter(arguments, {work, {}, QString(), 0});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(entriesOf(work), QStringList(name));
    // Either the bytes equal a fixture, or, for the row without one, the size equals the figure
    // below.
    if (!expected.isEmpty())
        QCOMPARE(contentOf(work + "/" + name), expected);
    else
        QCOMPARE(contentOf(work + "/" + name).size(), 80776);
}

void TestExportCli::bothOptionSyntaxes()
{
    // "--balance" "-0.5" as two words: a value that starts with a dash must still be taken as the
    // value of the option before it, not as an option.
    const Outcome separate =
        runExporter({"--model", "KR470T", "--focal-min", "10", "--focal-max", "60", "--balance",
                     "-0.5", "--format", "catt", "--output", "-"},
                    {work, {}, QString(), 0});
    // Every option in the "--name=value" form. Both forms must give identical output.
    const Outcome joined = runExporter({"--model=KR470T", "--focal-min=10", "--focal-max=60",
                                        "--balance=-0.5", "--format=catt", "--output=-"},
                                       {work, {}, QString(), 0});
    QCOMPARE(separate.exitCode, 0);
    QCOMPARE(joined.exitCode, 0);
    // The CATT description line proves the values were taken as given: KR470T, focal 10-60,
    // balance written with two decimals.
    QVERIFY(separate.standardOutput.contains(
        "DESCRIPTION = \"Velarix model: KR470T, Focal 10-60, Bal: -0.50\"\r\n"));
    // Byte equality of the two outputs proves the two syntaxes parse to the same state.
    QCOMPARE(joined.standardOutput, separate.standardOutput);
}

// Values outside a range or finer than its step are adjusted, not refused. One line on standard
// error reports each value that changed, and the export carries the adjusted value.
void TestExportCli::adjustedValues_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<QByteArray>("gains");        // the three GaindB_Ch values
    QTest::addColumn<QList<double>>("requested"); // focal min, focal max, balance

    // Focal min is limited to 25: 30 becomes 25.
    QTest::newRow("focal min above 25")
        << QStringList{"--focal-min", "30"}
        << QByteArray("velarix-export: --focal-min 30 adjusted to 25\n")
        << QByteArray("Focal 25-100, Bal: 0.00") << QByteArray("-6.02 0.00 0.00")
        << QList<double>{30, 100, 0};
    // The row expects a negative focal min to become 25 as well, not 0.
    QTest::newRow("negative focal min")
        << QStringList{"--focal-min", "-5"}
        << QByteArray("velarix-export: --focal-min -5 adjusted to 25\n")
        << QByteArray("Focal 25-100, Bal: 0.00") << QByteArray("-6.02 0.00 0.00")
        << QList<double>{-5, 100, 0};
    // Whole percents, with half rounding up: 12.5 becomes 13.
    QTest::newRow("focal min rounded")
        << QStringList{"--focal-min=12.5"}
        << QByteArray("velarix-export: --focal-min 12.5 adjusted to 13\n")
        << QByteArray("Focal 13-100, Bal: 0.00") << QByteArray("-2.62 0.00 0.00")
        << QList<double>{12.5, 100, 0};
    // Focal max is at least 50: 40 becomes 50.
    QTest::newRow("focal max below 50")
        << QStringList{"--focal-max", "40"}
        << QByteArray("velarix-export: --focal-max 40 adjusted to 50\n")
        << QByteArray("Focal 0-50, Bal: 0.00") << QByteArray("0.00 0.00 -30.01")
        << QList<double>{0, 40, 0};
    // Balance keeps two decimals: 0.125 becomes 0.13.
    QTest::newRow("balance rounded")
        << QStringList{"--balance", "0.125"}
        << QByteArray("velarix-export: --balance 0.125 adjusted to 0.13\n")
        << QByteArray("Focal 0-100, Bal: 0.13") << QByteArray("-0.39 0.00 0.39")
        << QList<double>{0, 100, 0.125};
    // Two adjusted values give two lines, in the order the options were given.
    QTest::newRow("two values") << QStringList{"--focal-min", "26", "--focal-max", "49.4"}
                                << QByteArray("velarix-export: --focal-min 26 adjusted to 25\n"
                                              "velarix-export: --focal-max 49.4 adjusted to 50\n")
                                << QByteArray("Focal 25-50, Bal: 0.00")
                                << QByteArray("-6.02 0.00 -30.01") << QList<double>{26, 49.4, 0};
    // A balance that rounds to zero is described as the window shows it: 0.00, never -0.00.
    QTest::newRow("balance -0") << QStringList{"--balance", "-0"} << QByteArray()
                                << QByteArray("Focal 0-100, Bal: 0.00")
                                << QByteArray("0.00 0.00 0.00") << QList<double>{0, 100, -0.0};
    // A balance of -0.004 rounds to zero. It is reported as adjusted to 0 and described as 0.00.
    QTest::newRow("balance rounded to zero from below")
        << QStringList{"--balance", "-0.004"}
        << QByteArray("velarix-export: --balance -0.004 adjusted to 0\n")
        << QByteArray("Focal 0-100, Bal: 0.00") << QByteArray("0.00 0.00 0.00")
        << QList<double>{0, 100, -0.004};
    // Values already in range and on their step print no message at all, and standard error stays
    // empty.
    QTest::newRow("accepted as given")
        << QStringList{"--focal-min", "20", "--balance", "-1"} << QByteArray()
        << QByteArray("Focal 20-100, Bal: -1.00") << QByteArray("1.56 0.00 -6.00")
        << QList<double>{20, 100, -1};
}

// Runs the exporter with the row's values and checks the adjustment message and the CATT text. It
// then checks that the whole file equals what the library's controller writes after being given
// the same raw values.
void TestExportCli::adjustedValues()
{
    QFETCH(QStringList, values);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, description);
    QFETCH(QByteArray, gains);

    // The ".CTA" name picks the CATT format, whose DESCRIPTION and FLOATS block carry the accepted
    // state.
    const Outcome run =
        runExporter(values + QStringList{"--output", "column.CTA"}, {work, {}, QString(), 0});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, message);
    const QByteArray text = contentOf(work + "/column.CTA");
    // The description names the model and the accepted range and balance, such as "Focal 25-100,
    // Bal: 0.00".
    QVERIFY(text.contains("DESCRIPTION = \"Velarix model: KR330M, " + description + "\"\r\n"));
    const QList<QByteArray> gain = gains.split(' ');
    // The three channel gains must appear as a block in this exact form, with CR LF line ends and
    // a blank line after.
    QVERIFY(text.contains("\r\nFLOATS\r\n\tGaindB_Ch1 = " + gain[0] + "\r\n\tGaindB_Ch2 = " +
                          gain[1] + "\r\n\tGaindB_Ch3 = " + gain[2] + "\r\n\r\n"));

    // The same bytes as the program's own writer after a user set the same values.
    QFETCH(QList<double>, requested);
    // Model 1 is KR330M, the exporter's default. The controller gets the raw requested values,
    // such as 30 or -0.004, so it makes the same adjustments itself.
    Velarix controller;
    controller.updateModel(1);
    controller.updateFocalMin(requested[0]);
    controller.updateFocalMax(requested[1]);
    controller.updateSpatialBalance(requested[2]);
    // A zero-filled buffer of 100000 bytes for the writer. The comparison holds only while the
    // CATT text is shorter than that.
    QByteArray program(100000, '\0');
    controller.createCattContentFile(program.data());
    // Building the array from constData stops at the first NUL. So the compare sees the text as a
    // C string, up to where the writer ended it.
    QCOMPARE(text, QByteArray(program.constData()));
}

// Each refused run must exit with status 2 and print one line on standard error and nothing on
// standard output. It must also leave the folder as it was.
void TestExportCli::badInput_data()
{
    // Each row names the refusal it must reach (after "velarix-export: "): a row that passed
    // through an earlier check would show another message.
    QTest::addColumn<QStringList>("arguments");
    // A non-empty design is written to in.velarix before the run. It is counted in the "before"
    // listing, so it must still be there, unchanged in name, afterwards.
    QTest::addColumn<QByteArray>("design"); // written to in.velarix first, when not empty
    QTest::addColumn<QString>("message");
    // Nearly every row asks for an export and a log. The refusal must therefore come before
    // anything is written; writing the log after a failed run would show up as a new file.
    const QStringList writes{"--output", "out.xglc", "--log", "log.txt"};
    const QByteArray none;
    // The model codes 0 to 5 follow the order of the names here. The tests rely on it: 1 is
    // KR330M, 2 KR330T, 4 KR470T, 5 KR560M.
    const QString models = " (KR210M, KR330M, KR330T, KR470M, KR470T, KR560M or a code 0 to 5)";
    const QString noFormat = "cannot tell the format of '%1' from its extension (.xglc or .cta); "
                             "use --format ease|catt";
    const QString notFinite = "%1 needs a finite number, not '%2'";
    const QString outside = "%1 must lie between %2 and %3, not '%4'";
    const QString withAll = "--all writes every model in both formats; it cannot be combined "
                            "with %1";
    QTest::newRow("unknown model")
        << QStringList{"--model", "KR999"} + writes << none << "unknown model 'KR999'" + models;
    // Codes outside 0 to 5, including 6 and -1, are refused as unknown models.
    QTest::newRow("model code 6") << QStringList{"--model", "6"} + writes << none
                                  << "unknown model '6'" + models;
    QTest::newRow("model code -1")
        << QStringList{"--model=-1"} + writes << none << "unknown model '-1'" + models;
    // An empty value in the joined form is still a value. It is refused as the model '', not as a
    // missing value.
    QTest::newRow("empty model") << QStringList{"--model="} + writes << none
                                 << "unknown model ''" + models;
    QTest::newRow("empty focal min")
        << QStringList{"--focal-min", ""} + writes << none << notFinite.arg("--focal-min", "");
    QTest::newRow("focal min abc") << QStringList{"--focal-min", "abc"} + writes << none
                                   << notFinite.arg("--focal-min", "abc");
    QTest::newRow("focal min nan") << QStringList{"--focal-min", "nan"} + writes << none
                                   << notFinite.arg("--focal-min", "nan");
    QTest::newRow("focal max inf") << QStringList{"--focal-max", "inf"} + writes << none
                                   << notFinite.arg("--focal-max", "inf");
    QTest::newRow("focal max -inf")
        << QStringList{"--focal-max=-inf"} + writes << none << notFinite.arg("--focal-max", "-inf");
    // 1e999 overflows a double to infinity, so it is refused as not finite, like "inf".
    QTest::newRow("focal max 1e999") << QStringList{"--focal-max", "1e999"} + writes << none
                                     << notFinite.arg("--focal-max", "1e999");
    // A decimal comma is refused in every locale. Only points are read.
    QTest::newRow("decimal comma") << QStringList{"--focal-min", "12,5"} + writes << none
                                   << notFinite.arg("--focal-min", "12,5");
    QTest::newRow("balance nan") << QStringList{"--balance", "NaN"} + writes << none
                                 << notFinite.arg("--balance", "NaN");
    // Balance is refused above 1 and below -1, unlike the focal values, which are adjusted.
    QTest::newRow("balance above 1") << QStringList{"--balance", "1.01"} + writes << none
                                     << outside.arg("--balance", "-1", "1", "1.01");
    QTest::newRow("balance below -1") << QStringList{"--balance=-1.5"} + writes << none
                                      << outside.arg("--balance", "-1", "1", "-1.5");
    QTest::newRow("unknown format")
        << QStringList{"--format", "xml"} + writes << none << "unknown format 'xml' (ease or catt)";
    QTest::newRow("format in capitals") << QStringList{"--format", "EASE"} + writes << none
                                        << "unknown format 'EASE' (ease or catt)";
    QTest::newRow("unknown extension") << QStringList{"--output", "out.txt", "--log", "log.txt"}
                                       << none << noFormat.arg("out.txt");
    QTest::newRow("no extension") << QStringList{"--output", "out"} << none << noFormat.arg("out");
    QTest::newRow("empty output") << QStringList{"--output="} << none
                                  << "--output needs a file name or -";
    QTest::newRow("unknown option")
        << QStringList{"--colour", "red"} + writes << none << "Unknown option 'colour'.";
    QTest::newRow("missing value")
        << writes + QStringList{"--balance"} << none << "Missing value after '--balance'.";
    QTest::newRow("stray argument")
        << writes + QStringList{"KR330M"} << none << "unexpected argument 'KR330M'";
    // --all writes every model in both formats. Each option that would pick one file or one model
    // clashes with it.
    QTest::newRow("--all with --output")
        << QStringList{"--all", ".", "--output", "out.xglc"} << none << withAll.arg("--output");
    QTest::newRow("--all with --model")
        << QStringList{"--all", ".", "--model", "KR330M"} << none << withAll.arg("--model");
    // Values that were accepted earlier do not save a run: a later value out of range still
    // refuses everything.
    QTest::newRow("valid values, then a bad one")
        << QStringList{"--model", "KR470M", "--focal-min", "10", "--balance", "2"} + writes << none
        << outside.arg("--balance", "-1", "1", "2");

    // The coverage rows ask for the coverage files and a log, so every refusal must come before
    // these are written.
    const QStringList coverage{"--coverage", "col", "--log", "log.txt"};
    // Mounting height runs from 0.5 to 10 and listening height from 0 to 10. Both ends are
    // inclusive, as coverageFiles_data shows with 0.5 and 0.
    QTest::newRow("mount height below 0.5")
        << QStringList{"--mount-height", "0.49"} + coverage << none
        << outside.arg("--mount-height", "0.5", "10", "0.49");
    QTest::newRow("mount height above 10") << QStringList{"--mount-height=10.01"} + coverage << none
                                           << outside.arg("--mount-height", "0.5", "10", "10.01");
    QTest::newRow("mount height nan") << QStringList{"--mount-height", "nan"} + coverage << none
                                      << notFinite.arg("--mount-height", "nan");
    QTest::newRow("mount height inf") << QStringList{"--mount-height", "inf"} + coverage << none
                                      << notFinite.arg("--mount-height", "inf");
    QTest::newRow("mount height in words") << QStringList{"--mount-height", "high"} + coverage
                                           << none << notFinite.arg("--mount-height", "high");
    QTest::newRow("mount height, decimal comma") << QStringList{"--mount-height", "2,5"} + coverage
                                                 << none << notFinite.arg("--mount-height", "2,5");
    QTest::newRow("listener height negative")
        << QStringList{"--listener-height=-0.1"} + coverage << none
        << outside.arg("--listener-height", "0", "10", "-0.1");
    QTest::newRow("listener height above 10")
        << QStringList{"--listener-height", "10.5"} + coverage << none
        << outside.arg("--listener-height", "0", "10", "10.5");
    QTest::newRow("listener height -inf") << QStringList{"--listener-height=-inf"} + coverage
                                          << none << notFinite.arg("--listener-height", "-inf");
    QTest::newRow("empty listener height") << QStringList{"--listener-height="} + coverage << none
                                           << notFinite.arg("--listener-height", "");
    // The heights matter only to the commands named in the message. With a plain export they are
    // refused, not ignored.
    QTest::newRow("mount height without --coverage")
        << QStringList{"--mount-height", "3"} + writes << none
        << "--mount-height applies only to --coverage, --fit, --assess and --save-design";
    QTest::newRow("listener height without --coverage")
        << QStringList{"--listener-height", "1"} + writes << none
        << "--listener-height applies only to --coverage, --fit, --assess and --save-design";
    QTest::newRow("empty coverage prefix")
        << QStringList{"--coverage="} + writes << none << "--coverage needs a file name prefix";
    // "-" would mean standard output, which cannot hold several files, so it is refused as a
    // prefix.
    QTest::newRow("coverage to standard output")
        << QStringList{"--coverage", "-"} + writes << none
        << "--coverage writes three files and needs a file name prefix, not -";
    // --format without --output, next to --coverage, is refused. The export then has no file to go
    // to.
    QTest::newRow("--coverage with --format only")
        << QStringList{"--format", "catt"} + coverage << none
        << "with --coverage the export is written only to --output; --format needs --output too";
    QTest::newRow("--all with --coverage")
        << QStringList{"--all", ".", "--coverage", "col"} << none << withAll.arg("--coverage");
    QTest::newRow("coverage, then an unknown model")
        << QStringList{"--model", "KR999"} + coverage << none << "unknown model 'KR999'" + models;

    // Designs: read whole before anything is written, and held to what the window can reach.
    const QStringList design{"--design", "in.velarix"};
    // The reader's message includes the system's reason, here that the file does not exist.
    QTest::newRow("missing design") << QStringList{"--design", "none.velarix"} + writes << none
                                    << "--design none.velarix: cannot read: No such file or "
                                       "directory";
    QTest::newRow("empty design name")
        << QStringList{"--design="} + writes << none << "--design needs a file name";
    // The JSON parser's own error and offset are passed through after the design's name.
    QTest::newRow("design that is not JSON")
        << design + writes << QByteArray("model=KR470T\n")
        << "--design in.velarix: not JSON: illegal value at offset 1";
    // Each malformed design replaces an exact substring of kStageLeft. A change to that string's
    // spacing would make replace find nothing, and the row would then test a valid design.
    QTest::newRow("design without focalMax")
        << design + writes << QByteArray(kStageLeft).replace("\"focalMax\": 80,", "")
        << "--design in.velarix: \"focalMax\" is missing";
    QTest::newRow("design of an unknown model")
        << design + writes << QByteArray(kStageLeft).replace("KR470T", "KR999")
        << "--design in.velarix: unknown model \"KR999\"";
    // A key given twice is refused, rather than taking one of the two values.
    QTest::newRow("design with a key twice")
        << design + writes
        << QByteArray(kStageLeft)
               .replace("\"model\": \"KR470T\",", "\"model\": \"KR470T\", \"model\": \"KR210M\",")
        << "--design in.velarix: key \"model\" appears twice";
    QTest::newRow("design balance above 1")
        << design + writes << QByteArray(kStageLeft).replace("-0.25", "1.5")
        << "--design in.velarix: \"balance\" must lie between -1 and 1, not 1.5";
    QTest::newRow("design mounting height above 10")
        << design + coverage
        << QByteArray(kStageLeft).replace("\"mountingHeight\": 2.5", "\"mountingHeight\": 12")
        << "--design in.velarix: \"mountingHeight\" must lie between 0.5 and 10, not 12";
    // The design itself is valid, so the message is the option's range check. Options are checked
    // just as they are without a design.
    QTest::newRow("design, then a bad option")
        << design + QStringList{"--balance", "2"} + writes << QByteArray(kStageLeft)
        << outside.arg("--balance", "-1", "1", "2");
    // A name whose extension belongs to the other format is refused. "another extension" above
    // shows that a name of neither format is kept.
    QTest::newRow("--format ease, a CATT-CTA name")
        << QStringList{"--format", "ease", "--output", "x.CTA"} << none
        << "--output x.CTA has the extension of a CATT-CTA file (.CTA), not of an EASE file "
           "(.xglc)";
    // The extension is read in any case: "x.XGLC" is known as an EASE name. The path prefix "sub/"
    // is kept in the message.
    QTest::newRow("--format catt, an EASE name")
        << QStringList{"--format", "catt", "--output", "sub/x.XGLC"} << none
        << "--output sub/x.XGLC has the extension of an EASE file (.xglc), not of a CATT-CTA file "
           "(.CTA)";
    // The controller accepts a focal max of 102 for an export, but a saved design must stay within
    // 100, the most the window can show.
    QTest::newRow("design of a focal range end the window cannot show")
        << QStringList{"--focal-max", "102", "--save-design", "d.velarix"} + writes << none
        << "--save-design keeps a focal range end of at most 100, which the window can show; not "
           "'102'";
    // The audience zone in a design gets the same 1 m to 40 m check as the --near and --far
    // options.
    QTest::newRow("design with a zone that cannot be")
        << design + writes << QByteArray(kStageLeft).replace("\"near\": 3", "\"near\": 0.5")
        << "--design in.velarix: \"audience\": the audience zone must lie from 1 m to 40 m in "
           "front of the column";
    QTest::newRow("--save-design with --all")
        << QStringList{"--all", ".", "--save-design", "d.velarix"} << none
        << withAll.arg("--save-design");
    QTest::newRow("empty design to save")
        << QStringList{"--save-design="} + writes << none << "--save-design needs a file name";
    QTest::newRow("design to standard output")
        << QStringList{"--save-design", "-"} + writes << none
        << "--save-design writes a file and needs its name, not -";
    // "./out.xglc" and "out.xglc" name the same file. The clash is found from the file each path
    // names, not by comparing the strings.
    QTest::newRow("design in the export's file")
        << QStringList{"--output", "out.xglc", "--save-design", "./out.xglc"} << none
        << "--save-design ./out.xglc names the file of the export out.xglc; the design needs a "
           "file of its own";
    // The coverage file names made from the prefix count as export files for this check.
    QTest::newRow("design in a coverage file")
        << QStringList{"--coverage", "col", "--save-design", "col_steps.csv"} << none
        << "--save-design col_steps.csv names the file of the export col_steps.csv; the design "
           "needs a file of its own";
    // The log may not share the design's file either.
    QTest::newRow("log in the design's file")
        << QStringList{"--save-design", "d.velarix", "--log", "d.velarix"} << none
        << "--log d.velarix names the file of the design d.velarix; the log needs a file of its "
           "own";
    QTest::newRow("notes without --save-design") << QStringList{"--notes", "Stage left"} + writes
                                                 << none << "--notes applies only to --save-design";
    // A design's room: refused with the design reader's own line, and the room options over it.
    for (const MalformedRoomDesign &variant : kMalformedRoomDesigns)
        QTest::newRow(qPrintable(QStringLiteral("design: ") + QLatin1String(variant.name)))
            << design + writes << malformedRoomDesign(variant)
            << "--design in.velarix: " + QString::fromUtf8(variant.message);
    // A room option over a design counts as used only by a command that works with the room. With
    // only an export, --rt is refused.
    QTest::newRow("room option over a design, for nothing")
        << design + QStringList{"--rt", "1.2"} + writes << QByteArray(kStageLeftInARoom)
        << "--rt applies only to --fit, --assess, --coverage and --save-design";
    QTest::newRow("objective over a design, for nothing")
        << design + QStringList{"--objective", "spread"} + writes << QByteArray(kStageLeftInARoom)
        << "--objective applies only to --fit";
    // A room size given as an option replaces the design's, and the column check then runs against
    // the new ceiling.
    QTest::newRow("room size over a design's, too low for the column")
        << design + QStringList{"--assess", "--room", "30,20,4.5"} << QByteArray(kStageLeftInARoom)
        << "the column (up to 4.94 m) does not fit under the ceiling (4.5 m)";
    // The design's audience key is removed. Its room can then give no STI, so --assess is refused.
    QTest::newRow("a design's room assessed without a zone")
        << design + QStringList{"--assess"}
        << QByteArray(kStageLeftInARoom)
               .replace(R"("audience": {"near": 3, "far": 25, "farListeningHeight": 1.2},)", "")
        << "the room's STI needs an audience zone: --near and --far (or a design with one)";
    // Changing a zoneless design's room and saving it is refused too, with the same message as
    // --assess.
    QTest::newRow("a design's room without a zone, changed")
        << design + QStringList{"--rt", "25", "--save-design", "d.velarix"}
        << QByteArray(kStageLeftInARoom)
               .replace(R"("audience": {"near": 3, "far": 25, "farListeningHeight": 1.2},)", "")
        << "the room's STI needs an audience zone: --near and --far (or a design with one)";

    // --identify only reads.
    const QString readsOnly =
        "--identify reads an export and writes nothing; it cannot be combined with %1";
    // --identify only reads a file. Every option that writes, or that sets a state, is refused
    // next to it.
    QTest::newRow("--identify with --model")
        << QStringList{"--identify", "x.xglc", "--model", "KR330M"} << none
        << readsOnly.arg("--model");
    QTest::newRow("--identify with --output")
        << QStringList{"--output", "out.xglc", "--identify", "x.xglc"} << none
        << readsOnly.arg("--output");
    QTest::newRow("--identify with --design")
        << design + QStringList{"--identify", "x.xglc"} << QByteArray(kStageLeft)
        << readsOnly.arg("--design");
    QTest::newRow("--identify with --save-design")
        << QStringList{"--identify", "x.xglc", "--save-design", "d.velarix"} << none
        << readsOnly.arg("--save-design");
    // An empty file name after --identify= is refused before any file is read.
    QTest::newRow("empty --identify")
        << QStringList{"--identify="} << none << "--identify needs a file name";

    // The audience zone and the fit: refused before any work.
    const QStringList zone{"--near", "3", "--far", "25"};
    // These rows refuse a fit before it starts, so no slow search runs for input that is refused.
    const QString fitChooses =
        "--fit chooses the focal range and balance itself; it cannot be combined with %1";
    // A fit needs both ends of a zone, from options or from a design.
    QTest::newRow("fit without a zone")
        << QStringList{"--fit"} << none
        << "--fit needs an audience zone: --near and --far (or a design with one)";
    QTest::newRow("near without far") << QStringList{"--fit", "--near", "3"} << none
                                      << "an audience zone needs both --near and --far";
    QTest::newRow("near at far") << QStringList{"--fit", "--near", "25", "--far", "25"} << none
                                 << "the near distance must be less than the far distance";
    QTest::newRow("far beyond 40") << QStringList{"--fit", "--near", "3", "--far", "40.1"} << none
                                   << "the audience zone must lie from 1 m to 40 m in front of "
                                      "the column";
    QTest::newRow("near below 1") << QStringList{"--fit", "--near", "0.9", "--far", "10"} << none
                                  << "the audience zone must lie from 1 m to 40 m in front of "
                                     "the column";
    QTest::newRow("far ears above 10")
        << QStringList{"--fit", "--far-listener-height", "10.5"} + zone << none
        << "listening heights must be from 0 m to 10 m";
    QTest::newRow("near not finite") << QStringList{"--fit", "--near", "nan", "--far", "25"} << none
                                     << notFinite.arg("--near", "nan");
    // Zone options given without a command that uses them are refused, not silently dropped.
    QTest::newRow("zone for nothing") << zone + writes << none
                                      << "the audience zone (--near, --far, "
                                         "--far-listener-height) applies only to --fit, "
                                         "--assess, --coverage and --save-design";
    QTest::newRow("fit with a balance")
        << QStringList{"--fit", "--balance", "0.5"} + zone << none << fitChooses.arg("--balance");
    QTest::newRow("fit with --all")
        << QStringList{"--fit", "--all", "."} + zone << none << withAll.arg("--fit");
    // The fit's table goes to standard output, so the export needs a real file name.
    QTest::newRow("fit to standard output")
        << QStringList{"--fit", "--output", "-"} + zone << none
        << "--fit prints its table on standard output; --output needs a file name";
    // "any" fits every model, and an export or coverage files need exactly one model.
    QTest::newRow("any model with an output")
        << QStringList{"--fit", "--model", "any", "--output", "out.xglc"} + zone << none
        << "--model any fits every model; --output needs one model";
    QTest::newRow("any model with coverage")
        << QStringList{"--fit", "--model", "any", "--coverage", "col"} + zone << none
        << "--model any fits every model; --coverage needs one model";
    QTest::newRow("any model without a fit")
        << QStringList{"--model", "any"} + writes << none << "--model any applies only to --fit";
    // The zone file "col_zone.csv" made from the prefix counts as an export file, so the log may
    // not take its name.
    QTest::newRow("zone file in the log's place")
        << QStringList{"--coverage", "col", "--log", "col_zone.csv"} + zone << none
        << "--log col_zone.csv names the file of the export col_zone.csv; the log needs a file "
           "of its own";

    // The room: lists of the right length, values in range, the zone and the column inside it,
    // and the options that need it.
    const QStringList fit = QStringList{"--fit", "--model", "KR560M"} + zone + writes;
    // A valid room, completed by the rows that add noise, speech level or an objective.
    const QStringList room{"--room", "30,20,12", "--rt", "2.5"};
    // A room is exactly three numbers, and an empty field counts as missing.
    QTest::newRow("room of two numbers")
        << fit + QStringList{"--room", "30,20", "--rt", "2"} << none
        << "--room needs three numbers LENGTH,WIDTH,HEIGHT, not '30,20'";
    QTest::newRow("room with a blank")
        << fit + QStringList{"--room", "30,,12", "--rt", "2"} << none
        << "--room needs three numbers LENGTH,WIDTH,HEIGHT, not '30,,12'";
    // The reverberation time is one value for every band or seven, one per octave from 125 Hz to 8
    // kHz. Two values are refused.
    QTest::newRow("two reverberation times")
        << fit + QStringList{"--room", "30,20,12", "--rt", "2,3"} << none
        << "--rt needs one reverberation time or seven (125 Hz to 8 kHz), not '2,3'";
    // Noise levels have no single-value form: exactly seven are needed.
    QTest::newRow("six noise levels")
        << fit + room + QStringList{"--noise", "40,40,40,40,40,40"} << none
        << "--noise needs seven levels (125 Hz to 8 kHz), not "
           "'40,40,40,40,40,40'";
    // A room size is refused without a reverberation time.
    QTest::newRow("room without --rt") << fit + QStringList{"--room", "30,20,12"} << none
                                       << "--room needs --rt, the reverberation time";
    QTest::newRow("room too high") << fit + QStringList{"--room", "30,20,31", "--rt", "2"} << none
                                   << "the room must be 2 m to 100 m long and wide and 2.5 m to "
                                      "30 m high";
    QTest::newRow("reverberation above 20")
        << fit + QStringList{"--room", "30,20,12", "--rt", "2,2,2,2,2,2,21"} << none
        << "reverberation times must be from 0.1 s to 20 s";
    QTest::newRow("noise above 120") << fit + room + QStringList{"--noise", "40,40,40,40,40,40,121"}
                                     << none << "noise levels must be from 0 dB to 120 dB";
    QTest::newRow("speech level below 40")
        << fit + room + QStringList{"--speech-level", "39"} << none
        << "the speech level must be from 40 dB(A) to 110 dB(A)";
    QTest::newRow("speech level not finite") << fit + room + QStringList{"--speech-level", "inf"}
                                             << none << notFinite.arg("--speech-level", "inf");
    // The zone's far end at 25 m lies past a room 20 m long.
    QTest::newRow("zone beyond the rear wall")
        << fit + QStringList{"--room", "20,20,12", "--rt", "2"} << none
        << "the audience zone (to 25 m) must end inside the room (20 m long)";
    // Listeners 6 m up do not fit under a 5 m ceiling.
    QTest::newRow("ears above the ceiling")
        << QStringList{"--fit", "--model", "KR210M", "--near",
                       "3",     "--far",   "25",     "--far-listener-height",
                       "6"} +
               QStringList{"--room", "30,20,5", "--rt", "2"}
        << none << "the listeners' ears must be below the ceiling (5 m)";
    // The column's top is checked against the ceiling. The message gives the height the column can
    // reach.
    QTest::newRow("column above the ceiling")
        << fit + QStringList{"--room", "30,20,6", "--rt", "2"} << none
        << "the column (up to 6.55 m) does not fit under the ceiling (6 m)";
    // With --model any every model is checked, and the one that does not fit is named in
    // parentheses.
    QTest::newRow("one of the models above the ceiling")
        << QStringList{"--fit", "--model", "any"} + zone +
               QStringList{"--room", "30,20,6", "--rt", "2"}
        << none << "the column (up to 6.55 m) does not fit under the ceiling (6 m) (KR560M)";
    // A reverberation time too short for the room's size is refused for the band it falls in, here
    // 500 Hz, the third band.
    QTest::newRow("reverberation too short")
        << fit + QStringList{"--room", "30,20,12", "--rt", "3,3,0.4,3,3,3,3"} << none
        << "reverberation time 0.4 s at 500 Hz is too short for a room of this size";
    QTest::newRow("room without a zone")
        << QStringList{"--coverage", "col"} + room << none
        << "the room's STI needs an audience zone: --near and --far (or a design with one)";
    // The room is refused with --save-design alone; it needs a fit, an assessment or coverage to
    // use it.
    QTest::newRow("room for nothing")
        << zone + room + QStringList{"--save-design", "d.velarix"} << none
        << "--room applies only to --fit, --assess and --coverage";
    // --rt and --max-spill without --room are refused with a message telling the user to add the
    // room.
    QTest::newRow("reverberation without a room")
        << fit + QStringList{"--rt", "2"} << none
        << "--rt describes the room; it needs --room and --rt";
    QTest::newRow("spill limit without a room")
        << fit + QStringList{"--max-spill", "0"} << none
        << "--max-spill describes the room; it needs --room and --rt";
    // The STI objective needs both a room and a zone.
    QTest::newRow("sti without a room")
        << fit + QStringList{"--objective", "sti"} << none
        << "--objective sti needs a room and an audience zone: --room, --rt, --near and --far";
    QTest::newRow("assess without a room")
        << QStringList{"--assess"} + zone << none
        << "--assess needs a room and an audience zone: --room, --rt, --near and --far";
    QTest::newRow("unknown objective") << fit + room + QStringList{"--objective", "level"} << none
                                       << "unknown objective 'level' (spread or sti)";
    QTest::newRow("objective without a fit")
        << QStringList{"--objective", "sti", "--coverage", "col"} + zone + room << none
        << "--objective applies only to --fit";
    // --assess evaluates the state given and --fit chooses one, so the two are refused together.
    QTest::newRow("assess with a fit") << fit + room + QStringList{"--assess"} << none
                                       << "--assess evaluates the state given; it cannot be "
                                          "combined with --fit";
    QTest::newRow("assess to standard output")
        << QStringList{"--assess", "--output", "-"} + zone + room << none
        << "--assess prints its table on standard output; --output needs a file name";
    QTest::newRow("assess with --all")
        << QStringList{"--assess", "--all", "."} + zone + room << none << withAll.arg("--assess");
    QTest::newRow("sti file in the log's place")
        << QStringList{"--coverage", "col", "--log", "col_sti.csv"} + zone + room << none
        << "--log col_sti.csv names the file of the export col_sti.csv; the log needs a file "
           "of its own";
}

// Runs the exporter with the row's arguments and checks the refusal: a normal exit with status 2,
// the message after the program's name, and nothing written.
void TestExportCli::badInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, design);
    QFETCH(QString, message);
    if (!design.isEmpty())
        QVERIFY(writeFile(work + "/in.velarix", design));
    // The listing is taken after the design was written, so the design must survive and no other
    // file may appear.
    const QStringList before = entriesOf(work);

    // Every run starts in the row's own empty scratch folder, made by init.
    const Outcome run = runExporter(arguments, {work, {}, QString(), 0});
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    // Status 2 is for refused input. The unwritable-target tests expect 1 for a write that failed.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromUtf8(run.standardError), "velarix-export: " + message + "\n");
    QCOMPARE(run.standardOutput, QByteArray());
    // Even the requested log must be missing. A refused run writes no file at all.
    QCOMPARE(entriesOf(work), before); // nothing written, not even the log
}

// The table on standard output: one row per model, smallest spread first, each the engine's fit
// of that model for the zone (the fit itself is proven against a brute-force search in the
// coverage tests); one model alone gives its row of that table.
void TestExportCli::fitPrintsTheBest()
{
    // The far listening height and the mounting height are given. The near and far ends, 3 and 25,
    // match the in-process zone below only if AudienceZone's defaults are those values.
    const QStringList zone{"--near",         "3", "--far", "25", "--far-listener-height", "2",
                           "--mount-height", "3"};
    // "--model any" fits every model and prints one row for each.
    const Outcome all =
        runExporter(QStringList{"--fit", "--model", "any"} + zone, {work, {}, QString(), 0});
    QCOMPARE(all.exitCode, 0);
    QCOMPARE(all.standardError, QByteArray());
    // The zone the expected table is computed from. Only the two given heights are set; every
    // other field keeps its default.
    AudienceZone expectedZone;
    expectedZone.farListeningHeight = 2;
    expectedZone.mountingHeight = 3;
    // The engine's fits computed inside this process. The command's table must list the same rows
    // in the same order.
    std::vector<AudienceFit> fits = fitAllModels(expectedZone);
    // Focal values are printed as whole numbers, and balance and spread with two decimals. The
    // header names the five columns.
    QByteArray expected = "model,focal_min,focal_max,balance,spread_db\n";
    for (const AudienceFit &fit : fits)
        expected += QByteArray(kArrayModels[fit.modelCode].name) + "," +
                    QByteArray::number(fit.focalMin) + "," + QByteArray::number(fit.focalMax) +
                    "," + QByteArray::number(fit.balance, 'f', 2) + "," +
                    QByteArray::number(fit.spreadDb, 'f', 2) + "\n";
    // The table must equal the engine's, byte for byte.
    QCOMPARE(all.standardOutput, expected);
    QCOMPARE(entriesOf(work), QStringList()); // a fit alone writes nothing

    // The lines of the full table. A run with one model must print the header and that model's
    // line.
    const QList<QByteArray> rows = expected.split('\n');
    for (const char *model : {"KR210M", "KR560M"}) {
        const Outcome one =
            runExporter(QStringList{"--fit", "--model", model} + zone, {work, {}, QString(), 0});
        QCOMPARE(one.exitCode, 0);
        // A row is found by its model name followed by a comma, so "KR210M," cannot also match a
        // longer model name.
        const auto row = std::find_if(rows.begin(), rows.end(), [model](const QByteArray &line) {
            return line.startsWith(QByteArray(model) + ",");
        });
        QVERIFY(row != rows.end());
        // The one-model table is the header line and that model's row, each ending in a line feed.
        QCOMPARE(one.standardOutput, rows.front() + "\n" + *row + "\n");
    }
}

// With one model the fitted state is written as if it had been typed: the export, the coverage
// files with the zone, and a design that holds the zone.
void TestExportCli::fitWritesTheFittedState()
{
    // A zone from 4 m to 18 m. The zone file has one line for each 0.1 m in that range.
    const QStringList zone{"--near", "4", "--far", "18"};
    // One fit that writes all three outputs at once: the export, the coverage files with the zone,
    // and a design.
    const Outcome fitted =
        runExporter(QStringList{"--fit", "--model", "KR470T", "--output", "fit.xglc", "--coverage",
                                "fit", "--save-design", "fit.velarix"} +
                        zone,
                    {work, {}, QString(), 0});
    QCOMPARE(fitted.exitCode, 0);
    QCOMPARE(fitted.standardError, QByteArray());
    // The second line of the output is the fitted row: model, focal min, focal max, balance and
    // spread.
    const QList<QByteArray> row = fitted.standardOutput.split('\n').value(1).split(',');
    QCOMPARE(row.size(), 5);
    QCOMPARE(row[0], QByteArray("KR470T"));

    // The printed values typed back as options. row[1] to row[3] are QByteArrays, which convert to
    // the argument strings.
    const Outcome typed = runExporter({"--model", "KR470T", "--focal-min", row[1], "--focal-max",
                                       row[2], "--balance", row[3], "--output", "typed.xglc"},
                                      {work, {}, QString(), 0});
    QCOMPARE(typed.exitCode, 0);
    // The same bytes prove that the fit exports exactly the state it printed. Balance is printed
    // with two decimals, so the fitted balance must survive that rounding.
    QCOMPARE(contentOf(work + "/fit.xglc"), contentOf(work + "/typed.xglc"));
    QVERIFY(QFile::exists(work + "/fit_zone.csv"));
    // A header plus 141 rows, one for each tenth of a metre from 4.0 to 18.0 inclusive.
    QCOMPARE(contentOf(work + "/fit_zone.csv").count('\n'), 1 + 141); // 4.0 to 18.0 m

    // The design reopens to the same state and zone: fitting it again finds the same row.
    const Outcome again =
        runExporter({"--fit", "--design", "fit.velarix"}, {work, {}, QString(), 0});
    QCOMPARE(again.exitCode, 0);
    // Fitting from the saved design gives the same table. So the design kept the model and the
    // zone the first fit used.
    QCOMPARE(again.standardOutput, fitted.standardOutput);
}

// --coverage with a zone adds the zone file, the same bytes as the window's "Save data".
void TestExportCli::coverageWithAZone()
{
    // Near 2.05 is off the 0.1 m grid. The far listening height and the listening height are given
    // as well.
    const Outcome run =
        runExporter({"--model", "KR330T", "--balance", "0.4", "--coverage", "z", "--near", "2.05",
                     "--far", "12", "--far-listener-height", "2.5", "--listener-height", "1"},
                    {work, {}, QString(), 0});
    QCOMPARE(run.exitCode, 0);
    // Model 2 is KR330T. The preview gets the same balance and listening height as the run, with
    // the default focal range and mounting height.
    CoveragePreview preview;
    preview.setModel(2);
    preview.setBalance(0.4);
    preview.setListeningHeight(1);
    // The zone built the way the window's preview builds it, from near, far and far listening
    // height.
    const AudienceZone zone = previewZone(preview, 2.05, 12, 2.5);
    // The zone text of the same preview, which the z_zone.csv the run wrote must equal.
    const QByteArray expected = bytesOf(coverageCsvTexts(preview, &zone).zone);
    QCOMPARE(contentOf(work + "/z_zone.csv"), expected);
    // Off-grid near end: the first row is the first grid distance inside the zone.
    QVERIFY2(expected.split('\n').value(1).startsWith("2.1,"), expected.left(80).constData());
}

// Each row makes one target impossible to write, and expects exit status 1 and the system's reason
// in the message.
void TestExportCli::unwritableTarget_data()
{
    // An empty set-up makes nothing. "folder" makes a folder named after the target. "file:NAME"
    // writes a short file at NAME.
    QTest::addColumn<QString>("setUp");  // what stands in the way
    QTest::addColumn<QString>("target"); // the file that cannot be written
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");
    // A limit in 512-byte blocks, applied through the shell, or 0 for none.
    QTest::addColumn<int>("fileSizeLimitBlocks");

    QTest::newRow("missing folder")
        << ""
        << "missing/out.xglc" << QStringList{"--output", "missing/out.xglc"}
        << "No such file or directory" << 0;
    // A folder already holds the export's name.
    QTest::newRow("a folder in its place") << "folder"
                                           << "out.xglc" << QStringList{"--output", "out.xglc"}
                                           << "Filename refers to a directory" << 0;
    // A file named "sub" stands where the path needs a folder.
    QTest::newRow("a file in the folder's place")
        << "file:sub"
        << "sub/out.cta" << QStringList{"--output", "sub/out.cta"} << "Not a directory" << 0;
    // 4 blocks allow 2048 bytes. The default GLL text is longer, since its "File length" offsets
    // already pass 2076, so the export cannot be completed over the existing short file.
    QTest::newRow("file size limit, existing file")
        << "file:out.xglc"
        << "out.xglc" << QStringList{"--output", "out.xglc"} << "File too large" << 4;
    // Standard output still gets its export, but the unwritable log fails the run with status 1.
    QTest::newRow("log in a missing folder")
        << ""
        << "missing/log.txt"
        << QStringList{"--format", "catt", "--output", "-", "--log", "missing/log.txt"}
        << "No such file or directory" << 0;
    // The first coverage file that cannot be written is the one named: col_steps.csv.
    QTest::newRow("coverage into a missing folder")
        << ""
        << "missing/col_steps.csv" << QStringList{"--coverage", "missing/col"}
        << "No such file or directory" << 0;
    // --all fails on its first file, KR210M's EASE export, since the folder is missing.
    QTest::newRow("--all into a missing folder")
        << ""
        << "missing/" + today() + "-Velarix_KR210M_custom.xglc" << QStringList{"--all", "missing"}
        << "No such file or directory" << 0;
}

// Sets up what blocks the target, runs the exporter, and checks the failed write: status 1, the
// system's reason, the folder unchanged, and an existing file left as it was.
void TestExportCli::unwritableTarget()
{
    QFETCH(QString, setUp);
    QFETCH(QString, target);
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    QFETCH(int, fileSizeLimitBlocks);

    // A file written earlier at the target. Its bytes must still be there after the failed run.
    const QByteArray existing = "an earlier file\r\n";
    if (setUp == "folder") {
        QVERIFY(QDir(work).mkdir(target));
    } else if (setUp.startsWith("file:")) {
        QFile file(work + "/" + setUp.mid(5));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(existing);
    }
    // Everything set up is in this listing. After the run it must be identical, with nothing
    // added.
    const QStringList before = entriesOf(work);

    const Outcome run = runExporter(arguments, {work, {}, QString(), fileSizeLimitBlocks});
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 1);
    // The reason is the system's text for the error, after the target as it was given on the
    // command line.
    QCOMPARE(QString::fromUtf8(run.standardError),
             QStringLiteral("velarix-export: cannot write %1: %2\n").arg(target, reason));
    QCOMPARE(entriesOf(work), before); // no temporary file left behind
    // An existing target keeps its old content, so an export that did not complete never replaced
    // it.
    if (setUp.startsWith("file:"))
        QCOMPARE(contentOf(work + "/" + setUp.mid(5)), existing);
}

void TestExportCli::standardOutputFull()
{
    // /dev/full accepts opening but fails every write with "No space left on device". An output
    // that appeared to succeed would therefore be caught.
    const Outcome run = runExporter({"--format", "ease", "--output", "-"},
                                    {work, {}, QStringLiteral("/dev/full"), 0});
    // A write to standard output that failed is a failed run, status 1, with its own message.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.standardError,
             QByteArray("velarix-export: cannot write to standard output: No space left on "
                        "device\n"));
}

void TestExportCli::logFile()
{
    // An export and a log. Neither goes to standard error, so the comparison below expects it
    // empty.
    const Outcome run =
        runExporter({"--output", "out.xglc", "--log", "run.log"}, {work, {}, QString(), 0});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, QByteArray()); // without --log nothing would show either

    // A new controller set to the four values in order, then the writer.
    const QStringList expected =
        QStringList{"Model changed to  KR330M  (code 1 )"} + parameterLines("0", "100", "0") +
        QStringList{"0 0 0", "0 0 0", "focalMin changed to : 0"} + parameterLines("0", "100", "0") +
        QStringList{"0 0 0", "focalMax changed to : 100"} + parameterLines("0", "100", "0") +
        QStringList{"0 0 0", "spatialBalance changed to : 0"} + parameterLines("0", "100", "0") +
        defaultFileLengthLines();
    // The first three offsets are fixed here, 1634 bytes apart. A change to the GLL layout shows
    // up here as well as in the full log.
    QCOMPARE(defaultFileLengthLines().mid(0, 3),
             QStringList({"File length:  2076", "File length:  3710", "File length:  5344"}));
    // The whole log must match, with a line feed after every line, the last included.
    QCOMPARE(QString::fromUtf8(contentOf(work + "/run.log")),
             expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // Writing the log leaves the export unchanged.
    QCOMPARE(contentOf(work + "/out.xglc"), defaultGllText());
}

void TestExportCli::logSharingAnExportFile_data()
{
    // The log is written last: in an export's file it would replace the export.
    QTest::addColumn<QStringList>("arguments");
    // The log path as it was given on the command line, as the message repeats it.
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("exportPath");
    // Without --output the export takes today's dated name, so a log given that name clashes with
    // it.
    const QString dated = today() + "-Velarix_KR330M_custom.xglc";
    // The same path twice: the log would replace the export.
    QTest::newRow("the same name")
        << QStringList{"--output", "out.xglc", "--log", "out.xglc"} << "out.xglc"
        << "out.xglc";
    // "./out.cta" and "out.cta" are one file, and the message shows each path as it was given.
    QTest::newRow("another spelling")
        << QStringList{"--output=out.cta", "--log", "./out.cta"} << "./out.cta"
        << "out.cta";
    QTest::newRow("the dated name") << QStringList{"--log", dated} << dated << dated;
    QTest::newRow("a coverage file")
        << QStringList{"--coverage", "cov", "--log", "cov_distance.csv"} << "cov_distance.csv"
        << "cov_distance.csv";
    // A file that --all would write inside "real". Every one of its files counts.
    QTest::newRow("one of --all's files")
        << QStringList{"--all", "real", "--log", "real/" + today() + "-Velarix_KR560M_custom.CTA"}
        << "real/" + today() + "-Velarix_KR560M_custom.CTA"
        << "real/" + today() + "-Velarix_KR560M_custom.CTA";
#if defined(Q_OS_UNIX)
    // "link" points to "real" (made in logSharingAnExportFile), so link/out.xglc and real/out.xglc
    // are one file. Only a check on the file itself, not on the path text, finds the clash.
    QTest::newRow("through a linked folder")
        << QStringList{"--output", "link/out.xglc", "--log", "real/out.xglc"} << "real/out.xglc"
        << "link/out.xglc";
#endif
}

// Each row names one file twice, once as the export and once as the log. The run must refuse with
// status 2, before it writes either.
void TestExportCli::logSharingAnExportFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, log);
    QFETCH(QString, exportPath);
    // "real" exists for the --all and symlink rows. Every row starts from it empty.
    QVERIFY(QDir(work).mkdir("real"));
#if defined(Q_OS_UNIX)
    // A symbolic link to "real", on Unix only, as the matching data row is.
    QVERIFY(QFile::link(work + "/real", work + "/link"));
#endif
    const QStringList before = entriesOf(work);

    const Outcome run = runExporter(arguments, {work, {}, QString(), 0});
    // Status 2: a clash is refused input, found before any writing.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromUtf8(run.standardError),
             QStringLiteral("velarix-export: --log %1 names the file of the export %2; the log "
                            "needs a file of its own\n")
                 .arg(log, exportPath));
    QCOMPARE(run.standardOutput, QByteArray());
    // Nothing is added to the folder or inside "real". The export is not written either, though it
    // comes before the log.
    QCOMPARE(entriesOf(work), before); // nothing written, not even the export
    QCOMPARE(entriesOf(work + "/real"), QStringList());
}

void TestExportCli::allModels()
{
    // --all writes into an existing folder. The "missing folder" row in unwritableTarget_data
    // shows that it does not create one.
    QVERIFY(QDir(work).mkdir("exports"));
    // The folder is given as a path relative to the working directory.
    const Outcome run = runExporter({"--all", "exports"}, {work, {}, QString(), 0});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, QByteArray());

    // The paths the run prints, in the order it writes them: for each model, the EASE file, then
    // the CATT file.
    QStringList written;
    QStringList names;
    // One entry per model, with the expected size of each of its two exports.
    for (const ExportSizes &sizes : kDefaultSizes) {
        // The same dated names as a single export without --output.
        const QString stem = today() + "-Velarix_" + sizes.name + "_custom.";
        written << "exports/" + stem + "xglc"
                << "exports/" + stem + "CTA";
        names << stem + "xglc" << stem + "CTA";
        // Each file is checked only by its size, except KR330M's, whose content is compared with
        // the fixtures below.
        QCOMPARE(contentOf(work + "/exports/" + stem + "xglc").size(), sizes.gllBytes);
        QCOMPARE(contentOf(work + "/exports/" + stem + "CTA").size(), sizes.cattBytes);
    }
    // Standard output lists the paths written, each under the folder name given, one per line.
    QCOMPARE(QString::fromUtf8(run.standardOutput),
             written.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // The listing is compared in sorted order, whatever order the files were written in.
    names.sort();
    QCOMPARE(entriesOf(work + "/exports"), names);
    QCOMPARE(contentOf(work + "/exports/" + today() + "-Velarix_KR330M_custom.xglc"),
             defaultGllText());
    QCOMPARE(contentOf(work + "/exports/" + today() + "-Velarix_KR330M_custom.CTA"),
             defaultCattText());
}

// Each row gives the arguments, the state the preview must be given for the same result, and the
// model's step count.
void TestExportCli::coverageFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CoverageState>("state");
    QTest::addColumn<int>("steps");
    // No arguments: KR330M at the default steering values, mounted at 2.5 m, listening at 1.2 m.
    QTest::newRow("defaults") << QStringList() << CoverageState{1, 0, 100, 0, 2.5, 1.2} << 3;
    // KR560M has six steps, so the steps file has six rows.
    QTest::newRow("steered six-step column")
        << QStringList{"--model",     "KR560M", "--focal-min", "10",
                       "--focal-max", "70",     "--balance",   "-0.35"}
        << CoverageState{5, 10, 70, -0.35, 2.5, 1.2} << 6;
    // A listening height of 0 is accepted.
    QTest::newRow("heights") << QStringList{"--model=KR210M", "--mount-height=6.75",
                                            "--listener-height=0"}
                             << CoverageState{0, 0, 100, 0, 6.75, 0} << 3;
    QTest::newRow("lowest and highest heights")
        << QStringList{"--mount-height", "0.5", "--listener-height", "3"}
        << CoverageState{1, 0, 100, 0, 0.5, 3} << 3;
    // The preview takes what the controller accepted: 30 % became 25 %, 0.125 became 0.13.
    QTest::newRow("adjusted values")
        << QStringList{"--model", "KR470T", "--focal-min", "30", "--balance", "0.125"}
        << CoverageState{4, 25, 100, 0.13, 2.5, 1.2} << 6;
}

// Runs the exporter with --coverage and compares each of the four files with the preview computed
// in this process. It also checks how many lines each file has.
void TestExportCli::coverageFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(CoverageState, state);
    QFETCH(int, steps);

    // Only the prefix "col" is given, so the files are written in the working folder as
    // col_NAME.csv.
    const Outcome run =
        runExporter(arguments + QStringList{"--coverage", "col"}, {work, {}, QString(), 0});
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    // Coverage files print nothing to standard output.
    QCOMPARE(run.standardOutput, QByteArray());
    // Only the coverage files: without --output there is no simulator export.
    QCOMPARE(entriesOf(work), kCoverageNames);

    // The expected texts from the in-process preview with the row's state.
    const CoverageCsvTexts expected = coverageTextsOf(state);
    QCOMPARE(contentOf(work + "/col_steps.csv"), bytesOf(expected.steps));
    QCOMPARE(contentOf(work + "/col_directivity.csv"), bytesOf(expected.directivity));
    QCOMPARE(contentOf(work + "/col_distance.csv"), bytesOf(expected.distance));
    QCOMPARE(contentOf(work + "/col_sideview.csv"), bytesOf(expected.sideview));
    // The documented shape: a header, then one line per step, elevation, distance and height.
    QCOMPARE(contentOf(work + "/col_steps.csv").count('\n'), 1 + steps);
    // A header and one line for each value of the file's axis. These counts are part of the file
    // layout scripts read.
    QCOMPARE(contentOf(work + "/col_directivity.csv").count('\n'), 1 + 181);
    QCOMPARE(contentOf(work + "/col_distance.csv").count('\n'), 1 + 391);
    QCOMPARE(contentOf(work + "/col_sideview.csv").count('\n'), 1 + 101);
    // The coverage files use LF line ends only, unlike the exports, which use CR LF.
    QVERIFY(!contentOf(work + "/col_distance.csv").contains('\r'));
}

// The steps file carries the gains of a controller that a user set to the same values, with two
// decimals as the exports carry them.
void TestExportCli::coverageGainsAreTheControllers()
{
    // The prefix can carry a folder: "sub/x" writes sub/x_steps.csv and the other files, so "sub"
    // must exist first.
    QVERIFY(QDir(work).mkdir("sub"));
    const Outcome written = runExporter({"--model", "KR330T", "--focal-min", "17", "--focal-max",
                                         "64", "--balance", "0.42", "--coverage", "sub/x"},
                                        {work, {}, QString(), 0});
    QCOMPARE(written.exitCode, 0);

    // A controller set to the same values as the run. Model 2 is KR330T, a three-step model.
    Velarix controller;
    controller.updateModel(2);
    controller.updateFocalMin(17);
    controller.updateFocalMax(64);
    controller.updateSpatialBalance(0.42);
    // SkipEmptyParts drops the empty string after the final line feed, which leaves the header and
    // three rows.
    const QStringList lines =
        QString::fromUtf8(contentOf(work + "/sub/x_steps.csv")).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1 + 3);
    QCOMPARE(lines[0], QStringLiteral("step,drivers,gain_db,delay_ms"));
    for (int step = 0; step < 3; ++step) {
        // Each row is step, drivers, gain in dB, delay in ms. The drivers column is not checked
        // here.
        const QStringList fields = lines[step + 1].split(',');
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields[0], QString::number(step + 1));
        // Gains are printed with two decimals, delays with three, and each must match the
        // controller's value printed the same way.
        QCOMPARE(fields[2], QString::asprintf("%.2f", controller.gains()[step]));
        QCOMPARE(fields[3], QString::asprintf("%.3f", controller.model().stepDelays[step]));
    }
}

void TestExportCli::coverageWithExport_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("target"); // "-" for standard output
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("export to a file")
        << QStringList{"--output", "out.xglc"} << "out.xglc" << defaultGllText();
    // --format with a name of another extension is kept as it is, next to the coverage files.
    QTest::newRow("export with --format")
        << QStringList{"--format", "catt", "--output", "out.txt"} << "out.txt" << defaultCattText();
    QTest::newRow("export to standard output")
        << QStringList{"--format", "catt", "--output", "-"} << "-" << defaultCattText();
}

// An export with --coverage: to a file, or to standard output. The coverage files must come out
// the same as without the export.
void TestExportCli::coverageWithExport()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, target);
    QFETCH(QByteArray, expected);

    const Outcome run =
        runExporter(arguments + QStringList{"--coverage", "col"}, {work, {}, QString(), 0});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, QByteArray());
    // With the export in a file, the folder holds the four coverage files and that file, in sorted
    // order.
    QStringList names = kCoverageNames;
    if (target == "-") {
        QCOMPARE(run.standardOutput, expected);
    } else {
        QCOMPARE(run.standardOutput, QByteArray());
        QCOMPARE(contentOf(work + "/" + target), expected);
        names << target;
        names.sort();
    }
    QCOMPARE(entriesOf(work), names);
    // The steps file is that of the default state: KR330M, focal 0-100, balance 0, at the default
    // heights.
    QCOMPARE(contentOf(work + "/col_steps.csv"),
             bytesOf(coverageTextsOf({1, 0, 100, 0, 2.5, 1.2}).steps));
}

// The three files go together: when one of them cannot be written, none replaces what was there.
void TestExportCli::coverageAllOrNothing()
{
    // Two existing coverage files and a folder where the directivity file should go. The run must
    // fail on the folder and leave both files untouched.
    const QByteArray existing = "an earlier file\n";
    for (const char *name : {"col_steps.csv", "col_distance.csv"}) {
        QFile file(work + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(existing);
    }
    QVERIFY(QDir(work).mkdir("col_directivity.csv"));
    // This listing includes the two files and the folder. It must still match after the run.
    const QStringList before = entriesOf(work);

    const Outcome run =
        runExporter({"--coverage", "col", "--output", "out.xglc"}, {work, {}, QString(), 0});
    // The folder blocks the directivity file, so the run fails with status 1. The export out.xglc
    // is not written either.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.standardError, QByteArray("velarix-export: cannot write col_directivity.csv: "
                                           "Filename refers to a directory\n"));
    QCOMPARE(entriesOf(work), before); // no export, no temporary file
    // The earlier files keep their content: no coverage file is replaced unless all of them can
    // be.
    QCOMPARE(contentOf(work + "/col_steps.csv"), existing);
    QCOMPARE(contentOf(work + "/col_distance.csv"), existing);

    // Past a file-size limit: the large directivity file cannot be completed.
    QVERIFY(QDir(work).rmdir("col_directivity.csv"));
    // 8 blocks allow 4096 bytes. KR560M's directivity file goes past that limit, so it cannot be
    // completed.
    const Outcome limited =
        runExporter({"--model", "KR560M", "--coverage", "col"}, {work, {}, QString(), 8});
    QCOMPARE(limited.exitCode, 1);
    QCOMPARE(limited.standardError, QByteArray("velarix-export: cannot write "
                                               "col_directivity.csv: File too large\n"));
    // The folder is gone and no file was added: no directivity, sideview or export file, and no
    // temporary file.
    QCOMPARE(entriesOf(work), QStringList({"col_distance.csv", "col_steps.csv"}));
    QCOMPARE(contentOf(work + "/col_steps.csv"), existing);
    QCOMPARE(contentOf(work + "/col_distance.csv"), existing);
}

// A design saved with an export and reopened gives the same export and the same design, and its
// heights feed the coverage files as the options did.
void TestExportCli::designRoundTrip()
{
    // A design saved next to an export. The options are its whole content, including the two
    // heights and the notes.
    const Outcome saved =
        runExporter({"--model", "KR470T", "--focal-min", "10", "--focal-max", "80", "--balance",
                     "-0.25", "--mount-height", "4", "--listener-height", "1.5", "--notes",
                     "Stage left", "--save-design", "a.velarix", "--output", "a.xglc"},
                    {work, {}, QString(), 0});
    QCOMPARE(saved.exitCode, 0);
    QCOMPARE(saved.standardError, QByteArray());
    // The saved layout: four-space indents, fixed key order, a closing line feed. A run without a
    // zone writes no audience key. columnHeight takes the default of 2.5.
    QCOMPARE(contentOf(work + "/a.velarix"),
             QByteArray("{\n"
                        "    \"format\": \"velarix-design\",\n"
                        "    \"version\": 1,\n"
                        "    \"writtenBy\": \"velarix-export 1.0\",\n"
                        "    \"model\": \"KR470T\",\n"
                        "    \"focalMin\": 10,\n"
                        "    \"focalMax\": 80,\n"
                        "    \"balance\": -0.25,\n"
                        "    \"columnHeight\": 2.5,\n"
                        "    \"mountingHeight\": 4,\n"
                        "    \"listeningHeight\": 1.5,\n"
                        "    \"notes\": \"Stage left\"\n"
                        "}\n"));

    // The design read back writes a second export, the coverage files and a second design.
    const Outcome reopened = runExporter({"--design", "a.velarix", "--output", "b.xglc",
                                          "--coverage", "col", "--save-design", "b.velarix"},
                                         {work, {}, QString(), 0});
    QCOMPARE(reopened.exitCode, 0);
    QCOMPARE(reopened.standardError, QByteArray());
    QCOMPARE(contentOf(work + "/b.xglc"), contentOf(work + "/a.xglc"));
    // Saving again after reading gives identical bytes, so reading and writing a design lose
    // nothing.
    QCOMPARE(contentOf(work + "/b.velarix"), contentOf(work + "/a.velarix"));
    // Model 4 is KR470T. The heights from the design, 4 and 1.5, must reach the coverage preview.
    const CoverageCsvTexts expected = coverageTextsOf({4, 10, 80, -0.25, 4, 1.5});
    QCOMPARE(contentOf(work + "/col_steps.csv"), bytesOf(expected.steps));
    QCOMPARE(contentOf(work + "/col_distance.csv"), bytesOf(expected.distance));
}

// Each row pairs options given after --design with the same state given by options alone. The two
// runs must print identical outputs.
void TestExportCli::designOverrides_data()
{
    // The options given with --design, and the same state given by options alone.
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<QStringList>("options");
    const QStringList stageLeft{"--model",     "KR470T", "--focal-min", "10",
                                "--focal-max", "80",     "--balance",   "-0.25"};
    QTest::newRow("none") << QStringList() << stageLeft;
    QTest::newRow("balance") << QStringList{"--balance", "0.3"}
                             << QStringList{"--model",     "KR470T", "--focal-min", "10",
                                            "--focal-max", "80",     "--balance",   "0.3"};
    QTest::newRow("model") << QStringList{"--model=KR210M"}
                           << QStringList{"--model",     "KR210M", "--focal-min", "10",
                                          "--focal-max", "80",     "--balance",   "-0.25"};
    // An override that the controller adjusts reports the same message in both runs, because
    // standard error is compared as well.
    QTest::newRow("an option the controller adjusts")
        << QStringList{"--focal-min", "30"}
        << QStringList{"--model",     "KR470T", "--focal-min", "30",
                       "--focal-max", "80",     "--balance",   "-0.25"};
}

// Writes kStageLeft, then runs once with --design and the row's overrides, and once with the
// options alone. Both runs write CATT to standard output.
void TestExportCli::designOverrides()
{
    QFETCH(QStringList, overrides);
    QFETCH(QStringList, options);
    // kStageLeft holds KR470T, focal 10-80 and balance -0.25, matching the stageLeft options.
    QVERIFY(writeFile(work + "/in.velarix", kStageLeft));
    const QStringList catt{"--format", "catt", "--output", "-"};

    const Outcome designed = runExporter(QStringList{"--design", "in.velarix"} + overrides + catt,
                                         {work, {}, QString(), 0});
    const Outcome direct = runExporter(options + catt, {work, {}, QString(), 0});
    QCOMPARE(designed.exitCode, 0);
    QCOMPARE(direct.exitCode, 0);
    // Equal standard error means any adjustment message must be the same too.
    QCOMPARE(designed.standardError, direct.standardError);
    QCOMPARE(designed.standardOutput, direct.standardOutput);
}

// Saving a design that was read keeps its zone, takes the heights given, and --notes "" leaves
// the notes out; heights with --save-design alone are not refused.
void TestExportCli::designSavedAgain()
{
    QVERIFY(writeFile(work + "/in.velarix", kStageLeft));
    // "--notes" with an empty value leaves the notes key out of the saved design. The export goes
    // to standard output, so only the two design files are in the folder.
    const Outcome run = runExporter({"--design", "in.velarix", "--mount-height", "3", "--notes", "",
                                     "--save-design", "out.velarix", "--output", "-"},
                                    {work, {}, QString(), 0});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, QByteArray());
    // The design's column height, 2.3, and its zone are kept. The mounting height takes the 3
    // given. The listening height stays the design's 1.2.
    QCOMPARE(contentOf(work + "/out.velarix"),
             QByteArray("{\n"
                        "    \"format\": \"velarix-design\",\n"
                        "    \"version\": 1,\n"
                        "    \"writtenBy\": \"velarix-export 1.0\",\n"
                        "    \"model\": \"KR470T\",\n"
                        "    \"focalMin\": 10,\n"
                        "    \"focalMax\": 80,\n"
                        "    \"balance\": -0.25,\n"
                        "    \"columnHeight\": 2.3,\n"
                        "    \"mountingHeight\": 3,\n"
                        "    \"listeningHeight\": 1.2,\n"
                        "    \"audience\": {\n"
                        "        \"near\": 3,\n"
                        "        \"far\": 25,\n"
                        "        \"farListeningHeight\": 1.2\n"
                        "    }\n"
                        "}\n"));
    // The export went to standard output, so the folder holds only the read design and the saved
    // one.
    QCOMPARE(entriesOf(work), QStringList({"in.velarix", "out.velarix"}));
}

// A design's values go through the controller like a user's: what it adjusts is reported under
// the design's key, exported and saved as accepted, and the column height is logged.
void TestExportCli::designAdjusted()
{
    // Every value in the design is out of range or finer than its step. The column height 2.3449
    // is replaced through the "2.3," that ends that field in kStageLeft.
    QVERIFY(writeFile(work + "/in.velarix", QByteArray(kStageLeft)
                                                .replace("KR470T", "KR330M")
                                                .replace("\"focalMin\": 10", "\"focalMin\": 30")
                                                .replace("\"focalMax\": 80", "\"focalMax\": 40")
                                                .replace("-0.25", "0.125")
                                                .replace("2.3,", "2.3449,")));
    const Outcome run = runExporter({"--design", "in.velarix", "--output", "x.CTA", "--save-design",
                                     "out.velarix", "--log", "run.log"},
                                    {work, {}, QString(), 0});
    QCOMPARE(run.exitCode, 0);
    // Each adjusted value is reported under the design's JSON key, not under the option's name, in
    // the design's key order.
    QCOMPARE(run.standardError, QByteArray("velarix-export: focalMin 30 adjusted to 25\n"
                                           "velarix-export: focalMax 40 adjusted to 50\n"
                                           "velarix-export: balance 0.125 adjusted to 0.13\n"
                                           "velarix-export: columnHeight 2.3449 adjusted to "
                                           "2.34\n"));
    // The accepted values typed directly. The design's export must equal this output.
    const Outcome direct = runExporter({"--focal-min", "25", "--focal-max", "50", "--balance",
                                        "0.13", "--format", "catt", "--output", "-"},
                                       {work, {}, QString(), 0});
    QCOMPARE(contentOf(work + "/x.CTA"), direct.standardOutput);
    const QByteArray saved = contentOf(work + "/out.velarix");
    // The saved design holds the accepted values, not the values that were read.
    for (const char *line : {"\n    \"focalMin\": 25,\n", "\n    \"focalMax\": 50,\n",
                             "\n    \"balance\": 0.13,\n", "\n    \"columnHeight\": 2.34,\n"})
        QVERIFY2(saved.contains(line), line);
    // The column height the controller accepted shows in the log as a controller change.
    QVERIFY(contentOf(work + "/run.log").contains("\ncolumnHeight changed to : 2.34\n"));
}

// A design with a room read and saved again: the same bytes, room, objective and spill limit
// included; a room that only rides along is no mistake.
void TestExportCli::designWithARoomSavedAgain()
{
    // The room design goes through the reader and writer first. The file then holds the writer's
    // own layout, and an unchanged save must give the same bytes.
    Design design;
    QString error;
    QVERIFY2(designFromJson(kStageLeftInARoom, &design, &error), qPrintable(error));
    const QByteArray text = designToJson(design, QStringLiteral("velarix-export 1.0"));
    QVERIFY(writeFile(work + "/in.velarix", text));
    // With only an export the room is not used, yet it must be kept in the saved design and must
    // not be refused.
    const Outcome run = runExporter(
        {"--design", "in.velarix", "--save-design", "out.velarix", "--output", "out.xglc"},
        {work, {}, QString(), 0});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, QByteArray());
    QCOMPARE(contentOf(work + "/out.velarix"), text);

    // The room options change the room saved, part by part, as they change the room used.
    const Outcome changed = runExporter({"--design", "in.velarix", "--rt", "1.5", "--objective",
                                         "spread", "--save-design", "changed.velarix"},
                                        {work, {}, QString(), 0});
    QCOMPARE(changed.exitCode, 0);
    QCOMPARE(changed.standardError, QByteArray());
    // The expected design is the one read, with all seven reverberation bands at 1.5 and the
    // spread objective. Every other field stays unchanged.
    Design expected = design;
    expected.room.reverberationSeconds.fill(1.5);
    expected.objective = FitObjective::spread;
    QCOMPARE(contentOf(work + "/changed.velarix"),
             designToJson(expected, QStringLiteral("velarix-export 1.0")));

    // Without a zone the room has no STI to give: the coverage files are those of no room, and
    // the log may take the name an STI file would have had.
    QVERIFY(writeFile(
        work + "/nozone.velarix",
        QByteArray(kStageLeftInARoom)
            .replace(R"("audience": {"near": 3, "far": 25, "farListeningHeight": 1.2},)", "")));
    // The log takes col_sti.csv. That is allowed only because a room without a zone writes no STI
    // file.
    const Outcome coverage =
        runExporter({"--design", "nozone.velarix", "--coverage", "col", "--log", "col_sti.csv"},
                    {work, {}, QString(), 0});
    QCOMPARE(coverage.exitCode, 0);
    QCOMPARE(coverage.standardError, QByteArray());
    // Only the "col_" entries are compared, because the folder also holds the earlier designs and
    // the export.
    QCOMPARE(entriesOf(work).filter(QRegularExpression("^col_")),
             QStringList({"col_directivity.csv", "col_distance.csv", "col_sideview.csv",
                          "col_steps.csv", "col_sti.csv"}));
    // The file named col_sti.csv is the log: it starts with the controller's first log line.
    QVERIFY(contentOf(work + "/col_sti.csv").startsWith("Model changed")); // the log
}

// The "none" row states in options alone the whole room the design holds. Each other row changes
// one part of the room, in both runs.
void TestExportCli::designRoomOverridden_data()
{
    // Options given with the design, and the same room given by options alone.
    QTest::addColumn<QStringList>("overrides");
    QTest::addColumn<QStringList>("options");
    const QStringList state{"--model",   "KR470T", "--focal-min", "10", "--focal-max", "80",
                            "--balance", "-0.25",  "--near",      "3",  "--far",       "25"};
    const QStringList rt{"--rt", "2.5,2.4,2.2,2,1.8,1.6,1.4"};
    const QStringList noise{"--noise", "45,40,35,30,25,20,15"};
    const QStringList speech{"--speech-level", "72"};
    const QStringList size{"--room", "30,20,12"};
    // The design's room written as options: size, seven reverberation times, seven noise levels
    // and a speech level.
    QTest::newRow("none") << QStringList() << state + size + rt + noise + speech;
    QTest::newRow("reverberation")
        << QStringList{"--rt", "1.2"} << state + size + QStringList{"--rt", "1.2"} + noise + speech;
    QTest::newRow("size") << QStringList{"--room", "28,18,10"}
                          << state + QStringList{"--room", "28,18,10"} + rt + noise + speech;
    QTest::newRow("noise and speech level")
        << QStringList{"--noise", "50,50,50,50,50,50,50", "--speech-level", "66"}
        << state + size + rt +
               QStringList{"--noise", "50,50,50,50,50,50,50", "--speech-level", "66"};
}

// The design's room assessed, with options over it, gives the row of the same room typed out.
void TestExportCli::designRoomOverridden()
{
    // Runs --assess once on the design's room with the row's overrides, and once on the same room
    // typed out as options. The two tables must match.
    QFETCH(QStringList, overrides);
    QFETCH(QStringList, options);
    QVERIFY(writeFile(work + "/in.velarix", kStageLeftInARoom));
    const Outcome designed = runExporter(
        QStringList{"--design", "in.velarix", "--assess"} + overrides, {work, {}, QString(), 0});
    const Outcome direct = runExporter(QStringList{"--assess"} + options, {work, {}, QString(), 0});
    QCOMPARE(designed.exitCode, 0);
    QCOMPARE(direct.exitCode, 0);
    QCOMPARE(designed.standardError, QByteArray());
    // A row with ",0." shows there is an STI column, proof that the room was used.
    QVERIFY(designed.standardOutput.contains(",0.")); // an STI column
    QCOMPARE(designed.standardOutput, direct.standardOutput);
}

// parseRequest is called directly, so each row checks the request's room fields without running
// anything.
void TestExportCli::roomOfTheRequest_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("hasRoom");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("rt500");
    QTest::addColumn<bool>("hasNoise");
    QTest::addColumn<double>("speechLevel");
    QTest::addColumn<int>("objective");
    QTest::addColumn<double>("maxSpill");
    // The tool is stored as an int so it can go in a QTest column. It is cast back to
    // CommandLineTool when parseRequest is called.
    const int exporter = int(CommandLineTool::exporter);
    const int report = int(CommandLineTool::report);
    const int sti = int(FitObjective::sti);
    const int spread = int(FitObjective::spread);
    // Infinity is the spill limit of a request that sets none.
    const double none = std::numeric_limits<double>::infinity();
    const QStringList design{"--design", "in.velarix"};
    // An export alone still carries the design's room: hasRoom is true, with its height of 12 m
    // and its 72 dB(A) speech level.
    QTest::newRow("export, the design's, riding along")
        << exporter << design + QStringList{"--output", "x.xglc"} << true << 12.0 << 2.2 << true
        << 72.0 << sti << -6.0;
    // Each room option replaces one part of the design's room. The noise, which no option changes
    // here, stays the design's.
    QTest::newRow("export, options over the design's")
        << exporter << design + QStringList{"--fit", "--room",         "30,20,9", "--rt",
                                            "1",     "--objective",    "spread",  "--max-spill",
                                            "-3",    "--speech-level", "60"}
        << true << 9.0 << 1.0 << true << 60.0 << spread << -3.0;
    QTest::newRow("report, the design's")
        << report << design << true << 12.0 << 2.2 << true << 72.0 << sti << -6.0;
    QTest::newRow("report, options over the design's")
        << report
        << design + QStringList{"--rt", "0.8", "--objective", "spread", "--max-spill", "0"} << true
        << 12.0 << 0.8 << true << 72.0 << spread << 0.0;
    // Without a design, an unset noise gives hasNoise false and the speech level the default of
    // 70.
    QTest::newRow("report, options alone")
        << report << QStringList{"--near",  "3",    "--far", "20",          "--room",
                                 "25,15,8", "--rt", "1.1",   "--objective", "sti"}
        << true << 8.0 << 1.1 << false << 70.0 << sti << none;
    // Without a room the request keeps the defaults: 12 m high, 2.5 s at 500 Hz, 70 dB(A), spread
    // objective, no spill limit.
    QTest::newRow("report without a room")
        << report << QStringList{"--near", "3", "--far", "20"} << false << 12.0 << 2.5 << false
        << 70.0 << spread << none;
}

// What the report and the export read from a design's room and the options: the request's room,
// objective and spill limit, exactly the fields both tools work from.
void TestExportCli::roomOfTheRequest()
{
    QFETCH(int, tool);
    QFETCH(QStringList, arguments);
    QFETCH(bool, hasRoom);
    // The design is named by its full path below. Nothing here changes the working directory, so a
    // relative name would not find work.
    QVERIFY(writeFile(work + "/in.velarix", kStageLeftInARoom));
    arguments.replaceInStrings(QStringLiteral("in.velarix"), work + "/in.velarix");
    ExportRequest request;
    QString problem;
    QVERIFY2(parseRequest(CommandLineTool(tool), arguments, &request, &problem),
             qPrintable(problem));
    QCOMPARE(request.hasRoom, hasRoom);
    QTEST(request.room.height, "height");
    // Index 2 of the seven bands from 125 Hz is 500 Hz, hence the column name rt500.
    QTEST(request.room.reverberationSeconds[2], "rt500");
    QTEST(request.room.hasNoise, "hasNoise");
    QTEST(request.room.speechLevelDbA, "speechLevel");
    // The objective is compared as an int, matching the column type.
    QTEST(int(request.objective), "objective");
    QTEST(request.maxSpillDb, "maxSpill");
}

void TestExportCli::identify_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<double>("focalMin");
    QTest::addColumn<double>("focalMax");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("file");
    // Each state is exported and identified in both formats. The GLL rows cover a state that
    // shares its text with others, and a focal max of 102.
    const struct
    {
        int model;
        double focalMin, focalMax, balance;
    } states[] = {{4, 10, 80, -0.25},
                  {4, 25, 50, 1},
                  {0, 5, 95, 0.42},
                  {0, 0, 60, -1},
                  // a GLL text that many states write: the first of them is named
                  {1, 0, 51, 0},
                  // a focal range end above the window's 100, which the controller accepts
                  {4, 10, 102, -0.37}};
    // The row names use %g, so a state's values appear as typed, such as "KR470T 10-80 -0.25
    // x.xglc".
    for (const auto &state : states)
        for (const char *file : {"x.xglc", "x.CTA"})
            QTest::addRow("%s %g-%g %g %s", kArrayModels[state.model].name, state.focalMin,
                          state.focalMax, state.balance, file)
                << state.model << state.focalMin << state.focalMax << state.balance
                << QString(file);
}

// Exports the row's state to a file, then runs --identify on it. The printed line must name that
// state, or the first state that writes the same text.
void TestExportCli::identify()
{
    QFETCH(int, model);
    QFETCH(double, focalMin);
    QFETCH(double, focalMax);
    QFETCH(double, balance);
    QFETCH(QString, file);
    // QString::number gives the shortest form, so 0.42 and -0.37 are passed as typed.
    const Outcome written =
        runExporter({"--model", kArrayModels[model].name, "--focal-min", QString::number(focalMin),
                     "--focal-max", QString::number(focalMax), "--balance",
                     QString::number(balance), "--output", file},
                    {work, {}, QString(), 0});
    QCOMPARE(written.exitCode, 0);

    const Outcome run = runExporter({"--identify", file}, {work, {}, QString(), 0});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, QByteArray());
    // The CATT-CTA text names its state; a GLL text only its gains.
    const QString state = file.endsWith(".CTA")
                              ? QString::asprintf("%s,%g,%g,%.2f,1", kArrayModels[model].name,
                                                  focalMin, focalMax, balance)
                              : identifiedGllLine(model, focalMin, focalMax, balance);
    // The header is followed by one line: the state and how many states write this text.
    QCOMPARE(QString::fromUtf8(run.standardOutput),
             "model,focal_min,focal_max,balance,matching_states\n" + state + "\n");
    // --identify writes nothing, so the folder still holds only the export.
    QCOMPARE(entriesOf(work), QStringList(file));
}

void TestExportCli::identifyRefuses_data()
{
    QTest::addColumn<QString>("file");
    // A null QByteArray() means no file is written at all, giving the "missing file" row.
    // QByteArray("") is empty but not null, and writes an empty file.
    QTest::addColumn<QByteArray>("content"); // "export": an export with its last digit changed
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // %1: the line of the changed digit
    const QString changed = "no state of KR470T writes this file: it differs from the export of "
                            "its settings from line %1 on; the file was changed after export or "
                            "written by another program";
    // Status 1 means the file is an export that no state writes. Status 2 means it is no export at
    // all, or cannot be read.
    QTest::newRow("GLL, one digit changed") << "x.xglc" << QByteArray("export") << 1 << changed;
    QTest::newRow("CATT-CTA, one digit changed") << "x.CTA" << QByteArray("export") << 1 << changed;
    // "lf": the export with LF line ends for CR LF, as an editor may leave it.
    const QString lineEnds = "no state writes this file: its line ends were changed from CR LF to "
                             "LF after export; with CR LF it would be the export of KR470T, focal "
                             "10-80 %, balance -0.25";
    QTest::newRow("GLL, LF line ends") << "x.xglc" << QByteArray("lf") << 1 << lineEnds;
    QTest::newRow("CATT-CTA, LF line ends") << "x.CTA" << QByteArray("lf") << 1 << lineEnds;
    QTest::newRow("a design") << "in.velarix" << QByteArray(kStageLeft) << 2
                              << "neither a GLL configuration nor a CATT-CTA file";
    QTest::newRow("empty file") << "x.cta" << QByteArray("") << 2 << "the file is empty";
    QTest::newRow("missing file") << "x.xglc" << QByteArray() << 2
                                  << "cannot read: No such file or directory";
}

void TestExportCli::identifyRefuses()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(QString, message);
    // The markers "export" and "lf" stand for a real KR470T export, changed after writing.
    if (content == "export" || content == "lf") {
        const Outcome written =
            runExporter({"--model", "KR470T", "--focal-min", "10", "--focal-max", "80", "--balance",
                         "-0.25", "--output", file},
                        {work, {}, QString(), 0});
        QCOMPARE(written.exitCode, 0);
        // The export is read back so it can be changed and written over itself.
        const QByteArray exported = contentOf(work + "/" + file);
        int line = 0;
        // "lf" replaces every CR LF with LF. "export" changes the last digit and records the line
        // it is on.
        QVERIFY(writeFile(work + "/" + file, content == "lf"
                                                 ? QByteArray(exported).replace("\r\n", "\n")
                                                 : withLastDigitChanged(exported, &line)));
        // Only the changed-digit message has a %1 to fill. The LF message has none.
        if (content == "export")
            message = message.arg(line);
    } else if (!content.isNull()) {
        // Any other non-null content is written as it is, even when empty.
        QVERIFY(writeFile(work + "/" + file, content));
    }

    // The run gets the file name only, found relative to the scratch folder.
    const Outcome run = runExporter({"--identify", file}, {work, {}, QString(), 0});
    QCOMPARE(run.exitCode, status);
    QCOMPARE(run.standardOutput, QByteArray());
    QCOMPARE(QString::fromUtf8(run.standardError),
             "velarix-export: --identify " + file + ": " + message + "\n");
}

// With a room the fit's table gains the zone's STI and spill: the spread fit's state is the one
// without a room, the STI fit's is the engine's, --assess of that state prints that very row,
// and --coverage writes the zone's STI file. A spill limit that no state keeps is said.
void TestExportCli::roomFitAndAssessment()
{
    // KR210M with a zone from 3 m to 25 m. The engine's in-process fit below relies on these being
    // AudienceZone's defaults.
    const QStringList zone{"--near", "3", "--far", "25", "--model", "KR210M"};
    // A 30 × 20 × 12 m room with 2.5 s reverberation. The in-process fit uses a default Room, so
    // it matches only if these are Room's defaults.
    const QStringList room{"--room", "30,20,12", "--rt", "2.5"};
    const QByteArray header = "model,focal_min,focal_max,balance,spread_db,sti_min,sti_mean,"
                              "spill_db\n";
    // The same fit without a room, for its five columns.
    const Outcome plain = runExporter(QStringList{"--fit"} + zone, {work, {}, QString(), 0});
    const Outcome bySpread =
        runExporter(QStringList{"--fit"} + zone + room, {work, {}, QString(), 0});
    QCOMPARE(bySpread.exitCode, 0);
    QVERIFY(bySpread.standardOutput.startsWith(header));
    const QByteArray spreadRow = bySpread.standardOutput.mid(header.size());
    // With a room the spread fit's first five columns equal the fit without one. The room only
    // adds the STI and spill columns.
    QCOMPARE(spreadRow.split(',').mid(0, 5).join(','),
             plain.standardOutput.split('\n').value(1)); // same state, same spread

    // The STI objective fit, which also writes the coverage files with prefix "hall", including
    // hall_sti.csv.
    const Outcome bySti =
        runExporter(QStringList{"--fit", "--objective", "sti", "--coverage", "hall"} + zone + room,
                    {work, {}, QString(), 0});
    QCOMPARE(bySti.exitCode, 0);
    QCOMPARE(bySti.standardError, QByteArray());
    QVERIFY(bySti.standardOutput.startsWith(header));
    // The single row, split into the eight columns of the header.
    const QList<QByteArray> row = bySti.standardOutput.mid(header.size()).trimmed().split(',');
    QCOMPARE(row.size(), 8);
    AudienceZone expectedZone;
    Room expectedRoom;
    RoomFitOptions options;
    // Model 0 is KR210M. The default zone, room and options must give the same fit as the command,
    // or the comparisons below fail.
    const RoomFit fit = fitRoom(0, expectedZone, expectedRoom, options);
    QCOMPARE(row[1].toInt(), fit.state.focalMin);
    QCOMPARE(row[2].toInt(), fit.state.focalMax);
    // The STI minimum is printed with three decimals.
    QCOMPARE(row[5], QByteArray::number(fit.figures.stiMin, 'f', 3));
    // The STI fit's minimum STI is at least the spread fit's. Column 5 of each row is sti_min.
    QVERIFY(row[5].toDouble() >= spreadRow.split(',')[5].toDouble()); // the STI fit is no worse

    // The fitted state is typed back with --assess, and the command must print the same table.
    const Outcome assessed = runExporter(
        QStringList{"--assess", "--focal-min", row[1], "--focal-max", row[2], "--balance", row[3]} +
            zone + room,
        {work, {}, QString(), 0});
    QCOMPARE(assessed.exitCode, 0);
    QCOMPARE(assessed.standardOutput, bySti.standardOutput);

    // The zone's STI file from the fit run above.
    const QByteArray sti = contentOf(work + "/hall_sti.csv");
    // A header plus 221 rows, one for each tenth of a metre from 3.0 to 25.0. The first row is at
    // 3.0 m and 1.200 m height.
    QCOMPARE(sti.count('\n'), 1 + 221); // 3.0 to 25.0 m
    QVERIFY(sti.startsWith("distance_m,height_m,sti,mti_125,mti_250,mti_500,mti_1000,mti_2000,"
                           "mti_4000,mti_8000\n3.0,1.200,0."));
    // The smallest STI over the file's rows. Starting from 1 works because STI never exceeds 1.
    double lowest = 1;
    for (const QByteArray &line : sti.trimmed().split('\n').mid(1))
        lowest = std::min(lowest, line.split(',')[2].toDouble());
    // The file has four decimals and the table three, so they can differ by the table's rounding:
    // at most 0.0005, plus a little for the binary representation.
    QVERIFY(std::abs(lowest - row[5].toDouble()) <= 0.00051); // four decimals against three

    // A spill limit of -60 dB that no state keeps. The run must refuse to export.
    const Outcome none = runExporter(
        QStringList{"--fit", "--objective", "sti", "--max-spill", "-60", "--output", "none.xglc"} +
            zone + room,
        {work, {}, QString(), 0});
    // Status 1, the header alone on standard output, a message naming the model, and no export
    // file.
    QCOMPARE(none.exitCode, 1);
    QCOMPARE(none.standardOutput, header);
    QCOMPARE(none.standardError,
             QByteArray("velarix-export: no state of KR210M keeps the spill within -60 dB\n"));
    QVERIFY(!QFile::exists(work + "/none.xglc"));
}

// Runs the library's entry point with marked results in place of the real fit, assessment and
// coverage. It checks only what the command does around them.
void TestExportCli::roomThroughTheComputations()
{
    // The room's fit, --assess and PREFIX_sti.csv come from the run's computations, and the run
    // does everything around them: the table, the fitted state's export, the spill limit's
    // refusal and exit status, the files.
    const QStringList zoneAndRoom{"--near", "3",        "--far", "25",
                                  "--room", "30,20,12", "--rt",  "2.5"};
    const QByteArray header = "model,focal_min,focal_max,balance,spread_db,sti_min,sti_mean,"
                              "spill_db\n";
    // The library entry point resolves relative names against the process's current directory. So
    // the lambda switches to the scratch folder for the call and restores the previous one
    // afterwards.
    const auto run = [this](const QStringList &arguments, QByteArray *out, QByteArray *err) {
        const QString previous = QDir::currentPath();
        // A failed switch would write into an unknown folder, so it ends the whole test run.
        if (!QDir::setCurrent(work))
            qFatal("cannot enter the scratch folder");
        // In-memory buffers replace the process's standard output and error, so everything the
        // command prints can be compared.
        QBuffer standardOutput, standardError;
        standardOutput.open(QIODevice::WriteOnly);
        standardError.open(QIODevice::WriteOnly);
        // The marked computations replace the real ones. Every result printed or written below
        // must be theirs.
        const int status =
            runExportCommand(arguments, standardOutput, standardError, kMarkedComputations);
        // The directory is restored before the result is read, so later tests see the folder they
        // started in.
        QDir::setCurrent(previous);
        *out = standardOutput.data();
        *err = standardError.data();
        return status;
    };
    QByteArray out, err;

    // A fit of one model with the STI objective, an export and coverage files, all from marked
    // results.
    QCOMPARE(run(QStringList{"--fit", "--model", "KR470M", "--objective", "sti", "--output",
                             "fit.xglc", "--coverage", "hall"} +
                     zoneAndRoom,
                 &out, &err),
             0);
    // The row printed is exactly the marked fit's: 7, 63, 0.41, spread 1.50 and the three room
    // figures.
    QCOMPARE(out, header + "KR470M,7,63,0.41,1.50,0.123,0.456,-7.89\n");
    QCOMPARE(err, QByteArray());
    const QByteArray fittedExport = contentOf(work + "/fit.xglc");
    // The marked state typed as options gives the file the fit should have written.
    QCOMPARE(run({"--model", "KR470M", "--focal-min", "7", "--focal-max", "63", "--balance", "0.41",
                  "--output", "typed.xglc"},
                 &out, &err),
             0);
    QVERIFY(!fittedExport.isEmpty());
    // The fitted export equals the typed one, so the fit's state was exported as given. Non-empty
    // rules out two empty files.
    QCOMPARE(fittedExport, contentOf(work + "/typed.xglc")); // as if it had been typed
    // The coverage files are the marked texts, so they were written exactly as the computations
    // returned them.
    QCOMPARE(contentOf(work + "/hall_sti.csv"), QByteArray("sti\n"));
    QCOMPARE(contentOf(work + "/hall_zone.csv"), QByteArray("zone\n"));
    QCOMPARE(contentOf(work + "/hall_steps.csv"), QByteArray("marked\n"));

    // An assessment of KR330M, the default model, with focal min 12. The marked assessment keeps
    // that value, so the row shows 12.
    QCOMPARE(run(QStringList{"--assess", "--focal-min", "12"} + zoneAndRoom, &out, &err), 0);
    QCOMPARE(out, header + "KR330M,12,63,0.41,1.50,0.123,0.456,-7.89\n");

    // A spill limit of -1 marks every fit as having no state within it. The run must fail with
    // status 1.
    QCOMPARE(
        run(QStringList{"--fit", "--model", "any", "--max-spill", "-1"} + zoneAndRoom, &out, &err),
        1);
    QCOMPARE(out, header);
    // One refusal line for each model, with KR210M's first, since "any" runs over every model in
    // order.
    QCOMPARE(err.count('\n'), kModelCount);
    QVERIFY(err.startsWith("velarix-export: no state of KR210M keeps the spill within -1 dB\n"));
}

// --version prints "1.0". --help prints a usage text that names every listed option. Neither
// writes a file nor anything on standard error.
void TestExportCli::helpAndVersion()
{
    const Outcome version = runExporter({"--version"}, {work, {}, QString(), 0});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.standardOutput, QByteArray("1.0\n"));

    const Outcome help = runExporter({"--help"}, {work, {}, QString(), 0});
    QCOMPARE(help.exitCode, 0);
    // The usage line must open with the program's name.
    QVERIFY(help.standardOutput.startsWith("Usage: velarix-export "));
    for (const char *option :
         {"--model", "--focal-min", "--focal-max", "--balance", "--format", "--output", "--log",
          "--all", "--coverage", "--mount-height", "--listener-height", "--design", "--save-design",
          "--notes", "--identify", "--help", "--version"})
        QVERIFY2(help.standardOutput.contains(option), option);
    QCOMPARE(help.standardError, QByteArray());
    QCOMPARE(entriesOf(work), QStringList());
}

void TestExportCli::argumentVectors_data()
{
    // Odd vectors straight into the library entry point (as a fuzzer would send them).
    QTest::addColumn<QStringList>("arguments");
    // The status runCommand returns: 0 done, 1 a failed write, 2 refused input.
    QTest::addColumn<int>("status");
    // How many entries the scratch folder must hold after the call.
    QTest::addColumn<int>("filesWritten");
    // An empty argument and a lone "-" are stray arguments, refused with status 2.
    QTest::newRow("empty string") << QStringList{""} << 2 << 0;
    QTest::newRow("lone dash") << QStringList{"-"} << 2 << 0;
    // A lone "--" is accepted, and the run writes the default export, one file.
    QTest::newRow("lone double dash") << QStringList{"--"} << 0 << 1;
    QTest::newRow("equals only") << QStringList{"--="} << 2 << 0;
    // Short options are not understood, so "-xyz" is refused.
    QTest::newRow("compact short options") << QStringList{"-xyz"} << 2 << 0;
    // A flag that takes no value is refused when given one with '='.
    QTest::newRow("value on a flag") << QStringList{"--version=2"} << 2 << 0;
    QTest::newRow("NUL in a model") << QStringList{QString(QChar(0))} << 2 << 0;
    // A NUL byte in any path or prefix is refused as input (status 2), not passed on to the file
    // system.
    QTest::newRow("NUL in a path")
        << QStringList{"--output", QStringLiteral("a") + QChar(0) + QStringLiteral("b.xglc")} << 2
        << 0;
    QTest::newRow("NUL in the log's path")
        << QStringList{"--log", QStringLiteral("log") + QChar(0) + QStringLiteral(".txt")} << 2
        << 0;
    QTest::newRow("NUL in the folder") << QStringList{"--all", QString(QChar(0))} << 2 << 0;
    QTest::newRow("NUL in the coverage prefix")
        << QStringList{"--coverage", QStringLiteral("a") + QChar(0) + QStringLiteral("b")} << 2
        << 0;
    // --coverage with a prefix writes the four coverage files.
    QTest::newRow("coverage files") << QStringList{"--coverage", "c"} << 0 << 4;
    // 400 nines overflow a double to infinity, so the value is refused as not finite.
    QTest::newRow("huge number") << QStringList{"--focal-max", QString(400, QLatin1Char('9'))} << 2
                                 << 0;
    // The largest finite double is accepted: the controller adjusts it, and one CATT file is
    // written.
    QTest::newRow("largest finite focal max")
        << QStringList{"--focal-max", "1.7976931348623157e308", "--format", "catt"} << 0 << 1;
    // --help wins even over an unknown model: status 0 and no file.
    QTest::newRow("help wins over bad values")
        << QStringList{"--help", "--model", "none"} << 0 << 0;
    // A 5000-character file name passes every check but cannot be created. That is a failed write,
    // status 1, with nothing left behind.
    QTest::newRow("long path") << QStringList{"--output", QString(5000, QLatin1Char('a')) + ".cta"}
                               << 1 << 0;
    // Model code 9 would be refused. Status 0 shows that the later "--model 0" replaced it.
    QTest::newRow("repeated option, last wins")
        << QStringList{"--model", "9", "--model", "0"} << 0 << 1;
}

// Calls the library entry point with the row's arguments in the scratch folder. It checks the
// status, the number of entries written, and that a failure prints exactly one line.
void TestExportCli::argumentVectors()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(int, filesWritten);

    // The current directory is switched for the call and restored before any check. A failing
    // QCOMPARE then cannot leave later tests in the scratch folder.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work));
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // No computations are passed here, so the call runs its real computations.
    const int result = runExportCommand(arguments, out, err);
    QDir::setCurrent(previous);

    QCOMPARE(result, status);
    QCOMPARE(entriesOf(work).size(), filesWritten);
    // A run that fails, for a refusal or a failed write, prints exactly one line on standard
    // error.
    if (status != 0)
        QCOMPARE(err.data().count('\n'), 1);
}

// Runs the tests without a GUI application. The moc include below is needed because TestExportCli
// is declared with Q_OBJECT in this file.
QTEST_GUILESS_MAIN(TestExportCli)
#include "test_exportcli.moc"
