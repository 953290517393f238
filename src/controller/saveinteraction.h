// How the save flow (Velarix::saveAsFile) asks the user for a file and tells of a failure.
//
// The controller needs only QtCore; the application installs the platform's save dialog and
// message box at start-up (app/savedialogs.h). Without them a save asks nobody and writes
// nothing, as if cancelled.
#pragma once

#include <QString>

struct SaveInteraction
{
    // Returns the chosen file, or an empty text when the user cancelled.
    QString (*chooseFile)(const QString &caption, const QString &initialPath,
                          const QString &filter) = nullptr;
    // Shows `message` with `detail` (the file and why it was not written) and returns once the
    // user has dismissed it.
    void (*reportFailure)(const QString &message, const QString &detail) = nullptr;
    // Tells that the export was written to `path`.
    void (*reportSaved)(const QString &path) = nullptr;
};

void setSaveInteraction(const SaveInteraction &interaction);
