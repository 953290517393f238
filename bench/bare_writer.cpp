// The yardstick for velarix-export's own cost: a bare Qt console program that writes given bytes
// to a file as the exporter does (a temporary file that replaces the target), with nothing of the
// program linked in. bench/export_ratio.py runs the two side by side.
// Usage: velarix-bare-writer SOURCE TARGET
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    QFile source(arguments[1]);
    if (!source.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = source.readAll();
    QSaveFile target(arguments[2]);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() ||
        !target.commit())
        return 1;
    return 0;
}
