#include "app/startup.h"

#include "app/coverageview/coveragemodel.h"
#include "app/designdocument.h"
#include "app/savedialogs.h"
#include "controller/velarix.h"
#include "velarix_version.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>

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

QString fileToOpen(const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1))
        if (!argument.isEmpty() && !argument.startsWith(QLatin1Char('-')))
            return QFileInfo(argument).absoluteFilePath();
    return QString();
}

bool openInMainWindow(QQmlApplicationEngine &engine, const QString &path)
{
    QObject *window = engine.rootObjects().value(0);
    return window &&
           QMetaObject::invokeMethod(window, "openDesignFile", Q_ARG(QVariant, QVariant(path)));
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
    // Opened once the window is up, so that its message shows as after "Open…".
    const QString file = fileToOpen(QCoreApplication::arguments());
    if (!file.isEmpty())
        QTimer::singleShot(0, &engine, [&engine, file] { openInMainWindow(engine, file); });
    return app.exec();
}

} // namespace startup
