/*
 * Answers QML tests with reference values computed in C++: catalogue records, the steering
 * function's gains, and a Velarix state read through its getters. replay builds a private Velarix,
 * applies the calls in order and reads it through stateOf, so the window's controller and the
 * replay compare as maps of one layout.
 */
#include "controllerreference.h"

#include "controller/velarix.h"
#include "core/catalogue.h"
#include "core/steering.h"

#include <QQmlEngine>

#include <vector>

namespace {

QObject *newControllerReference(QQmlEngine *, QJSEngine *)
{
    return new ControllerReference; // owned by the engine
}

QVariantList listOf(const std::vector<double> &values)
{
    QVariantList list;
    for (double value : values)
        list << value;
    return list;
}

} // namespace

void ControllerReference::declareQML()
{
    qmlRegisterSingletonType<ControllerReference>("VelarixTesting", 1, 0, "ControllerReference",
                                                  &newControllerReference);
}

QVariantMap ControllerReference::model(int code) const
{
    // Codes are checked before indexing kArrayModels, so -1 or kModelCount give an empty map.
    if (code < 0 || code >= kModelCount)
        return {};
    const ArrayModel &record = kArrayModels[code];
    return {{QStringLiteral("name"), QString::fromLatin1(record.name)},
            {QStringLiteral("stepCount"), record.stepCount},
            {QStringLiteral("columnSize"), record.columnSize}};
}

QVariantList ControllerReference::stepGains(int stepCount, double focalMin, double focalMax,
                                            double balance) const
{
    // Outside 2..kMaxStepCount the steering function is not called and the list is empty.
    if (stepCount < 2 || stepCount > kMaxStepCount)
        return {};
    std::vector<double> gains(static_cast<std::size_t>(stepCount));
    computeStepGains(stepCount, focalMin, focalMax, balance, gains.data());
    return listOf(gains);
}

QVariantMap ControllerReference::stateOf(QObject *controller) const
{
    // Null for a null pointer or a non-Velarix object; a RecordingVelarix, derived from Velarix,
    // is read like the controller.
    const auto *velarix = qobject_cast<const Velarix *>(controller);
    if (!velarix)
        return {};
    return {{QStringLiteral("model"), QString::fromLatin1(velarix->model().name)},
            {QStringLiteral("focalMin"), velarix->focalRangeMin()},
            {QStringLiteral("focalMax"), velarix->focalRangeMax()},
            {QStringLiteral("balance"), velarix->balance()},
            {QStringLiteral("height"), velarix->height()},
            {QStringLiteral("gains"), listOf(velarix->gains())}};
}

QVariantMap ControllerReference::replay(const QVariantList &calls) const
{
    // A new controller each time, so the replay starts from the default state and never touches
    // the window's controller.
    Velarix fresh;
    for (const QVariant &entry : calls) {
        const QVariantMap call = entry.toMap();
        const QString operation = call.value(QStringLiteral("operation")).toString();
        const QVariant argument = call.value(QStringLiteral("argument"));
        // A missing argument converts to 0; the first unknown operation returns an empty map,
        // dropping the calls already made.
        if (operation == QLatin1String("updateModel"))
            fresh.updateModel(argument.toInt());
        else if (operation == QLatin1String("updateFocalMin"))
            fresh.updateFocalMin(argument.toDouble());
        else if (operation == QLatin1String("updateFocalMax"))
            fresh.updateFocalMax(argument.toDouble());
        else if (operation == QLatin1String("updateSpatialBalance"))
            fresh.updateSpatialBalance(argument.toDouble());
        else if (operation == QLatin1String("updateColumnHeight"))
            fresh.updateColumnHeight(argument.toDouble());
        else
            return {};
    }
    // An empty call list gives an untouched controller's state.
    return stateOf(&fresh);
}
