#include "plots/colourscale.h"

#include "coverage/room.h"
#include "plots/plotparts.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The level maps' colour stops, from the scale's low end to its high end.
constexpr std::array<QRgb, 9> kLevelColours = {0x440154, 0x472d7b, 0x3b528b, 0x2c728e, 0x21918c,
                                               0x28ae80, 0x5ec962, 0xaddc30, 0xfde725};

// The STI map's colour stops, from 0 (unintelligible) to 1 (perfect). Their lightness rises
// evenly from a dark blue-violet through magenta and orange to a bright yellow, so that a poor
// seat reads dark and a good one bright, in grey too and for most kinds of colour blindness;
// their hues stay clear of the level maps' blue-green-yellow, so that an STI map is not read as
// a level map.
constexpr std::array<QRgb, 9> kStiColours = {0x0d0887, 0x4c02a1, 0x7e03a8, 0xa92395, 0xcc4778,
                                             0xe56b5d, 0xf89441, 0xfdc328, 0xf0f921};
// The qualification bands: the lowest edge and the width of the ten bands "J" to "A".
constexpr double kStiLowestBandEdge = 0.36;
constexpr double kStiBandWidth = 0.04;
constexpr int kStiBandEdgeCount = 11;

// The legend's bar and the gaps beside it.
constexpr double kLegendGap = 16;
constexpr double kBarWidth = 14;
constexpr double kTickLabelOffset = 5;
constexpr double kBandLabelOffset = kTickLength + 2;

double widestBandLabel(const ColourScale &scale)
{
    const QFontMetricsF metrics(plotLabelFont());
    double widest = 0;
    for (const QString &label : scale.bandLabels)
        widest = std::max(widest, metrics.horizontalAdvance(label));
    return widest;
}

// The room left of the bar: the gap to the map and the band labels.
double barLeftRoom(const ColourScale &scale)
{
    return scale.bandLabels.empty() ? kLegendGap
                                    : kLegendGap + widestBandLabel(scale) + kBandLabelOffset;
}

// Which band labels the legend shows, centred at `centres` (one per band, from the lowest, on a
// bar from `barTop` to `barBottom`): the two outer bands' wherever their band has room for a
// label, then the inner bands' as often as their spacing allows, every stride-th one from the
// start that shows the most of them clear of the outer two.
std::vector<bool> shownBandLabels(const std::vector<double> &centres, double barTop,
                                  double barBottom)
{
    const std::size_t count = centres.size();
    std::vector<bool> shown(count, false);
    if (count < 3)
        return shown;
    const double clearance = labelLineHeight() + 2;
    const std::size_t last = count - 1;
    // An outer band reaches the bar's end: its label has room when it clears that end and its
    // inner neighbour's edge by half a label.
    const auto roomy = [&](std::size_t outer, double end) {
        const double edge = centres[outer] * 2 - end; // the band's inner edge
        return std::abs(end - edge) >= clearance;
    };
    shown[0] = roomy(0, barBottom);
    shown[last] = roomy(last, barTop);
    double closest = clearance;
    for (std::size_t i = 2; i < last; ++i)
        closest = std::min(closest, std::abs(centres[i] - centres[i - 1]));
    const std::size_t stride = static_cast<std::size_t>(verticalLabelStride(closest));
    const auto clearOfOuter = [&](std::size_t i) {
        return (!shown[0] || std::abs(centres[i] - centres[0]) >= clearance) &&
               (!shown[last] || std::abs(centres[i] - centres[last]) >= clearance);
    };
    std::size_t bestOffset = 0;
    int bestCount = -1;
    for (std::size_t offset = 0; offset < stride && offset + 1 < last; ++offset) {
        int labels = 0;
        for (std::size_t i = 1 + offset; i < last; i += stride)
            labels += clearOfOuter(i);
        if (labels > bestCount) {
            bestCount = labels;
            bestOffset = offset;
        }
    }
    for (std::size_t i = 1 + bestOffset; i < last; i += stride)
        shown[i] = clearOfOuter(i);
    return shown;
}

} // namespace

QRgb ColourScale::colourOf(double value) const
{
    if (std::isnan(value))
        return kNoValueColour;
    const double last = static_cast<double>(colours.size() - 1);
    const double position = std::clamp((value - low) / (high - low), 0.0, 1.0) * last;
    const std::size_t below = std::min(static_cast<std::size_t>(position), colours.size() - 2);
    const double t = position - static_cast<double>(below);
    const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    const QRgb a = colours[below];
    const QRgb b = colours[below + 1];
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

ColourScale levelScale(double rangeDb, double tickStepDb)
{
    ColourScale scale;
    scale.low = -rangeDb;
    scale.high = 0;
    scale.colours.assign(kLevelColours.begin(), kLevelColours.end());
    for (double level = 0; level >= -rangeDb - 1e-9; level -= tickStepDb)
        scale.ticks.push_back(level);
    scale.caption = QStringLiteral("dB");
    return scale;
}

ColourScale stiScale()
{
    ColourScale scale;
    scale.low = 0;
    scale.high = 1;
    scale.colours.assign(kStiColours.begin(), kStiColours.end());
    scale.ticks = {0, 0.5, 1};
    scale.tickDecimals = 1;
    scale.caption = QStringLiteral("STI");
    for (int i = 0; i < kStiBandEdgeCount; ++i)
        scale.bandEdges.push_back(kStiLowestBandEdge + kStiBandWidth * i);
    // Each band named by the engine's qualification of its middle.
    double below = scale.low;
    for (std::size_t i = 0; i <= scale.bandEdges.size(); ++i) {
        const double above = i < scale.bandEdges.size() ? scale.bandEdges[i] : scale.high;
        scale.bandLabels.push_back(QLatin1String(stiQualification((below + above) / 2)));
        below = above;
    }
    return scale;
}

double legendWidth(const ColourScale &scale)
{
    const QFontMetricsF metrics(plotLabelFont());
    double widest = 0;
    for (double tick : scale.ticks)
        widest =
            std::max(widest, metrics.horizontalAdvance(signedNumber(tick, scale.tickDecimals)));
    return barLeftRoom(scale) + kBarWidth + kTickLength + kTickLabelOffset + widest + 4;
}

double legendCaptionHeight()
{
    return labelLineHeight() + 3;
}

void drawColourLegend(QPainter &painter, const QRectF &room, const ColourScale &scale)
{
    const QRectF bar(room.left() + barLeftRoom(scale), room.top(), kBarWidth, room.height());
    QLinearGradient gradient(bar.bottomLeft(), bar.topLeft());
    for (std::size_t i = 0; i < scale.colours.size(); ++i)
        gradient.setColorAt(static_cast<double>(i) / static_cast<double>(scale.colours.size() - 1),
                            QColor(scale.colours[i]));
    painter.fillRect(bar, gradient);
    painter.setPen(QPen(kPlotFrameColour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bar);
    painter.setFont(plotLabelFont());
    painter.setPen(kPlotTextColour);
    // The ticks evenly spaced or not, labelled as often as the closest two allow.
    const auto yOf = [&](double value) {
        return bar.bottom() - (value - scale.low) / (scale.high - scale.low) * bar.height();
    };
    double closest = bar.height();
    for (std::size_t i = 1; i < scale.ticks.size(); ++i)
        closest = std::min(closest, std::abs(yOf(scale.ticks[i]) - yOf(scale.ticks[i - 1])));
    const std::size_t stride = static_cast<std::size_t>(verticalLabelStride(closest));
    for (std::size_t i = 0; i < scale.ticks.size(); ++i) {
        const double y = yOf(scale.ticks[i]);
        painter.drawLine(QPointF(bar.right(), y), QPointF(bar.right() + kTickLength, y));
        if (i % stride == 0)
            drawLabel(painter, QPointF(bar.right() + kTickLength + kTickLabelOffset, y),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      signedNumber(scale.ticks[i], scale.tickDecimals));
    }
    drawLabel(painter, QPointF(bar.center().x(), bar.top() - 3), Qt::AlignHCenter | Qt::AlignBottom,
              scale.caption);

    // The bands: their edges across the bar, ticked on its left, and their labels there.
    if (scale.bandLabels.size() != scale.bandEdges.size() + 1)
        return;
    painter.setPen(QPen(kPlotTextColour, 0.8));
    std::vector<double> centres;
    double below = yOf(scale.low);
    for (std::size_t i = 0; i <= scale.bandEdges.size(); ++i) {
        const double above = i < scale.bandEdges.size() ? yOf(scale.bandEdges[i]) : yOf(scale.high);
        if (i < scale.bandEdges.size())
            painter.drawLine(QPointF(bar.left() - kTickLength, above), QPointF(bar.right(), above));
        centres.push_back((below + above) / 2);
        below = above;
    }
    const std::vector<bool> shown = shownBandLabels(centres, bar.top(), bar.bottom());
    for (std::size_t i = 0; i < centres.size(); ++i)
        if (shown[i])
            drawLabel(painter, QPointF(bar.left() - kBandLabelOffset, centres[i]),
                      Qt::AlignRight | Qt::AlignVCenter, scale.bandLabels[i]);
}
