// The coverage prediction's three plots of a column, drawn with QPainter from plain data into any
// rectangle of any painter (a window's view, a picture, a report page):
// - the directivity map: level over elevation (-90 to +90 degrees, up is positive) and the 30
//   bands on a logarithmic frequency axis, coloured from 0 to -30 dB with its legend, one band
//   marked (the polar plot's);
// - the vertical polar at one band, rings every 6 dB to -30 dB;
// - the level over distance (1 to 40 m) with a shaded band of +-3 dB around its median, its figures
//   above the plot, and the audience zone shaded.
// The polar and distance plots draw a pinned reference dashed when they are given one. Labels that
// would run together are thinned and titles wrap, so that no text is cut or overlaps another at
// any size a plot is given.
#pragma once

#include "plots/plotparts.h"

#include <QRectF>
#include <QSizeF>

#include <vector>

class QPainter;

// The level range the map's colours, the polar's rings and the distance axis show (dB below the
// maximum) and their step; lower levels are drawn at its bottom.
constexpr double kPlotShownRangeDb = 30;
constexpr double kPlotRingStepDb = 6;

struct DirectivityMapData
{
    // Band by band (kResponseBands rows of kElevationCount levels, -90 degrees first), each
    // relative to its band's maximum.
    const std::vector<double> *levelsDb = nullptr;
    int markedBand = -1; // index into kBandFrequencies; -1 for none
};
void drawDirectivityMap(QPainter &painter, const QRectF &rect, const DirectivityMapData &data,
                        const PlotStyle &style = {});
// The band (index into kBandFrequencies) under the horizontal position x of a map drawn into a
// rectangle of `size`, or -1 outside the map.
int directivityMapBandAt(QSizeF size, double x, const PlotStyle &style = {});

struct PolarPlotData
{
    int frequency = 0;                // Hz, for the title
    const double *levelsDb = nullptr; // kElevationCount levels, -90 degrees first
    const double *pinnedDb = nullptr; // the reference, or none
};
void drawPolarPlot(QPainter &painter, const QRectF &rect, const PolarPlotData &data,
                   const PlotStyle &style = {});

struct DistancePlotData
{
    const std::vector<double> *levelsDb = nullptr; // kDistanceCount levels, 1 to 40 m
    const std::vector<double> *pinnedDb = nullptr; // the reference, or none
    double medianDb = 0;
    double shareWithin = 0; // of the distances within the band around the median, 0 to 1
    double bandHalfWidthDb = 3;
    bool hasZone = false;
    double zoneNear = 0; // metres
    double zoneFar = 0;
};
void drawDistancePlot(QPainter &painter, const QRectF &rect, const DistancePlotData &data,
                      const PlotStyle &style = {});
