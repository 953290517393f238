// Saving the column: propose a dated name, ask for the file, write the chosen format.
//
// The text reaches the file only when it is complete: it is written to a temporary file beside the
// target that replaces the target at the end, so a failed save never destroys or half-writes the
// user's existing file. A failure to open, write or finish the file gets the same message box.
#include "saveflow.h"

#include "exportfile.h"
#include "velarix.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include <ctime>

QByteArray currentDateTime()
{
    const std::time_t now = std::time(nullptr);
    const std::tm *local = std::localtime(&now);
    if (!local)
        return QByteArray();
    char date[80];
    const std::size_t length = std::strftime(date, sizeof date, "%Y-%m-%d", local);
    return QByteArray(date, static_cast<int>(length));
}

namespace {

void showSaveFailure()
{
    QMessageBox box;
    box.setText(QStringLiteral("Unable to save this file. Please try again..."));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

} // namespace

void Velarix::saveAsFile(QString fileFormat)
{
    const ExportFormat format = exportFormatForRequest(fileFormat);

    // The first save of a run starts in the documents folder (made if missing; if that fails the
    // dialog still opens and picks its own folder), every later one in the last file's folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir startDirectory(documents);
    if (!startDirectory.exists())
        QDir().mkpath(documents);
    if (!lastFilePath.isEmpty())
        startDirectory.setPath(QFileInfo(lastFilePath).absolutePath());

    const QString proposedName = proposedFileName(currentDateTime(), *currentModel, format);
    const QString chosen =
        QFileDialog::getSaveFileName(nullptr, tr("Save Model as..."),
                                     startDirectory.filePath(proposedName), dialogFilter(format));
    if (chosen.isEmpty())
        return; // cancelled

    // Remembered before the attempt: even a refused file moves the next save to its folder.
    lastFilePath = chosen;
    if (!writeExportFile(chosen, *this, format, nullptr))
        showSaveFailure();
}
