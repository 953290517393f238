// The pieces every plot is drawn with: its colours and fonts, labels placed by a point, a title
// that wraps to the plot's width, axis labels thinned to what fits, and the frame that gives each
// plot its own coordinates. A plot is laid out in its own units from (0, 0) to its size: pixels in
// a window, a scaled painter on a report page.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class QPaintDevice;
class QPainter;

// How a plot is drawn besides its data.
struct PlotStyle
{
    // The plot's own title above it; off where the plot sits under a heading of its own (a
    // report's figure), so that a figure carries one title.
    bool title = true;
};

// Colours: the program's accent for the current prediction, a dark grey for the pinned one.
const QColor kPlotTextColour(0x33, 0x33, 0x33);
const QColor kPlotGridColour(0xd6, 0xd6, 0xd6);
const QColor kPlotFrameColour(0x9e, 0x9e, 0x9e);
const QColor kPlotCurrentColour(0xb4, 0x93, 0x45);
const QColor kPlotPinnedColour(0x37, 0x47, 0x4f);
// The audience zone: a pink that stands out on the level maps and on white.
const QColor kPlotZoneColour(0xe9, 0x1e, 0x63);

// Text sizes in the plot's units.
constexpr double kPlotTitleSize = 13;
constexpr double kPlotLabelSize = 11;
// Room left of a plot's area for its vertical axis title and tick labels ("−30", "+90°").
constexpr double kPlotLeftRoom = 58;
// Below an area: the tick labels and, under them, the axis title.
constexpr double kTickLength = 3;
constexpr double kTickLabelGap = 4;

QFont plotFont(double pixelSize, bool bold = false);
QFont plotLabelFont();

// A number with a typographic minus, as in the rest of the program.
QString signedNumber(double value, int decimals = 0, bool plusSign = false);

// The box of `text` placed by a point: `alignment` tells which side of the text the point is on
// (Qt::AlignRight puts the text's right edge at the point, and so on).
QRectF labelBox(const QFontMetricsF &metrics, QPointF at, Qt::Alignment alignment,
                const QString &text);
void drawLabel(QPainter &painter, QPointF at, Qt::Alignment alignment, const QString &text);

// A vertical axis title, read from the bottom up, centred on `at`.
void drawVerticalTitle(QPainter &painter, QPointF at, const QString &text);

// `text` broken into lines no wider than `width` (between words and at its own line ends; a word
// longer than a line anywhere), measured on `device` (the screen's metrics without one), and
// drawn from `topLeft` in the painter's font, each line a font's height under the last; the
// height the lines take.
std::vector<QString> wrappedLines(const QString &text, const QFont &font, double width,
                                  QPaintDevice *device = nullptr);
double wrappedHeight(const QFont &font, double width, const QString &text);
double drawWrapped(QPainter &painter, QPointF topLeft, double width, const QString &text);

// The plot's title wrapped to `width` from the top left, and the height it takes (with the gap
// under it); nothing and 0 when the style shows no title. plotTitleHeight gives the same height
// without drawing, for a layout that is needed without a painter (where a click lands).
double drawPlotTitle(QPainter &painter, double width, const QString &title, const PlotStyle &style);
double plotTitleHeight(double width, const QString &title, const PlotStyle &style);

// The height of one line of labels.
double labelLineHeight();

// Labels along a horizontal axis, centred at `centres`: the smallest stride (1, 2, 3, ...) with
// which every stride-th label, from the first, clears its neighbour by a small gap.
int labelStride(const std::vector<double> &centres, const std::vector<QString> &texts);

// Labels on a vertical axis `spacing` apart: the stride with which every stride-th one clears the
// next.
int verticalLabelStride(double spacing);

// Under an area: the ticks, their labels and the axis title.
double axisBottomRoom();
// Ticks under `area` at `centres`, labelled with `texts` as often as they fit (labelStride).
void drawBottomLabels(QPainter &painter, const QRectF &area, const std::vector<double> &centres,
                      const std::vector<QString> &texts);
// A horizontal axis's title, centred under the tick labels of `area`.
void drawHorizontalTitle(QPainter &painter, const QRectF &area, const QString &text);

// Draws with the origin at the rectangle's top left corner, clipped to it, and restores the
// painter afterwards.
class PlotFrame
{
public:
    PlotFrame(QPainter &target, const QRectF &rect);
    ~PlotFrame();
    PlotFrame(const PlotFrame &) = delete;
    PlotFrame &operator=(const PlotFrame &) = delete;

private:
    QPainter &painter;
};

// A curve's pen: solid for the current prediction, dashed for the pinned one.
QPen plotCurvePen(const QColor &colour, bool dashed);

// A short text in a corner of an area, on a white patch so that it reads over curves and colours.
void drawCornerNote(QPainter &painter, QPointF corner, Qt::Alignment alignment,
                    const QString &text);
