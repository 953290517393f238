// velarix-report: the steering report of a column as a PDF, from the command line and without a
// display.
#include "cli/reportcli.h"

#include <QFile>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>

namespace {

// The platform's remarks while it starts (such as a missing XDG_RUNTIME_DIR in a container or a
// batch job) are about the machine, not the report: standard error carries only the report's own
// lines. A fatal error still ends the program with its message.
void quietStartUp(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        qt_message_output(type, context, text);
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // Past a file-size limit the write fails and is reported instead of killing the process.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The PDF needs Qt's fonts, which need a platform plugin; the offscreen one needs no display
    // and finds the fonts through fontconfig. A platform chosen by the caller is kept. (Windows
    // and macOS have their own platforms without a display server to connect to.)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    const QtMessageHandler previous = qInstallMessageHandler(&quietStartUp);
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(previous);

    QFile standardOutput;
    QFile standardError;
    standardOutput.open(stdout, QIODevice::WriteOnly);
    standardError.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);

    return runReportCommand(QCoreApplication::arguments().mid(1), standardOutput, standardError);
}
