// A map of the vertical section in front of a column: 0.5 to 40 m from the wall, floor to 10 m
// (coverage/sideview.h's grid), at equal scale on both axes, one value per grid point coloured by
// a scale with its legend. Over it: the column to scale at the wall with a mark at every driver,
// the floor, the listeners' ear line (dashed), the audience zone (pink, from the nearest to the
// farthest listener's ears) and an outline of another section's values at one level (the pinned
// state's -6 dB contour). With a room, its ceiling and rear wall (where they lie inside the
// section) and only the values inside it; a point without a value (not a number) is left grey. The
// side view is the level map of this kind; a map of another quantity over the same section gives
// other values, another scale and its own title.
#pragma once

#include "plots/colourscale.h"
#include "plots/plotparts.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

struct ArrayModel;
class QPainter;

struct SectionMapData
{
    QString title;
    // kSectionPointCount values in sectionPoint order; without them `placeholder` is shown.
    const std::vector<double> *values = nullptr;
    QString placeholder;
    ColourScale scale;

    // The column at the wall, its bottom at the mounting height (metres); none without a model.
    const ArrayModel *column = nullptr;
    double mountingHeight = 0;
    // The listeners' ears over the whole section; not drawn when not a number.
    double listeningHeight = 0;
    // The audience zone: its ends' distances and ear heights.
    bool hasZone = false;
    double zoneNear = 0;
    double zoneFar = 0;
    double zoneNearHeight = 0;
    double zoneFarHeight = 0;
    // The room: its ceiling at `roomHeight` and its rear wall at `roomLength` (metres from the
    // column's wall and the floor) are drawn, and the values beyond them are not.
    bool hasRoom = false;
    double roomLength = 0;
    double roomHeight = 0;
    // An outline where `outlineValues` (same grid) cross `outlineLevel`; none when empty.
    const std::vector<double> *outlineValues = nullptr;
    double outlineLevel = 0;
    // A short remark in the map's top right corner ("updating…"); none when empty.
    QString note;
};

// Where the map lies in a rectangle of `size`, and the metres under a point of it.
struct SectionMapLayout
{
    QRectF map;
    double pixelsPerMetre = 0;

    QPointF at(double distance, double height) const
    {
        return QPointF(map.left() + distance * pixelsPerMetre,
                       map.bottom() - height * pixelsPerMetre);
    }
    double distanceAt(double x) const { return (x - map.left()) / pixelsPerMetre; }
    double heightAt(double y) const { return (map.bottom() - y) / pixelsPerMetre; }
};

// The map as large as `size` allows at equal scale, below the title (wrapped to the width) and
// the legend's caption, right of the height labels, above the distance labels, left of the legend.
SectionMapLayout sectionMapLayout(QSizeF size, const SectionMapData &data,
                                  const PlotStyle &style = {});
// The height at which a map `width` wide is as large as the width allows, with nothing left over
// below it.
double sectionMapHeightFor(double width, const SectionMapData &data, const PlotStyle &style = {});

// The side view: the level over the section relative to its highest (`levelsDb`, or none while it
// is computed), coloured from 0 to -40 dB, for `column` mounted with its bottom at `mountingHeight`
// and the ears at `listeningHeight`. The zone, the outline and the note are the caller's to add;
// an outline is drawn at kSideViewOutlineLevelDb.
constexpr double kSideViewOutlineLevelDb = -6;
SectionMapData sideViewMap(const std::vector<double> *levelsDb, const ArrayModel &column,
                           double mountingHeight, double listeningHeight);

// The STI map: the speech transmission index over the section (`sti`, NaN outside the room, or
// none while it is computed), coloured by stiScale, for `column` mounted with its bottom at
// `mountingHeight`, the ears at `listeningHeight` and the room `roomLength` x `roomHeight`. The
// zone and the note are the caller's to add.
SectionMapData stiSectionMap(const std::vector<double> *sti, const ArrayModel &column,
                             double mountingHeight, double listeningHeight, double roomLength,
                             double roomHeight);

void drawSectionMap(QPainter &painter, const QRectF &rect, const SectionMapData &data,
                    const PlotStyle &style = {});
