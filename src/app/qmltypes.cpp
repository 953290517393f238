// The controller as a QML type: registered by the application, which owns the QML engine, so
// that the controller itself needs only QtCore.
#include "controller/velarix.h"

#include <QtQml>

void Velarix::declareQML()
{
    qmlRegisterType<Velarix>("MyControls", 1, 0, "Velarix");
}
