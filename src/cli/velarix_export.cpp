// velarix-export: the program's exports from the command line, without a display.
#include "cli/exportcli.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // Past a file-size limit the system would kill the process in the middle of a file; ignored,
    // the write fails instead and is reported like any other write error.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
#if defined(_WIN32)
    // The exports carry their own CR LF line ends: standard output must not translate them.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    QCoreApplication app(argc, argv);

    QFile standardOutput;
    QFile standardError;
    standardOutput.open(stdout, QIODevice::WriteOnly);
    standardError.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);

    return runExportCommand(QCoreApplication::arguments().mid(1), standardOutput, standardError);
}
