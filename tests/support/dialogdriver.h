// Answers the program's modal dialogs as a user would, and records what they showed.
//
// A save runs its dialogs to their end inside the call (or click) that starts it: a widget dialog
// runs a nested event loop, and the test only continues once it has closed. So the answer has to
// be given beforehand: answerWith() arms a polling timer that finds the active modal dialog in
// that nested loop. In a save dialog it types the planned path and accepts (or cancels when there
// is none); it confirms replacing a file, and dismisses the program's message boxes, so that a
// faulty save never hangs the run.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QFileDialog;
class QWidget;

// What a save dialog showed when it opened.
struct SeenSaveDialog
{
    QString caption;
    QString directory; // canonical
    QString fileName;  // the name proposed in its name field
    QStringList filters;
};

// What a message box said and offered.
struct SeenMessageBox
{
    QString text;
    QString detail; // the informative text under it
    QMessageBox::StandardButtons buttons;
    // The save dialog's own question whether to replace an existing file (answered with Yes);
    // every other box is the program's own (answered with OK).
    bool asksToReplace = false;
};

class DialogDriver
{
public:
    DialogDriver();
    DialogDriver(const DialogDriver &) = delete;
    DialogDriver &operator=(const DialogDriver &) = delete;

    // From now on every save dialog is answered with `path` (typed into the name field, then
    // accepted); an empty path cancels it. Forgets what was seen before.
    void answerWith(const QString &path);

    // Seen since answerWith(), oldest first, each as it opened.
    const QList<SeenSaveDialog> &saveDialogs() const { return seenDialogs; }
    const QList<SeenMessageBox> &messageBoxes() const { return seenBoxes; }
    // The texts of every message box seen since answerWith(), the replace questions included.
    QStringList messageTexts() const;
    // How many of them asked whether to replace a file.
    int replaceQuestions() const;

private:
    void look();
    void answerSaveDialog(QFileDialog *dialog);
    void answerMessageBox(QMessageBox *box);

    QString answer;
    QTimer poll;
    QList<QPointer<QWidget>> handled; // a dialog is answered once, however often it is seen
    QList<SeenSaveDialog> seenDialogs;
    QList<SeenMessageBox> seenBoxes;
};
