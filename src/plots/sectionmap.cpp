#include "plots/sectionmap.h"

#include "core/catalogue.h"
#include "coverage/sideview.h"

#include <QImage>
#include <QPainter>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

// The section's extent on the axes: from the column (0 m) to the far end, floor to ceiling.
constexpr double kSectionAxisWidth = 40;
constexpr double kSectionAxisHeight = 10;
constexpr double kSectionGridStep = 0.1;
// The grid in metres, the same spacing on both axes; distances labelled every 10 m.
constexpr double kGridStep = 2;
constexpr double kDistanceLabelStep = 10;

double mapTop(double width, const SectionMapData &data, const PlotStyle &style)
{
    return plotTitleHeight(width, data.title, style) + legendCaptionHeight();
}

// The contour of a section at `level` by marching squares: in every grid cell whose corners lie
// on both sides of the level, a segment between the crossings of its edges (interpolated
// linearly). Four crossings (a saddle) are joined in edge order.
QVector<QLineF> sectionContour(const std::vector<double> &values, double level,
                               const SectionMapLayout &layout)
{
    QVector<QLineF> segments;
    const auto valueAt = [&](int i, int j) {
        return values[static_cast<std::size_t>(sectionPoint(i, j))];
    };
    for (int j = 0; j + 1 < kSectionHeightCount; ++j)
        for (int i = 0; i + 1 < kSectionDistanceCount; ++i) {
            const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            QPointF crossings[4];
            int count = 0;
            for (int edge = 0; edge < 4; ++edge) {
                const int *a = corners[edge];
                const int *b = corners[(edge + 1) % 4];
                const double va = valueAt(a[0], a[1]);
                const double vb = valueAt(b[0], b[1]);
                if ((va >= level) == (vb >= level))
                    continue;
                const double t = (level - va) / (vb - va);
                const double x = sectionDistanceMetres(a[0]) +
                                 t * (sectionDistanceMetres(b[0]) - sectionDistanceMetres(a[0]));
                const double y = sectionHeightMetres(a[1]) +
                                 t * (sectionHeightMetres(b[1]) - sectionHeightMetres(a[1]));
                crossings[count++] = layout.at(x, y);
            }
            if (count >= 2)
                segments.append(QLineF(crossings[0], crossings[1]));
            if (count == 4)
                segments.append(QLineF(crossings[2], crossings[3]));
        }
    return segments;
}

// The column to scale at the wall: its body from its bottom at the mounting height up by its
// size, and a mark at every driver's height.
void drawColumn(QPainter &painter, const SectionMapLayout &layout, const ArrayModel &model,
                double mountingHeight)
{
    constexpr double kColumnDepth = 0.15; // metres, drawn in front of the wall
    const QRectF body(layout.at(0, mountingHeight + model.columnSize),
                      layout.at(kColumnDepth, mountingHeight));
    painter.setPen(QPen(kPlotTextColour, 1));
    painter.setBrush(kPlotPinnedColour);
    painter.drawRect(body);
    painter.setPen(QPen(Qt::white, 1));
    for (int d = 0; d < model.driverCount; ++d) {
        const double z = mountingHeight + model.drivers[d].z;
        painter.drawLine(layout.at(0.03, z), layout.at(kColumnDepth - 0.03, z));
    }
    painter.setBrush(Qt::NoBrush);
}

// Whether a grid line at `metres` lies within `extent`: a tenth of a millimetre short reaches it,
// as the room's own evaluation counts it.
bool within(double metres, double extent)
{
    return metres <= extent + 1e-4;
}

void drawCells(QPainter &painter, const SectionMapLayout &layout, const SectionMapData &data)
{
    // One pixel per grid point, the top row at 10 m; each point is the centre of its cell. With a
    // room, the points beyond its ceiling or rear wall have no value.
    QImage cells(kSectionDistanceCount, kSectionHeightCount, QImage::Format_RGB32);
    for (int j = 0; j < kSectionHeightCount; ++j) {
        auto *row = reinterpret_cast<QRgb *>(cells.scanLine(kSectionHeightCount - 1 - j));
        const bool underCeiling = !data.hasRoom || within(sectionHeightMetres(j), data.roomHeight);
        for (int i = 0; i < kSectionDistanceCount; ++i)
            row[i] =
                underCeiling && (!data.hasRoom || within(sectionDistanceMetres(i), data.roomLength))
                    ? data.scale.colourOf(
                          (*data.values)[static_cast<std::size_t>(sectionPoint(i, j))])
                    : kNoValueColour;
    }
    const double half = kSectionGridStep / 2;
    const QRectF cellsArea(layout.at(sectionDistanceMetres(0) - half,
                                     sectionHeightMetres(kSectionHeightCount - 1) + half),
                           layout.at(sectionDistanceMetres(kSectionDistanceCount - 1) + half,
                                     sectionHeightMetres(0) - half));
    painter.save();
    painter.setClipRect(layout.map, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(cellsArea, cells);
    painter.restore();
}

void drawAxes(QPainter &painter, const SectionMapLayout &layout)
{
    const QRectF &map = layout.map;
    painter.setFont(plotLabelFont());
    std::vector<double> centres;
    std::vector<QString> texts;
    for (double x = 0; x <= kSectionAxisWidth; x += kDistanceLabelStep) {
        centres.push_back(layout.at(x, 0).x());
        texts.push_back(QString::number(x));
    }
    for (double x = kGridStep; x < kSectionAxisWidth; x += kGridStep) {
        const QPointF foot = layout.at(x, 0);
        painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
        painter.drawLine(foot, layout.at(x, kSectionAxisHeight));
        painter.setPen(kPlotTextColour);
        painter.drawLine(foot, foot + QPointF(0, kTickLength));
    }
    drawBottomLabels(painter, map, centres, texts);
    drawHorizontalTitle(painter, map, QStringLiteral("Distance (m)"));

    const int stride = verticalLabelStride(kGridStep * layout.pixelsPerMetre);
    int row = 0;
    for (double y = 0; y <= kSectionAxisHeight; y += kGridStep, ++row) {
        const QPointF wall = layout.at(0, y);
        if (y > 0 && y < kSectionAxisHeight) {
            painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
            painter.drawLine(wall, layout.at(kSectionAxisWidth, y));
        }
        painter.setPen(kPlotTextColour);
        painter.drawLine(wall, wall - QPointF(kTickLength, 0));
        if (row % stride == 0)
            drawLabel(painter, wall - QPointF(5, 0), Qt::AlignRight | Qt::AlignVCenter,
                      QString::number(y));
    }
    drawVerticalTitle(painter, QPointF(10, map.center().y()), QStringLiteral("Height (m)"));
}

// The room's ceiling and rear wall where they lie inside the section, as the floor is drawn, on a
// white edge so that they read over every colour.
void drawRoom(QPainter &painter, const SectionMapLayout &layout, const SectionMapData &data)
{
    std::vector<QLineF> walls;
    const double length = std::min(data.roomLength, kSectionAxisWidth);
    const double height = std::min(data.roomHeight, kSectionAxisHeight);
    if (data.roomHeight <= kSectionAxisHeight)
        walls.emplace_back(layout.at(0, height), layout.at(length, height));
    if (data.roomLength <= kSectionAxisWidth)
        walls.emplace_back(layout.at(length, 0), layout.at(length, height));
    for (const QPen &pen : {QPen(Qt::white, 4.5), QPen(kPlotTextColour, 2.5)}) {
        painter.setPen(pen);
        for (const QLineF &wall : walls)
            painter.drawLine(wall);
    }
}

// What stands in the section, drawn over its values.
void drawOverlays(QPainter &painter, const SectionMapLayout &layout, const SectionMapData &data)
{
    painter.save();
    painter.setClipRect(layout.map.adjusted(-2, -2, 2, 2), Qt::IntersectClip);
    if (data.outlineValues &&
        data.outlineValues->size() == static_cast<std::size_t>(kSectionPointCount)) {
        painter.setPen(QPen(Qt::white, 1.6));
        painter.drawLines(sectionContour(*data.outlineValues, data.outlineLevel, layout));
    }
    if (!std::isnan(data.listeningHeight)) {
        QPen earPen(QColor(255, 255, 255, 200), 1.2);
        earPen.setDashPattern({5, 4});
        painter.setPen(earPen);
        // The ears end at the rear wall.
        const double farEnd =
            data.hasRoom ? std::min(data.roomLength, kSectionAxisWidth) : kSectionAxisWidth;
        painter.drawLine(layout.at(sectionDistanceMetres(0), data.listeningHeight),
                         layout.at(farEnd, data.listeningHeight));
    }
    if (data.hasZone) {
        // On a white edge, so that it reads over a map's pinks too (the STI's middle).
        for (const QPen &pen : {QPen(Qt::white, 5.5), QPen(kPlotZoneColour, 3.5)}) {
            QPen zonePen = pen;
            zonePen.setCapStyle(Qt::RoundCap);
            painter.setPen(zonePen);
            painter.drawLine(layout.at(data.zoneNear, data.zoneNearHeight),
                             layout.at(data.zoneFar, data.zoneFarHeight));
        }
    }
    if (data.hasRoom)
        drawRoom(painter, layout, data);
    if (data.column)
        drawColumn(painter, layout, *data.column, data.mountingHeight);
    painter.restore();
}

} // namespace

SectionMapData sideViewMap(const std::vector<double> *levelsDb, const ArrayModel &column,
                           double mountingHeight, double listeningHeight)
{
    constexpr double kSideViewRangeDb = 40;
    constexpr double kSideViewLegendStepDb = 10;
    SectionMapData data;
    data.title = QStringLiteral("Side view (dB relative to the section's maximum)");
    data.values = levelsDb;
    data.placeholder = QStringLiteral("Computing the side view…");
    data.scale = levelScale(kSideViewRangeDb, kSideViewLegendStepDb);
    data.column = &column;
    data.mountingHeight = mountingHeight;
    data.listeningHeight = listeningHeight;
    data.outlineLevel = kSideViewOutlineLevelDb;
    return data;
}

SectionMapData stiSectionMap(const std::vector<double> *sti, const ArrayModel &column,
                             double mountingHeight, double listeningHeight, double roomLength,
                             double roomHeight)
{
    SectionMapData data;
    data.title = QStringLiteral("STI in the section (speech transmission index)");
    data.values = sti;
    data.placeholder = QStringLiteral("Computing the STI map…");
    data.scale = stiScale();
    data.column = &column;
    data.mountingHeight = mountingHeight;
    data.listeningHeight = listeningHeight;
    data.hasRoom = true;
    data.roomLength = roomLength;
    data.roomHeight = roomHeight;
    return data;
}

SectionMapLayout sectionMapLayout(QSizeF size, const SectionMapData &data, const PlotStyle &style)
{
    const double top = mapTop(size.width(), data, style);
    const double right = legendWidth(data.scale);
    const double scale =
        std::max(0.0, std::min((size.width() - kPlotLeftRoom - right) / kSectionAxisWidth,
                               (size.height() - top - axisBottomRoom()) / kSectionAxisHeight));
    return {QRectF(kPlotLeftRoom, top, kSectionAxisWidth * scale, kSectionAxisHeight * scale),
            scale};
}

double sectionMapHeightFor(double width, const SectionMapData &data, const PlotStyle &style)
{
    const double mapWidth = std::max(0.0, width - kPlotLeftRoom - legendWidth(data.scale));
    return mapTop(width, data, style) + mapWidth / kSectionAxisWidth * kSectionAxisHeight +
           axisBottomRoom();
}

void drawSectionMap(QPainter &painter, const QRectF &rect, const SectionMapData &data,
                    const PlotStyle &style)
{
    const PlotFrame frame(painter, rect);
    drawPlotTitle(painter, rect.width(), data.title, style);
    const SectionMapLayout layout = sectionMapLayout(rect.size(), data, style);
    const QRectF &map = layout.map;
    if (map.width() < 60 || map.height() < 15)
        return;

    const bool hasValues =
        data.values && data.values->size() == static_cast<std::size_t>(kSectionPointCount);
    if (hasValues)
        drawCells(painter, layout, data);
    drawAxes(painter, layout);
    drawOverlays(painter, layout, data);
    // Without values, what stands for them over the walls and lines.
    if (!hasValues)
        drawCornerNote(painter, map.center(), Qt::AlignHCenter | Qt::AlignVCenter,
                       data.placeholder);

    // The floor, and the frame.
    painter.setPen(QPen(kPlotFrameColour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(map);
    painter.setPen(QPen(kPlotTextColour, 2.5));
    painter.drawLine(map.bottomLeft(), map.bottomRight());

    drawColourLegend(painter, QRectF(map.right(), map.top(), legendWidth(data.scale), map.height()),
                     data.scale);
    if (!data.note.isEmpty())
        drawCornerNote(painter, QPointF(map.right() - 6, map.top() + 4),
                       Qt::AlignRight | Qt::AlignTop, data.note);
}
