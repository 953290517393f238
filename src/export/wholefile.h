// Writing files so that each is either complete or not touched at all: exports, coverage data,
// pictures, designs and logs all go through here.
//
// The text goes to a temporary file beside the target, which replaces the target only once it is
// complete: a failed write never destroys or half-writes an existing file and leaves no temporary
// file behind. A name with an embedded NUL is refused (Qt's file engines would cut the name there
// and write some other file).
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QIODevice;
class QSaveFile;

// Writes `bytes` into the file at `path`. On failure, `reason` (when given) tells why.
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *reason);

// The two halves of writeWholeFile, for a writer that must not produce its bytes before the file
// could be opened: opening (false, with the reason, for a refused name or file) and then writing
// and committing (the temporary file is discarded on any failure).
bool openWholeFile(QSaveFile &file, QString *reason);
bool commitWholeFile(QSaveFile &file, const char *bytes, qint64 length, QString *reason);

// One file of a group that belongs together, such as the files of a coverage prediction.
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

// Writes all `length` bytes, continuing after short writes (a file-size limit lets the first
// write through in part and reports the error only on the next). False on the first failure; the
// device's errorString() then tells why.
bool writeAll(QIODevice &device, const char *bytes, qint64 length);
