#include "cli/exportcli.h"

#include "cli/exportoptions.h"
#include "controller/diagnostics.h"
#include "controller/velarix.h"
#include "core/catalogue.h"
#include "coverage/coveragecsv.h"
#include "coverage/coveragepreview.h"
#include "export/coveragefiles.h"
#include "export/exportfile.h"
#include "export/wholefile.h"
#include "velarix_version.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QLocale>

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr char kProgramName[] = "velarix-export";

// The output name that stands for standard output.
constexpr char kStandardOutputName[] = "-";

// One export to make: a format and a target (a file, or standard output).
struct ExportJob
{
    ExportFormat format;
    QString path; // kStandardOutputName for standard output
};

// A focal range or balance as the command line gives it, before the controller accepts it.
struct RequestedValue
{
    SteeringValue which;
    ExportOptionId option;
    double value;
    QString typed; // empty when not given
};

// What the command line asks for, checked and complete.
struct ExportRequest
{
    bool help = false;
    bool version = false;
    std::vector<int> modelCodes; // one model, or all of them with --all
    // Applied in this order, always all three, as the window's controls send them.
    std::array<RequestedValue, 3> steering{{
        {SteeringValue::focalMin, ExportOptionId::focalMin, 0, {}},
        {SteeringValue::focalMax, ExportOptionId::focalMax, 100, {}},
        {SteeringValue::balance, ExportOptionId::balance, 0, {}},
    }};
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

    bool writesCoverage() const { return !coveragePrefix.isEmpty(); }
    bool writesExport() const { return !writesCoverage() || !output.isEmpty(); }
};

// The command line as the parser read it: for every option of the table whether it was given
// and its (last) value.
class ParsedOptions
{
public:
    bool isSet(ExportOptionId id) const { return given[index(id)]; }
    QString value(ExportOptionId id) const { return values[index(id)]; }
    // "--name" for messages.
    static QString flag(ExportOptionId id) { return QString::fromStdString(optionFlag(id)); }

    // False with the parser's reason on an unknown option, a missing value or a stray argument.
    bool read(const QStringList &arguments, QString *problem)
    {
        QCommandLineParser parser;
        std::vector<QCommandLineOption> options;
        for (int i = 0; i < kExportOptionCount; ++i) {
            const ExportOption &option = kExportOptions[i];
            options.emplace_back(QString::fromLatin1(option.name), QString(),
                                 option.valueName ? QString::fromLatin1(option.valueName)
                                                  : QString());
            parser.addOption(options.back());
        }
        // The parser skips its first argument as the program name.
        if (!parser.parse(QStringList(QLatin1String(kProgramName)) + arguments)) {
            *problem = parser.errorText();
            return false;
        }
        if (!parser.positionalArguments().isEmpty()) {
            *problem =
                QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments()[0]);
            return false;
        }
        for (int i = 0; i < kExportOptionCount; ++i) {
            const std::size_t at = index(kExportOptions[i].id);
            given[at] = parser.isSet(options[static_cast<std::size_t>(i)]);
            values[at] = parser.value(options[static_cast<std::size_t>(i)]);
        }
        return true;
    }

private:
    static std::size_t index(ExportOptionId id) { return static_cast<std::size_t>(id); }
    static constexpr std::size_t kSlots = static_cast<std::size_t>(ExportOptionId::version) + 1;
    std::array<bool, kSlots> given{};
    std::array<QString, kSlots> values;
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

using Id = ExportOptionId;

// No file name can hold a NUL; Qt would cut the name there and write some other file.
bool readFileNames(const ParsedOptions &options, QString *problem)
{
    for (int i = 0; i < kExportOptionCount; ++i) {
        const ExportOption &option = kExportOptions[i];
        if (option.value == OptionValue::path && options.value(option.id).contains(QChar(0))) {
            *problem = QStringLiteral("%1 names a file with a NUL character")
                           .arg(ParsedOptions::flag(option.id));
            return false;
        }
    }
    return true;
}

// The model, or with --all every model (which leaves no room for the options of one export).
bool readModels(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    request->all = options.isSet(Id::all);
    if (request->all) {
        for (Id single : {Id::model, Id::format, Id::output, Id::coverage})
            if (options.isSet(single)) {
                *problem = QStringLiteral("--all writes every model in both formats; it cannot "
                                          "be combined with %1")
                               .arg(ParsedOptions::flag(single));
                return false;
            }
        request->allDirectory = options.value(Id::all);
        if (request->allDirectory.isEmpty()) {
            *problem = QStringLiteral("--all needs a folder");
            return false;
        }
        for (int code = 0; code < kModelCount; ++code)
            request->modelCodes.push_back(code);
        return true;
    }
    int code = kDefaultModelCode;
    if (options.isSet(Id::model)) {
        code = modelCodeFor(options.value(Id::model));
        if (code < 0) {
            *problem = QStringLiteral("unknown model '%1' (KR210M, KR330M, KR330T, KR470M, "
                                      "KR470T, KR560M or a code 0 to 5)")
                           .arg(options.value(Id::model));
            return false;
        }
    }
    request->modelCodes.push_back(code);
    return true;
}

// A number option that was given: finite, in the C notation.
bool readNumber(const ParsedOptions &options, Id id, double *value, QString *problem)
{
    if (!options.isSet(id))
        return true;
    if (!parseFiniteNumber(options.value(id), value)) {
        *problem = QStringLiteral("%1 needs a finite number, not '%2'")
                       .arg(ParsedOptions::flag(id), options.value(id));
        return false;
    }
    return true;
}

bool readRange(const ParsedOptions &options, Id id, double value, double lowest, double highest,
               QString *problem)
{
    if (value >= lowest && value <= highest)
        return true;
    *problem = QStringLiteral("%1 must lie between %2 and %3, not '%4'")
                   .arg(ParsedOptions::flag(id), QString::number(lowest), QString::number(highest),
                        options.value(id));
    return false;
}

// The focal range and the balance, as requested; the controller accepts them later.
bool readSteering(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    for (RequestedValue &requested : request->steering) {
        if (!readNumber(options, requested.option, &requested.value, problem))
            return false;
        if (options.isSet(requested.option))
            requested.typed = options.value(requested.option);
    }
    const RequestedValue &balance = request->steering[2];
    if (!(balance.value >= -1 && balance.value <= 1)) {
        *problem =
            QStringLiteral("--balance must lie between -1 and 1, not '%1'").arg(balance.typed);
        return false;
    }
    return true;
}

// The coverage files: a prefix for three names (standard output cannot take three files),
// heights within what the coverage window offers, and no option that would be ignored.
bool readCoverage(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    if (!readNumber(options, Id::mountHeight, &request->mountingHeight, problem) ||
        !readNumber(options, Id::listenerHeight, &request->listeningHeight, problem))
        return false;
    if (options.isSet(Id::coverage)) {
        request->coveragePrefix = options.value(Id::coverage);
        if (request->coveragePrefix.isEmpty()) {
            *problem = QStringLiteral("--coverage needs a file name prefix");
            return false;
        }
        if (request->coveragePrefix == QLatin1String(kStandardOutputName)) {
            *problem = QStringLiteral("--coverage writes three files and needs a file name "
                                      "prefix, not -");
            return false;
        }
        if (options.isSet(Id::format) && !options.isSet(Id::output)) {
            *problem = QStringLiteral("with --coverage the export is written only to --output; "
                                      "--format needs --output too");
            return false;
        }
    } else {
        for (Id height : {Id::mountHeight, Id::listenerHeight})
            if (options.isSet(height)) {
                *problem = QStringLiteral("%1 applies only to --coverage")
                               .arg(ParsedOptions::flag(height));
                return false;
            }
    }
    return readRange(options, Id::mountHeight, request->mountingHeight, kMinMountingHeight,
                     kMaxMountingHeight, problem) &&
           readRange(options, Id::listenerHeight, request->listeningHeight, kMinListeningHeight,
                     kMaxListeningHeight, problem);
}

// The target and its format: --format, else the output's extension, else ease.
bool readOutput(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    request->output = options.value(Id::output);
    if (options.isSet(Id::output) && request->output.isEmpty()) {
        *problem = QStringLiteral("--output needs a file name or -");
        return false;
    }
    if (options.isSet(Id::format)) {
        const QString name = options.value(Id::format);
        if (name != QLatin1String("ease") && name != QLatin1String("catt")) {
            *problem = QStringLiteral("unknown format '%1' (ease or catt)").arg(name);
            return false;
        }
        request->format = name == QLatin1String("ease") ? ExportFormat::Gll : ExportFormat::Catt;
    } else if (!request->output.isEmpty() &&
               request->output != QLatin1String(kStandardOutputName)) {
        if (!exportFormatForFileName(request->output, &request->format)) {
            *problem = QStringLiteral("cannot tell the format of '%1' from its extension (.xglc "
                                      "or .cta); use --format ease|catt")
                           .arg(request->output);
            return false;
        }
    }
    if (options.isSet(Id::log)) {
        request->logPath = options.value(Id::log);
        if (request->logPath.isEmpty()) {
            *problem = QStringLiteral("--log needs a file name");
            return false;
        }
    }
    return true;
}

// Reads and checks the whole command line. On bad input returns false with the reason.
bool parseRequest(const QStringList &arguments, ExportRequest *request, QString *problem)
{
    ParsedOptions options;
    if (!options.read(arguments, problem) || !readFileNames(options, problem))
        return false;
    request->help = options.isSet(Id::help);
    request->version = options.isSet(Id::version);
    if (request->help || request->version)
        return true;
    return readModels(options, request, problem) && readSteering(options, request, problem) &&
           readCoverage(options, request, problem) && readOutput(options, request, problem);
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
    for (const RequestedValue &requested : request.steering) {
        const double accepted = controller.update(requested.which, requested.value);
        if (!adjustments || accepted == requested.value)
            continue;
        const QString typed =
            requested.typed.isEmpty() ? QString::number(requested.value) : requested.typed;
        complain(*adjustments,
                 QStringLiteral("%1 %2 adjusted to %3")
                     .arg(ParsedOptions::flag(requested.option), typed, QString::number(accepted)));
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
bool writeCoverageFilesFor(const Velarix &controller, const ExportRequest &request,
                           QString *failedPath, QString *reason)
{
    // The preview takes the values the controller accepted, as the window feeds it.
    const SteeringState state = controller.state();
    CoveragePreview preview;
    preview.setModel(state.modelCode);
    preview.setFocalMin(state.focalMin);
    preview.setFocalMax(state.focalMax);
    preview.setBalance(state.balance);
    preview.setMountingHeight(request.mountingHeight);
    preview.setListeningHeight(request.listeningHeight);
    return writeWholeFiles(coverageFiles(coverageCsvTexts(preview), request.coveragePrefix),
                           failedPath, reason);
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
        standardOutput.write(exportUsage().c_str());
        return kExportSucceeded;
    }
    if (request.version) {
        writeLine(standardOutput, QLatin1String(kVelarixVersion));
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
                if (!writeCoverageFilesFor(controller, request, &failedPath, &reason)) {
                    complain(standardError,
                             QStringLiteral("cannot write %1: %2").arg(failedPath, reason));
                    return kExportWriteFailed;
                }
            }

            for (const ExportJob &job : jobsFor(request, code, date)) {
                QString reason;
                if (job.path == QLatin1String(kStandardOutputName)) {
                    if (!writeExportTo(standardOutput, controller.exportSubject(), job.format,
                                       &reason, &logFileLength)) {
                        complain(standardError,
                                 QStringLiteral("cannot write to standard output: %1").arg(reason));
                        return kExportWriteFailed;
                    }
                    continue;
                }
                if (!writeExportFile(job.path, controller.exportSubject(), job.format, &reason,
                                     &logFileLength)) {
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
