/*
 * Turns the controller's state into an export text and writes files through QSaveFile, so that a
 * target is replaced only after its temporary file has been written in full and committed. For a
 * single export, writeExportFile refuses names with an embedded NUL and opens the save file. It
 * then zeroes and fills the global buffer and hands the text up to its first NUL to
 * writeAndCommit. writeWholeFiles handles a group: it opens, writes and flushes every file before
 * committing any of them. Every failure goes through failed, which fills the optional reason
 * before returning false.
 */
#include "exportfile.h"

#include "coverage/coveragecsv.h"
#include "velarix.h"
#include "writers.h"

#include <QSaveFile>

#include <cstring>
#include <memory>

// The single buffer shared by every export; writeExportFile zeroes it before each fill.
char fileContent[kFileContentSize];

ExportFormat exportFormatForRequest(const QString &fileFormat)
{
    return fileFormat == QLatin1String("ease") ? ExportFormat::Gll : ExportFormat::Catt;
}

QString dialogFilter(ExportFormat format)
{
    return format == ExportFormat::Gll ? QStringLiteral("GLL Configuration Files (*.xglc)")
                                       : QStringLiteral("CTA Files (*.cta)");
}

QString proposedExtension(ExportFormat format)
{
    return format == ExportFormat::Gll ? QStringLiteral("xglc") : QStringLiteral("CTA");
}

QString proposedFileName(const QByteArray &date, const ArrayModel &model, ExportFormat format)
{
    // One substitution pass: a percent sign inside an argument is never substituted again.
    return QStringLiteral("%1-Velarix_%2_custom.%3")
        .arg(QString::fromLatin1(date), QString::fromLatin1(model.name), proposedExtension(format));
}

bool fillExportText(const Velarix &controller, ExportFormat format, char *buffer,
                    std::size_t capacity)
{
    // The GLL export needs only the model and the gains, while the CATT export also takes the
    // focal range and the balance.
    if (format == ExportFormat::Gll)
        return writeGllConfiguration(controller.model(), controller.gains().data(), buffer,
                                     capacity);
    return writeCattArray(controller.model(), controller.gains().data(), controller.focalRangeMin(),
                          controller.focalRangeMax(), controller.balance(), buffer, capacity);
}

bool writeAll(QIODevice &device, const char *bytes, qint64 length)
{
    // For example, a length of 100 with a first write returning 60 advances bytes by 60, and the
    // loop tries again for the remaining 40.
    while (length > 0) {
        const qint64 written = device.write(bytes, length);
        // A return of 0 counts as failure as well as -1, so a device that accepts nothing cannot
        // keep this loop spinning forever.
        if (written <= 0)
            return false;
        bytes += written;
        length -= written;
    }
    return true;
}

namespace {

bool failed(const QString &why, QString *reason)
{
    if (reason)
        *reason = why;
    return false;
}

// Qt's file engines cut a name at an embedded NUL and would write some other file.
bool hasEmbeddedNul(const QString &path)
{
    return path.contains(QChar(0));
}

const QString kNulInName = QStringLiteral("the file name contains a NUL character");

// Writes the bytes into an open save file and makes it replace the target. When anything fails
// the temporary file is discarded (commit() and the destructor both do that).
bool writeAndCommit(QSaveFile &file, const char *bytes, qint64 length, QString *reason)
{
    if (!writeAll(file, bytes, length)) {
        // The message is taken before cancelWriting, so the reason reported is the one from the
        // write itself.
        const QString why = file.errorString();
        file.cancelWriting();
        return failed(why, reason);
    }
    if (!file.commit())
        return failed(file.errorString(), reason);
    return true;
}

} // namespace

bool writeExportFile(const QString &path, const Velarix &controller, ExportFormat format,
                     QString *reason)
{
    if (hasEmbeddedNul(path))
        return failed(kNulInName, reason);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString(), reason);

    // The buffer is zeroed so that strlen below finds the end of the new text rather than the end
    // of an older, longer one.
    std::memset(fileContent, 0, sizeof fileContent);
    // Returning here drops the opened QSaveFile uncommitted, so the target is left untouched.
    if (!fillExportText(controller, format, fileContent, sizeof fileContent))
        return failed(QStringLiteral("the text does not fit into the export buffer"), reason);
    // Only the bytes before the first NUL are written.
    return writeAndCommit(file, fileContent, static_cast<qint64>(std::strlen(fileContent)), reason);
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    if (hasEmbeddedNul(path))
        return failed(kNulInName, reason);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString(), reason);
    return writeAndCommit(file, bytes.constData(), bytes.size(), reason);
}

bool writeWholeFiles(const std::vector<WholeFile> &files, QString *failedPath, QString *reason)
{
    const auto failedAt = [&](const QString &path, const QString &why) {
        if (failedPath)
            *failedPath = path;
        return failed(why, reason);
    };
    // Every file open and written before the first one replaces its target; the uncommitted
    // temporary files are discarded by their destructors on any return.
    std::vector<std::unique_ptr<QSaveFile>> staged;
    for (const WholeFile &file : files) {
        if (hasEmbeddedNul(file.path))
            return failedAt(file.path, kNulInName);
        // QSaveFile cannot be copied, so each one is held by a unique_ptr that keeps it open until
        // the commit loop.
        staged.push_back(std::make_unique<QSaveFile>(file.path));
        QSaveFile &saveFile = *staged.back();
        if (!saveFile.open(QIODevice::WriteOnly))
            return failedAt(file.path, saveFile.errorString());
        // The flush pushes buffered data into the temporary file now, so a full disk is caught
        // here, before any target is replaced.
        if (!writeAll(saveFile, file.bytes.constData(), file.bytes.size()) || !saveFile.flush())
            return failedAt(file.path, saveFile.errorString());
    }
    // Index i of staged matches index i of files because each file is pushed in its own iteration.
    // A commit failing at i leaves files 0 to i-1 already replaced.
    for (std::size_t i = 0; i < staged.size(); ++i)
        if (!staged[i]->commit())
            return failedAt(files[i].path, staged[i]->errorString());
    return true;
}

std::vector<WholeFile> coverageFiles(const CoverageCsvTexts &texts, const QString &prefix)
{
    const auto file = [&prefix](const char *suffix, const std::string &text) {
        return WholeFile{prefix + QLatin1String(suffix),
                         QByteArray(text.data(), static_cast<int>(text.size()))};
    };
    // This order (steps, directivity, distance) is also the order in which writeWholeFiles commits
    // the files.
    return {file(kStepsCsvSuffix, texts.steps), file(kDirectivityCsvSuffix, texts.directivity),
            file(kDistanceCsvSuffix, texts.distance)};
}
