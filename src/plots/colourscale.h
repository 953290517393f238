// A colour scale and its legend: values from `low` to `high` coloured along evenly spaced colour
// stops, ticked and labelled at chosen values, with a caption above the legend ("dB"). The level
// maps use levelScale; a map of another quantity over the same grid (a 0-to-1 index, say) brings a
// scale of its own and is drawn and explained the same way.
#pragma once

#include <QRectF>
#include <QRgb>
#include <QString>

#include <vector>

class QPainter;

struct ColourScale
{
    double low = 0;
    double high = 1;
    std::vector<QRgb> colours; // `low` first, at least two
    std::vector<double> ticks; // labelled on the legend
    int tickDecimals = 0;
    QString caption; // above the legend: the unit or the quantity
    // Bands of the scale named on the legend (a rating by value): their edges, ascending inside
    // low..high, drawn as marks across the bar, and one label per band from the lowest (low to
    // the first edge) to the highest (the last edge to high), left of the bar. None when empty.
    std::vector<double> bandEdges;
    std::vector<QString> bandLabels; // bandEdges.size() + 1 when there are bands

    // The colour of `value`, interpolated between the stops; values outside take the end colour,
    // a value that is not a number (no value there) kNoValueColour.
    QRgb colourOf(double value) const;
};

// Where a map has no value (outside the room): a neutral grey that no scale uses.
constexpr QRgb kNoValueColour = 0xffd4d4d4;

// Levels from -rangeDb (dark violet) to 0 dB (yellow), ticked every tickStepDb: evenly bright
// steps that stay readable in grey and for most kinds of colour blindness.
ColourScale levelScale(double rangeDb, double tickStepDb);

// The speech transmission index from 0 to 1 with the qualification bands of IEC 60268-16 (the
// table of STI qualification bands: "U" below 0.36, "J" to "A" in steps of 0.04, "A+" from 0.76)
// marked on the legend, and numbers at 0, 0.5 and 1.
ColourScale stiScale();

// The room a legend takes right of its map, its tick labels included.
double legendWidth(const ColourScale &scale);
// The height of the caption above a legend.
double legendCaptionHeight();

// The legend drawn at the left of `room` (legendWidth wide, the map's height): the colour bar from
// `high` at the top to `low` at the bottom, the ticks labelled right of it, the caption above it,
// the band edges across it and the band labels left of it (as many as fit, evenly thinned).
void drawColourLegend(QPainter &painter, const QRectF &room, const ColourScale &scale);
