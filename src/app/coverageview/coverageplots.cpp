#include "coverageplots.h"

#include "app/coverageview/coveragemodel.h"
#include "core/units.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The level range that the map's colours, the polar's rings and the distance axis show; lower
// levels are drawn at its bottom.
constexpr double kShownRangeDb = 30;
constexpr double kRingStepDb = 6;
// The distance axis (metres) and its tick spacing.
constexpr double kDistanceAxisEnd = 40;
constexpr double kDistanceTickStep = 5;

// Colours: the program's accent for the current prediction, a dark grey for the pinned one.
const QColor kTextColour(0x33, 0x33, 0x33);
const QColor kGridColour(0xd6, 0xd6, 0xd6);
const QColor kFrameColour(0x9e, 0x9e, 0x9e);
const QColor kCurrentColour(0xb4, 0x93, 0x45);
const QColor kPinnedColour(0x37, 0x47, 0x4f);
// The audience zone: a pink that stands out on the level maps and on white.
const QColor kZoneColour(0xe9, 0x1e, 0x63);

QColor zoneShade()
{
    return QColor(kZoneColour.red(), kZoneColour.green(), kZoneColour.blue(), 28);
}

// The side view's colour range and its legend's steps.
constexpr double kSideViewRangeDb = 40;
constexpr double kSideViewLegendStepDb = 10;
// Where the pinned state's outline runs in the side view.
constexpr double kOutlineLevelDb = -6;
// The section's extent on the axes: from the column (0 m) to the far end, floor to ceiling.
constexpr double kSectionAxisWidth = 40;
constexpr double kSectionAxisHeight = 10;
constexpr double kSectionGridStep = 0.1;

// The map's colour scale, from -30 dB (first) to 0 dB (last) in equal steps: dark violet through
// blue and green to yellow, evenly bright steps that stay readable in grey and for most kinds of
// colour blindness.
constexpr std::array<QRgb, 9> kLevelColours = {0x440154, 0x472d7b, 0x3b528b, 0x2c728e, 0x21918c,
                                               0x28ae80, 0x5ec962, 0xaddc30, 0xfde725};

// rangeDb: the level (below 0 dB) drawn in the scale's first colour.
QRgb levelColour(double levelDb, double rangeDb)
{
    const double position =
        std::clamp((levelDb + rangeDb) / rangeDb, 0.0, 1.0) * (kLevelColours.size() - 1);
    const std::size_t low = std::min(static_cast<std::size_t>(position), kLevelColours.size() - 2);
    const double t = position - static_cast<double>(low);
    const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    const QRgb a = kLevelColours[low];
    const QRgb b = kLevelColours[low + 1];
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

// Minus signs as typographic minus, as in the rest of the window.
QString signedNumber(double value, int decimals = 0, bool plusSign = false)
{
    const QString digits = QString::number(std::abs(value), 'f', decimals);
    if (value < 0)
        return QStringLiteral("\u2212") + digits;
    return plusSign && value > 0 ? QStringLiteral("+") + digits : digits;
}

QString elevationLabel(int degrees)
{
    return signedNumber(degrees, 0, true) + QStringLiteral("\u00b0");
}

QFont plotFont(int pixelSize, bool bold = false)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // Grey edges, not coloured ones: the plots end up in pictures viewed on other screens.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

// Text placed by a point: `alignment` tells which side of the text the point is on
// (Qt::AlignRight puts the text's right edge at the point, and so on).
void drawLabel(QPainter &painter, QPointF at, Qt::Alignment alignment, const QString &text)
{
    const QSizeF size = QFontMetricsF(painter.font()).size(Qt::TextSingleLine, text);
    QPointF topLeft = at;
    if (alignment & Qt::AlignRight)
        topLeft.rx() -= size.width();
    else if (alignment & Qt::AlignHCenter)
        topLeft.rx() -= size.width() / 2;
    if (alignment & Qt::AlignBottom)
        topLeft.ry() -= size.height();
    else if (alignment & Qt::AlignVCenter)
        topLeft.ry() -= size.height() / 2;
    painter.drawText(QRectF(topLeft, size), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     text);
}

void drawTitle(QPainter &painter, const QString &text)
{
    painter.setFont(plotFont(13, true));
    painter.setPen(kTextColour);
    drawLabel(painter, QPointF(4, 2), Qt::AlignLeft | Qt::AlignTop, text);
}

// Draws with the origin at the rectangle's top left corner, clipped to it, and restores the
// painter afterwards: every plot is laid out in its own coordinates from (0, 0) to its size.
class PlotFrame
{
public:
    PlotFrame(QPainter &target, const QRectF &rect) : painter(target)
    {
        painter.save();
        painter.translate(rect.topLeft());
        painter.setClipRect(QRectF(QPointF(0, 0), rect.size()), Qt::IntersectClip);
    }
    ~PlotFrame() { painter.restore(); }
    PlotFrame(const PlotFrame &) = delete;
    PlotFrame &operator=(const PlotFrame &) = delete;

private:
    QPainter &painter;
};

// A vertical axis title, read from the bottom up, centred on `at`.
void drawVerticalTitle(QPainter &painter, QPointF at, const QString &text)
{
    painter.save();
    painter.translate(at);
    painter.rotate(-90);
    drawLabel(painter, QPointF(0, 0), Qt::AlignHCenter | Qt::AlignVCenter, text);
    painter.restore();
}

QPen curvePen(const QColor &colour, bool dashed)
{
    QPen pen(colour, dashed ? 1.8 : 2.2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (dashed)
        pen.setDashPattern({4, 3});
    return pen;
}

// The colour legend of a map: the scale from 0 dB at the top to -rangeDb at the bottom, labelled
// every stepDb.
void drawLevelLegend(QPainter &painter, const QRectF &legend, double rangeDb, double stepDb)
{
    QLinearGradient scale(legend.topLeft(), legend.bottomLeft());
    for (std::size_t i = 0; i < kLevelColours.size(); ++i)
        scale.setColorAt(1.0 - static_cast<double>(i) / (kLevelColours.size() - 1),
                         QColor(kLevelColours[i]));
    painter.fillRect(legend, scale);
    painter.setPen(QPen(kFrameColour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(legend);
    painter.setFont(plotFont(11));
    painter.setPen(kTextColour);
    for (double level = 0; level >= -rangeDb; level -= stepDb) {
        const double y = legend.top() - level / rangeDb * legend.height();
        painter.drawLine(QPointF(legend.right(), y), QPointF(legend.right() + 3, y));
        drawLabel(painter, QPointF(legend.right() + 5, y), Qt::AlignLeft | Qt::AlignVCenter,
                  signedNumber(level));
    }
    drawLabel(painter, QPointF(legend.center().x(), legend.top() - 3),
              Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("dB"));
}

// The directivity map's own rectangle inside a view of `size`: room for the title above, the
// elevation labels to the left, the frequency labels below and the colour legend to the right.
QRectF mapArea(QSizeF size)
{
    return QRectF(QPointF(58, 26), QPointF(size.width() - 76, size.height() - 38));
}

// The bands labelled on the frequency axis, one per octave.
QString bandLabel(int frequency)
{
    return frequency >= 1000 ? QString::number(frequency / 1000) + QStringLiteral("k")
                             : QString::number(frequency);
}
constexpr int kLabelledBands[] = {1, 4, 7, 10, 13, 16, 19, 22, 25, 28}; // 31 Hz .. 16 kHz

} // namespace

CoveragePlot::CoveragePlot(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setOpaquePainting(true);
    setFillColor(Qt::white);
}

void CoveragePlot::setCoverage(CoverageModel *coverage)
{
    if (model == coverage)
        return;
    if (model)
        disconnect(model, nullptr, this, nullptr);
    model = coverage;
    if (model) {
        const auto repaint = [this] { update(); };
        connect(model, &CoverageModel::levelsChanged, this, repaint);
        connect(model, &CoverageModel::pinChanged, this, repaint);
        connect(model, &CoverageModel::polarFrequencyChanged, this, repaint);
        connect(model, &CoverageModel::sideViewChanged, this, repaint);
    }
    emit coverageChanged();
    update();
}

void CoveragePlot::paint(QPainter *painter)
{
    ++paints;
    if (!model || width() <= 0 || height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    draw(*painter, *model);
}

int DirectivityMapView::frequencyAt(qreal x) const
{
    const QRectF area = mapArea(size());
    if (x < area.left() || x >= area.right() || area.width() <= 0)
        return 0;
    const int band = std::clamp(static_cast<int>((x - area.left()) / area.width() * kResponseBands),
                                0, kResponseBands - 1);
    return kBandFrequencies[band];
}

void DirectivityMapView::draw(QPainter &painter, const CoverageModel &coverage)
{
    drawDirectivityMap(painter, QRectF(0, 0, width(), height()), coverage);
}

void drawDirectivityMap(QPainter &painter, const QRectF &rect, const CoverageModel &coverage)
{
    const PlotFrame frame(painter, rect);
    const QSizeF size = rect.size();
    drawTitle(painter, QStringLiteral("Vertical directivity (dB relative to each band's maximum)"));
    const QRectF area = mapArea(size);
    if (area.width() < 30 || area.height() < 30)
        return;

    // One cell per band and degree, +90 degrees in the top row.
    const CoverageField &field = coverage.prediction().field();
    QImage cells(kResponseBands, kElevationCount, QImage::Format_RGB32);
    for (int e = 0; e < kElevationCount; ++e) {
        auto *row = reinterpret_cast<QRgb *>(cells.scanLine(kElevationCount - 1 - e));
        for (int b = 0; b < kResponseBands; ++b)
            row[b] = levelColour(field.directivityDb(b, e), kShownRangeDb);
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(area, cells);

    const double bandWidth = area.width() / kResponseBands;
    const double degreeHeight = area.height() / kElevationCount;
    const auto elevationY = [&](int degrees) {
        return area.top() + (90 - degrees + 0.5) * degreeHeight;
    };

    // Elevation grid and labels every 30 degrees.
    painter.setFont(plotFont(11));
    for (int degrees = -90; degrees <= 90; degrees += 30) {
        const double y = elevationY(degrees);
        if (degrees != -90 && degrees != 90) {
            painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
            painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
        painter.setPen(kTextColour);
        drawLabel(painter, QPointF(area.left() - 5, y), Qt::AlignRight | Qt::AlignVCenter,
                  elevationLabel(degrees));
    }
    drawVerticalTitle(painter, QPointF(10, area.center().y()), QStringLiteral("Elevation"));

    // One frequency label per octave, under its band.
    painter.setPen(kTextColour);
    for (int band : kLabelledBands) {
        const double x = area.left() + (band + 0.5) * bandWidth;
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 3));
        drawLabel(painter, QPointF(x, area.bottom() + 4), Qt::AlignHCenter | Qt::AlignTop,
                  bandLabel(kBandFrequencies[band]));
    }
    drawLabel(painter, QPointF(area.center().x(), size.height() - 1),
              Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Frequency (Hz)"));

    // The band of the polar plot.
    const QRectF polarBand(area.left() + coverage.polarBand() * bandWidth, area.top(), bandWidth,
                           area.height());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawRect(polarBand);
    painter.setPen(QPen(QColor(0, 0, 0, 160), 0.8));
    painter.drawRect(polarBand.adjusted(-1.2, -1.2, 1.2, 1.2));

    painter.setPen(QPen(kFrameColour, 1));
    painter.drawRect(area);

    drawLevelLegend(painter, QRectF(area.right() + 16, area.top(), 14, area.height()),
                    kShownRangeDb, kRingStepDb);
}

void PolarPlotView::draw(QPainter &painter, const CoverageModel &coverage)
{
    drawPolarPlot(painter, QRectF(0, 0, width(), height()), coverage);
}

void drawPolarPlot(QPainter &painter, const QRectF &rect, const CoverageModel &coverage)
{
    const PlotFrame frame(painter, rect);
    const double width = rect.width();
    const double height = rect.height();
    drawTitle(painter, QStringLiteral("Vertical polar at %1 Hz").arg(coverage.polarFrequency()));

    // The front half-plane: the baffle line is vertical through the centre, 0 degrees points
    // right, +90 up. Ring labels stand left of the baffle line, angle labels outside the rim.
    // Room above the disc for the title and the +90 degree label, below it for the -90 degree
    // label, left of it for the ring labels and right of it for the angle labels.
    const double top = 42;
    const double bottom = height - 18;
    const double labelRoom = 38;
    const double radius = std::min(width - labelRoom - 44, (bottom - top) / 2);
    if (radius < 20)
        return;
    const QPointF centre(labelRoom, (top + bottom) / 2);
    const auto pointAt = [&](double degrees, double r) {
        const double angle = degrees * kPi / 180;
        return QPointF(centre.x() + r * std::cos(angle), centre.y() - r * std::sin(angle));
    };
    const auto radiusOf = [&](double levelDb) {
        return radius * std::clamp((levelDb + kShownRangeDb) / kShownRangeDb, 0.0, 1.0);
    };

    painter.setFont(plotFont(11));
    painter.setBrush(Qt::NoBrush);
    for (double level = 0; level > -kShownRangeDb; level -= kRingStepDb) {
        const double r = radiusOf(level);
        painter.setPen(QPen(level == 0 ? kFrameColour : kGridColour, 1));
        painter.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), -90 * 16, 180 * 16);
        painter.setPen(kTextColour);
        drawLabel(painter, QPointF(centre.x() - 5, centre.y() + r),
                  Qt::AlignRight | Qt::AlignVCenter,
                  level == 0 ? QStringLiteral("0 dB") : signedNumber(level));
    }
    for (int degrees = -90; degrees <= 90; degrees += 30) {
        painter.setPen(
            QPen(degrees == 0 || std::abs(degrees) == 90 ? kFrameColour : kGridColour, 1));
        painter.drawLine(centre, pointAt(degrees, radius));
        painter.setPen(kTextColour);
        // Straight up and down the labels stand beside the baffle line, clear of the ring labels.
        if (std::abs(degrees) == 90)
            drawLabel(painter, pointAt(degrees, radius + 2) + QPointF(2, 0),
                      Qt::AlignLeft | (degrees > 0 ? Qt::AlignBottom : Qt::AlignTop),
                      elevationLabel(degrees));
        else
            drawLabel(painter, pointAt(degrees, radius + 4), Qt::AlignLeft | Qt::AlignVCenter,
                      elevationLabel(degrees));
    }

    const auto drawCurve = [&](const double *levels, const QPen &pen) {
        QPolygonF curve(kElevationCount);
        for (int e = 0; e < kElevationCount; ++e)
            curve[e] = pointAt(elevationDegrees(e), radiusOf(levels[e]));
        painter.setPen(pen);
        painter.drawPolyline(curve);
    };
    if (coverage.isPinned())
        drawCurve(coverage.pinned().polarDb.data(), curvePen(kPinnedColour, true));
    const std::vector<double> &directivity = coverage.prediction().field().directivityLevels();
    drawCurve(directivity.data() + coverage.polarBand() * kElevationCount,
              curvePen(kCurrentColour, false));
}

void DistancePlotView::draw(QPainter &painter, const CoverageModel &coverage)
{
    drawDistancePlot(painter, QRectF(0, 0, width(), height()), coverage);
}

void drawDistancePlot(QPainter &painter, const QRectF &rect, const CoverageModel &coverage)
{
    const PlotFrame frame(painter, rect);
    const double height = rect.height();
    drawTitle(painter, QStringLiteral("Level over distance (dB re maximum)"));
    const QRectF area(QPointF(58, 26), QPointF(rect.width() - 14, height - 38));
    if (area.width() < 30 || area.height() < 30)
        return;
    const auto xOf = [&](double metres) {
        return area.left() + metres / kDistanceAxisEnd * area.width();
    };
    const auto yOf = [&](double levelDb) {
        return area.top() -
               std::clamp(levelDb, -kShownRangeDb, 0.0) / kShownRangeDb * area.height();
    };

    // The audience zone, from its nearest to its farthest listener.
    if (coverage.hasZone()) {
        const QRectF zoneArea(QPointF(xOf(coverage.zoneNear()), area.top()),
                              QPointF(xOf(coverage.zoneFar()), area.bottom()));
        painter.fillRect(zoneArea, zoneShade());
        painter.setPen(QPen(kZoneColour, 1));
        painter.drawLine(zoneArea.topLeft(), zoneArea.bottomLeft());
        painter.drawLine(zoneArea.topRight(), zoneArea.bottomRight());
    }

    // Front-to-back uniformity: the band of +-3 dB around the median, over the audience.
    const double median = coverage.distanceMedianDb();
    const QRectF band(
        QPointF(xOf(distanceMetres(0)), yOf(median + kUniformityHalfWidthDb)),
        QPointF(xOf(distanceMetres(kDistanceCount - 1)), yOf(median - kUniformityHalfWidthDb)));
    painter.fillRect(
        band, QColor(kCurrentColour.red(), kCurrentColour.green(), kCurrentColour.blue(), 48));
    QPen medianPen(kCurrentColour, 1);
    medianPen.setDashPattern({2, 3});
    painter.setPen(medianPen);
    painter.drawLine(QPointF(band.left(), yOf(median)), QPointF(band.right(), yOf(median)));

    painter.setFont(plotFont(11));
    for (double level = 0; level >= -kShownRangeDb; level -= kRingStepDb) {
        const double y = yOf(level);
        painter.setPen(QPen(kGridColour, 1));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(kTextColour);
        drawLabel(painter, QPointF(area.left() - 5, y), Qt::AlignRight | Qt::AlignVCenter,
                  signedNumber(level));
    }
    drawVerticalTitle(painter, QPointF(10, area.center().y()), QStringLiteral("Level (dB)"));
    for (double metres = 0; metres <= kDistanceAxisEnd; metres += kDistanceTickStep) {
        const double x = xOf(metres);
        painter.setPen(QPen(kGridColour, 1));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(kTextColour);
        drawLabel(painter, QPointF(x, area.bottom() + 4), Qt::AlignHCenter | Qt::AlignTop,
                  QString::number(metres));
    }
    drawLabel(painter, QPointF(area.center().x(), height - 1), Qt::AlignHCenter | Qt::AlignBottom,
              QStringLiteral("Distance (m)"));

    const auto drawCurve = [&](const std::vector<double> &levels, const QPen &pen) {
        QPolygonF curve(kDistanceCount);
        for (int i = 0; i < kDistanceCount; ++i)
            curve[i] = QPointF(xOf(distanceMetres(i)), yOf(levels[static_cast<std::size_t>(i)]));
        painter.setPen(pen);
        painter.drawPolyline(curve);
    };
    if (coverage.isPinned())
        drawCurve(coverage.pinned().distanceDb, curvePen(kPinnedColour, true));
    drawCurve(coverage.prediction().field().distanceLevels(), curvePen(kCurrentColour, false));

    painter.setPen(QPen(kFrameColour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);

    // The figures behind the band, in its corner, readable over the curves.
    const QString figures = QStringLiteral("median %1 dB, %2 % within ±3 dB")
                                .arg(signedNumber(std::round(median * 10) / 10, 1))
                                .arg(std::lround(coverage.distanceShareWithin3Db() * 100));
    const QSizeF figuresSize = QFontMetricsF(painter.font()).size(Qt::TextSingleLine, figures);
    const QPointF figuresCorner(area.right() - 6, area.bottom() - 4);
    painter.fillRect(QRectF(figuresCorner - QPointF(figuresSize.width() + 4, figuresSize.height()),
                            figuresSize + QSizeF(6, 2)),
                     QColor(255, 255, 255, 210));
    painter.setPen(kTextColour);
    drawLabel(painter, figuresCorner, Qt::AlignRight | Qt::AlignBottom, figures);
}

namespace {

// Where the side view's map lies in a plot of `size`: equal scale on both axes, as large as the
// room left by the title, the axis labels and the legend allows.
struct SideViewLayout
{
    QRectF map;
    double pixelsPerMetre;

    QPointF at(double distance, double height) const
    {
        return QPointF(map.left() + distance * pixelsPerMetre,
                       map.bottom() - height * pixelsPerMetre);
    }
};

SideViewLayout sideViewLayout(QSizeF size)
{
    const double left = 58;
    const double top = 26;
    const double right = 76;
    const double bottom = 38;
    const double scale =
        std::max(0.0, std::min((size.width() - left - right) / kSectionAxisWidth,
                               (size.height() - top - bottom) / kSectionAxisHeight));
    return {QRectF(left, top, kSectionAxisWidth * scale, kSectionAxisHeight * scale), scale};
}

// The contour of a section at `levelDb` by marching squares: in every grid cell whose corners lie
// on both sides of the level, a segment between the crossings of its edges (interpolated
// linearly). Four crossings (a saddle) are joined in edge order.
QVector<QLineF> sectionContour(const std::vector<double> &levels, double levelDb,
                               const SideViewLayout &layout)
{
    QVector<QLineF> segments;
    const auto level = [&](int i, int j) {
        return levels[static_cast<std::size_t>(sectionPoint(i, j))];
    };
    for (int j = 0; j + 1 < kSectionHeightCount; ++j)
        for (int i = 0; i + 1 < kSectionDistanceCount; ++i) {
            const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            QPointF crossings[4];
            int count = 0;
            for (int edge = 0; edge < 4; ++edge) {
                const int *a = corners[edge];
                const int *b = corners[(edge + 1) % 4];
                const double va = level(a[0], a[1]);
                const double vb = level(b[0], b[1]);
                if ((va >= levelDb) == (vb >= levelDb))
                    continue;
                const double t = (levelDb - va) / (vb - va);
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
void drawColumn(QPainter &painter, const SideViewLayout &layout, const ArrayModel &model,
                double mountingHeight)
{
    constexpr double kColumnDepth = 0.15; // metres, drawn in front of the wall
    const QRectF body(layout.at(0, mountingHeight + model.columnSize),
                      layout.at(kColumnDepth, mountingHeight));
    painter.setPen(QPen(kTextColour, 1));
    painter.setBrush(kPinnedColour);
    painter.drawRect(body);
    painter.setPen(QPen(Qt::white, 1));
    for (int d = 0; d < model.driverCount; ++d) {
        const double z = mountingHeight + model.drivers[d].z;
        painter.drawLine(layout.at(0.03, z), layout.at(kColumnDepth - 0.03, z));
    }
    painter.setBrush(Qt::NoBrush);
}

QString metres(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

QString SideViewPlot::describePoint(qreal x, qreal y) const
{
    const CoverageModel *shown = coverage();
    if (!shown)
        return QString();
    const SideViewLayout layout = sideViewLayout(size());
    if (layout.pixelsPerMetre <= 0)
        return QString();
    const double distance = std::round((x - layout.map.left()) / layout.pixelsPerMetre * 10) / 10;
    const double height = std::round((layout.map.bottom() - y) / layout.pixelsPerMetre * 10) / 10;
    const double level = shown->sideViewLevelAt(distance, height);
    if (std::isnan(level))
        return QString();
    return QStringLiteral("%1 m from the column, %2 m high: %3 dB")
        .arg(metres(distance), metres(height), signedNumber(level, 1));
}

void SideViewPlot::draw(QPainter &painter, const CoverageModel &coverage)
{
    drawSideView(painter, QRectF(0, 0, width(), height()), coverage);
}

void drawSideView(QPainter &painter, const QRectF &rect, const CoverageModel &coverage)
{
    const PlotFrame frame(painter, rect);
    drawTitle(painter, QStringLiteral("Side view (dB relative to the section's maximum)"));
    const SideViewLayout layout = sideViewLayout(rect.size());
    const QRectF &map = layout.map;
    if (map.width() < 60 || map.height() < 15)
        return;

    painter.setFont(plotFont(11));
    const std::vector<double> &levels = coverage.sideViewLevels();
    if (levels.size() == static_cast<std::size_t>(kSectionPointCount)) {
        // One pixel per grid point, the top row at 10 m; each point is the centre of its cell.
        QImage cells(kSectionDistanceCount, kSectionHeightCount, QImage::Format_RGB32);
        for (int j = 0; j < kSectionHeightCount; ++j) {
            auto *row = reinterpret_cast<QRgb *>(cells.scanLine(kSectionHeightCount - 1 - j));
            for (int i = 0; i < kSectionDistanceCount; ++i)
                row[i] = levelColour(levels[static_cast<std::size_t>(sectionPoint(i, j))],
                                     kSideViewRangeDb);
        }
        const double half = kSectionGridStep / 2;
        const QRectF cellsArea(layout.at(sectionDistanceMetres(0) - half,
                                         sectionHeightMetres(kSectionHeightCount - 1) + half),
                               layout.at(sectionDistanceMetres(kSectionDistanceCount - 1) + half,
                                         sectionHeightMetres(0) - half));
        painter.save();
        painter.setClipRect(map, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(cellsArea, cells);
        painter.restore();
    } else {
        painter.setPen(kTextColour);
        drawLabel(painter, map.center(), Qt::AlignHCenter | Qt::AlignVCenter,
                  QStringLiteral("Computing the side view…"));
    }

    // The grid in metres, the same spacing on both axes; distances labelled every 10 m.
    constexpr double kTickStep = 2;
    constexpr double kDistanceLabelStep = 10;
    for (double x = 0; x <= kSectionAxisWidth; x += kTickStep) {
        const QPointF foot = layout.at(x, 0);
        if (x > 0 && x < kSectionAxisWidth) {
            painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
            painter.drawLine(foot, layout.at(x, kSectionAxisHeight));
        }
        painter.setPen(kTextColour);
        painter.drawLine(foot, foot + QPointF(0, 3));
        if (std::fmod(x, kDistanceLabelStep) == 0)
            drawLabel(painter, foot + QPointF(0, 4), Qt::AlignHCenter | Qt::AlignTop,
                      QString::number(x));
    }
    for (double y = 0; y <= kSectionAxisHeight; y += kTickStep) {
        const QPointF wall = layout.at(0, y);
        if (y > 0 && y < kSectionAxisHeight) {
            painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
            painter.drawLine(wall, layout.at(kSectionAxisWidth, y));
        }
        painter.setPen(kTextColour);
        painter.drawLine(wall, wall - QPointF(3, 0));
        drawLabel(painter, wall - QPointF(5, 0), Qt::AlignRight | Qt::AlignVCenter,
                  QString::number(y));
    }
    drawVerticalTitle(painter, QPointF(10, map.center().y()), QStringLiteral("Height (m)"));
    drawLabel(painter, QPointF(map.center().x(), rect.height() - 1),
              Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Distance (m)"));

    painter.save();
    painter.setClipRect(map.adjusted(-2, -2, 2, 2), Qt::IntersectClip);
    // The pinned state: where its section is within 6 dB of its maximum.
    if (coverage.isPinned() &&
        coverage.pinned().sectionDb.size() == static_cast<std::size_t>(kSectionPointCount)) {
        painter.setPen(QPen(Qt::white, 1.6));
        painter.drawLines(sectionContour(coverage.pinned().sectionDb, kOutlineLevelDb, layout));
    }
    // The listeners' ears: the listening height over the section, and the zone when there is one.
    QPen earPen(QColor(255, 255, 255, 200), 1.2);
    earPen.setDashPattern({5, 4});
    painter.setPen(earPen);
    painter.drawLine(layout.at(sectionDistanceMetres(0), coverage.listeningHeight()),
                     layout.at(kSectionAxisWidth, coverage.listeningHeight()));
    if (coverage.hasZone()) {
        QPen zonePen(kZoneColour, 3.5);
        zonePen.setCapStyle(Qt::RoundCap);
        painter.setPen(zonePen);
        painter.drawLine(layout.at(coverage.zoneNear(), coverage.listeningHeight()),
                         layout.at(coverage.zoneFar(), coverage.zoneFarListeningHeight()));
    }
    // The column of the picture (the last one stays while a new column is computed).
    const bool pictured = coverage.sideViewReady();
    drawColumn(painter, layout,
               kArrayModels[pictured ? coverage.sideViewModelCode() : coverage.modelCode()],
               pictured ? coverage.sideViewMountingHeight() : coverage.mountingHeight());
    painter.restore();

    // The floor, and the frame.
    painter.setPen(QPen(kFrameColour, 1));
    painter.drawRect(map);
    painter.setPen(QPen(kTextColour, 2.5));
    painter.drawLine(map.bottomLeft(), map.bottomRight());

    drawLevelLegend(painter, QRectF(map.right() + 16, map.top(), 14, map.height()),
                    kSideViewRangeDb, kSideViewLegendStepDb);

    if (pictured && coverage.sideViewComputing() && !coverage.sideViewCurrent()) {
        const QString note = QStringLiteral("updating…");
        painter.setFont(plotFont(11));
        const QSizeF noteSize = QFontMetricsF(painter.font()).size(Qt::TextSingleLine, note);
        const QPointF corner(map.right() - 6, map.top() + 4);
        painter.fillRect(QRectF(corner - QPointF(noteSize.width() + 4, 0), noteSize + QSizeF(6, 2)),
                         QColor(255, 255, 255, 210));
        painter.setPen(kTextColour);
        drawLabel(painter, corner, Qt::AlignRight | Qt::AlignTop, note);
    }
}
