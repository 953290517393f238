// What a command line of the program's tools asks for, read and checked in one place:
// velarix-export and velarix-report take the same state options (model, focal range, balance, a
// design, heights, an audience zone) from the one option table, so that a report and an export
// of the same arguments describe the same state.
#pragma once

#include "cli/exportoptions.h"
#include "core/steeringstate.h"
#include "coverage/audience.h"
#include "coverage/coveragepreview.h"
#include "coverage/room.h"
#include "design/design.h"
#include "export/exportformat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QIODevice;
class Velarix;

// The output name that stands for standard output.
constexpr char kStandardOutputName[] = "-";

// A focal range or balance as the command line (or the design it names) gives it, before the
// controller accepts it.
struct RequestedValue
{
    SteeringValue which;
    ExportOptionId option;
    const char *designKey; // the value's key in a design file
    double value;
    QString typed;           // as given; empty when neither the option nor a design gave it
    bool fromDesign = false; // messages then name the design's key instead of the option
};

// What the command line asks for, checked and complete.
struct ExportRequest
{
    CommandLineTool tool = CommandLineTool::exporter;
    bool help = false;
    bool version = false;
    std::vector<int> modelCodes; // one model, or all of them with --all
    // Applied in this order, always all three, as the window's controls send them.
    std::array<RequestedValue, 3> steering{{
        {SteeringValue::focalMin, ExportOptionId::focalMin, "focalMin", 0, {}},
        {SteeringValue::focalMax, ExportOptionId::focalMax, "focalMax", 100, {}},
        {SteeringValue::balance, ExportOptionId::balance, "balance", 0, {}},
    }};
    // No option sets the column height (no export carries it): it is applied, after the three,
    // only when a design gives it, so that a run without a design logs what it always logged.
    bool setsColumnHeight = false;
    double columnHeight = 0;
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

    // The design read with --design: its values are the defaults of the options.
    bool hasDesign = false;
    QString designPath;
    Design design;

    // The design of the state to write with --save-design (empty: none), and its notes when
    // --notes gives them (else those of the design read).
    QString saveDesignPath;
    bool notesGiven = false;
    QString notes;

    // With --identify: the file to trace back, and nothing else to do.
    QString identifyPath;

    // The audience zone (--near, --far, --far-listener-height, or the design's): for --fit, the
    // zone's coverage file and the design written. Its near-end ear height and the mounting
    // height are the run's.
    bool hasZone = false;
    double nearMetres = 0;
    double farMetres = 0;
    double farListeningHeight = 0;
    // --fit: the steering is the best for the zone, of one model or (modelCodes holding all six)
    // of every model.
    bool fit = false;
    bool fitAllModels = false;
    // The room (--room, --rt, --noise, --speech-level): the zone's STI for --fit, --assess and
    // --coverage; what the fit optimises and the spill it may not exceed.
    bool hasRoom = false;
    Room room;
    FitObjective objective = FitObjective::spread;
    double maxSpillDb = std::numeric_limits<double>::infinity();
    // --assess: the --fit table's row of the given state.
    bool assess = false;

    // velarix-report: the PDF to write; empty for the dated name in the current folder.
    QString reportPath;

    bool writesCoverage() const { return !coveragePrefix.isEmpty(); }
    // A fit or an assessment writes a file only where it is told to.
    bool writesExport() const
    {
        return fit || assess ? !output.isEmpty() : !writesCoverage() || !output.isEmpty();
    }
    AudienceZone zone() const
    {
        AudienceZone result;
        result.nearMetres = nearMetres;
        result.farMetres = farMetres;
        result.listeningHeight = listeningHeight;
        result.farListeningHeight = farListeningHeight;
        result.mountingHeight = mountingHeight;
        return result;
    }
};

// Reads and checks the whole command line of `tool`. On bad input returns false with the reason
// (one line, without the program's name).
bool parseRequest(CommandLineTool tool, const QStringList &arguments, ExportRequest *request,
                  QString *problem);

// Applies the model and the three values as the window does, always all of them and in this
// order (then the column height of a design), and reports on `adjustments` (when given) each
// value that the controller did not take as it was given, named as the option or the design's
// key.
void setUp(Velarix &controller, int modelCode, const ExportRequest &request,
           QIODevice *adjustments);

// The program's diagnostic lines (the debug channel), taken while the object lives: into `lines`,
// one line each, LF-terminated, or dropped when `lines` is null (a report has no log). Everything
// else (warnings) goes on to the handler that was installed before.
class DiagnosticRecorder
{
public:
    explicit DiagnosticRecorder(QByteArray *lines);
    ~DiagnosticRecorder();
    DiagnosticRecorder(const DiagnosticRecorder &) = delete;
    DiagnosticRecorder &operator=(const DiagnosticRecorder &) = delete;
};

// A line on a device, and a message on standard error ("<program>: <message>", always one line).
void writeLine(QIODevice &device, const QString &line);
void complain(QIODevice &standardError, CommandLineTool tool, QString message);
