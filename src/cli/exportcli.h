// The headless exporter behind `velarix-export`, for scripts and batch work.
//
// It sets up a new controller exactly as a user of the window would (model, focal range start and
// end, balance: always all four, in this order) and writes the same bytes as the window's save
// buttons. Bad input is refused before anything is written (exit status 2); a file that cannot be
// written is reported with the reason (exit status 1) and any existing file stays untouched.
//
// With --coverage PREFIX it writes the coverage prediction of the same state as the coverage
// window's "Save data" does (three CSV files, at the mounting and listening heights given), and
// the simulator export only when --output names its target as well.
//
// With --design FILE the state, heights and audience zone come from a design (options given as
// well override them); --save-design FILE writes the design of the state, after the controller
// accepted it. --identify FILE traces an export back to the state that writes it, and does
// nothing else.
//
// With --room (and --rt, an audience zone) --fit also reports the zone's lowest and mean STI and
// the spill of the state it chose, and may optimise the STI (--objective sti) under a spill limit
// (--max-spill); --assess prints that row for the state given, and --coverage adds the zone's
// PREFIX_sti.csv.
#pragma once

#include "cli/request.h"
#include "coverage/audience.h"
#include "coverage/coveragecsv.h"
#include "coverage/room.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

// Exit statuses of the exporter.
enum ExportExitStatus
{
    kExportSucceeded = 0,
    kExportWriteFailed = 1,
    kExportNoMatchingState = 1,    // --identify: an export, but no state writes exactly this file
    kExportNoStateWithinSpill = 1, // --fit --max-spill: no state of the model keeps within it
    kExportBadInput = 2
};

// Reads and checks a command line as runExportCommand does, without running anything: true with
// the request, false with the one-line reason for refusing it (exit status kExportBadInput, and
// nothing written). `date` names the files the run would write (currentDateTime()), so that a
// request whose files would overwrite one another is refused too.
bool readExportCommand(const QStringList &arguments, const QByteArray &date, ExportRequest *request,
                       QString *problem);

// The computations of a run that take long: the exhaustive fit, the room's evaluation of a state
// (its column power above all) and the coverage prediction with its side view (a fraction of a
// second each in an optimised build). The program runs them whole; a caller that checks the
// command's handling rather than the prediction (the fuzz target) gives cheap ones, for instance
// one state's evaluation in place of the search, and the run does everything else around them
// (the fit's table, the spill limit's refusal and exit status, --assess, the files) exactly as it
// does for the program.
struct ExportComputations
{
    // --fit: the best state for the request's zone of its one model, or with --model any of every
    // model, the best first; with a room by the request's objective and spill limit, with the
    // chosen state's figures, a model none of whose states keeps within the limit after the rest
    // (noneWithinSpill). Without a room the figures are left empty.
    std::vector<RoomFit> (*fit)(const ExportRequest &request);
    // --assess: `state` over the request's zone in its room, as roomAssessment gives it.
    RoomFit (*assess)(const SteeringState &state, const ExportRequest &request);
    // --coverage: the coverage prediction's texts of `state` at the request's heights and zone,
    // and the zone's STI with a room.
    CoverageCsvTexts (*coverage)(const SteeringState &state, const ExportRequest &request);
};

// The --fit table's row of `state` and its figures over the evaluator's zone and room: the one
// state's evaluation that --assess prints, no search.
RoomFit roomAssessment(const RoomEvaluator &evaluator, const SteeringState &state);

// The computations of the program: every state searched, every point of the side view.
extern const ExportComputations kWholeComputations;

// Runs the exporter on `arguments` (without the program name). Exported text that goes to standard
// output ("-") and the list of files written go to `standardOutput`; refusals, failures and
// adjusted values go to `standardError`, one line each. Returns the exit status. Safe for any
// argument vector; no QCoreApplication is needed.
int runExportCommand(const QStringList &arguments, QIODevice &standardOutput,
                     QIODevice &standardError,
                     const ExportComputations &computations = kWholeComputations);
