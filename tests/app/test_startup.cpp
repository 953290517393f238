// Start-up: identity, look and locale, and the window loaded from the resource bundle.
#include "app/coverageview/coveragemodel.h"
#include "app/startup.h"
#include "controller/velarix.h"
#include "logcapture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <utility>

// QtTest runs these private slots in declaration order, all in the one process that main prepared
// and configured before calling qExec.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void identityAndLook();
    void resourceBundle();
    // Must stay declared before the slots that call startup::loadMainWindow, since the test
    // expects nothing in the process to have registered the type yet.
    void windowNeedsTheRegistration();
    void mainWindowLoads();
    void missingWindowIsReported();
    void fileFromTheCommandLine();
    void commandLineFileOpensAsOpenDoes();
};

// Reads back the identity, attributes, style, font and locale left by main's two startup calls
// around the QApplication constructor; nothing here sets them.
void TestStartup::identityAndLook()
{
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_Use96Dpi));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Orvane"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Tessaly"));
    QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("1.0"));
    // Only presence is checked for the domain, not its value.
    QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
    QCOMPARE(QQuickStyle::name(), QStringLiteral("Material"));
    QCOMPARE(QApplication::font().family(), QStringLiteral("josefin sans"));
    QCOMPARE(QApplication::font().weight(), int(QFont::Normal));
    QVERIFY(!QApplication::font().italic());

    // The default locale is English as spoken in France (Qt has no such data: it behaves as en_US).
    QCOMPARE(QLocale().language(), QLocale::English);
    QCOMPARE(QLocale(), QLocale(QLocale::English, QLocale::France));
    // Two fixed decimals with a point, where a French number format would give "2,50", so number
    // formatting follows English.
    QCOMPARE(QLocale().toString(2.5, 'f', 2), QStringLiteral("2.50"));
}

void TestStartup::resourceBundle()
{
    // The resource path resolves only if the bundle is compiled into this test binary.
    QVERIFY(QFile::exists(QStringLiteral(":/main.qml")));
    QImage logo(QStringLiteral(":/img/logo.png"));
    // The logo's exact pixel size and an alpha channel are checked, so replacing the image with a
    // resized or flattened one fails here.
    QCOMPARE(logo.size(), QSize(308, 145));
    QVERIFY(logo.hasAlphaChannel());
}

void TestStartup::windowNeedsTheRegistration()
{
    // Without the registration the window's import of MyControls 1.0 cannot resolve: this load
    // runs before anything in this process has registered the type.
    QQmlApplicationEngine engine;
    // LogCapture collects the messages emitted while it is alive; joining log.others lets one
    // substring search cover every captured line.
    LogCapture log;
    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    // An empty root object list is how QQmlApplicationEngine reports that the top-level QML failed
    // to load.
    QVERIFY(engine.rootObjects().isEmpty());
    QVERIFY(log.others.join(QLatin1Char('\n')).contains(QStringLiteral("MyControls")));
}

void TestStartup::mainWindowLoads()
{
    QQmlApplicationEngine engine;
    LogCapture log;
    QVERIFY(startup::loadMainWindow(engine, QUrl(QStringLiteral("qrc:/main.qml"))));
    // value(0) yields null on an empty list, so a failed load fails the QVERIFY below instead of
    // crashing.
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    QVERIFY(window);
    QCOMPARE(window->title(), QStringLiteral(":: Velarix Rividaze Zuzu ::"));
    // Exactly one Velarix controller must exist anywhere in the window's object tree.
    QCOMPARE(window->findChildren<Velarix *>().size(), 1);
    QCOMPARE(log.others, QStringList()); // no QML warnings

    // The coverage prediction costs milliseconds: it waits until the coverage window opens.
    auto *coverage = window->findChild<CoverageModel *>(QStringLiteral("coveragePreview"));
    QVERIFY(coverage);
    QVERIFY(!coverage->isComputed());
    // invokeMethod calls the QML function by name and returns false if the window has no such
    // method.
    QVERIFY(QMetaObject::invokeMethod(window, "openCoverageWindow"));
    // QTRY_VERIFY keeps the event loop running while it polls, so the computation may finish
    // asynchronously within the timeout.
    QTRY_VERIFY(coverage->isComputed());
}

void TestStartup::missingWindowIsReported()
{
    QQmlApplicationEngine engine;
    LogCapture log;
    // A missing QML file must give false, not an empty window, together with a logged reason.
    QVERIFY(!startup::loadMainWindow(engine, QUrl(QStringLiteral("qrc:/no-such-window.qml"))));
    QVERIFY(log.others.join(QLatin1Char('\n')).contains(QStringLiteral("could not be loaded")));
}

void TestStartup::fileFromTheCommandLine()
{
    const QString program = QStringLiteral("velarix-rividaze-zuzu");
    // With only the program name there is nothing to open, and an unrecognised option alone gives
    // an empty result too.
    QCOMPARE(startup::fileToOpen({program}), QString());
    QCOMPARE(startup::fileToOpen({program, QStringLiteral("--unknown")}), QString());
    // An absolute path containing a space comes back unchanged.
    QCOMPARE(startup::fileToOpen({program, QStringLiteral("/tmp/a b/stage-left.velarix")}),
             QStringLiteral("/tmp/a b/stage-left.velarix"));
    // A relative name following an option is resolved against the current directory.
    QCOMPARE(startup::fileToOpen({program, QStringLiteral("-x"), QStringLiteral("gallery.CTA")}),
             QDir::current().absoluteFilePath(QStringLiteral("gallery.CTA")));
}

// A file named on the command line opens as with "Open…": a design sets its state and says so; a
// refused file leaves the start state and says why.
void TestStartup::commandLineFileOpensAsOpenDoes()
{
    QTemporaryDir folder;
    const QString design = folder.filePath(QStringLiteral("stage-left.velarix"));
    const QString broken = folder.filePath(QStringLiteral("broken.velarix"));
    // The design file carries every field; the broken one lacks "model" and has a balance of 2.
    for (const auto &file :
         {std::make_pair(design, QByteArray(R"({"format": "velarix-design",)"
                                            R"( "version": 1, "model": "KR470T",)"
                                            R"( "focalMin": 10, "focalMax": 80,)"
                                            R"( "balance": -0.25,)"
                                            R"( "columnHeight": 2.3,)"
                                            R"( "mountingHeight": 2.5,)"
                                            R"( "listeningHeight": 1.2})")),
          std::make_pair(broken, QByteArray(R"({"format": "velarix-design",)"
                                            R"( "version": 1, "balance": 2})"))}) {
        // Each QFile closes at the end of its iteration, so both files are complete on disk before
        // any case opens them.
        QFile out(file.first);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.second);
    }

    const struct
    {
        QString path;
        QString model;
        QString message;
    } cases[] = {
        {design, QStringLiteral("KR470T"), QStringLiteral("Opened design stage-left.")},
        {broken, QStringLiteral("KR330M"),
         QStringLiteral("broken.velarix was not opened: \"model\" is missing. Nothing was "
                        "changed.")},
    };
    for (const auto &each : cases) {
        // A fresh engine and window per case means the broken file is judged against the start
        // state, not against the design the first case opened.
        QQmlApplicationEngine engine;
        LogCapture log;
        QVERIFY(startup::loadMainWindow(engine, QUrl(QStringLiteral("qrc:/main.qml"))));
        // True is expected for both files, so the call's result does not tell whether the file was
        // accepted; the model and message below do.
        QVERIFY(startup::openInMainWindow(engine, each.path));
        QObject *window = engine.rootObjects().value(0);
        const auto *controller = window->findChild<Velarix *>();
        // The controller's model name is held as Latin-1 bytes and converted before comparing.
        QCOMPARE(QString::fromLatin1(controller->model().name), each.model);
        QCOMPARE(window->findChild<QObject *>(QStringLiteral("designDocument"))
                     ->property("message")
                     .toString(),
                 each.message);
    }
}

int main(int argc, char *argv[])
{
    // Preparation runs before QApplication exists and configuration after it; passing argc and
    // argv on lets QtTest read its own command-line options.
    startup::prepareApplicationObject();
    QApplication app(argc, argv);
    startup::configureApplication();
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_startup.moc"
