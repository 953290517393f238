#include "exportcli.h"

#include "catalogue.h"
#include "coverage/coveragecsv.h"
#include "coverage/coveragepreview.h"
#include "exportfile.h"
#include "saveflow.h"
#include "velarix.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr char kProgramName[] = "velarix-export";
// The program's version, as the window's program reports it.
constexpr char kVersion[] = "1.0";

constexpr char kUsage[] =
    "Usage: velarix-export [--model NAME|CODE] [--focal-min PERCENT] [--focal-max PERCENT]\n"
    "                      [--balance VALUE] [--format ease|catt] [--output FILE|-] [--log FILE]\n"
    "                      [--all DIR] [--coverage PREFIX [--mount-height METRES]\n"
    "                      [--listener-height METRES]] [--help] [--version]\n"
    "\n"
    "Writes the export of a Velarix column exactly as the program's save buttons do, without a\n"
    "window. The values are set as a user sets them in the window, defaults included.\n"
    "\n"
    "  --model NAME|CODE    KR210M, KR330M, KR330T, KR470M, KR470T or KR560M, or the code 0 to 5\n"
    "                       (default KR330M)\n"
    "  --focal-min PERCENT  start of the focal range, 0 to 25 (default 0)\n"
    "  --focal-max PERCENT  end of the focal range, 50 or more (default 100)\n"
    "  --balance VALUE      spatial balance, -1 to 1 (default 0)\n"
    "  --format ease|catt   GLL configuration for EASE or CATT-CTA array; by default taken from\n"
    "                       the output's extension (.xglc or .cta), ease when there is none\n"
    "  --output FILE|-      the file to write, - for standard output (default: the dated name\n"
    "                       that the program proposes, in the current folder)\n"
    "  --log FILE           also write the program's diagnostic lines to FILE\n"
    "  --all DIR            write every model in both formats into DIR under their dated names\n"
    "  --coverage PREFIX    write the coverage prediction as the coverage window's \"Save data\"\n"
    "                       does: PREFIX_steps.csv, PREFIX_directivity.csv, PREFIX_distance.csv;\n"
    "                       the export is then written only when --output is given too\n"
    "  --mount-height METRES\n"
    "                       with --coverage: height of the column's bottom above the audience\n"
    "                       floor, 0.5 to 10 (default 2.5)\n"
    "  --listener-height METRES\n"
    "                       with --coverage: the listeners' ear height, 0 to 3 (default 1.2)\n"
    "  --help               show this help\n"
    "  --version            show the version\n"
    "\n"
    "Options take their value as --name=value or --name value. A focal range or balance that the\n"
    "program would round or move is adjusted as the program does, with a line on standard error.\n"
    "Exit status: 0 done, 1 a file could not be written, 2 bad input (nothing was written).\n";

// The output name that stands for standard output.
constexpr char kStandardOutputName[] = "-";

// One export to make: a format and a target (a file, or standard output).
struct ExportJob
{
    ExportFormat format;
    QString path; // kStandardOutputName for standard output
};

// What the command line asks for, checked and complete.
struct ExportRequest
{
    bool help = false;
    bool version = false;
    std::vector<int> modelCodes; // one model, or all of them with --all
    double focalMin = 0;
    double focalMax = 100;
    double balance = 0;
    QString focalMinText, focalMaxText, balanceText; // as typed, for the adjustment lines
    bool all = false;
    QString allDirectory;
    ExportFormat format = ExportFormat::Gll; // when neither --format nor an extension says

    QString output; // empty: the proposed dated name in the current folder
    QString logPath;

    // The coverage prediction's CSV files, when asked for; the simulator export is then written
    // only with an explicit --output.
    QString coveragePrefix; // empty: no coverage files
    double mountingHeight = kDefaultMountingHeight;
    double listeningHeight = kDefaultListeningHeight;
    QString mountingHeightText, listeningHeightText; // as typed, for the refusal lines

    bool writesCoverage() const { return !coveragePrefix.isEmpty(); }
    bool writesExport() const { return !writesCoverage() || !output.isEmpty(); }
};

// Numbers are read in the C notation (decimal point, no digit grouping) whatever the locale.
bool parseFiniteNumber(const QString &text, double *value)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double parsed = c.toDouble(text, &ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

// A model by name (any letter case) or by its single-digit code; -1 when there is no such model.
int modelCodeFor(const QString &text)
{
    for (int code = 0; code < kModelCount; ++code)
        if (text.compare(QLatin1String(kArrayModels[code].name), Qt::CaseInsensitive) == 0)
            return code;
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0].unicode() < '0' + kModelCount)
        return text[0].digitValue();
    return -1;
}

// The format that a file name's extension stands for.
bool formatForExtension(const QString &path, ExportFormat *format)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("xglc"), Qt::CaseInsensitive) == 0) {
        *format = ExportFormat::Gll;
        return true;
    }
    if (suffix.compare(QLatin1String("cta"), Qt::CaseInsensitive) == 0) {
        *format = ExportFormat::Catt;
        return true;
    }
    return false;
}

// Reads and checks the whole command line. On bad input returns false with the reason.
bool parseRequest(const QStringList &arguments, ExportRequest *request, QString *problem)
{
    QCommandLineParser parser;
    const QCommandLineOption model(QStringLiteral("model"), QString(), QStringLiteral("NAME|CODE"));
    const QCommandLineOption focalMin(QStringLiteral("focal-min"), QString(),
                                      QStringLiteral("PERCENT"));
    const QCommandLineOption focalMax(QStringLiteral("focal-max"), QString(),
                                      QStringLiteral("PERCENT"));
    const QCommandLineOption balance(QStringLiteral("balance"), QString(), QStringLiteral("VALUE"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption log(QStringLiteral("log"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption all(QStringLiteral("all"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption coverage(QStringLiteral("coverage"), QString(),
                                      QStringLiteral("PREFIX"));
    const QCommandLineOption mountHeight(QStringLiteral("mount-height"), QString(),
                                         QStringLiteral("METRES"));
    const QCommandLineOption listenerHeight(QStringLiteral("listener-height"), QString(),
                                            QStringLiteral("METRES"));
    const QCommandLineOption help(QStringLiteral("help"));
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({model, focalMin, focalMax, balance, format, output, log, all, coverage,
                       mountHeight, listenerHeight, help, version});

    // The parser skips its first argument as the program name.
    if (!parser.parse(QStringList(QLatin1String(kProgramName)) + arguments)) {
        *problem = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *problem = QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments()[0]);
        return false;
    }

    // No file name can hold a NUL; Qt would cut the name there and write some other file.
    for (const QCommandLineOption *path : {&output, &log, &all, &coverage})
        if (parser.value(*path).contains(QChar(0))) {
            *problem = QStringLiteral("--%1 names a file with a NUL character")
                           .arg(path->names().constFirst());
            return false;
        }

    request->help = parser.isSet(help);
    request->version = parser.isSet(version);
    if (request->help || request->version)
        return true;

    request->all = parser.isSet(all);
    if (request->all) {
        for (const QCommandLineOption *single : {&model, &format, &output, &coverage})
            if (parser.isSet(*single)) {
                *problem = QStringLiteral("--all writes every model in both formats; it cannot "
                                          "be combined with --%1")
                               .arg(single->names().constFirst());
                return false;
            }
        request->allDirectory = parser.value(all);
        if (request->allDirectory.isEmpty()) {
            *problem = QStringLiteral("--all needs a folder");
            return false;
        }
        for (int code = 0; code < kModelCount; ++code)
            request->modelCodes.push_back(code);
    } else {
        int code = kDefaultModelCode;
        if (parser.isSet(model)) {
            code = modelCodeFor(parser.value(model));
            if (code < 0) {
                *problem = QStringLiteral("unknown model '%1' (KR210M, KR330M, KR330T, KR470M, "
                                          "KR470T, KR560M or a code 0 to 5)")
                               .arg(parser.value(model));
                return false;
            }
        }
        request->modelCodes.push_back(code);
    }

    struct NumberOption
    {
        const QCommandLineOption &option;
        double *value;
        QString *text;
    };
    for (const NumberOption &number :
         {NumberOption{focalMin, &request->focalMin, &request->focalMinText},
          NumberOption{focalMax, &request->focalMax, &request->focalMaxText},
          NumberOption{balance, &request->balance, &request->balanceText},
          NumberOption{mountHeight, &request->mountingHeight, &request->mountingHeightText},
          NumberOption{listenerHeight, &request->listeningHeight, &request->listeningHeightText}}) {
        if (!parser.isSet(number.option))
            continue;
        *number.text = parser.value(number.option);
        if (!parseFiniteNumber(*number.text, number.value)) {
            *problem = QStringLiteral("--%1 needs a finite number, not '%2'")
                           .arg(number.option.names().constFirst(), *number.text);
            return false;
        }
    }
    if (!(request->balance >= -1 && request->balance <= 1)) {
        *problem = QStringLiteral("--balance must lie between -1 and 1, not '%1'")
                       .arg(request->balanceText);
        return false;
    }

    // The coverage files: a prefix for three names (standard output cannot take three files),
    // heights within what the coverage window offers, and no option that would be ignored.
    if (parser.isSet(coverage)) {
        request->coveragePrefix = parser.value(coverage);
        if (request->coveragePrefix.isEmpty()) {
            *problem = QStringLiteral("--coverage needs a file name prefix");
            return false;
        }
        if (request->coveragePrefix == QLatin1String(kStandardOutputName)) {
            *problem = QStringLiteral("--coverage writes three files and needs a file name "
                                      "prefix, not -");
            return false;
        }
        if (parser.isSet(format) && !parser.isSet(output)) {
            *problem = QStringLiteral("with --coverage the export is written only to --output; "
                                      "--format needs --output too");
            return false;
        }
    } else {
        for (const QCommandLineOption *height : {&mountHeight, &listenerHeight})
            if (parser.isSet(*height)) {
                *problem = QStringLiteral("--%1 applies only to --coverage")
                               .arg(height->names().constFirst());
                return false;
            }
    }
    struct HeightRange
    {
        const QCommandLineOption &option;
        double value;
        double lowest;
        double highest;
        const QString &text;
    };
    for (const HeightRange &height :
         {HeightRange{mountHeight, request->mountingHeight, kMinMountingHeight, kMaxMountingHeight,
                      request->mountingHeightText},
          HeightRange{listenerHeight, request->listeningHeight, kMinListeningHeight,
                      kMaxListeningHeight, request->listeningHeightText}}) {
        if (!(height.value >= height.lowest && height.value <= height.highest)) {
            *problem = QStringLiteral("--%1 must lie between %2 and %3, not '%4'")
                           .arg(height.option.names().constFirst(), QString::number(height.lowest),
                                QString::number(height.highest), height.text);
            return false;
        }
    }

    request->output = parser.value(output);
    if (parser.isSet(output) && request->output.isEmpty()) {
        *problem = QStringLiteral("--output needs a file name or -");
        return false;
    }
    if (parser.isSet(format)) {
        const QString name = parser.value(format);
        if (name != QLatin1String("ease") && name != QLatin1String("catt")) {
            *problem = QStringLiteral("unknown format '%1' (ease or catt)").arg(name);
            return false;
        }
        request->format = name == QLatin1String("ease") ? ExportFormat::Gll : ExportFormat::Catt;
    } else if (!request->output.isEmpty() &&
               request->output != QLatin1String(kStandardOutputName)) {
        if (!formatForExtension(request->output, &request->format)) {
            *problem = QStringLiteral("cannot tell the format of '%1' from its extension (.xglc "
                                      "or .cta); use --format ease|catt")
                           .arg(request->output);
            return false;
        }
    }

    if (parser.isSet(log)) {
        request->logPath = parser.value(log);
        if (request->logPath.isEmpty()) {
            *problem = QStringLiteral("--log needs a file name");
            return false;
        }
    }
    return true;
}

// The program's diagnostic lines, recorded while the object lives: one line each, LF-terminated.
// Everything else (warnings) goes on to the handler that was installed before.
class DiagnosticRecorder
{
public:
    explicit DiagnosticRecorder(QByteArray &lines)
    {
        sink() = &lines;
        previous() = qInstallMessageHandler(&record);
    }
    ~DiagnosticRecorder()
    {
        qInstallMessageHandler(previous());
        sink() = nullptr;
    }
    DiagnosticRecorder(const DiagnosticRecorder &) = delete;
    DiagnosticRecorder &operator=(const DiagnosticRecorder &) = delete;

private:
    static QByteArray *&sink()
    {
        static QByteArray *lines = nullptr;
        return lines;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtDebugMsg && sink()) {
            sink()->append(text.toUtf8());
            sink()->append('\n');
        } else if (previous()) {
            previous()(type, context, text);
        }
    }
};

void writeLine(QIODevice &device, const QString &line)
{
    device.write((line + QLatin1Char('\n')).toUtf8());
}

// A message on standard error, always on one line.
void complain(QIODevice &standardError, QString message)
{
    message.replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    writeLine(standardError, QStringLiteral("%1: %2").arg(QLatin1String(kProgramName), message));
}

// Applies the four values as the window does, always all four and in this order, and reports on
// `adjustments` (when given) each value that the controller did not take as it was given.
void setUp(Velarix &controller, int modelCode, const ExportRequest &request, QIODevice *adjustments)
{
    controller.updateModel(modelCode);
    const double focalMin = controller.updateFocalMin(request.focalMin);
    const double focalMax = controller.updateFocalMax(request.focalMax);
    const double balance = controller.updateSpatialBalance(request.balance);
    if (!adjustments)
        return;

    struct Applied
    {
        const char *option;
        double requested;
        const QString &typed;
        double accepted;
    };
    for (const Applied &value :
         {Applied{"focal-min", request.focalMin, request.focalMinText, focalMin},
          Applied{"focal-max", request.focalMax, request.focalMaxText, focalMax},
          Applied{"balance", request.balance, request.balanceText, balance}}) {
        if (value.accepted == value.requested)
            continue;
        const QString typed =
            value.typed.isEmpty() ? QString::number(value.requested) : value.typed;
        complain(*adjustments,
                 QStringLiteral("--%1 %2 adjusted to %3")
                     .arg(QLatin1String(value.option), typed, QString::number(value.accepted)));
    }
}

// The exports that the request makes of one model: the named file (or standard output), the dated
// name in the current folder, or with --all both formats under their dated names in the folder.
std::vector<ExportJob> jobsFor(const ExportRequest &request, int modelCode, const QByteArray &date)
{
    const ArrayModel &model = kArrayModels[modelCode];
    if (request.all)
        return {
            {ExportFormat::Gll,
             QDir(request.allDirectory).filePath(proposedFileName(date, model, ExportFormat::Gll))},
            {ExportFormat::Catt, QDir(request.allDirectory)
                                     .filePath(proposedFileName(date, model, ExportFormat::Catt))}};
    if (!request.writesExport())
        return {};
    return {{request.format, !request.output.isEmpty()
                                 ? request.output
                                 : proposedFileName(date, model, request.format)}};
}

// A file's name with links and "." / ".." resolved as far as the file or its folder exists, so
// that two spellings of one file compare equal.
QString resolvedPath(const QString &path)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(file.absoluteFilePath())
                            : QDir(folder).filePath(file.fileName());
}

bool isSameFile(const QString &first, const QString &second)
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    const Qt::CaseSensitivity fileNameCase = Qt::CaseInsensitive; // as their file systems compare
#else
    const Qt::CaseSensitivity fileNameCase = Qt::CaseSensitive;
#endif
    return resolvedPath(first).compare(resolvedPath(second), fileNameCase) == 0;
}

// The log is written after the exports: in the file of one of them it would replace that export
// while the run still reports success. Such a request is refused before anything is written.
bool logKeepsClearOfExports(const ExportRequest &request, const QByteArray &date, QString *problem)
{
    if (request.logPath.isEmpty())
        return true;
    QStringList written;
    for (int code : request.modelCodes)
        for (const ExportJob &job : jobsFor(request, code, date))
            written << job.path;
    if (request.writesCoverage())
        for (const WholeFile &file : coverageFiles({}, request.coveragePrefix))
            written << file.path;
    for (const QString &path : written)
        if (path != QLatin1String(kStandardOutputName) && isSameFile(path, request.logPath)) {
            *problem = QStringLiteral("--log %1 names the file of the export %2; the log "
                                      "needs a file of its own")
                           .arg(request.logPath, path);
            return false;
        }
    return true;
}

// Writes the coverage prediction of the controller's state at the requested heights: the three CSV
// files of the coverage window's "Save data", all or none. False (with the file and the reason)
// when they could not be written.
bool writeCoverageFilesFor(int modelCode, const Velarix &controller, const ExportRequest &request,
                           QString *failedPath, QString *reason)
{
    // The preview takes the values the controller accepted, as the window feeds it.
    CoveragePreview preview;
    preview.setModel(modelCode);
    preview.setFocalMin(controller.focalRangeMin());
    preview.setFocalMax(controller.focalRangeMax());
    preview.setBalance(controller.balance());
    preview.setMountingHeight(request.mountingHeight);
    preview.setListeningHeight(request.listeningHeight);
    return writeWholeFiles(coverageFiles(coverageCsvTexts(preview), request.coveragePrefix),
                           failedPath, reason);
}

// Writes one export to standard output; false (with the reason) when it could not be written.
bool writeToStandardOutput(const Velarix &controller, ExportFormat format, QIODevice &device,
                           QString *reason)
{
    std::memset(fileContent, 0, sizeof fileContent);
    if (!fillExportText(controller, format, fileContent, sizeof fileContent)) {
        *reason = QStringLiteral("the text does not fit into the export buffer");
        return false;
    }
    const qint64 length = static_cast<qint64>(std::strlen(fileContent));
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (!writeAll(device, fileContent, length) || (file && !file->flush())) {
        *reason = device.errorString();
        return false;
    }
    return true;
}

} // namespace

int runExportCommand(const QStringList &arguments, QIODevice &standardOutput,
                     QIODevice &standardError)
{
    ExportRequest request;
    QString problem;
    if (!parseRequest(arguments, &request, &problem)) {
        complain(standardError, problem);
        return kExportBadInput;
    }
    if (request.help) {
        standardOutput.write(kUsage);
        return kExportSucceeded;
    }
    if (request.version) {
        writeLine(standardOutput, QLatin1String(kVersion));
        return kExportSucceeded;
    }

    // One date for the whole run, so that --all names every file alike even across midnight.
    const QByteArray date = currentDateTime();
    if (!logKeepsClearOfExports(request, date, &problem)) {
        complain(standardError, problem);
        return kExportBadInput;
    }
    QByteArray diagnostics;
    {
        DiagnosticRecorder recorder(diagnostics);
        bool adjustmentsReported = false;
        for (int code : request.modelCodes) {
            Velarix controller;
            setUp(controller, code, request, adjustmentsReported ? nullptr : &standardError);
            adjustmentsReported = true;

            if (request.writesCoverage()) {
                QString failedPath;
                QString reason;
                if (!writeCoverageFilesFor(code, controller, request, &failedPath, &reason)) {
                    complain(standardError,
                             QStringLiteral("cannot write %1: %2").arg(failedPath, reason));
                    return kExportWriteFailed;
                }
            }

            for (const ExportJob &job : jobsFor(request, code, date)) {
                QString reason;
                if (job.path == QLatin1String(kStandardOutputName)) {
                    if (!writeToStandardOutput(controller, job.format, standardOutput, &reason)) {
                        complain(standardError,
                                 QStringLiteral("cannot write to standard output: %1").arg(reason));
                        return kExportWriteFailed;
                    }
                    continue;
                }
                if (!writeExportFile(job.path, controller, job.format, &reason)) {
                    complain(standardError,
                             QStringLiteral("cannot write %1: %2").arg(job.path, reason));
                    return kExportWriteFailed;
                }
                if (request.all)
                    writeLine(standardOutput, job.path);
            }
        }
    }

    if (!request.logPath.isEmpty()) {
        QString reason;
        if (!writeWholeFile(request.logPath, diagnostics, &reason)) {
            complain(standardError,
                     QStringLiteral("cannot write %1: %2").arg(request.logPath, reason));
            return kExportWriteFailed;
        }
    }
    return kExportSucceeded;
}
