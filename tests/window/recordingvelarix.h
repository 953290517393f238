// The controller with a record of the window's calls that leave no trace of their own.
//
// Saving opens the save dialog, and a model code outside the catalogue is ignored without a log
// line; a test of the window's wiring needs to see those calls. This class stands in for the
// controller under the same QML name: QML finds its saveAsFile and updateModel before the
// controller's. Everything else is the controller itself.
#pragma once

#include "controller/velarix.h"

#include <QList>
#include <QStringList>

class RecordingVelarix : public Velarix
{
    Q_OBJECT

public:
    // Recorded only: the window's wiring is what is under test, not the save flow.
    Q_INVOKABLE void saveAsFile(QString fileFormat) { saveFormats << fileFormat; }
    // Recorded, then handled by the controller.
    Q_INVOKABLE int updateModel(int code)
    {
        modelCodes << code;
        return Velarix::updateModel(code);
    }

    // What the window asked for so far, oldest first.
    Q_INVOKABLE QStringList savedFormats() const { return saveFormats; }
    Q_INVOKABLE QList<int> updatedModelCodes() const { return modelCodes; }

private:
    QStringList saveFormats;
    QList<int> modelCodes;
};
