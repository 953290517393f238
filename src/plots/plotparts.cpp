#include "plots/plotparts.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace {

// Between a title and what is under it, and between two labels on an axis.
constexpr double kTitleGap = 6;
constexpr double kLabelGap = 6;
// The title's margins in its plot.
constexpr double kTitleLeft = 4;
constexpr double kTitleTop = 2;

// One line of wrapped text to the next: the font's full height, so that no two lines' boxes meet
// (Qt's own line spacing is less for many fonts).
double wrappedLineStep(const QFontMetricsF &metrics)
{
    return metrics.height() + 1;
}

} // namespace

QFont plotFont(double pixelSize, bool bold)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(static_cast<int>(std::lround(pixelSize)));
    font.setBold(bold);
    // Grey edges, not coloured ones: the plots end up in pictures viewed on other screens.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

QFont plotLabelFont()
{
    return plotFont(kPlotLabelSize);
}

QString signedNumber(double value, int decimals, bool plusSign)
{
    const QString digits = QString::number(std::abs(value), 'f', decimals);
    if (value < 0 && digits.toDouble() != 0) // no "−0.0" for a value that rounds to zero
        return QStringLiteral("\u2212") + digits;
    return plusSign && value > 0 ? QStringLiteral("+") + digits : digits;
}

QRectF labelBox(const QFontMetricsF &metrics, QPointF at, Qt::Alignment alignment,
                const QString &text)
{
    const QSizeF size = metrics.size(Qt::TextSingleLine, text);
    QPointF topLeft = at;
    if (alignment & Qt::AlignRight)
        topLeft.rx() -= size.width();
    else if (alignment & Qt::AlignHCenter)
        topLeft.rx() -= size.width() / 2;
    if (alignment & Qt::AlignBottom)
        topLeft.ry() -= size.height();
    else if (alignment & Qt::AlignVCenter)
        topLeft.ry() -= size.height() / 2;
    return QRectF(topLeft, size);
}

void drawLabel(QPainter &painter, QPointF at, Qt::Alignment alignment, const QString &text)
{
    painter.drawText(labelBox(QFontMetricsF(painter.font()), at, alignment, text),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void drawVerticalTitle(QPainter &painter, QPointF at, const QString &text)
{
    painter.save();
    painter.translate(at);
    painter.rotate(-90);
    drawLabel(painter, QPointF(0, 0), Qt::AlignHCenter | Qt::AlignVCenter, text);
    painter.restore();
}

std::vector<QString> wrappedLines(const QString &text, const QFont &font, double width,
                                  QPaintDevice *device)
{
    // Line ends in the text are kept (as line separators, which the layout breaks at).
    QString laidOut = text;
    laidOut.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, font, device);
    // A word longer than the line (a path, a link) is broken rather than run out of its place.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<QString> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        lines.push_back(laidOut.mid(line.textStart(), line.textLength())
                            .remove(QChar::LineSeparator)
                            .trimmed());
    }
    layout.endLayout();
    return lines;
}

double wrappedHeight(const QFont &font, double width, const QString &text)
{
    return static_cast<double>(wrappedLines(text, font, width).size()) *
           wrappedLineStep(QFontMetricsF(font));
}

double drawWrapped(QPainter &painter, QPointF topLeft, double width, const QString &text)
{
    const double step = wrappedLineStep(QFontMetricsF(painter.font()));
    double top = topLeft.y();
    for (const QString &line : wrappedLines(text, painter.font(), width)) {
        drawLabel(painter, QPointF(topLeft.x(), top), Qt::AlignLeft | Qt::AlignTop, line);
        top += step;
    }
    return top - topLeft.y();
}

double plotTitleHeight(double width, const QString &title, const PlotStyle &style)
{
    if (!style.title)
        return 0;
    return kTitleTop +
           wrappedHeight(plotFont(kPlotTitleSize, true), width - 2 * kTitleLeft, title) + kTitleGap;
}

double drawPlotTitle(QPainter &painter, double width, const QString &title, const PlotStyle &style)
{
    if (!style.title)
        return 0;
    painter.setFont(plotFont(kPlotTitleSize, true));
    painter.setPen(kPlotTextColour);
    return kTitleTop +
           drawWrapped(painter, QPointF(kTitleLeft, kTitleTop), width - 2 * kTitleLeft, title) +
           kTitleGap;
}

double labelLineHeight()
{
    return QFontMetricsF(plotLabelFont()).height();
}

int labelStride(const std::vector<double> &centres, const std::vector<QString> &texts)
{
    const QFontMetricsF metrics(plotLabelFont());
    const std::size_t count = std::min(centres.size(), texts.size());
    for (std::size_t stride = 1; stride < count; ++stride) {
        bool clear = true;
        for (std::size_t i = stride; i < count && clear; i += stride) {
            const double gap =
                (centres[i] - metrics.horizontalAdvance(texts[i]) / 2) -
                (centres[i - stride] + metrics.horizontalAdvance(texts[i - stride]) / 2);
            clear = gap >= kLabelGap;
        }
        if (clear)
            return static_cast<int>(stride);
    }
    return static_cast<int>(std::max<std::size_t>(count, 1));
}

int verticalLabelStride(double spacing)
{
    if (spacing <= 0)
        return 1;
    return std::max(1, static_cast<int>(std::ceil((labelLineHeight() + 2) / spacing)));
}

// Under an area: ticks, their labels and the axis title.
double axisBottomRoom()
{
    return kTickLength + kTickLabelGap + 2 * labelLineHeight() + 2;
}

// A horizontal axis's title, centred under the tick labels of `area`.
void drawHorizontalTitle(QPainter &painter, const QRectF &area, const QString &text)
{
    drawLabel(
        painter,
        QPointF(area.center().x(), area.bottom() + kTickLength + kTickLabelGap + labelLineHeight()),
        Qt::AlignHCenter | Qt::AlignTop, text);
}

// Tick labels under `area` at `centres` (thinned to what fits) with a tick at each.
void drawBottomLabels(QPainter &painter, const QRectF &area, const std::vector<double> &centres,
                      const std::vector<QString> &texts)
{
    const int stride = labelStride(centres, texts);
    painter.setPen(kPlotTextColour);
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const double x = centres[i];
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + kTickLength));
        if (i % static_cast<std::size_t>(stride) == 0)
            drawLabel(painter, QPointF(x, area.bottom() + kTickLength + kTickLabelGap),
                      Qt::AlignHCenter | Qt::AlignTop, texts[i]);
    }
}

PlotFrame::PlotFrame(QPainter &target, const QRectF &rect) : painter(target)
{
    painter.save();
    painter.translate(rect.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), rect.size()), Qt::IntersectClip);
}

PlotFrame::~PlotFrame()
{
    painter.restore();
}

QPen plotCurvePen(const QColor &colour, bool dashed)
{
    QPen pen(colour, dashed ? 1.8 : 2.2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (dashed)
        pen.setDashPattern({4, 3});
    return pen;
}

void drawCornerNote(QPainter &painter, QPointF corner, Qt::Alignment alignment, const QString &text)
{
    painter.setFont(plotLabelFont());
    const QRectF box = labelBox(QFontMetricsF(painter.font()), corner, alignment, text);
    painter.fillRect(box.adjusted(-3, -1, 3, 1), QColor(255, 255, 255, 210));
    painter.setPen(kPlotTextColour);
    drawLabel(painter, corner, alignment, text);
}
