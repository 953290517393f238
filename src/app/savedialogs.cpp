/*
 * Gives the controller's save flow its platform parts: a save-file dialog, a blocking message box
 * for failures and a notice of each written export, handed over together through
 * setSaveInteraction; also picks where file dialogs start.
 */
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

void reportFailure(const QString &message, const QString &detail)
{
    QMessageBox box;
    box.setText(message);
    box.setInformativeText(detail);
    box.setStandardButtons(QMessageBox::Ok);
    // exec() blocks until the user presses OK.
    box.exec();
}

void reportSaved(const QString &path)
{
    // Reaches every window connected to the one shared notices object.
    emit ExportNotices::instance().saved(path);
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

ExportNotices &ExportNotices::instance()
{
    // Built on first call; every caller shares this one object.
    static ExportNotices notices;
    return notices;
}

void installSaveDialogs()
{
    SaveInteraction interaction;
    interaction.chooseFile = &chooseFile;
    interaction.reportFailure = &reportFailure;
    interaction.reportSaved = &reportSaved;
    setSaveInteraction(interaction);
}
