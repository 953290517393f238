// The STI map: the speech transmission index over the side view's section, inside the room.
//
// The map uses the side view's grid (sectionPoint order: distances 0.5..40.0 m, heights
// 0.0..10.0 m, 0.1 m apart), so the two pictures line up whatever the room. Only the points
// inside the room have an STI: distance at most the room's length and height at most its height,
// the rear wall and the ceiling included (a length within a tenth of a millimetre of a grid line
// reaches it, as for the spill surfaces). Every other point, and every point of a map without a
// column, is NaN: a room longer than 40 m or higher than 10 m fills the whole section, a shorter
// or lower one clips it.
//
// At a point the direct power of every octave is a quadratic form in the linear step gains
// (PlanePower::octaveCoefficients), while the reverberation and the speech level's equalisation
// on the audience are the same everywhere (StiCalibration, from the zone). So:
// - a new model, mounting height or room length or height computes every in-room point's octave
//   coefficients once (the costly part: up to 40 000 points times every driver and band) in a
//   pure constructor that may run on a worker thread and be handed over when done (meanwhile the
//   last map still shows the points inside both rooms);
// - a new state (focal range, balance), zone, reverberation, noise or speech level only
//   recombines them with the room evaluation of that zone and room (RoomEvaluator: its StiModel
//   and the state's calibration) and reads the MTI tables, so it follows a drag.
// The coefficients are kept in single precision (23.5 MB for six steps over the whole section):
// the STI stays within a few ten-thousandths of double precision. Plain C++, no Qt.
#pragma once

#include "coverage/room.h"
#include "coverage/sideview.h"

#include <cstddef>
#include <vector>

class StiMapCoefficients
{
public:
    StiMapCoefficients() = default; // no column: no point has an STI
    // The room's length and height clip the section; its other values play no part here.
    // Splits the work with one helper thread when the machine has a second core.
    StiMapCoefficients(const CoverageColumn &column, double mountingHeight, const Room &room,
                       FieldEvaluation evaluation = FieldEvaluation::fast);

    int stepCount() const { return steps; }
    double mountingHeight() const { return mounting; }
    // The points inside the room are distance indices 0..distanceCount()-1 at height indices
    // 0..heightCount()-1 (both 0 without a column).
    int distanceCount() const { return distances; }
    int heightCount() const { return heights; }
    bool inRoom(int distanceIndex, int heightIndex) const
    {
        return distanceIndex >= 0 && distanceIndex < distances && heightIndex >= 0 &&
               heightIndex < heights;
    }
    std::size_t memoryBytes() const { return coefficients.size() * sizeof(float); }

    // The STI at every section point (kSectionPointCount values in sectionPoint order, NaN
    // outside the room) into `sti` (resized; reusing one vector spares the allocation on every
    // drag). gainsDb: one gain per step (missing steps get 0 dB, extra values are ignored).
    // `model` and `calibration` belong to the same column: StiModel::calibration of the state, as
    // RoomEvaluator::calibration gives it for the zone. Only points inside both the map's room
    // and the model's have an STI, so a map kept while the one for a new room is computed never
    // shows a point outside that room.
    void stiValues(const std::vector<double> &gainsDb, const StiModel &model,
                   const StiCalibration &calibration, std::vector<double> &sti) const;
    // The same with the room evaluation of the column, zone and room: its model and its
    // calibration of the state, so the map's points and the zone's figures are the same engine's.
    void stiValues(const std::vector<double> &gainsDb, const RoomEvaluator &evaluator,
                   std::vector<double> &sti) const;
    // The STI and MTIs at one section point (every value NaN outside either room): what a
    // pointer over the map shows.
    PointSti pointAt(int distanceIndex, int heightIndex, const std::vector<double> &gainsDb,
                     const StiModel &model, const StiCalibration &calibration) const;

private:
    // The direct power per octave at in-room point `point` (row by row from the floor).
    void directPowers(const double *products, std::size_t point, double *direct) const;

    int steps = 0;
    double mounting = kDefaultMountingHeight;
    int distances = 0;
    int heights = 0;
    std::vector<float> coefficients; // kOctaveCount * stepPairCount(steps) per in-room point
};
