// The coverage window, opened from the main window with the real controller: it follows the
// controller's accepted state, pins and clears, and saves its data and its picture.
#include "controller/velarix.h"
#include "coveragetesting.h"
#include "windowtests.h"

#include <QtQml>

static QObject *newCoverageTesting(QQmlEngine *, QJSEngine *)
{
    return new CoverageTesting; // owned by the engine
}

static void registerControllerAndHelpers()
{
    Velarix::declareQML();
    qmlRegisterSingletonType<CoverageTesting>("VelarixTesting", 1, 0, "CoverageTesting",
                                              &newCoverageTesting);
}

int main(int argc, char **argv)
{
    return runWindowTests(argc, argv, "test_coverage_window", VELARIX_QML_TEST_DIR,
                          &registerControllerAndHelpers);
}
