// A Qt Quick Test run against the program's own window.
#pragma once

// Configures the process as the program does (identity, style, font, locale), on a QApplication so
// that the save dialogs can open, and runs the tst_*.qml files in sourceDir. registerController
// registers the type the window declares as MyControls 1.0 Velarix (and whatever else the suite's
// tests import). The tests see the diagnostic log as the singleton DiagnosticLog of the module
// VelarixTesting 1.0, and load the window from "qrc:/main.qml".
int runWindowTests(int argc, char **argv, const char *name, const char *sourceDir,
                   void (*registerController)());
