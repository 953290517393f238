// The files of a save test, as QML sees them: the folders of the test's own home, the bytes of a
// written file, and the reference export that velarix-export writes for the same state.
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

class ExportFiles : public QObject
{
    Q_OBJECT

public:
    // Registers the singleton ExportFiles in the QML module VelarixTesting 1.0.
    static void declareQML();

    // The folder where the program's first save of a run starts (canonical once it exists).
    Q_INVOKABLE QString documentsFolder() const;
    // A new empty folder in the user's home, for one test's files.
    Q_INVOKABLE QString newFolder() const;
    // The names in `folder` (hidden ones included), sorted; empty for a missing folder.
    Q_INVOKABLE QStringList entries(const QString &folder) const;
    // The file's bytes, one character per byte (Latin-1), so that texts compare byte for byte;
    // a null string when the file cannot be read.
    Q_INVOKABLE QString bytes(const QString &path) const;
    // Writes `text` as the file's bytes, one byte per character (Latin-1); false when it cannot.
    Q_INVOKABLE bool write(const QString &path, const QString &text) const;

    // Runs the velarix-export program of this build with `arguments` and waits for it:
    // "exitCode" (-1 when it did not run to its end), "standardOutput" and "standardError".
    Q_INVOKABLE QVariantMap runExporter(const QStringList &arguments) const;
};
