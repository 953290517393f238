// Answers the program's save dialogs while a QML test clicks, as a user would.
//
// A click on a save button runs the save flow to its end inside the click: the widget file dialog
// runs a nested event loop, and the test's script only continues once it has closed. So the
// answer has to be given beforehand: answerWith() arms a polling timer that finds the modal dialog
// in that nested loop, types the name, and accepts. Message boxes (a refused file, the dialog's own
// question before replacing a file) are answered too, so that a faulty save never hangs the run.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

class QFileDialog;
class QMessageBox;
class QQmlEngine;
class QJSEngine;

class SaveDialogAnswerer : public QObject
{
    Q_OBJECT

public:
    SaveDialogAnswerer();

    // Registers the singleton SaveDialogs in the QML module VelarixTesting 1.0.
    static void declareQML();

    // From now on every save dialog is answered with `path` (typed into the name field, then
    // accepted); an empty path cancels it. Forgets what was seen before.
    Q_INVOKABLE void answerWith(const QString &path);

    // The save dialogs seen since answerWith(), oldest first, each as it opened: "caption",
    // "directory" (canonical), "fileName" and "filters".
    Q_INVOKABLE QVariantList dialogs() const { return seenDialogs; }
    // Texts of the message boxes seen since answerWith().
    Q_INVOKABLE QStringList messages() const { return seenMessages; }

private:
    void look();
    void answerSaveDialog(QFileDialog *dialog);
    void answerMessageBox(QMessageBox *box);

    QString answer;
    QTimer poll;
    QList<QPointer<QWidget>> handled;
    QVariantList seenDialogs;
    QStringList seenMessages;
};
