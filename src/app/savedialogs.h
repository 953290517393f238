// The platform's save dialog and message box behind the controller's save flow.
#pragma once

// Installs them for Velarix::saveAsFile; the application does so once at start-up.
void installSaveDialogs();
