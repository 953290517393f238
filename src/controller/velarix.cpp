/*
 * Implements the controller's operations. Each update accepts a value through acceptedValue,
 * stores it, recomputes the step gains where they depend on it, and logs the change followed by
 * checkParams' full parameter list. Gains are recomputed by computeStepGains from the focal range
 * and balance, never from the column height. update() routes a SteeringValue to the same operation
 * a window control reaches. Exports and state() read the current model, gains and values directly.
 */
#include "controller/velarix.h"

#include "controller/diagnostics.h"
#include "core/steering.h"

Velarix::Velarix()
    : currentModel(&kArrayModels[kDefaultModelCode]),
      // 0 dB is what the default focal range (0..100 %) and balance (0) give on every step.
      stepGains(static_cast<std::size_t>(currentModel->stepCount), 0.0)
{}

Velarix::~Velarix() = default;

// A code outside 0..kModelCount-1 is returned unchanged and leaves the model, the gains and the
// log untouched.
int Velarix::updateModel(int code)
{
    // Rows the user appends to the window's editable model list have no catalogue record.
    if (code < 0 || code >= kModelCount)
        return code;

    currentModel = &kArrayModels[code];
    // Resized before computing, because computeStepGains writes stepCount entries through data().
    stepGains.resize(static_cast<std::size_t>(currentModel->stepCount));
    diagnostic() << "Model changed to " << currentModel->name << " (code" << code << ")";
    checkParams();
    // Here the gain line comes after the parameter list; the value updates log the gains first.
    zuzuRividazeGains();
    return code;
}

double Velarix::updateFocalMin(double val)
{
    const double accepted = acceptedValue(SteeringValue::focalMin, val);
    focalMin = accepted;
    zuzuRividazeGains();
    diagnostic() << "focalMin changed to :" << logged(accepted);
    checkParams();
    return accepted;
}

double Velarix::updateFocalMax(double val)
{
    const double accepted = acceptedValue(SteeringValue::focalMax, val);
    focalMax = accepted;
    zuzuRividazeGains();
    diagnostic() << "focalMax changed to :" << logged(accepted);
    checkParams();
    return accepted;
}

double Velarix::updateSpatialBalance(double val)
{
    const double accepted = acceptedValue(SteeringValue::balance, val);
    spatialBalance = accepted;
    zuzuRividazeGains();
    diagnostic() << "spatialBalance changed to :" << logged(accepted);
    checkParams();
    return accepted;
}

double Velarix::updateColumnHeight(double val)
{
    // The height is informative only: no gain depends on it.
    const double accepted = acceptedValue(SteeringValue::columnHeight, val);
    columnHeight = accepted;
    diagnostic() << "columnHeight changed to :" << logged(accepted);
    checkParams();
    return accepted;
}

double Velarix::update(SteeringValue which, double val)
{
    switch (which) {
    case SteeringValue::focalMin:
        return updateFocalMin(val);
    case SteeringValue::focalMax:
        return updateFocalMax(val);
    case SteeringValue::balance:
        return updateSpatialBalance(val);
    case SteeringValue::columnHeight:
        // Column height, like any value not listed above, falls through to updateColumnHeight.
        break;
    }
    return updateColumnHeight(val);
}

void Velarix::zuzuRividazeGains()
{
    computeStepGains(currentModel->stepCount, focalMin, focalMax, spatialBalance, stepGains.data());
    // All the gains go on one diagnostic line, separated by single spaces.
    QDebug line = diagnostic();
    for (double gain : stepGains)
        line << logged(gain);
}

void Velarix::checkParams()
{
    diagnostic() << "Model name: " << currentModel->name;
    diagnostic() << "Number of steps: " << currentModel->stepCount;
    diagnostic() << "Column size: " << logged(currentModel->columnSize);
    diagnostic() << "Column height: " << logged(columnHeight);
    diagnostic() << "Focal min: " << logged(focalMin);
    diagnostic() << "Focal max: " << logged(focalMax);
    diagnostic() << "Spatial balance: " << logged(spatialBalance);
}

// The caller's buffer is the size of the program's export buffer (the window's save flow passes
// fileContent itself).
void Velarix::createCattContentFile(char *buffer)
{
    fillExportText(exportSubject(), ExportFormat::Catt, buffer, kFileContentSize);
}

void Velarix::createEaseContentFile(char *buffer)
{
    fillExportText(exportSubject(), ExportFormat::Gll, buffer, kFileContentSize, &logFileLength);
}

SteeringState Velarix::state() const
{
    SteeringState state;
    // The code is the index into kArrayModels, for example a model at kArrayModels[3] gives 3.
    state.modelCode = static_cast<int>(currentModel - kArrayModels);
    state.focalMin = focalMin;
    state.focalMax = focalMax;
    state.balance = spatialBalance;
    state.columnHeight = columnHeight;
    return state;
}

ExportSubject Velarix::exportSubject() const
{
    // The gains pointer refers into stepGains, so a later updateModel resize can move what it
    // points at.
    return {currentModel, stepGains.data(), focalMin, focalMax, spatialBalance};
}

// The save flow (saveAsFile) lives in saveflow.cpp.
