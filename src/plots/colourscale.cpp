#include "plots/colourscale.h"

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

// The legend's bar and the gaps beside it.
constexpr double kLegendGap = 16;
constexpr double kBarWidth = 14;
constexpr double kTickLabelOffset = 5;

} // namespace

QRgb ColourScale::colourOf(double value) const
{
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

double legendWidth(const ColourScale &scale)
{
    const QFontMetricsF metrics(plotLabelFont());
    double widest = 0;
    for (double tick : scale.ticks)
        widest =
            std::max(widest, metrics.horizontalAdvance(signedNumber(tick, scale.tickDecimals)));
    return kLegendGap + kBarWidth + kTickLength + kTickLabelOffset + widest + 4;
}

double legendCaptionHeight()
{
    return labelLineHeight() + 3;
}

void drawColourLegend(QPainter &painter, const QRectF &room, const ColourScale &scale)
{
    const QRectF bar(room.left() + kLegendGap, room.top(), kBarWidth, room.height());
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
}
