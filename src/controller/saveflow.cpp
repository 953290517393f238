// Saving the column: propose a dated name, ask for the file, write the chosen format.
//
// The text reaches the file only when it is complete: it is written to a temporary file beside the
// target that replaces the target at the end, so a failed save never destroys or half-writes the
// user's existing file. A failure to open, write or finish the file gets the same message, with
// the file and the reason as its detail; a written file is reported too.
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

    // A plain name gets the format's extension, and a name of the other format is refused: the
    // file's name says what it holds. Remembered before the attempt: even a refused file moves
    // the next save to its folder.
    QString target;
    QString reason;
    const bool named = exportFileName(chosen, format, &target, &reason);
    lastFilePath = named ? target : chosen;
    if (named && writeExportFile(target, exportSubject(), format, &reason, &logFileLength)) {
        if (ask.reportSaved)
            ask.reportSaved(target);
        return;
    }
    if (ask.reportFailure)
        ask.reportFailure(QStringLiteral("Unable to save this file. Please try again..."),
                          named ? QStringLiteral("%1 could not be written: %2.")
                                      .arg(QDir::toNativeSeparators(target), reason)
                                : reason + QLatin1Char('.'));
}
