/*
 * Holds one LogCapture while capturing, and keeps its lines in `kept` and `keptWarnings` after
 * stop so they stay readable.
 */
#include "diagnosticlog.h"

void DiagnosticLog::start()
{
    capture.reset(); // the old capture restores the handler it replaced first
    kept.clear();
    keptWarnings.clear();
    capture = std::make_unique<LogCapture>(LogCapture::Others::KeepAndForward);
}

void DiagnosticLog::stop()
{
    if (!capture)
        return;
    // Lines not yet taken move to `kept` for the next take().
    kept += capture->take();
    keptWarnings += capture->others;
    capture.reset();
}

QStringList DiagnosticLog::take()
{
    QStringList taken;
    taken.swap(kept);
    if (capture)
        taken += capture->take();
    return taken;
}

QStringList DiagnosticLog::warnings() const
{
    return capture ? keptWarnings + capture->others : keptWarnings;
}
