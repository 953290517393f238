// What a QML test needs to check the window's controller against: the catalogue's facts, the
// steering function, the controller's own state (QML sees only its operations), and a fresh
// controller that replays the calls the window was expected to make.
#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

class ControllerReference : public QObject
{
    Q_OBJECT

public:
    // Registers the singleton ControllerReference in the QML module VelarixTesting 1.0.
    static void declareQML();

    // The catalogue: "name", "stepCount" and "columnSize" of model `code` (0..5), or an empty
    // map for any other code.
    Q_INVOKABLE QVariantMap model(int code) const;

    // The steering function's gains (dB, bottom step first) for these parameters.
    Q_INVOKABLE QVariantList stepGains(int stepCount, double focalMin, double focalMax,
                                       double balance) const;

    // The state of a Velarix controller: "model" (its name), "focalMin", "focalMax", "balance",
    // "height" and "gains"; an empty map for any other object.
    Q_INVOKABLE QVariantMap stateOf(QObject *controller) const;

    // The state of a new controller after `calls`, each a map of "operation" (updateModel,
    // updateFocalMin, updateFocalMax, updateSpatialBalance or updateColumnHeight) and "argument",
    // made in order. Its diagnostic lines go to the log like any controller's. An empty map for an
    // unknown operation.
    Q_INVOKABLE QVariantMap replay(const QVariantList &calls) const;
};
