/*
 * Runs velarix-report on an argument list. The arguments are parsed into a request by the same
 * parser as the exporter, --help and --version are answered, and otherwise a controller is set up
 * from the request with its log lines dropped. A ReportSetting is then filled from the request
 * and, for a design, marked modified when the options change its values, and the steering report
 * PDF is written to the given or proposed path. The result is exit status 2 for bad input, 1 when
 * the report cannot be written, and 0 otherwise.
 */
#include "cli/reportcli.h"

#include "cli/exportcli.h"
#include "cli/exportoptions.h"
#include "cli/request.h"
#include "controller/velarix.h"
#include "report/steeringreport.h"
#include "velarix_version.h"

#include <QFileInfo>
#include <QIODevice>

int runReportCommand(const QStringList &arguments, QIODevice &standardOutput,
                     QIODevice &standardError)
{
    constexpr CommandLineTool tool = CommandLineTool::report;
    ExportRequest request;
    QString problem;
    // A refused command line is reported in one line before anything is written.
    if (!parseRequest(tool, arguments, &request, &problem)) {
        complain(standardError, tool, problem);
        return kExportBadInput;
    }
    if (request.help) {
        standardOutput.write(exportUsage(tool).c_str());
        return kExportSucceeded;
    }
    if (request.version) {
        writeLine(standardOutput, QLatin1String(kVelarixVersion));
        return kExportSucceeded;
    }

    // Read once, so that the report's date and its proposed file name name the same moment.
    const QByteArray date = currentDateTime();
    // The report covers one state, so only the first model code of the request is set up.
    const int modelCode = request.modelCodes.front();
    Velarix controller;
    {
        // The controller logs every change; a report has no log, so its lines are dropped.
        const DiagnosticRecorder quiet(nullptr);
        setUp(controller, modelCode, request, &standardError);
    }

    ReportSetting setting;
    setting.date = date;
    setting.programName = QLatin1String(programName(tool));
    setting.programVersion = QLatin1String(kVelarixVersion);
    if (request.hasDesign) {
        setting.designName = QFileInfo(request.designPath).completeBaseName();
        if (request.design.hasNotes)
            setting.notes = request.design.notes;
        // Options that change the design's state, heights, zone, room or fit make it a modified
        // design.
        Velarix asDesigned;
        {
            const DiagnosticRecorder quiet(nullptr);
            applyDesign(request.design, asDesigned);
        }
        // The heights, zone, room, objective and spill limit come from the request, where options
        // given beside --design override the design's values.
        Design reported;
        reported.mountingHeight = request.mountingHeight;
        reported.listeningHeight = request.listeningHeight;
        reported.hasAudience = request.hasZone;
        reported.audience = {request.nearMetres, request.farMetres, request.farListeningHeight};
        reported.hasRoom = request.hasRoom;
        reported.room = request.room;
        reported.objective = request.objective;
        reported.maxSpillDb = request.maxSpillDb;
        // For example a design with a mounting height of 2.5 m run with --mount-height 3 gives a
        // reported mounting height of 3, the values differ, and the report marks the design as
        // modified.
        setting.designModified =
            !sameDesignValues(designOf(asDesigned, request.design), designOf(controller, reported));
    }
    setting.mountingHeight = request.mountingHeight;
    setting.listeningHeight = request.listeningHeight;
    if (request.hasZone) {
        setting.hasZone = true;
        setting.zone = request.zone();
    }
    setting.hasRoom = request.hasRoom;
    setting.room = request.room;
    setting.objective = request.objective;
    setting.maxSpillDb = request.maxSpillDb;

    // Without --output the name comes from the date and the controller's model after setup, so it
    // reflects any --model given.
    const QString path = request.reportPath.isEmpty() ? proposedReportName(date, controller.model())
                                                      : request.reportPath;
    QString reason;
    // On failure the reason is put into the one-line complaint on standard error, and status 1 is
    // returned.
    if (!writeSteeringReport(path, controller.state(), controller.exportSubject(), setting,
                             &reason)) {
        complain(standardError, tool, QStringLiteral("cannot write %1: %2").arg(path, reason));
        return kExportWriteFailed;
    }
    return kExportSucceeded;
}
