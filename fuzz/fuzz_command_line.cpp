// Fuzz target: the command line of both tools, read and checked into a request without running
// it.
//
// The first byte chooses the tool (velarix-export or velarix-report), the rest decodes into an
// argument vector of that tool's options (arguments.h). The command line is read as the tool reads
// it, in a scratch folder that holds a valid design for --design. The outcome is either a request
// that holds together (one model or all six, finite values in their ranges, a valid zone wherever
// there is one, no NUL in a file name, the design read as it is in the folder), or a refusal: one
// line that names the problem, with which a run of velarix-export on the same arguments ends, exit
// status 2 and nothing written. A command line both tools accept sets the same state in both.
#include "arguments.h"
#include "cli/exportcli.h"
#include "cli/request.h"
#include "core/catalogue.h"
#include "coverage/coveragefield.h"
#include "coverage/coveragepreview.h"
#include "coverage/room.h"
#include "design/design.h"
#include "export/exportformat.h"
#include "exportchecks.h"
#include "scratchfolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdint>

namespace {

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

QString scratchFolder;

bool hasNul(const QString &path)
{
    return path.contains(QChar(0));
}

bool sameDesign(const Design &a, const Design &b)
{
    return a.modelCode == b.modelCode && a.focalMin == b.focalMin && a.focalMax == b.focalMax &&
           a.balance == b.balance && a.columnHeight == b.columnHeight &&
           a.mountingHeight == b.mountingHeight && a.listeningHeight == b.listeningHeight &&
           a.hasAudience == b.hasAudience && a.audience.nearDistance == b.audience.nearDistance &&
           a.audience.farDistance == b.audience.farDistance &&
           a.audience.farListeningHeight == b.audience.farListeningHeight &&
           a.hasNotes == b.hasNotes && a.notes == b.notes && a.writtenBy == b.writtenBy;
}

// What any accepted request must hold, whichever tool read it.
void checkRequest(const ExportRequest &request)
{
    if (request.help || request.version)
        return;
    if (!request.identifyPath.isEmpty()) {
        FUZZ_REQUIRE(!hasNul(request.identifyPath) && request.modelCodes.empty());
        return;
    }
    const bool everyModel = request.all || request.fitAllModels;
    FUZZ_REQUIRE(request.modelCodes.size() == (everyModel ? std::size_t(kModelCount) : 1u));
    for (std::size_t i = 0; i < request.modelCodes.size(); ++i) {
        const int code = request.modelCodes[i];
        FUZZ_REQUIRE(code >= 0 && code < kModelCount && (!everyModel || code == int(i)));
    }
    for (const RequestedValue &requested : request.steering)
        FUZZ_REQUIRE(std::isfinite(requested.value));
    const double balance = request.steering[2].value;
    FUZZ_REQUIRE(balance >= -1 && balance <= 1);

    static const Design folderDesign = [] {
        Design design;
        FUZZ_REQUIRE(designFromJson(kDesignText, &design, nullptr));
        return design;
    }();
    FUZZ_REQUIRE(request.setsColumnHeight == request.hasDesign);
    if (request.hasDesign)
        FUZZ_REQUIRE(sameDesign(request.design, folderDesign) &&
                     request.columnHeight == folderDesign.columnHeight);

    FUZZ_REQUIRE(request.mountingHeight >= kMinMountingHeight &&
                 request.mountingHeight <= kMaxMountingHeight);
    FUZZ_REQUIRE(request.listeningHeight >= kMinListeningHeight &&
                 request.listeningHeight <= kMaxZoneEarHeight);
    if (request.hasZone)
        FUZZ_REQUIRE(audienceZoneProblem(request.zone()).empty());
    FUZZ_REQUIRE(!request.fit || request.hasZone);
    // A room typed here only with a zone, and only where the run uses it or saves it into the
    // design it read (a design's may ride along); with a zone every column asked for under its
    // ceiling wherever the run uses or saves it; what needs a room only with one, and the
    // export's objective and spill limit only for a fit (or a design's, or for the design saved
    // again).
    const bool designRoom = request.hasDesign && request.design.hasRoom;
    const bool report = request.tool == CommandLineTool::report;
    const bool used = report || request.fit || request.assess || request.writesCoverage();
    const bool saved = request.hasDesign && !request.saveDesignPath.isEmpty();
    if (request.hasRoom) {
        FUZZ_REQUIRE(designRoom || (request.hasZone && (used || saved)));
        if (request.hasZone && (used || saved))
            for (int code : request.modelCodes)
                FUZZ_REQUIRE(
                    roomProblem(request.room, request.zone(), coverageColumn(kArrayModels[code]))
                        .empty());
    }
    FUZZ_REQUIRE(!request.assess || (request.hasRoom && request.hasZone && !request.fit));
    FUZZ_REQUIRE(request.objective == FitObjective::spread || request.hasRoom);
    FUZZ_REQUIRE(!std::isfinite(request.maxSpillDb) || request.hasRoom);
    if (!report && !request.hasDesign)
        FUZZ_REQUIRE(
            (request.objective == FitObjective::spread && !std::isfinite(request.maxSpillDb)) ||
            request.fit || saved);

    for (const QString *path :
         {&request.output, &request.logPath, &request.allDirectory, &request.coveragePrefix,
          &request.designPath, &request.saveDesignPath, &request.reportPath})
        FUZZ_REQUIRE(!hasNul(*path));
    const QString standardOutput = QLatin1String(kStandardOutputName);
    FUZZ_REQUIRE(request.coveragePrefix != standardOutput);
    FUZZ_REQUIRE(request.saveDesignPath != standardOutput);
    FUZZ_REQUIRE(request.reportPath != standardOutput);
    FUZZ_REQUIRE(!request.notesGiven || !request.saveDesignPath.isEmpty());
    FUZZ_REQUIRE(!request.all || !request.allDirectory.isEmpty());
    if (request.tool == CommandLineTool::report)
        FUZZ_REQUIRE(!request.all && !request.fit && !request.writesCoverage() &&
                     request.saveDesignPath.isEmpty() && request.output.isEmpty() &&
                     !request.assess);
}

// The state options mean the same in both tools.
void checkSameState(const ExportRequest &exporter, const ExportRequest &report)
{
    if (exporter.help || exporter.version || report.help || report.version ||
        !exporter.identifyPath.isEmpty())
        return;
    FUZZ_REQUIRE(exporter.modelCodes == report.modelCodes);
    for (std::size_t i = 0; i < exporter.steering.size(); ++i)
        FUZZ_REQUIRE(exporter.steering[i].value == report.steering[i].value);
    FUZZ_REQUIRE(exporter.hasDesign == report.hasDesign &&
                 exporter.columnHeight == report.columnHeight);
    FUZZ_REQUIRE(exporter.mountingHeight == report.mountingHeight &&
                 exporter.listeningHeight == report.listeningHeight);
    FUZZ_REQUIRE(exporter.hasZone == report.hasZone);
    if (exporter.hasZone)
        FUZZ_REQUIRE(exporter.nearMetres == report.nearMetres &&
                     exporter.farMetres == report.farMetres &&
                     exporter.farListeningHeight == report.farListeningHeight);
    FUZZ_REQUIRE(exporter.hasRoom == report.hasRoom && exporter.objective == report.objective &&
                 exporter.maxSpillDb == report.maxSpillDb);
    if (exporter.hasRoom) {
        Design a, b;
        a.hasRoom = b.hasRoom = true;
        a.room = exporter.room;
        b.room = report.room;
        FUZZ_REQUIRE(sameDesignValues(a, b));
    }
}

// A refusal is one line on standard error, as the tool prints it.
void checkRefusal(CommandLineTool tool, const QString &problem)
{
    FUZZ_REQUIRE(!problem.isEmpty());
    QBuffer message;
    message.open(QIODevice::WriteOnly);
    complain(message, tool, problem);
    const QByteArray line = message.data();
    FUZZ_REQUIRE(line.startsWith(QByteArray(programName(tool)) + ": ") && line.endsWith('\n') &&
                 line.count('\n') == 1 && !line.contains('\r'));
}

// velarix-export refuses the same arguments when it runs: the same line, status 2, nothing
// written.
void checkRunRefuses(const QStringList &arguments, const QString &problem)
{
    QBuffer standardOutput, standardError, expected;
    standardOutput.open(QIODevice::WriteOnly);
    standardError.open(QIODevice::WriteOnly);
    expected.open(QIODevice::WriteOnly);
    complain(expected, CommandLineTool::exporter, problem);
    FUZZ_REQUIRE(runExportCommand(arguments, standardOutput, standardError) == kExportBadInput);
    FUZZ_REQUIRE(standardError.data() == expected.data());
    FUZZ_REQUIRE(standardOutput.data().isEmpty());
    const QStringList left = QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                       QDir::Hidden | QDir::System);
    FUZZ_REQUIRE(left == QStringList({QLatin1String(kDesignName), QStringLiteral("sub")}));
    FUZZ_REQUIRE(
        QDir(QStringLiteral("sub"))
            .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(&discardMessage);
    scratchFolder = createScratchFolder();
    QFile design(QDir(scratchFolder).filePath(QLatin1String(kDesignName)));
    FUZZ_REQUIRE(design.open(QIODevice::WriteOnly) &&
                 design.write(kDesignText) == qint64(qstrlen(kDesignText)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const CommandLineTool tool =
        input.byte() % 2 ? CommandLineTool::report : CommandLineTool::exporter;
    const QStringList arguments = decodeArguments(input, tool);
    setFindingContext(programName(tool) + (" " + quotedArguments(arguments)));

    const InFolder inScratch(scratchFolder);
    // The date names the dated files, which the exporter keeps apart from the others.
    const QByteArray date = currentDateTime();
    ExportRequest exporter;
    QString exporterProblem;
    const bool exporterAccepts = readExportCommand(arguments, date, &exporter, &exporterProblem);
    ExportRequest report;
    QString reportProblem;
    const bool reportAccepts =
        parseRequest(CommandLineTool::report, arguments, &report, &reportProblem);

    if (exporterAccepts) {
        FUZZ_REQUIRE(exporter.tool == CommandLineTool::exporter);
        checkRequest(exporter);
    } else {
        checkRefusal(CommandLineTool::exporter, exporterProblem);
        if (tool == CommandLineTool::exporter)
            checkRunRefuses(arguments, exporterProblem);
    }
    if (reportAccepts) {
        FUZZ_REQUIRE(report.tool == CommandLineTool::report);
        checkRequest(report);
    } else {
        checkRefusal(CommandLineTool::report, reportProblem);
    }
    if (exporterAccepts && reportAccepts)
        checkSameState(exporter, report);
    return 0;
}
