#include "windowtests.h"

#include "app/coverageview/coveragemodel.h"
#include "app/designdocument.h"
#include "app/startup.h"
#include "diagnosticlog.h"

#include <QApplication>
#include <QQmlEngine>
#include <QtQuickTest>

namespace {

void (*controllerRegistration)() = nullptr;

QObject *newDiagnosticLog(QQmlEngine *, QJSEngine *)
{
    return new DiagnosticLog; // owned by the engine
}

} // namespace

class WindowTestSetup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *)
    {
        // Type registrations are process-wide; the runner may hand out more than one engine.
        static bool registered = false;
        if (registered)
            return;
        registered = true;
        controllerRegistration();
        // The window's coverage preview and its window (module VelarixCoverage).
        CoverageModel::declareQML();
        // Its designs menu (module VelarixDesign).
        DesignDocument::declareQML();
        qmlRegisterSingletonType<DiagnosticLog>("VelarixTesting", 1, 0, "DiagnosticLog",
                                                &newDiagnosticLog);
    }
};

int runWindowTests(int argc, char **argv, const char *name, const char *sourceDir,
                   void (*registerController)())
{
    controllerRegistration = registerController;

    // The platform's own dialogs cannot be driven by a test.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    startup::prepareApplicationObject();
    QApplication app(argc, argv);
    startup::configureApplication();

    WindowTestSetup setup;
    return quick_test_main_with_setup(argc, argv, name, sourceDir, &setup);
}

#include "windowtests.moc"
