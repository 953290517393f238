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

    // The colour of `value`, interpolated between the stops; values outside take the end colour.
    QRgb colourOf(double value) const;
};

// Levels from -rangeDb (dark violet) to 0 dB (yellow), ticked every tickStepDb: evenly bright
// steps that stay readable in grey and for most kinds of colour blindness.
ColourScale levelScale(double rangeDb, double tickStepDb);

// The room a legend takes right of its map, its tick labels included.
double legendWidth(const ColourScale &scale);
// The height of the caption above a legend.
double legendCaptionHeight();

// The legend drawn at the left of `room` (legendWidth wide, the map's height): the colour bar from
// `high` at the top to `low` at the bottom, the ticks labelled right of it, the caption above it.
void drawColourLegend(QPainter &painter, const QRectF &room, const ColourScale &scale);
