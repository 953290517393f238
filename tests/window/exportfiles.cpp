/*
 * Backs the ExportFiles QML singleton with no state of its own: paths inside the run's home,
 * byte-exact Latin-1 reads and writes, and a blocking run of velarix-export returned as a map.
 */
#include "exportfiles.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QObject *newExportFiles(QQmlEngine *, QJSEngine *)
{
    return new ExportFiles; // owned by the engine
}

} // namespace

void ExportFiles::declareQML()
{
    qmlRegisterSingletonType<ExportFiles>("VelarixTesting", 1, 0, "ExportFiles", &newExportFiles);
}

QString ExportFiles::documentsFolder() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString canonical = QDir(documents).canonicalPath();
    // Before the folder exists canonicalPath is empty, so the path is returned as given.
    return canonical.isEmpty() ? documents : canonical; // the dialog reports canonical paths
}

QString ExportFiles::newFolder() const
{
    // The X's are replaced to make a unique name under the current HOME.
    QTemporaryDir folder(QDir::home().filePath(QStringLiteral("test-XXXXXX")));
    if (!folder.isValid())
        return QString();
    folder.setAutoRemove(false); // the home goes away as a whole at the end of the run
    return QDir(folder.path()).canonicalPath();
}

QStringList ExportFiles::entries(const QString &folder) const
{
    return entriesOf(folder);
}

QString ExportFiles::bytes(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

bool ExportFiles::write(const QString &path, const QString &text) const
{
    QFile file(path);
    // toLatin1 turns characters above U+00FF into '?', so only Latin-1 text round-trips through
    // bytes().
    const QByteArray bytes = text.toLatin1();
    // Truncate drops older, longer content; a failed flush also gives false.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

QVariantMap ExportFiles::runExporter(const QStringList &arguments) const
{
    QProcess process;
    process.start(QStringLiteral(VELARIX_EXPORT_PROGRAM), arguments);
    const bool finished = process.waitForFinished(60000);
    // A timeout or a crash both report -1; output read so far is still returned.
    const bool ranToItsEnd = finished && process.exitStatus() == QProcess::NormalExit;
    return {{QStringLiteral("exitCode"), ranToItsEnd ? process.exitCode() : -1},
            {QStringLiteral("standardOutput"), QString::fromUtf8(process.readAllStandardOutput())},
            {QStringLiteral("standardError"), QString::fromUtf8(process.readAllStandardError())}};
}
