/*
 * Turns what a CoverageModel holds into four Qt Quick painted plots. CoveragePlot keeps a guarded
 * pointer to the model and calls update() on the model's change signals. In paint it hands the
 * QPainter to the subclass's draw, skipping this without a model or with an empty size. Each
 * subclass fills a data struct from the model and passes it to a drawing function of the plots
 * layer. sideViewData builds the side view's data for both drawing and hover text, so the text and
 * the picture share one layout.
 */
#include "app/coverageview/plotviews.h"

#include "app/coverageview/coveragemodel.h"
#include "core/catalogue.h"
#include "plots/coverageplots.h"
#include "plots/sectionmap.h"

#include <QPainter>

#include <cmath>

namespace {

QString metres(double value)
{
    // Fixed notation with one decimal: 2.349 gives "2.3".
    return QString::number(value, 'f', 1);
}

// The side view as the model holds it: the last picture (which stays, marked, while a new column
// is computed) with its own column and mounting height.
SectionMapData sideViewData(const CoverageModel &coverage)
{
    SectionMapData data;
    // There are two sources: the STI map when it is shown, otherwise the level section; either
    // way, a nullptr is passed for the values until they are ready.
    if (coverage.stiMapShown()) {
        // The STI inside the room; the last map stays while one for a new column is computed.
        const bool mapped = coverage.stiMapReady();
        data =
            stiSectionMap(mapped ? &coverage.stiMapValues() : nullptr,
                          kArrayModels[coverage.modelCode()], coverage.mountingHeight(),
                          coverage.listeningHeight(), coverage.roomLength(), coverage.roomHeight());
        if (mapped && coverage.stiMapComputing())
            data.note = QStringLiteral("updating…");
    } else {
        const bool pictured = coverage.sideViewReady();
        // Once a picture exists, the model code and mounting height come from the picture rather
        // than the current settings, so the column drawn matches the levels while newer settings
        // are computed.
        data = sideViewMap(
            pictured ? &coverage.sideViewLevels() : nullptr,
            kArrayModels[pictured ? coverage.sideViewModelCode() : coverage.modelCode()],
            pictured ? coverage.sideViewMountingHeight() : coverage.mountingHeight(),
            coverage.listeningHeight());
        if (coverage.isPinned() && !coverage.pinned().sectionDb.empty())
            data.outlineValues = &coverage.pinned().sectionDb;
        // The note appears only when an old picture exists and no longer matches the settings.
        if (pictured && coverage.sideViewComputing() && !coverage.sideViewCurrent())
            data.note = QStringLiteral("updating…");
        // The room clips the section: what lies beyond its walls is not drawn.
        if (coverage.hasRoom()) {
            data.hasRoom = true;
            data.roomLength = coverage.roomLength();
            data.roomHeight = coverage.roomHeight();
        }
    }
    // The zone is added in both modes: its near edge uses the listening height, and its far edge
    // uses its own height.
    if (coverage.hasZone()) {
        data.hasZone = true;
        data.zoneNear = coverage.zoneNear();
        data.zoneFar = coverage.zoneFar();
        data.zoneNearHeight = coverage.listeningHeight();
        data.zoneFarHeight = coverage.zoneFarListeningHeight();
    }
    return data;
}

} // namespace

CoveragePlot::CoveragePlot(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(true);
    setFillColor(Qt::white);
}

void CoveragePlot::setCoverage(CoverageModel *coverage)
{
    // Setting the same model twice rewires nothing and emits no coverageChanged.
    if (model == coverage)
        return;
    // Drops every connection from the old model to this item, so its signals no longer repaint it.
    if (model)
        disconnect(model, nullptr, this, nullptr);
    model = coverage;
    if (model) {
        const auto repaint = [this] { update(); };
        connect(model, &CoverageModel::levelsChanged, this, repaint);
        connect(model, &CoverageModel::pinChanged, this, repaint);
        connect(model, &CoverageModel::polarFrequencyChanged, this, repaint);
        connect(model, &CoverageModel::sideViewChanged, this, repaint);
        connect(model, &CoverageModel::zoneChanged, this, repaint);
    }
    emit coverageChanged();
    update();
}

void CoveragePlot::paint(QPainter *painter)
{
    // Counted before the early return, so paints skipped for lack of a model or size are counted
    // too.
    ++paints;
    if (!model || width() <= 0 || height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    draw(*painter, *model);
}

int DirectivityMapView::frequencyAt(qreal x) const
{
    const int band = directivityMapBandAt(size(), x);
    // A negative band means x lies outside the map, which yields 0 Hz.
    return band < 0 ? 0 : kBandFrequencies[band];
}

void DirectivityMapView::draw(QPainter &painter, const CoverageModel &coverage)
{
    drawDirectivityMap(painter, QRectF(0, 0, width(), height()),
                       {&coverage.prediction().field().directivityLevels(), coverage.polarBand()});
}

void PolarPlotView::draw(QPainter &painter, const CoverageModel &coverage)
{
    PolarPlotData data;
    data.frequency = coverage.polarFrequency();
    // Points at the chosen band's row in the directivity levels, which hold kElevationCount values
    // per band: band 2 starts at element 2 * kElevationCount.
    data.levelsDb = coverage.prediction().field().directivityLevels().data() +
                    coverage.polarBand() * kElevationCount;
    if (coverage.isPinned())
        data.pinnedDb = coverage.pinned().polarDb.data();
    drawPolarPlot(painter, QRectF(0, 0, width(), height()), data);
}

void DistancePlotView::draw(QPainter &painter, const CoverageModel &coverage)
{
    DistancePlotData data;
    data.levelsDb = &coverage.prediction().field().distanceLevels();
    if (coverage.isPinned())
        data.pinnedDb = &coverage.pinned().distanceDb;
    data.medianDb = coverage.distanceMedianDb();
    data.shareWithin = coverage.distanceShareWithin3Db();
    data.bandHalfWidthDb = kUniformityHalfWidthDb;
    data.hasZone = coverage.hasZone();
    data.zoneNear = coverage.zoneNear();
    data.zoneFar = coverage.zoneFar();
    drawDistancePlot(painter, QRectF(0, 0, width(), height()), data);
}

SideViewPlot::SideViewPlot(QQuickItem *parent) : CoveragePlot(parent)
{
    // The fitting height depends only on the width, so a width change is the only thing that
    // announces it.
    connect(this, &QQuickItem::widthChanged, this, &SideViewPlot::fittingHeightChanged);
}

qreal SideViewPlot::fittingHeight() const
{
    // The layout is the same for any picture: a placeholder model stands in without a model.
    return sectionMapHeightFor(width(), sideViewMap(nullptr, kArrayModels[0], 0, 0));
}

QString SideViewPlot::describePoint(qreal x, qreal y) const
{
    const CoverageModel *shown = coverage();
    if (!shown)
        return QString();
    // The layout is built from the same data draw uses, so view coordinates map onto what is on
    // screen.
    const SectionMapLayout layout = sectionMapLayout(size(), sideViewData(*shown));
    // Without a positive scale, pixel positions cannot be turned into metres.
    if (layout.pixelsPerMetre <= 0)
        return QString();
    // Rounded to 0.1 m before the lookup, so the value named belongs to the distance shown: 3.46 m
    // becomes 3.5 m.
    const double distance = std::round(layout.distanceAt(x) * 10) / 10;
    const double height = std::round(layout.heightAt(y) * 10) / 10;
    const QString where =
        QStringLiteral("%1 m from the column, %2 m high: ").arg(metres(distance), metres(height));
    if (shown->stiMapShown()) {
        const double sti = shown->stiAt(distance, height);
        // A NaN from stiAt means there is no value at that point, so nothing is shown.
        if (std::isnan(sti))
            return QString();
        return where + QString::asprintf("STI %.2f (%s)", sti, stiQualification(sti));
    }
    const double level = shown->sideViewLevelAt(distance, height);
    if (std::isnan(level))
        return QString();
    // The 1e-4 m tolerance keeps points lying on a wall or the ceiling inside the room.
    if (shown->hasRoom() &&
        (distance > shown->roomLength() + 1e-4 || height > shown->roomHeight() + 1e-4))
        return QString(); // outside the room: not drawn
    return where + QStringLiteral("%1 dB").arg(signedNumber(level, 1));
}

void SideViewPlot::draw(QPainter &painter, const CoverageModel &coverage)
{
    drawSectionMap(painter, QRectF(0, 0, width(), height()), sideViewData(coverage));
}
