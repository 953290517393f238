#include "savedialoganswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QQmlEngine>
#include <QVariantMap>

namespace {

QObject *newSaveDialogAnswerer(QQmlEngine *, QJSEngine *)
{
    return new SaveDialogAnswerer; // owned by the engine
}

} // namespace

SaveDialogAnswerer::SaveDialogAnswerer()
{
    connect(&poll, &QTimer::timeout, this, &SaveDialogAnswerer::look);
}

void SaveDialogAnswerer::declareQML()
{
    qmlRegisterSingletonType<SaveDialogAnswerer>("VelarixTesting", 1, 0, "SaveDialogs",
                                                 &newSaveDialogAnswerer);
}

void SaveDialogAnswerer::answerWith(const QString &path)
{
    answer = path;
    seenDialogs.clear();
    seenMessages.clear();
    poll.start(10);
}

void SaveDialogAnswerer::look()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || handled.contains(modal))
        return;
    handled << modal;
    if (auto *dialog = qobject_cast<QFileDialog *>(modal))
        answerSaveDialog(dialog);
    else if (auto *box = qobject_cast<QMessageBox *>(modal))
        answerMessageBox(box);
}

void SaveDialogAnswerer::answerSaveDialog(QFileDialog *dialog)
{
    auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    seenDialogs << QVariantMap{
        {QStringLiteral("caption"), dialog->windowTitle()},
        {QStringLiteral("directory"),
         QFileInfo(dialog->directory().absolutePath()).canonicalFilePath()},
        {QStringLiteral("fileName"), nameEdit ? nameEdit->text() : QString()},
        {QStringLiteral("filters"), dialog->nameFilters()}};
    if (answer.isEmpty()) {
        dialog->reject();
        return;
    }
    // The name field keeps what it shows while it has the focus: set both.
    dialog->selectFile(answer);
    if (nameEdit)
        nameEdit->setText(answer);
    // Queued: accepting may open the dialog's own question, whose nested event loop must not run
    // inside this timer's slot (the timer would not fire again until the slot returns).
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

void SaveDialogAnswerer::answerMessageBox(QMessageBox *box)
{
    seenMessages << box->text();
    // The dialog's own question (it has the dialog as parent) is whether to replace a file.
    QAbstractButton *button = box->button(box->parentWidget() ? QMessageBox::Yes : QMessageBox::Ok);
    if (button)
        button->click();
    else
        box->reject();
}
