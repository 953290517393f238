/*
 * Builds and writes the steering report from a CoverageModel. coverageReportPlots pairs each
 * caption with one of four drawing functions bound to the model. finishCoverage forces the
 * prediction and pumps the event loop until the side view arrives. writeCoverageReport calls
 * finishCoverage first, so the plots never draw a stale side view, then fills a ReportSetting from
 * the model and controller and hands content and plots to writeReport.
 */
#include "app/coveragereport.h"

#include "app/coverageview/coveragemodel.h"
#include "app/coverageview/coverageplots.h"
#include "controller/velarix.h"
#include "export/exportformat.h"
#include "velarix_version.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

std::vector<ReportPlot> coverageReportPlots(const CoverageModel &coverage)
{
    const std::array<QString, kReportPlotCount> captions =
        reportPlotCaptions(coverage.polarFrequency());
    using Draw = void (*)(QPainter &, const QRectF &, const CoverageModel &);
    const Draw drawings[kReportPlotCount] = {&drawSideView, &drawDistancePlot, &drawDirectivityMap,
                                             &drawPolarPlot};
    std::vector<ReportPlot> plots;
    for (int i = 0; i < kReportPlotCount; ++i) {
        const Draw draw = drawings[i];
        // The lambda captures coverage by reference, so the returned plots must not outlive the
        // model they draw.
        plots.push_back({captions[static_cast<std::size_t>(i)],
                         [draw, &coverage](QPainter &painter, const QRectF &area) {
                             draw(painter, area, coverage);
                         }});
    }
    return plots;
}

bool finishCoverage(CoverageModel &coverage, int timeoutMs)
{
    coverage.prediction(); // computes the prediction and asks for the side view
    QElapsedTimer waited;
    waited.start();
    // WaitForMoreEvents lets each round block for up to 50 ms when nothing is pending, and the
    // elapsed time is only checked between rounds.
    while (!coverage.sideViewCurrent() && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 50);
    return coverage.sideViewCurrent();
}

bool writeCoverageReport(const QString &path, CoverageModel &coverage, const Velarix &controller,
                         const ReportDesign &design, QString *reason)
{
    if (!finishCoverage(coverage)) {
        if (reason)
            *reason = QStringLiteral("the side view could not be computed in time");
        return false;
    }
    ReportSetting setting;
    setting.date = currentDateTime();
    setting.programName = QLatin1String(kVelarixProgramName);
    setting.programVersion = QLatin1String(kVelarixVersion);
    setting.designName = design.name;
    setting.notes = design.notes;
    setting.designModified = design.modified;
    setting.mountingHeight = coverage.mountingHeight();
    setting.listeningHeight = coverage.listeningHeight();
    if (coverage.hasZone()) {
        setting.hasZone = true;
        setting.zone = coverage.zone();
        const AudienceFit &fitted = coverage.fitted();
        // The fit is printed only when complete and made for the model now selected; a fit for an
        // earlier model is still copied into setting.fit but flagged off.
        setting.hasFit = fitted.complete && fitted.modelCode == controller.state().modelCode;
        setting.fit = fitted;
    }
    const ReportContent content =
        reportContent(controller.state(), controller.exportSubject(), setting);
    return writeReport(path, content, coverageReportPlots(coverage), reason);
}
