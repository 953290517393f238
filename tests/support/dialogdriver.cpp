#include "dialogdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// How often the active modal dialog is looked for.
constexpr int kPollMilliseconds = 10;

} // namespace

DialogDriver::DialogDriver()
{
    QObject::connect(&poll, &QTimer::timeout, &poll, [this] { look(); });
}

void DialogDriver::answerWith(const QString &path)
{
    answer = path;
    seenDialogs.clear();
    seenBoxes.clear();
    handled.removeAll(QPointer<QWidget>()); // the dialogs closed and gone since
    poll.start(kPollMilliseconds);
}

QStringList DialogDriver::messageTexts() const
{
    QStringList texts;
    for (const SeenMessageBox &box : seenBoxes)
        texts << box.text;
    return texts;
}

int DialogDriver::replaceQuestions() const
{
    int questions = 0;
    for (const SeenMessageBox &box : seenBoxes)
        questions += box.asksToReplace ? 1 : 0;
    return questions;
}

void DialogDriver::look()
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

void DialogDriver::answerSaveDialog(QFileDialog *dialog)
{
    auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // The dialog may show a folder through a link; the tests compare real paths.
    seenDialogs << SeenSaveDialog{dialog->windowTitle(),
                                  QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
                                  nameEdit ? nameEdit->text() : QString(), dialog->nameFilters()};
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

void DialogDriver::answerMessageBox(QMessageBox *box)
{
    // The dialog's own question (it has the dialog as parent) is whether to replace a file.
    const bool asksToReplace = box->parentWidget() != nullptr;
    seenBoxes << SeenMessageBox{box->text(), box->informativeText(), box->standardButtons(),
                                asksToReplace};
    QAbstractButton *button = box->button(asksToReplace ? QMessageBox::Yes : QMessageBox::Ok);
    if (button)
        button->click();
    else
        box->reject(); // not a box the tests expect: closed all the same, its buttons recorded
}
