// Answers the program's save dialogs while a QML test clicks, as a user would (see DialogDriver:
// the answer is given before the click, whose save runs the dialogs to their end). Seen from QML
// as the singleton SaveDialogs of the module VelarixTesting 1.0.
#pragma once

#include "dialogdriver.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

class SaveDialogAnswerer : public QObject
{
    Q_OBJECT

public:
    // Registers the singleton SaveDialogs in the QML module VelarixTesting 1.0.
    static void declareQML();

    // From now on every save dialog is answered with `path` (typed into the name field, then
    // accepted); an empty path cancels it. Forgets what was seen before.
    Q_INVOKABLE void answerWith(const QString &path) { driver.answerWith(path); }

    // The save dialogs seen since answerWith(), oldest first, each as it opened: "caption",
    // "directory" (canonical), "fileName" and "filters".
    Q_INVOKABLE QVariantList dialogs() const;
    // Texts of the message boxes seen since answerWith() (the dialog's own question before
    // replacing a file included).
    Q_INVOKABLE QStringList messages() const { return driver.messageTexts(); }

private:
    DialogDriver driver;
};
