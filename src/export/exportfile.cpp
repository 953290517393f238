/*
 * Fills the one global export buffer with the chosen format's text and passes it to a file or a
 * device. fillExportText only dispatches: GLL goes to writeGllConfiguration without the focal
 * range and balance, and every other format goes to writeCattArray. Both output paths zero the
 * shared buffer, then take the text up to its first NUL, so two exports must not use it at once.
 */
#include "export/exportfile.h"

#include "export/wholefile.h"

#include <QFileDevice>
#include <QSaveFile>

#include <cstring>

char fileContent[kFileContentSize];

namespace {

const QString kDoesNotFit = QStringLiteral("the text does not fit into the export buffer");

// Zeroes the program's buffer and fills it; false when the text did not fit.
bool fillFileContent(const ExportSubject &subject, ExportFormat format,
                     TextLengthObserver onDriverWritten)
{
    // Zeroing ensures a NUL follows the text, because the length is later taken with strlen.
    std::memset(fileContent, 0, sizeof fileContent);
    return fillExportText(subject, format, fileContent, sizeof fileContent, onDriverWritten);
}

} // namespace

bool fillExportText(const ExportSubject &subject, ExportFormat format, char *buffer,
                    std::size_t capacity, TextLengthObserver onDriverWritten)
{
    if (format == ExportFormat::Gll)
        return writeGllConfiguration(*subject.model, subject.stepGains, buffer, capacity,
                                     onDriverWritten);
    return writeCattArray(*subject.model, subject.stepGains, subject.focalMin, subject.focalMax,
                          subject.spatialBalance, buffer, capacity);
}

bool writeExportFile(const QString &path, const ExportSubject &subject, ExportFormat format,
                     QString *reason, TextLengthObserver onDriverWritten)
{
    QSaveFile file(path);
    if (!openWholeFile(file, reason))
        return false;
    if (!fillFileContent(subject, format, onDriverWritten)) {
        if (reason)
            *reason = kDoesNotFit;
        return false;
    }
    // A fill failure returns before the commit, so QSaveFile drops its temporary file and an
    // existing target stays as it was.
    return commitWholeFile(file, fileContent, static_cast<qint64>(std::strlen(fileContent)),
                           reason);
}

bool writeExportTo(QIODevice &device, const ExportSubject &subject, ExportFormat format,
                   QString *reason, TextLengthObserver onDriverWritten)
{
    if (!fillFileContent(subject, format, onDriverWritten)) {
        if (reason)
            *reason = kDoesNotFit;
        return false;
    }
    const qint64 length = static_cast<qint64>(std::strlen(fileContent));
    auto *file = qobject_cast<QFileDevice *>(&device);
    // Only file devices are flushed, so buffered output reaches the file before success is
    // reported.
    if (!writeAll(device, fileContent, length) || (file && !file->flush())) {
        if (reason)
            *reason = device.errorString();
        return false;
    }
    return true;
}
