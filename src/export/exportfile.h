// An export of a column: the program's text buffer, the text of either format for a steering
// state, and the export written to a file (complete or not at all) or to any device.
#pragma once

#include "core/catalogue.h"
#include "export/exportformat.h"
#include "export/writers.h"

#include <QString>

#include <cstddef>

class QIODevice;

// The program's one export buffer: the save flow zeroes it, a writer fills it, and the text up to
// its NUL goes to the file. The largest text of the catalogue (the GLL configuration of the
// 49-driver column) is about 81000 bytes.
constexpr std::size_t kFileContentSize = 100000;
extern char fileContent[kFileContentSize];

// What an export carries: the column, one gain per step, and the focal range and balance that
// the CATT-CTA description line names.
struct ExportSubject
{
    const ArrayModel *model;
    const double *stepGains; // one per step of the model, dB
    double focalMin;
    double focalMax;
    double spatialBalance;
};

// Fills `buffer` with the export in `format`; false when the text did not fit (the buffer then
// holds an empty text). `onDriverWritten` as for writeGllConfiguration.
bool fillExportText(const ExportSubject &subject, ExportFormat format, char *buffer,
                    std::size_t capacity, TextLengthObserver onDriverWritten = nullptr);

// Writes the export into the file at `path` through `fileContent`, all or nothing (wholefile.h).
// The buffer is touched only once the file could be opened. On failure, `reason` (when given)
// tells why.
bool writeExportFile(const QString &path, const ExportSubject &subject, ExportFormat format,
                     QString *reason, TextLengthObserver onDriverWritten = nullptr);

// Writes the export to an open device (standard output), through `fileContent`.
bool writeExportTo(QIODevice &device, const ExportSubject &subject, ExportFormat format,
                   QString *reason, TextLengthObserver onDriverWritten = nullptr);
