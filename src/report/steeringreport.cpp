#include "report/steeringreport.h"

#include "coverage/coveragepreview.h"
#include "coverage/sideview.h"
#include "plots/coverageplots.h"
#include "plots/sectionmap.h"

#include <memory>

namespace {

// The prediction the plots draw, kept alive by the drawings that read it.
struct ReportFigures
{
    CoveragePreview preview;
    std::vector<double> sectionDb;
    DistanceUniformity uniformity;
};

} // namespace

std::vector<ReportPlot> reportPlots(const SteeringState &state, const ReportContent &content)
{
    auto figures = std::make_shared<ReportFigures>();
    CoveragePreview &preview = figures->preview;
    preview.setState(state);
    preview.setMountingHeight(content.mountingHeight);
    preview.setListeningHeight(content.listeningHeight);
    figures->sectionDb =
        SideViewCoefficients(coverageColumn(preview.model()), preview.field().mountingHeight())
            .levelsDb(preview.gains());
    figures->uniformity = distanceUniformity(preview.field().distanceLevels());
    const std::shared_ptr<const ReportFigures> shown = figures;

    // Each figure sits under its caption on the page: the plots draw no title of their own.
    PlotStyle style;
    style.title = false;
    SectionMapData side =
        sideViewMap(&shown->sectionDb, preview.model(), preview.field().mountingHeight(),
                    preview.field().listeningHeight());
    DistancePlotData distance;
    distance.levelsDb = &shown->preview.field().distanceLevels();
    distance.medianDb = shown->uniformity.medianDb;
    distance.shareWithin = shown->uniformity.shareWithin;
    distance.bandHalfWidthDb = kUniformityHalfWidthDb;
    if (content.hasZone) {
        side.hasZone = distance.hasZone = true;
        side.zoneNear = distance.zoneNear = content.zone.nearMetres;
        side.zoneFar = distance.zoneFar = content.zone.farMetres;
        side.zoneNearHeight = content.zone.listeningHeight;
        side.zoneFarHeight = content.zone.farListeningHeight;
    }
    const int band = std::max(0, bandIndexOf(content.polarFrequency));
    const std::vector<double> &directivity = shown->preview.field().directivityLevels();
    const DirectivityMapData map{&directivity, band};
    PolarPlotData polar;
    polar.frequency = kBandFrequencies[band];
    polar.levelsDb = directivity.data() + band * kElevationCount;

    const std::array<QString, kReportPlotCount> captions = reportPlotCaptions(polar.frequency);
    std::vector<ReportPlot> plots(kReportPlotCount);
    for (std::size_t i = 0; i < plots.size(); ++i)
        plots[i].caption = captions[i];
    plots[0].paint = [shown, side, style](QPainter &painter, const QRectF &area) {
        drawSectionMap(painter, area, side, style);
    };
    // Its map as large as the page's width allows, with no room left under it.
    plots[0].heightFor = [side, style](double width) {
        return sectionMapHeightFor(width, side, style);
    };
    plots[1].paint = [shown, distance, style](QPainter &painter, const QRectF &area) {
        drawDistancePlot(painter, area, distance, style);
    };
    plots[2].paint = [shown, map, style](QPainter &painter, const QRectF &area) {
        drawDirectivityMap(painter, area, map, style);
    };
    plots[3].paint = [shown, polar, style](QPainter &painter, const QRectF &area) {
        drawPolarPlot(painter, area, polar, style);
    };
    return plots;
}

bool writeSteeringReport(const QString &path, const SteeringState &state,
                         const ExportSubject &subject, const ReportSetting &setting,
                         QString *reason)
{
    const ReportContent content = reportContent(state, subject, setting);
    return writeReport(path, content, reportPlots(state, content), reason);
}
