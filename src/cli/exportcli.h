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

#include <QStringList>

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

// Runs the exporter on `arguments` (without the program name). Exported text that goes to standard
// output ("-") and the list of files written go to `standardOutput`; refusals, failures and
// adjusted values go to `standardError`, one line each. Returns the exit status. Safe for any
// argument vector; no QCoreApplication is needed.
int runExportCommand(const QStringList &arguments, QIODevice &standardOutput,
                     QIODevice &standardError);
