#include "velarix.h"

#include "diagnostics.h"
#include "steering.h"

#include <QtQml>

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
    const double accepted = acceptedFocalMin(val);
    focalMin = accepted;
    zuzuRividazeGains();
    diagnostic() << "focalMin changed to :" << logged(accepted);
    checkParams();
    return accepted;
}

double Velarix::updateFocalMax(double val)
{
    const double accepted = acceptedFocalMax(val);
    focalMax = accepted;
    zuzuRividazeGains();
    diagnostic() << "focalMax changed to :" << logged(accepted);
    checkParams();
    return accepted;
}

double Velarix::updateSpatialBalance(double val)
{
    const double accepted = roundedToHundredths(val);
    spatialBalance = accepted;
    zuzuRividazeGains();
    diagnostic() << "spatialBalance changed to :" << logged(accepted);
    checkParams();
    return accepted;
}

double Velarix::updateColumnHeight(double val)
{
    // The height is informative only: no gain depends on it.
    const double accepted = roundedToHundredths(val);
    columnHeight = accepted;
    diagnostic() << "columnHeight changed to :" << logged(accepted);
    checkParams();
    return accepted;
}

void Velarix::zuzuRividazeGains()
{
    computeStepGains(currentModel->stepCount, focalMin, focalMax, spatialBalance, stepGains.data());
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

// The writers (gllwriter.cpp, cattwriter.cpp) and the save flow (saveflow.cpp) live in their own
// files.
