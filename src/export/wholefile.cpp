/*
 * Writes files through QSaveFile, so a target is replaced only once its new text is complete.
 * writeWholeFile opens and then writes and commits one file. writeWholeFiles opens and fills every
 * temporary file first, and commits them only after that.
 */
#include "export/wholefile.h"

#include <QSaveFile>

#include <memory>

namespace {

// Sets `reason` when one is given and returns false, so a caller can return its result directly.
bool failed(const QString &why, QString *reason)
{
    if (reason)
        *reason = why;
    return false;
}

bool hasEmbeddedNul(const QString &path)
{
    return path.contains(QChar(0));
}

const QString kNulInName = QStringLiteral("the file name contains a NUL character");

} // namespace

bool writeAll(QIODevice &device, const char *bytes, qint64 length)
{
    while (length > 0) {
        const qint64 written = device.write(bytes, length);
        // A write of zero bytes counts as failure too; otherwise the loop could spin forever
        // without progress.
        if (written <= 0)
            return false;
        bytes += written;
        length -= written;
    }
    return true;
}

bool openWholeFile(QSaveFile &file, QString *reason)
{
    if (hasEmbeddedNul(file.fileName()))
        return failed(kNulInName, reason);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString(), reason);
    return true;
}

bool commitWholeFile(QSaveFile &file, const char *bytes, qint64 length, QString *reason)
{
    // When anything fails the temporary file is discarded (commit() and the destructor both do).
    if (!writeAll(file, bytes, length)) {
        // The reason is read before cancelWriting, so the reported text is the write's own error.
        const QString why = file.errorString();
        file.cancelWriting();
        return failed(why, reason);
    }
    if (!file.commit())
        return failed(file.errorString(), reason);
    return true;
}

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    QSaveFile file(path);
    return openWholeFile(file, reason) &&
           commitWholeFile(file, bytes.constData(), bytes.size(), reason);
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
        staged.push_back(std::make_unique<QSaveFile>(file.path));
        QSaveFile &saveFile = *staged.back();
        QString why;
        if (!openWholeFile(saveFile, &why))
            return failedAt(file.path, why);
        // The flush pushes buffered bytes into the temporary file, so a full disk fails here,
        // before any target is replaced.
        if (!writeAll(saveFile, file.bytes.constData(), file.bytes.size()) || !saveFile.flush())
            return failedAt(file.path, saveFile.errorString());
    }
    // Commits run in list order; if one fails, the files before it stay replaced and the rest are
    // discarded.
    for (std::size_t i = 0; i < staged.size(); ++i)
        if (!staged[i]->commit())
            return failedAt(files[i].path, staged[i]->errorString());
    return true;
}
