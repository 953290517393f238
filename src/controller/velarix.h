// Velarix: the steering controller behind the main window.
//
// It holds the user's choices (column model, focal range, spatial balance, column height), keeps
// one gain per step of the selected model, logs every change, and exports the column for the two
// room-acoustics simulators. QML sees ten invokable operations and nothing else: no properties
// and no signals, so the window learns results only from return values.
#pragma once

#include "core/steeringstate.h"
#include "export/exportfile.h"

#include <QObject>
#include <QString>

#include <vector>

class Velarix : public QObject
{
    Q_OBJECT

public:
    Velarix();
    ~Velarix() override;

    // Registers the type as "Velarix" in the QML module "MyControls" 1.0. Defined by the
    // application, which owns the QML engine; the controller itself needs only QtCore.
    static void declareQML();

    // The meta-object's methods, in this order (QML and stored callers rely on the indices).
    Q_INVOKABLE int updateModel(int code);
    Q_INVOKABLE double updateFocalMin(double val);
    Q_INVOKABLE double updateFocalMax(double val);
    Q_INVOKABLE double updateSpatialBalance(double val);
    Q_INVOKABLE double updateColumnHeight(double val);
    Q_INVOKABLE void zuzuRividazeGains();
    Q_INVOKABLE void checkParams();
    Q_INVOKABLE void createCattContentFile(char *fileContent);
    Q_INVOKABLE void createEaseContentFile(char *fileContent);
    Q_INVOKABLE void saveAsFile(QString fileFormat);

    // Applies a requested value through the operation a user's change reaches (updateFocalMin,
    // updateFocalMax, updateSpatialBalance or updateColumnHeight), logging as it does; returns the
    // accepted value. Not invokable from QML.
    double update(SteeringValue which, double val);

    // Read access for the exporters and views that share the controller's state.
    const ArrayModel &model() const { return *currentModel; }
    const std::vector<double> &gains() const { return stepGains; }
    double focalRangeMin() const { return focalMin; }
    double focalRangeMax() const { return focalMax; }
    double balance() const { return spatialBalance; }
    double height() const { return columnHeight; }
    const QString &lastSavedFile() const { return lastFilePath; }
    // The steering as a value, and what an export of it carries.
    SteeringState state() const;
    ExportSubject exportSubject() const;

private:
    const ArrayModel *currentModel;
    double focalMin = 0;
    double focalMax = 100;
    double spatialBalance = 0;
    double columnHeight = 2.5;
    std::vector<double> stepGains; // one per step of currentModel, dB
    QString lastFilePath;
};
