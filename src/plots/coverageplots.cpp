/*
 * Draws the three coverage plots (directivity map, vertical polar and level over distance) into
 * any rectangle of a painter. Each draw function first opens a PlotFrame, so that it lays out in
 * its own units from (0, 0) and is clipped to the rectangle. It then draws its title and works out
 * its plot area, and stops there when the data is missing, the wrong size or the area too small.
 * directivityArea is shared by drawDirectivityMap and directivityMapBandAt, so a position maps to
 * the band drawn there only when both get the same size and style.
 */
#include "plots/coverageplots.h"

#include "core/catalogue.h"
#include "core/units.h"
#include "coverage/coveragefield.h"
#include "plots/colourscale.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// The distance axis (metres) and its tick spacing.
constexpr double kDistanceAxisEnd = 40;
// Ticks run from 0 to 40 m in steps of 5, which gives nine ticks and labels.
constexpr double kDistanceTickStep = 5;
// Right of an area without a legend: half of its last tick label and a little air.
constexpr double kPlainRightRoom = 14;

// Built on first use and shared by the map's cells, its legend and directivityArea's legend width,
// so the room left for the legend matches the legend drawn.
const ColourScale &directivityScale()
{
    static const ColourScale scale = levelScale(kPlotShownRangeDb, kPlotRingStepDb);
    return scale;
}

// Zero decimals with a plus sign for positive angles: 30 gives "+30°", −60 gives "−60°" and 0
// gives "0°".
QString elevationLabel(int degrees)
{
    return signedNumber(degrees, 0, true) + QStringLiteral("\u00b0");
}

// The band labelled on the frequency axis, one per octave: 31 Hz .. 16 kHz.
constexpr int kLabelledBands[] = {1, 4, 7, 10, 13, 16, 19, 22, 25, 28};

// The division is an integer one, so 16000 gives "16k"; values under 1000 are printed whole.
QString bandLabel(int frequency)
{
    return frequency >= 1000 ? QString::number(frequency / 1000) + QStringLiteral("k")
                             : QString::number(frequency);
}

// The same string is drawn by drawDirectivityMap and measured by directivityArea; the two must
// agree for the area's top to match.
const QString &directivityTitle()
{
    static const QString title =
        QStringLiteral("Vertical directivity (dB relative to each band's maximum)");
    return title;
}

// The directivity map's own rectangle inside a rectangle of `size`: room for the title and the
// legend's caption above, the elevation labels to the left, the frequency labels below and the
// colour legend to the right.
QRectF directivityArea(QSizeF size, const PlotStyle &style)
{
    // The title's height is 0 when the style hides the title, so the area then starts right under
    // the legend's caption.
    const double top =
        plotTitleHeight(size.width(), directivityTitle(), style) + legendCaptionHeight();
    // The left edge leaves kPlotLeftRoom for the elevation labels, the right edge the legend's
    // width, and the bottom the tick labels and axis title.
    return QRectF(
        QPointF(kPlotLeftRoom, top),
        QPointF(size.width() - legendWidth(directivityScale()), size.height() - axisBottomRoom()));
}

} // namespace

// With the area at left 58 and 300 wide, and 30 bands, x = 208 gives 150 / 300 × 30 = 15, band 15.
int directivityMapBandAt(QSizeF size, double x, const PlotStyle &style)
{
    const QRectF area = directivityArea(size, style);
    // The right edge is exclusive, and the width check keeps the division below from dividing by
    // zero on a rectangle too small for the map.
    if (x < area.left() || x >= area.right() || area.width() <= 0)
        return -1;
    // The clamp keeps rounding at the area's edges inside 0 .. kResponseBands − 1.
    return std::clamp(static_cast<int>((x - area.left()) / area.width() * kResponseBands), 0,
                      kResponseBands - 1);
}

void drawDirectivityMap(QPainter &painter, const QRectF &rect, const DirectivityMapData &data,
                        const PlotStyle &style)
{
    // The frame's destructor restores the painter on every return, the early ones included.
    const PlotFrame frame(painter, rect);
    drawPlotTitle(painter, rect.width(), directivityTitle(), style);
    const QRectF area = directivityArea(rect.size(), style);
    // With too small an area or levels of the wrong count, only the title is drawn.
    if (area.width() < 30 || area.height() < 30 || !data.levelsDb ||
        data.levelsDb->size() != static_cast<std::size_t>(kResponseBands * kElevationCount))
        return;
    const ColourScale &scale = directivityScale();

    // One cell per band and degree, +90 degrees in the top row.
    QImage cells(kResponseBands, kElevationCount, QImage::Format_RGB32);
    // Level e is elevation index e from −90 degrees, written to row kElevationCount − 1 − e so
    // that +90 ends up in the top row; the levels are stored band by band, at b × kElevationCount
    // + e.
    for (int e = 0; e < kElevationCount; ++e) {
        auto *row = reinterpret_cast<QRgb *>(cells.scanLine(kElevationCount - 1 - e));
        for (int b = 0; b < kResponseBands; ++b)
            row[b] =
                scale.colourOf((*data.levelsDb)[static_cast<std::size_t>(b * kElevationCount + e)]);
    }
    // Without smoothing, each cell is scaled up as a sharp block instead of blending into its
    // neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(area, cells);

    const double bandWidth = area.width() / kResponseBands;
    const double degreeHeight = area.height() / kElevationCount;
    // The centre of the row for `degrees`: 0 is row 90, at top + 90.5 row heights.
    const auto elevationY = [&](int degrees) {
        return area.top() + (90 - degrees + 0.5) * degreeHeight;
    };

    // Elevation grid every 30 degrees, labelled as often as the height allows.
    painter.setFont(plotLabelFont());
    const int elevationStride = verticalLabelStride(30 * degreeHeight);
    for (int degrees = -90, i = 0; degrees <= 90; degrees += 30, ++i) {
        const double y = elevationY(degrees);
        // Only −60 to +60 get a line; ±90 lie half a row inside the frame and are only labelled.
        if (degrees != -90 && degrees != 90) {
            painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
            painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
        painter.setPen(kPlotTextColour);
        // i counts from −90, so −90 is always labelled and every elevationStride-th line above it.
        if (i % elevationStride == 0)
            drawLabel(painter, QPointF(area.left() - 5, y), Qt::AlignRight | Qt::AlignVCenter,
                      elevationLabel(degrees));
    }
    drawVerticalTitle(painter, QPointF(10, area.center().y()), QStringLiteral("Elevation"));

    // One frequency label per octave, under its band, as many as fit.
    std::vector<double> centres;
    std::vector<QString> texts;
    // Each label sits under the middle of its band's column.
    for (int band : kLabelledBands) {
        centres.push_back(area.left() + (band + 0.5) * bandWidth);
        texts.push_back(bandLabel(kBandFrequencies[band]));
    }
    // drawBottomLabels puts a tick at every centre and thins the labels with labelStride.
    drawBottomLabels(painter, area, centres, texts);
    drawHorizontalTitle(painter, area, QStringLiteral("Frequency (Hz)"));

    // The band of the polar plot.
    if (data.markedBand >= 0 && data.markedBand < kResponseBands) {
        const QRectF marked(area.left() + data.markedBand * bandWidth, area.top(), bandWidth,
                            area.height());
        painter.setBrush(Qt::NoBrush);
        // A white outline with a dark one 1.2 outside it keeps the marked band visible over both
        // light and dark cells.
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawRect(marked);
        painter.setPen(QPen(QColor(0, 0, 0, 160), 0.8));
        painter.drawRect(marked.adjusted(-1.2, -1.2, 1.2, 1.2));
    }

    // The frame is drawn after the cells and the marker so that it lies on top of them.
    painter.setPen(QPen(kPlotFrameColour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);

    // The legend takes the strip right of the area, as tall as the area.
    drawColourLegend(painter,
                     QRectF(area.right(), area.top(), rect.width() - area.right(), area.height()),
                     scale);
}

void drawPolarPlot(QPainter &painter, const QRectF &rect, const PolarPlotData &data,
                   const PlotStyle &style)
{
    const PlotFrame frame(painter, rect);
    // The title's height, 0 without a title, is where the layout below starts.
    const double titleHeight =
        drawPlotTitle(painter, rect.width(),
                      QStringLiteral("Vertical polar at %1 Hz").arg(data.frequency), style);
    // Without levels only the title is drawn.
    if (!data.levelsDb)
        return;

    // The front half-plane: the baffle line is vertical through the centre, 0 degrees points
    // right, +90 up. Ring labels stand left of the baffle line, angle labels outside the rim.
    // Room above the disc for the +90 degree label, below it for the -90 degree label, left of it
    // for the ring labels and right of it for the angle labels.
    painter.setFont(plotLabelFont());
    const QFontMetricsF metrics(painter.font());
    const double lineHeight = metrics.height();
    // A label line and 2 units above the disc for "+90°", and as much below it for "−90°".
    const double top = titleHeight + lineHeight + 2;
    const double bottom = rect.height() - lineHeight - 2;
    // The centre sits this far in, so that right-aligned ring labels, "0 dB" the widest, fit left
    // of the baffle line.
    const double labelRoom = metrics.horizontalAdvance(QStringLiteral("0 dB")) + 9;
    // "−60°" is used to measure the room for the angle labels right of the rim.
    const double angleRoom = metrics.horizontalAdvance(elevationLabel(-60)) + 8;
    // In a 300 × 260 rectangle with top 41 and bottom 244, half the height (101.5) is smaller than
    // 300 − 40 − 40, so the radius is 101.5.
    const double radius = std::min(rect.width() - labelRoom - angleRoom, (bottom - top) / 2);
    if (radius < 20)
        return;
    const QPointF centre(labelRoom, (top + bottom) / 2);
    // Screen y grows downwards, so the sine is subtracted to put +90 degrees up.
    const auto pointAt = [&](double degrees, double r) {
        const double angle = degrees * kPi / 180;
        return QPointF(centre.x() + r * std::cos(angle), centre.y() - r * std::sin(angle));
    };
    // 0 dB lies on the rim, −15 dB at half the radius and −30 dB at the centre; levels beyond
    // either end are clamped to it.
    const auto radiusOf = [&](double levelDb) {
        return radius * std::clamp((levelDb + kPlotShownRangeDb) / kPlotShownRangeDb, 0.0, 1.0);
    };

    painter.setBrush(Qt::NoBrush);
    // The stride is based on the distance between neighbouring rings, radius × 6 / 30.
    const int ringStride = verticalLabelStride(radius * kPlotRingStepDb / kPlotShownRangeDb);
    int ring = 0;
    // The rings are 0, −6, −12, −18 and −24 dB; −30 would be the centre point and is not drawn.
    for (double level = 0; level > -kPlotShownRangeDb; level -= kPlotRingStepDb, ++ring) {
        const double r = radiusOf(level);
        painter.setPen(QPen(level == 0 ? kPlotFrameColour : kPlotGridColour, 1));
        // Angles are in sixteenths of a degree: starting at −90 and sweeping 180 draws the right
        // half from bottom to top.
        painter.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), -90 * 16, 180 * 16);
        painter.setPen(kPlotTextColour);
        // The label sits where the ring crosses the baffle line below the centre, right-aligned
        // just left of it.
        if (ring % ringStride == 0)
            drawLabel(painter, QPointF(centre.x() - 5, centre.y() + r),
                      Qt::AlignRight | Qt::AlignVCenter,
                      level == 0 ? QStringLiteral("0 dB") : signedNumber(level));
    }
    for (int degrees = -90; degrees <= 90; degrees += 30) {
        painter.setPen(
            QPen(degrees == 0 || std::abs(degrees) == 90 ? kPlotFrameColour : kPlotGridColour, 1));
        painter.drawLine(centre, pointAt(degrees, radius));
    }
    // The angle labels outside the rim, straight up and down beside the baffle line, clear of the
    // ring labels; on a small disc a label that would touch one already placed is left out.
    std::vector<QRectF> placed;
    painter.setPen(kPlotTextColour);
    // The order matters: ±90 and 0 are placed first, so when labels collide it is ±30 or ±60 that
    // is dropped.
    for (int degrees : {90, -90, 0, 30, -30, 60, -60}) {
        const bool vertical = std::abs(degrees) == 90;
        const QPointF at =
            vertical ? pointAt(degrees, radius + 2) + QPointF(2, 0) : pointAt(degrees, radius + 4);
        const Qt::Alignment alignment =
            Qt::AlignLeft |
            (vertical ? (degrees > 0 ? Qt::AlignBottom : Qt::AlignTop) : Qt::AlignVCenter);
        const QRectF box = labelBox(metrics, at, alignment, elevationLabel(degrees));
        if (std::any_of(placed.begin(), placed.end(),
                        [&box](const QRectF &other) { return other.intersects(box); }))
            continue;
        placed.push_back(box);
        drawLabel(painter, at, alignment, elevationLabel(degrees));
    }

    // Reads kElevationCount levels from the pointer, one point per elevation index at
    // elevationDegrees(e).
    const auto drawCurve = [&](const double *levels, const QPen &pen) {
        QPolygonF curve(kElevationCount);
        for (int e = 0; e < kElevationCount; ++e)
            curve[e] = pointAt(elevationDegrees(e), radiusOf(levels[e]));
        painter.setPen(pen);
        painter.drawPolyline(curve);
    };
    // The pinned curve is drawn first so that the current one lies over it.
    if (data.pinnedDb)
        drawCurve(data.pinnedDb, plotCurvePen(kPlotPinnedColour, true));
    drawCurve(data.levelsDb, plotCurvePen(kPlotCurrentColour, false));
}

void drawDistancePlot(QPainter &painter, const QRectF &rect, const DistancePlotData &data,
                      const PlotStyle &style)
{
    const PlotFrame frame(painter, rect);
    double top = drawPlotTitle(painter, rect.width(),
                               QStringLiteral("Level over distance (dB re maximum)"), style);
    // A missing or wrongly sized level list leaves only the title.
    if (!data.levelsDb || data.levelsDb->size() != static_cast<std::size_t>(kDistanceCount))
        return;

    // The figures behind the shaded band, on a line of their own above the plot.
    const QString figures = QStringLiteral("median %1 dB, %2 % within ±%3 dB")
                                .arg(signedNumber(std::round(data.medianDb * 10) / 10, 1))
                                .arg(std::lround(data.shareWithin * 100))
                                .arg(data.bandHalfWidthDb);
    painter.setFont(plotLabelFont());
    painter.setPen(kPlotTextColour);
    // A median of −4.27 dB and a share of 0.834 give "median −4.3 dB, 83 % within ±3 dB", wrapped
    // to the width with top moved below it.
    top += drawWrapped(painter, QPointF(kPlotLeftRoom, top),
                       rect.width() - kPlotLeftRoom - kPlainRightRoom, figures);
    // The top "0" label is centred on the area's top edge, so half a line of room keeps it off the
    // figures.
    top += labelLineHeight() / 2 + 4;

    const QRectF area(QPointF(kPlotLeftRoom, top),
                      QPointF(rect.width() - kPlainRightRoom, rect.height() - axisBottomRoom()));
    if (area.width() < 30 || area.height() < 30)
        return;
    // 0 m lies at the left edge and 40 m at the right, so 20 m falls in the middle.
    const auto xOf = [&](double metres) {
        return area.left() + metres / kDistanceAxisEnd * area.width();
    };
    // 0 dB lies at the top and −30 dB at the bottom, so −15 dB falls halfway; levels outside that
    // range are clamped to the edges.
    const auto yOf = [&](double levelDb) {
        return area.top() -
               std::clamp(levelDb, -kPlotShownRangeDb, 0.0) / kPlotShownRangeDb * area.height();
    };

    // The audience zone, from its nearest to its farthest listener.
    if (data.hasZone) {
        const QRectF zoneArea(QPointF(xOf(data.zoneNear), area.top()),
                              QPointF(xOf(data.zoneFar), area.bottom()));
        // A faint fill with alpha 28, with full-colour edges at the nearest and farthest listener.
        painter.fillRect(zoneArea, QColor(kPlotZoneColour.red(), kPlotZoneColour.green(),
                                          kPlotZoneColour.blue(), 28));
        painter.setPen(QPen(kPlotZoneColour, 1));
        painter.drawLine(zoneArea.topLeft(), zoneArea.bottomLeft());
        painter.drawLine(zoneArea.topRight(), zoneArea.bottomRight());
    }

    // Front-to-back uniformity: the band around the median, over the audience.
    const QRectF band(QPointF(xOf(distanceMetres(0)), yOf(data.medianDb + data.bandHalfWidthDb)),
                      QPointF(xOf(distanceMetres(kDistanceCount - 1)),
                              yOf(data.medianDb - data.bandHalfWidthDb)));
    // The band spans the first to the last distance computed, between the median ± the half-width;
    // yOf clamps its ends to the axis.
    painter.fillRect(band, QColor(kPlotCurrentColour.red(), kPlotCurrentColour.green(),
                                  kPlotCurrentColour.blue(), 48));
    QPen medianPen(kPlotCurrentColour, 1);
    medianPen.setDashPattern({2, 3});
    painter.setPen(medianPen);
    painter.drawLine(QPointF(band.left(), yOf(data.medianDb)),
                     QPointF(band.right(), yOf(data.medianDb)));

    // The stride is based on the spacing between level lines, area height × 6 / 30.
    const int levelStride =
        verticalLabelStride(area.height() * kPlotRingStepDb / kPlotShownRangeDb);
    int row = 0;
    // Unlike the polar rings, this loop includes −30 dB, so six lines are drawn with the last one
    // on the bottom edge.
    for (double level = 0; level >= -kPlotShownRangeDb; level -= kPlotRingStepDb, ++row) {
        const double y = yOf(level);
        painter.setPen(QPen(kPlotGridColour, 1));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(kPlotTextColour);
        if (row % levelStride == 0)
            drawLabel(painter, QPointF(area.left() - 5, y), Qt::AlignRight | Qt::AlignVCenter,
                      signedNumber(level));
    }
    drawVerticalTitle(painter, QPointF(10, area.center().y()), QStringLiteral("Level (dB)"));
    std::vector<double> centres;
    std::vector<QString> texts;
    // Each tick also gets a vertical grid line across the area.
    for (double metres = 0; metres <= kDistanceAxisEnd; metres += kDistanceTickStep) {
        const double x = xOf(metres);
        painter.setPen(QPen(kPlotGridColour, 1));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        centres.push_back(x);
        texts.push_back(QString::number(metres));
    }
    drawBottomLabels(painter, area, centres, texts);
    drawHorizontalTitle(painter, area, QStringLiteral("Distance (m)"));

    const auto drawCurve = [&](const std::vector<double> &levels, const QPen &pen) {
        QPolygonF curve(kDistanceCount);
        for (int i = 0; i < kDistanceCount; ++i)
            curve[i] = QPointF(xOf(distanceMetres(i)), yOf(levels[static_cast<std::size_t>(i)]));
        painter.setPen(pen);
        painter.drawPolyline(curve);
    };
    // A pinned curve of the wrong length is skipped rather than drawn.
    if (data.pinnedDb && data.pinnedDb->size() == static_cast<std::size_t>(kDistanceCount))
        drawCurve(*data.pinnedDb, plotCurvePen(kPlotPinnedColour, true));
    drawCurve(*data.levelsDb, plotCurvePen(kPlotCurrentColour, false));

    // The frame is drawn last so that it lies over the fills and curves at the area's edges.
    painter.setPen(QPen(kPlotFrameColour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
}
