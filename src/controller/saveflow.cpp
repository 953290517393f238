// Saving the column: propose a dated name, ask for the file, write the chosen format.
//
// The text reaches the file only when it is complete: it is written to a temporary file beside the
// target that replaces the target at the end, so a failed save never destroys or half-writes the
// user's existing file. A failure to open, write or finish the file gets the same message.
#include "controller/diagnostics.h"
#include "controller/saveinteraction.h"
#include "controller/velarix.h"
#include "export/exportfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

SaveInteraction &installedInteraction()
{
    static SaveInteraction interaction;
    return interaction;
}

} // namespace

void setSaveInteraction(const SaveInteraction &interaction)
{
    installedInteraction() = interaction;
}

void Velarix::saveAsFile(QString fileFormat)
{
    const SaveInteraction &ask = installedInteraction();
    if (!ask.chooseFile)
        return; // nobody to ask: as if cancelled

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
    const QString chosen = ask.chooseFile(
        tr("Save Model as..."), startDirectory.filePath(proposedName), dialogFilter(format));
    if (chosen.isEmpty())
        return; // cancelled

    // Remembered before the attempt: even a refused file moves the next save to its folder.
    lastFilePath = chosen;
    if (!writeExportFile(chosen, exportSubject(), format, nullptr, &logFileLength) &&
        ask.reportFailure)
        ask.reportFailure(QStringLiteral("Unable to save this file. Please try again..."));
}
