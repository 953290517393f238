#include "app/startup.h"

#include "app/coverageview/coveragemodel.h"
#include "app/designdocument.h"
#include "app/savedialogs.h"
#include "controller/velarix.h"
#include "velarix_version.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QUrl>

namespace startup {

void prepareApplicationObject()
{
    // Qt takes the font DPI from this attribute while constructing the application object;
    // setting it later has no effect.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
}

void configureApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orvane.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
    // "1.0" from its major and minor parts.
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1.%2").arg(kVelarixVersionMajor).arg(kVelarixVersionMinor));

    // The style must be chosen before the first control is created.
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // Used where installed; otherwise Qt's font matching picks a substitute.
    const QFont font(QStringLiteral("josefin sans"), -1, -1, false);
    QApplication::setFont(font);

    QLocale::setDefault(QLocale(QLocale::English, QLocale::France));

    // The save buttons' dialogs.
    installSaveDialogs();
}

bool loadMainWindow(QQmlApplicationEngine &engine, const QUrl &url)
{
    // The window imports MyControls 1.0, VelarixCoverage 1.0 and VelarixDesign 1.0, which
    // resolve only once their types are registered.
    Velarix::declareQML();
    CoverageModel::declareQML();
    DesignDocument::declareQML();
    engine.load(url);

    const auto roots = engine.rootObjects();
    if (roots.isEmpty() || !qobject_cast<QQuickWindow *>(roots.first())) {
        qCritical("The main window could not be loaded from %s; see the QML errors above.",
                  qUtf8Printable(url.toString()));
        return false;
    }
    return true;
}

int run(int &argc, char **argv)
{
    prepareApplicationObject();
    QApplication app(argc, argv);
    configureApplication();

    // Destroyed before the application object: the window, and with it its controller, go first.
    QQmlApplicationEngine engine;
    if (!loadMainWindow(engine, QUrl(QStringLiteral("qrc:/main.qml"))))
        return 1;
    return app.exec();
}

} // namespace startup
