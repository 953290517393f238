// The window's calls into the controller that the controller itself does not log: the save
// buttons and model rows outside the catalogue.
#include "recordingvelarix.h"
#include "windowtests.h"

#include <QtQml>

static void registerRecordingController()
{
    qmlRegisterType<RecordingVelarix>("MyControls", 1, 0, "Velarix");
}

int main(int argc, char **argv)
{
    return runWindowTests(argc, argv, "test_window_calls", VELARIX_QML_TEST_DIR,
                          &registerRecordingController);
}
