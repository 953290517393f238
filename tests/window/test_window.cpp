// The window with the real controller: start state, typed and dragged values, model rows, size,
// saving through the real save dialog, and the window under a long run of changes.
#include "controller/velarix.h"
#include "controllerreference.h"
#include "exportfiles.h"
#include "savedialoganswerer.h"
#include "windowtests.h"

#include <QTemporaryDir>

static void registerControllerAndTestTools()
{
    Velarix::declareQML();
    SaveDialogAnswerer::declareQML();
    ExportFiles::declareQML();
    ControllerReference::declareQML();
}

int main(int argc, char **argv)
{
    // The save tests write files: the documents folder where the save dialog starts lies in a
    // home of the run's own, set before anything reads the environment.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());

    return runWindowTests(argc, argv, "test_window", VELARIX_QML_TEST_DIR,
                          &registerControllerAndTestTools);
}
