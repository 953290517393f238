#include "app/savedialogs.h"

#include "controller/saveinteraction.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

namespace {

QString chooseFile(const QString &caption, const QString &initialPath, const QString &filter)
{
    // No parent window, no selected-filter result and default options.
    return QFileDialog::getSaveFileName(nullptr, caption, initialPath, filter);
}

void reportFailure(const QString &message)
{
    QMessageBox box;
    box.setText(message);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

} // namespace

QString dialogStartFolder(const QString &lastFolder)
{
    if (!lastFolder.isEmpty())
        return lastFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(documents).exists())
        QDir().mkpath(documents);
    return documents;
}

void installSaveDialogs()
{
    SaveInteraction interaction;
    interaction.chooseFile = &chooseFile;
    interaction.reportFailure = &reportFailure;
    setSaveInteraction(interaction);
}
