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

// The map's colour scale, from -30 dB (first) to 0 dB (last) in equal steps: dark violet through
// blue and green to yellow, evenly bright steps that stay readable in grey and for most kinds of
// colour blindness.
constexpr std::array<QRgb, 9> kLevelColours = {0x440154, 0x472d7b, 0x3b528b, 0x2c728e, 0x21918c,
                                               0x28ae80, 0x5ec962, 0xaddc30, 0xfde725};

QRgb levelColour(double levelDb)
{
    const double position = std::clamp((levelDb + kShownRangeDb) / kShownRangeDb, 0.0, 1.0) *
                            (kLevelColours.size() - 1);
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
    drawTitle(painter, QStringLiteral("Vertical directivity (dB relative to each band's maximum)"));
    const QRectF area = mapArea(size());
    if (area.width() < 30 || area.height() < 30)
        return;

    // One cell per band and degree, +90 degrees in the top row.
    const CoverageField &field = coverage.prediction().field();
    QImage cells(kResponseBands, kElevationCount, QImage::Format_RGB32);
    for (int e = 0; e < kElevationCount; ++e) {
        auto *row = reinterpret_cast<QRgb *>(cells.scanLine(kElevationCount - 1 - e));
        for (int b = 0; b < kResponseBands; ++b)
            row[b] = levelColour(field.directivityDb(b, e));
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
    drawLabel(painter, QPointF(area.center().x(), size().height() - 1),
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

    // The colour legend: the scale from 0 dB at the top to -30 dB at the bottom.
    const QRectF legend(area.right() + 16, area.top(), 14, area.height());
    QLinearGradient scale(legend.topLeft(), legend.bottomLeft());
    for (std::size_t i = 0; i < kLevelColours.size(); ++i)
        scale.setColorAt(1.0 - static_cast<double>(i) / (kLevelColours.size() - 1),
                         QColor(kLevelColours[i]));
    painter.fillRect(legend, scale);
    painter.setPen(QPen(kFrameColour, 1));
    painter.drawRect(legend);
    painter.setPen(kTextColour);
    for (double level = 0; level >= -kShownRangeDb; level -= kRingStepDb) {
        const double y = legend.top() - level / kShownRangeDb * legend.height();
        painter.drawLine(QPointF(legend.right(), y), QPointF(legend.right() + 3, y));
        drawLabel(painter, QPointF(legend.right() + 5, y), Qt::AlignLeft | Qt::AlignVCenter,
                  signedNumber(level));
    }
    drawLabel(painter, QPointF(legend.center().x(), legend.top() - 3),
              Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("dB"));
}

void PolarPlotView::draw(QPainter &painter, const CoverageModel &coverage)
{
    drawTitle(painter, QStringLiteral("Vertical polar at %1 Hz").arg(coverage.polarFrequency()));

    // The front half-plane: the baffle line is vertical through the centre, 0 degrees points
    // right, +90 up. Ring labels stand left of the baffle line, angle labels outside the rim.
    // Room above the disc for the title and the +90 degree label, below it for the -90 degree
    // label, left of it for the ring labels and right of it for the angle labels.
    const double top = 42;
    const double bottom = height() - 18;
    const double labelRoom = 38;
    const double radius = std::min(width() - labelRoom - 44, (bottom - top) / 2);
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
    drawTitle(painter, QStringLiteral("Level over distance (dB re maximum)"));
    const QRectF area(QPointF(58, 26), QPointF(width() - 14, height() - 38));
    if (area.width() < 30 || area.height() < 30)
        return;
    const auto xOf = [&](double metres) {
        return area.left() + metres / kDistanceAxisEnd * area.width();
    };
    const auto yOf = [&](double levelDb) {
        return area.top() -
               std::clamp(levelDb, -kShownRangeDb, 0.0) / kShownRangeDb * area.height();
    };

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
    drawLabel(painter, QPointF(area.center().x(), height() - 1), Qt::AlignHCenter | Qt::AlignBottom,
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
