// The platform's save dialog and message box behind the controller's save flow.
#pragma once

#include <QObject>
#include <QString>

// Installs them for Velarix::saveAsFile; the application does so once at start-up.
void installSaveDialogs();

// Tells the windows of every export the save flow wrote, so that they can say so.
class ExportNotices : public QObject
{
    Q_OBJECT

public:
    static ExportNotices &instance();

signals:
    void saved(const QString &path);
};

// Where the windows' own file dialogs start: `lastFolder` once a file was chosen there, else the
// user's documents folder (made if missing; if that fails the dialog picks a folder of its own).
QString dialogStartFolder(const QString &lastFolder);
