// The program's diagnostic lines, as QML tests see them.
//
// Start it before the window is created and each test can compare the controller's lines whole,
// and see every warning the window caused (which still reach the test runner's output).
#pragma once

#include "logcapture.h"

#include <QObject>
#include <QStringList>

#include <memory>

class DiagnosticLog : public QObject
{
    Q_OBJECT

public:
    // Forgets what was captured and captures from now on.
    Q_INVOKABLE void start();
    // Stops capturing; what was captured stays readable.
    Q_INVOKABLE void stop();

    // The debug lines captured since the last take(), and forgets them.
    Q_INVOKABLE QStringList take();
    // Everything above debug level since start(): QML errors and Qt warnings.
    Q_INVOKABLE QStringList warnings() const;

private:
    std::unique_ptr<LogCapture> capture;
    QStringList kept;
    QStringList keptWarnings;
};
