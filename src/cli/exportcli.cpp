#include "cli/exportcli.h"

#include "cli/exportoptions.h"
#include "cli/request.h"
#include "controller/diagnostics.h"
#include "controller/velarix.h"
#include "core/catalogue.h"
#include "core/cnumericlocale.h"
#include "coverage/audience.h"
#include "coverage/coveragecsv.h"
#include "coverage/coveragepreview.h"
#include "coverage/room.h"
#include "design/design.h"
#include "design/identify.h"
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

using Id = ExportOptionId;

QString flag(Id id)
{
    return QString::fromStdString(optionFlag(id));
}

// One export to make: a format and a target (a file, or standard output).
struct ExportJob
{
    ExportFormat format;
    QString path; // kStandardOutputName for standard output
};

// A message on standard error, always on one line.
void complain(QIODevice &standardError, const QString &message)
{
    complain(standardError, CommandLineTool::exporter, message);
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

// Every file the run writes is written after the ones before it: a design or log in the file of
// an export (or the log in the design's file) would replace it while the run still reports
// success. Such a request is refused before anything is written.
bool filesKeepApart(const ExportRequest &request, const QByteArray &date, QString *problem)
{
    struct Written
    {
        QString path;
        const char *kind; // as messages name it
    };
    std::vector<Written> written;
    for (int code : request.modelCodes)
        for (const ExportJob &job : jobsFor(request, code, date))
            if (job.path != QLatin1String(kStandardOutputName))
                written.push_back({job.path, "export"});
    if (request.writesCoverage())
        for (const QString &path : coverageFilePaths(request.coveragePrefix, request.hasZone,
                                                     request.hasZone && request.hasRoom))
            written.push_back({path, "export"});

    const struct
    {
        Id option;
        QString path;
        const char *kind;
    } later[] = {
        {Id::saveDesign, request.saveDesignPath, "design"},
        {Id::log, request.logPath, "log"},
    };
    for (const auto &file : later) {
        if (file.path.isEmpty())
            continue;
        for (const Written &earlier : written)
            if (isSameFile(earlier.path, file.path)) {
                *problem = QStringLiteral("%1 %2 names the file of the %3 %4; the %5 needs a file "
                                          "of its own")
                               .arg(flag(file.option), file.path, QLatin1String(earlier.kind),
                                    earlier.path, QLatin1String(file.kind));
                return false;
            }
        written.push_back({file.path, file.kind});
    }
    return true;
}

std::vector<RoomFit> wholeFit(const ExportRequest &request)
{
    const AudienceZone zone = request.zone();
    std::vector<RoomFit> fits;
    if (request.hasRoom) {
        RoomFitOptions options;
        options.objective = request.objective;
        options.maxSpillDb = request.maxSpillDb;
        if (request.fitAllModels)
            return fitRoomAllModels(zone, request.room, options);
        fits.push_back(fitRoom(request.modelCodes.front(), zone, request.room, options));
    } else if (request.fitAllModels) {
        for (const AudienceFit &fit : fitAllModels(zone))
            fits.push_back({fit, {}, false});
    } else {
        fits.push_back({fitAudience(request.modelCodes.front(), zone), {}, false});
    }
    return fits;
}

RoomFit wholeAssessment(const SteeringState &state, const ExportRequest &request)
{
    return roomAssessment(RoomEvaluator(state.modelCode, request.zone(), request.room), state);
}

CoverageCsvTexts wholeCoverage(const SteeringState &state, const ExportRequest &request)
{
    CoveragePreview preview;
    preview.setState(state);
    preview.setMountingHeight(request.mountingHeight);
    preview.setListeningHeight(request.listeningHeight);
    const AudienceZone zone = request.zone();
    return coverageCsvTexts(preview, request.hasZone ? &zone : nullptr,
                            request.hasRoom ? &request.room : nullptr);
}

// Writes the coverage prediction of the controller's state at the requested heights (and zone):
// the CSV files of the coverage window's "Save data", all or none. False (with the file and the
// reason) when they could not be written.
bool writeCoverageFilesFor(const Velarix &controller, const ExportRequest &request,
                           const ExportComputations &computations, QString *failedPath,
                           QString *reason)
{
    // The prediction takes the values the controller accepted, as the window feeds it.
    return writeWholeFiles(
        coverageFiles(computations.coverage(controller.state(), request), request.coveragePrefix),
        failedPath, reason);
}

// The design that --save-design writes: the state the controller accepted, the heights, zone,
// room, objective and spill limit of the run, and the notes of the design read (replaced by
// --notes, empty for none).
Design designToSave(const Velarix &controller, const ExportRequest &request)
{
    Design extras;
    if (request.hasDesign) {
        extras.hasAudience = request.design.hasAudience;
        extras.audience = request.design.audience;
        extras.hasNotes = request.design.hasNotes;
        extras.notes = request.design.notes;
    }
    if (request.notesGiven) {
        extras.hasNotes = !request.notes.isEmpty();
        extras.notes = request.notes;
    }
    if (request.hasZone) {
        extras.hasAudience = true;
        extras.audience = {request.nearMetres, request.farMetres, request.farListeningHeight};
    }
    extras.mountingHeight = request.mountingHeight;
    extras.listeningHeight = request.listeningHeight;
    extras.hasRoom = request.hasRoom;
    extras.room = request.room;
    extras.objective = request.objective;
    extras.maxSpillDb = request.maxSpillDb;
    return designOf(controller, extras);
}

// Traces an export back to its state: a header line and the first matching state, focal values
// in whole percent and the balance in hundredths as the window shows them.
int identifyCommand(const QString &path, QIODevice &standardOutput, QIODevice &standardError)
{
    const ExportIdentity identity = identifyExportFile(path);
    if (identity.outcome != IdentifyOutcome::Identified) {
        complain(standardError, QStringLiteral("--identify %1: %2").arg(path, identity.reason));
        return identity.outcome == IdentifyOutcome::NoMatchingState ? kExportNoMatchingState
                                                                    : kExportBadInput;
    }
    std::string text = "model,focal_min,focal_max,balance,matching_states\n";
    appendFormatted(text, "%s,%.0f,%.0f,%.2f,%d\n", kArrayModels[identity.modelCode].name,
                    identity.focalMin, identity.focalMax, identity.balance,
                    identity.matchingStates);
    standardOutput.write(text.data(), static_cast<qint64>(text.size()));
    return kExportSucceeded;
}

// The table of --fit and --assess: one row per state, the STI columns only with a room.
std::string fitTableHeader(bool withRoom)
{
    return withRoom ? "model,focal_min,focal_max,balance,spread_db,sti_min,sti_mean,spill_db\n"
                    : "model,focal_min,focal_max,balance,spread_db\n";
}

void appendFitRow(std::string &text, const AudienceFit &state, const RoomFigures *figures)
{
    appendFormatted(text, "%s,%d,%d,%.2f,%.2f", kArrayModels[state.modelCode].name, state.focalMin,
                    state.focalMax, state.balance, state.spreadDb);
    if (figures)
        appendFormatted(text, ",%.3f,%.3f,%.2f", figures->stiMin, figures->stiMean,
                        figures->spillDb);
    text += '\n';
}

void writeText(QIODevice &device, const std::string &text)
{
    device.write(text.data(), static_cast<qint64>(text.size()));
}

// The best steering for the zone, of each model asked for: one CSV row each, the best first.
// With one model, the fitted state becomes the request's steering, so that --output, --coverage
// and --save-design write it exactly as if it had been typed. With a room the fit may optimise
// the STI and leave out the states beyond a spill limit; a model none of whose states keeps
// within it is said on standard error. False when no model has a state to give.
bool fitCommand(ExportRequest &request, const ExportComputations &computations,
                QIODevice &standardOutput, QIODevice &standardError)
{
    const std::vector<RoomFit> fits = computations.fit(request);
    std::string text = fitTableHeader(request.hasRoom);
    bool any = false;
    for (const RoomFit &fit : fits) {
        if (fit.noneWithinSpill) {
            complain(standardError, QStringLiteral("no state of %1 keeps the spill within %2 dB")
                                        .arg(QLatin1String(kArrayModels[fit.state.modelCode].name))
                                        .arg(request.maxSpillDb));
            continue;
        }
        any = true;
        appendFitRow(text, fit.state, request.hasRoom ? &fit.figures : nullptr);
    }
    writeText(standardOutput, text);
    if (!request.fitAllModels && any) {
        const AudienceFit &best = fits.front().state;
        request.steering[0].value = best.focalMin;
        request.steering[1].value = best.focalMax;
        request.steering[2].value = best.balance;
        for (RequestedValue &requested : request.steering) {
            requested.typed.clear();
            requested.fromDesign = false;
        }
    }
    return any;
}

// The --fit table's row of the state the controller accepted, evaluated as the fit evaluates it.
void assessCommand(const Velarix &controller, const ExportRequest &request,
                   const ExportComputations &computations, QIODevice &standardOutput)
{
    const RoomFit assessed = computations.assess(controller.state(), request);
    std::string text = fitTableHeader(true);
    appendFitRow(text, assessed.state, &assessed.figures);
    writeText(standardOutput, text);
}

} // namespace

RoomFit roomAssessment(const RoomEvaluator &evaluator, const SteeringState &state)
{
    const StepGains stepGains = state.stepGains();
    const std::vector<double> gains(stepGains.begin(), stepGains.begin() + state.model().stepCount);
    RoomFit assessed;
    assessed.state.modelCode = state.modelCode;
    assessed.state.focalMin = static_cast<int>(state.focalMin);
    assessed.state.focalMax = static_cast<int>(state.focalMax);
    assessed.state.balance = state.balance;
    assessed.state.spreadDb = evaluator.audience().spreadDb(gains);
    assessed.state.complete = true;
    assessed.figures = evaluator.figures(gains);
    return assessed;
}

const ExportComputations kWholeComputations{&wholeFit, &wholeAssessment, &wholeCoverage};

bool readExportCommand(const QStringList &arguments, const QByteArray &date, ExportRequest *request,
                       QString *problem)
{
    if (!parseRequest(CommandLineTool::exporter, arguments, request, problem))
        return false;
    if (request->help || request->version || !request->identifyPath.isEmpty())
        return true; // nothing written
    return filesKeepApart(*request, date, problem);
}

int runExportCommand(const QStringList &arguments, QIODevice &standardOutput,
                     QIODevice &standardError, const ExportComputations &computations)
{
    // One date for the whole run, so that --all names every file alike even across midnight.
    const QByteArray date = currentDateTime();
    ExportRequest request;
    QString problem;
    if (!readExportCommand(arguments, date, &request, &problem)) {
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
    if (!request.identifyPath.isEmpty())
        return identifyCommand(request.identifyPath, standardOutput, standardError);

    if (request.fit) {
        if (!fitCommand(request, computations, standardOutput, standardError))
            return kExportNoStateWithinSpill;
        if (request.fitAllModels)
            return kExportSucceeded;
    }
    QByteArray diagnostics;
    {
        DiagnosticRecorder recorder(&diagnostics);
        bool adjustmentsReported = false;
        for (int code : request.modelCodes) {
            Velarix controller;
            setUp(controller, code, request, adjustmentsReported ? nullptr : &standardError);
            adjustmentsReported = true;
            if (request.assess)
                assessCommand(controller, request, computations, standardOutput);

            if (request.writesCoverage()) {
                QString failedPath;
                QString reason;
                if (!writeCoverageFilesFor(controller, request, computations, &failedPath,
                                           &reason)) {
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

            if (!request.saveDesignPath.isEmpty()) {
                QString reason;
                if (!writeDesignFile(request.saveDesignPath, designToSave(controller, request),
                                     QStringLiteral("%1 %2").arg(QLatin1String(kProgramName),
                                                                 QLatin1String(kVelarixVersion)),
                                     &reason)) {
                    complain(
                        standardError,
                        QStringLiteral("cannot write %1: %2").arg(request.saveDesignPath, reason));
                    return kExportWriteFailed;
                }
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
