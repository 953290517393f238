// The command behind `velarix-report`: the steering report of one state as a PDF, without a
// display.
//
// It takes the state options of velarix-export from the shared option table (model, focal range,
// balance, a design, the heights and an audience zone) and sets them on a new controller exactly
// as the exporter does, so that the report's file hashes are those of the files velarix-export
// writes for the same arguments. With an audience zone the report also fits the model to the zone,
// so that it shows how far this steering is from the most even one.
#pragma once

#include <QStringList>

class QIODevice;

// Runs the report command on `arguments` (without the program name); the usage text and the
// version go to `standardOutput`, refusals, failures and adjusted values to `standardError`, one
// line each. Returns the exit status of the exporter (ExportExitStatus): 0 done, 1 the report
// could not be written, 2 bad input (nothing was written). Needs a QGuiApplication for the
// PDF's fonts.
int runReportCommand(const QStringList &arguments, QIODevice &standardOutput,
                     QIODevice &standardError);
