// Exporting a column to a file: the two formats, the dated file name the program proposes, the
// program's text buffer, and writing a file so that it is either complete or not touched at all.
#pragma once

#include "catalogue.h"

#include <QByteArray>
#include <QString>

class QIODevice;

#include <cstddef>
#include <vector>

class Velarix;
struct CoverageCsvTexts;

// The program's one export buffer: the save flow zeroes it, a writer fills it, and the text up to
// its NUL goes to the file. The largest text of the catalogue (the GLL configuration of the
// 49-driver column) is about 81000 bytes.
constexpr std::size_t kFileContentSize = 100000;
extern char fileContent[kFileContentSize];

enum class ExportFormat
{
    Gll, // GLL configuration for EASE
    Catt // CATT-CTA array for CATT-Acoustic
};

// The window's save buttons ask for "ease" or "catt": exactly "ease" (case-sensitive) selects the
// GLL configuration, any other request the CATT-CTA array.
ExportFormat exportFormatForRequest(const QString &fileFormat);

// The save dialog's filter: "GLL Configuration Files (*.xglc)" or "CTA Files (*.cta)".
QString dialogFilter(ExportFormat format);

// The extension of the proposed name: "xglc", or "CTA" (upper case, unlike the dialog's filter).
QString proposedExtension(ExportFormat format);

// "<date>-Velarix_<model>_custom.<extension>", e.g. 2026-12-05-Velarix_KR330M_custom.xglc.
QString proposedFileName(const QByteArray &date, const ArrayModel &model, ExportFormat format);

// Fills `buffer` with the controller's current state in `format`; false when the text did not fit
// (the buffer then holds an empty text).
bool fillExportText(const Velarix &controller, ExportFormat format, char *buffer,
                    std::size_t capacity);

// Writes the controller's export into the file at `path` through `fileContent`. The text goes to a
// temporary file beside the target, which replaces the target only once it is complete: a failed
// export never destroys or half-writes an existing file and leaves no temporary file behind. The
// buffer is touched only once the file could be opened. A name with an embedded NUL is refused.
// On failure, `reason` (when given) tells why.
bool writeExportFile(const QString &path, const Velarix &controller, ExportFormat format,
                     QString *reason);

// Writes `bytes` into the file at `path` with the same all-or-nothing guarantee and checks.
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *reason);

// One file of a group that belongs together, such as the three files of a coverage prediction.
struct WholeFile
{
    QString path;
    QByteArray bytes;
};

// Writes a group of files with the same guarantee, as far as a file system allows: every text
// goes to its temporary file first, and the targets are replaced only once all of them are
// complete, so a folder that is missing or full leaves every existing file as it was. On failure
// `failedPath` and `reason` (when given) name the file and tell why; only a failure of the final
// renames themselves (rare) can leave the files before it replaced.
bool writeWholeFiles(const std::vector<WholeFile> &files, QString *failedPath, QString *reason);

// The three CSV files of a coverage prediction: PREFIX_steps.csv, PREFIX_directivity.csv and
// PREFIX_distance.csv, in that order.
std::vector<WholeFile> coverageFiles(const CoverageCsvTexts &texts, const QString &prefix);

// Writes all `length` bytes, continuing after short writes (a file-size limit lets the first
// write through in part and reports the error only on the next). False on the first failure; the
// device's errorString() then tells why.
bool writeAll(QIODevice &device, const char *bytes, qint64 length);
