// The platform's save dialog and message box behind the controller's save flow.
#pragma once

#include <QString>

// Installs them for Velarix::saveAsFile; the application does so once at start-up.
void installSaveDialogs();

// Where the windows' own file dialogs start: `lastFolder` once a file was chosen there, else the
// user's documents folder (made if missing; if that fails the dialog picks a folder of its own).
QString dialogStartFolder(const QString &lastFolder);
