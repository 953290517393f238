/*
 * Builds the steering report's plots from one state and writes the report. reportPlots runs a
 * CoveragePreview at the content's heights and derives the side-view levels, the distance
 * uniformity and, when the content has a room evaluator, the STI values into one shared
 * ReportFigures. Every paint lambda holds that shared object, so the pointers the plot data keep
 * into it stay valid for as long as any returned plot lives. writeSteeringReport builds the
 * content first and hands it, with the plots, to writeReport.
 */
#include "report/steeringreport.h"

#include "coverage/coveragepreview.h"
#include "coverage/sideview.h"
#include "coverage/stimap.h"
#include "plots/coverageplots.h"
#include "plots/sectionmap.h"

#include <memory>

namespace {

// The prediction the plots draw, kept alive by the drawings that read it.
struct ReportFigures
{
    CoveragePreview preview;
    std::vector<double> sectionDb;
    // Left empty when the content has no room evaluator; the STI map then gets a null pointer
    // instead.
    std::vector<double> sti; // the STI map, with a room and a zone
    DistanceUniformity uniformity;
};

} // namespace

std::vector<ReportPlot> reportPlots(const SteeringState &state, const ReportContent &content)
{
    // Shared rather than local, because the drawings run after this function returns.
    auto figures = std::make_shared<ReportFigures>();
    CoveragePreview &preview = figures->preview;
    preview.setState(state);
    preview.setMountingHeight(content.mountingHeight);
    preview.setListeningHeight(content.listeningHeight);
    figures->sectionDb =
        SideViewCoefficients(coverageColumn(preview.model()), preview.field().mountingHeight())
            .levelsDb(preview.gains());
    figures->uniformity = distanceUniformity(preview.field().distanceLevels());
    // The STI map with the room evaluation of the zone's figures: the same engine, the same
    // calibration of this state.
    if (content.roomEvaluator) {
        // Only the first stepCount gains reach the STI engine; the rest of the StepGains array is
        // left out.
        const StepGains stepGains = state.stepGains();
        StiMapCoefficients(coverageColumn(preview.model()), preview.field().mountingHeight(),
                           content.room)
            .stiValues(
                std::vector<double>(stepGains.begin(), stepGains.begin() + state.model().stepCount),
                *content.roomEvaluator, figures->sti);
    }
    // Captured by every paint lambda. distance.levelsDb and the directivity map point into it, so
    // it must outlive them.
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
    SectionMapData sti =
        stiSectionMap(content.roomEvaluator ? &shown->sti : nullptr, preview.model(),
                      preview.field().mountingHeight(), preview.field().listeningHeight(),
                      content.room.length, content.room.height);
    // The STI map repeats the side view's zone, so both maps mark the same near and far edges.
    sti.hasZone = side.hasZone;
    sti.zoneNear = side.zoneNear;
    sti.zoneFar = side.zoneFar;
    sti.zoneNearHeight = side.zoneNearHeight;
    sti.zoneFarHeight = side.zoneFarHeight;
    if (!content.stiProblem.isEmpty())
        sti.placeholder = content.stiProblem;
    // Set after the STI map copied the zone fields. The room outline goes to the side view here,
    // while the STI map takes its room size from stiSectionMap.
    if (content.hasRoom) {
        side.hasRoom = true;
        side.roomLength = content.room.length;
        side.roomHeight = content.room.height;
    }
    // A negative band index from bandIndexOf falls back to band 0, and the polar caption then
    // names that band's frequency.
    const int band = std::max(0, bandIndexOf(content.polarFrequency));
    const std::vector<double> &directivity = shown->preview.field().directivityLevels();
    const DirectivityMapData map{&directivity, band};
    PolarPlotData polar;
    polar.frequency = kBandFrequencies[band];
    // Directivity levels are stored band after band, kElevationCount values each, so band 2 starts
    // at 2 * kElevationCount.
    polar.levelsDb = directivity.data() + band * kElevationCount;

    const std::vector<QString> captions = reportPlotCaptions(polar.frequency, content.hasRoom);
    std::vector<ReportPlot> plots;
    // The maps as large as the page's width allows, with no room left under them.
    for (const SectionMapData &section : {side, sti}) {
        plots.push_back({{},
                         [shown, section, style](QPainter &painter, const QRectF &area) {
                             drawSectionMap(painter, area, section, style);
                         },
                         [section, style](double width) {
                             return sectionMapHeightFor(width, section, style);
                         }});
        if (!content.hasRoom)
            break;
    }
    // The lower plots get no heightFor: only the plot across the page is asked for its height.
    plots.push_back({{},
                     [shown, distance, style](QPainter &painter, const QRectF &area) {
                         drawDistancePlot(painter, area, distance, style);
                     },
                     {}});
    plots.push_back({{},
                     [shown, map, style](QPainter &painter, const QRectF &area) {
                         drawDirectivityMap(painter, area, map, style);
                     },
                     {}});
    plots.push_back({{},
                     [shown, polar, style](QPainter &painter, const QRectF &area) {
                         drawPolarPlot(painter, area, polar, style);
                     },
                     {}});
    // Relies on reportPlotCaptions returning one caption per plot, in this same order and for the
    // same hasRoom.
    for (std::size_t i = 0; i < plots.size(); ++i)
        plots[i].caption = captions[i];
    return plots;
}

bool writeSteeringReport(const QString &path, const SteeringState &state,
                         const ExportSubject &subject, const ReportSetting &setting,
                         QString *reason)
{
    // Built before the plots, because reportPlots reads its heights, zone, room and polar
    // frequency.
    const ReportContent content = reportContent(state, subject, setting);
    return writeReport(path, content, reportPlots(state, content), reason);
}
