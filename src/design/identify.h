// Tracing an export back to the steering that wrote it.
//
// A .xglc or .CTA file in a simulator project says which model it is for and carries the step
// gains (to two decimals). A CATT-CTA text names its focal range and balance in its description
// as well: the state it names (any focal range end the controller accepts, above 100 too) is the
// only one that can write it. A GLL configuration carries only the gains: every state the window
// can reach (focal range start 0..25 and end 50..100 in whole percent, balance -1..1 in
// hundredths) whose export is byte for byte this file is found, the first one and how many.
// Identical means every byte: a file changed after export, even by one digit, line end or blank,
// or written by another program, matches no state; one whose only change is LF line ends for
// CR LF says so.
#pragma once

#include "export/exportformat.h"

#include <QByteArray>
#include <QString>

enum class IdentifyOutcome
{
    Identified,      // at least one state writes exactly this file
    NoMatchingState, // an export of one of the two formats, but no state writes these bytes
    NotAnExport      // unreadable, or neither a GLL configuration nor a CATT-CTA array
};

struct ExportIdentity
{
    IdentifyOutcome outcome = IdentifyOutcome::NotAnExport;
    ExportFormat format = ExportFormat::Gll; // unless NotAnExport
    int modelCode = -1;                      // once the file names a catalogue model
    // The first matching state in the order focal range start, end, balance (ascending).
    double focalMin = 0;
    double focalMax = 0;
    double balance = 0;
    int matchingStates = 0; // how many states write this same file
    QString reason;         // one line, unless Identified
};

// Identifies the export whose bytes are `bytes`.
ExportIdentity identifyExport(const QByteArray &bytes);

// Reads the file at `path` and identifies it. A file that cannot be read, or is larger than any
// export could be (1 MiB), is NotAnExport.
ExportIdentity identifyExportFile(const QString &path);
