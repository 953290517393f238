#include "velarix.h"

#include "diagnostics.h"
#include "steering.h"

#include <QtQml>

#include <cmath>

namespace {

// Rounds to hundredths, halves away from zero; NaN stays NaN.
double roundToHundredths(double val)
{
    return std::round(val * 100) / 100;
}

} // namespace

Velarix::Velarix()
    : currentModel(&kArrayModels[kDefaultModelCode]),
      // 0 dB is what the default focal range (0..100 %) and balance (0) give on every step.
      stepGains(static_cast<std::size_t>(currentModel->stepCount), 0.0)
{}

Velarix::~Velarix() = default;

void Velarix::declareQML()
{
    qmlRegisterType<Velarix>("MyControls", 1, 0, "Velarix");
}

int Velarix::updateModel(int code)
{
    // Rows the user appends to the window's editable model list have no catalogue record.
    if (code < 0 || code >= kModelCount)
        return code;

    currentModel = &kArrayModels[code];
    stepGains.resize(static_cast<std::size_t>(currentModel->stepCount));
    diagnostic() << "Model changed to " << currentModel->name << " (code" << code << ")";
    checkParams();
    zuzuRividazeGains();
    return code;
}

double Velarix::updateFocalMin(double val)
{
    // Anything outside 0..25 (negative values and NaN included) starts the range at 25 %.
    const double accepted = (val >= 0 && val <= 25) ? std::round(val) : 25;
    focalMin = accepted;
    zuzuRividazeGains();
    diagnostic() << "focalMin changed to :" << accepted;
    checkParams();
    return accepted;
}

double Velarix::updateFocalMax(double val)
{
    // The range ends at 50 % or above; there is no upper bound.
    const double accepted = val >= 50 ? std::round(val) : 50;
    focalMax = accepted;
    zuzuRividazeGains();
    diagnostic() << "focalMax changed to :" << accepted;
    checkParams();
    return accepted;
}

double Velarix::updateSpatialBalance(double val)
{
    const double accepted = roundToHundredths(val);
    spatialBalance = accepted;
    zuzuRividazeGains();
    diagnostic() << "spatialBalance changed to :" << accepted;
    checkParams();
    return accepted;
}

double Velarix::updateColumnHeight(double val)
{
    // The height is informative only: no gain depends on it.
    const double accepted = roundToHundredths(val);
    columnHeight = accepted;
    diagnostic() << "columnHeight changed to :" << accepted;
    checkParams();
    return accepted;
}

void Velarix::zuzuRividazeGains()
{
    computeStepGains(currentModel->stepCount, focalMin, focalMax, spatialBalance, stepGains.data());
    QDebug line = diagnostic();
    for (double gain : stepGains)
        line << gain;
}

void Velarix::checkParams()
{
    diagnostic() << "Model name: " << currentModel->name;
    diagnostic() << "Number of steps: " << currentModel->stepCount;
    diagnostic() << "Column size: " << currentModel->columnSize;
    diagnostic() << "Column height: " << columnHeight;
    diagnostic() << "Focal min: " << focalMin;
    diagnostic() << "Focal max: " << focalMax;
    diagnostic() << "Spatial balance: " << spatialBalance;
}

// The writers and the save flow live in their own files.
void Velarix::createCattContentFile(char *) {}
void Velarix::createEaseContentFile(char *) {}
void Velarix::saveAsFile(QString) {}
