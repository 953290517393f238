// Designs: a column's steering kept as a small file, to reopen it later or on another machine.
//
// A design holds what the window lets a user set (the model, the focal range, the balance and the
// column height) together with the heights and the audience zone of the coverage prediction and
// an optional note, so that several columns of one project (stage left, stage right, the gallery)
// and their revisions can be told apart and reproduced exactly.
//
// The file is a JSON document (extension .velarix, UTF-8):
//
//   {"format": "velarix-design", "version": 1, "writtenBy": "<program> <version>",
//    "model": "KR470T", "focalMin": 10, "focalMax": 80, "balance": -0.25, "columnHeight": 2.3,
//    "mountingHeight": 2.5, "listeningHeight": 1.2,
//    "audience": {"near": 3, "far": 25, "farListeningHeight": 1.2}, "notes": "Stage left"}
//
// with the keys in this order, "audience" and "notes" only when the design has them. A design
// with a room, the STI objective or a spill limit is written as version 2, which adds after
// "audience"
//
//   "room": {"length": 30, "width": 20, "height": 12,
//            "reverberation": [2.5, 2.5, 2.5, 2.5, 2.5, 2.5, 2.5], "noise": null,
//            "speechLevel": 70},
//   "fitObjective": "sti", "maxSpill": -6
//
// ("room" and "maxSpill" only when the design has them; "noise" null or seven dB SPL values, the
// reverberation seven times in seconds, both 125 Hz to 8 kHz). Any other design is written as
// version 1, byte for byte as before rooms, so that older programs keep reading it. Reading is
// strict: anything that is not exactly such a document is refused with one line that says what
// is wrong, a key that appears twice in one object included ("key "model" appears twice"); keys
// the reader does not know are ignored, so later versions can add some.
#pragma once

#include "core/catalogue.h"
#include "coverage/coveragefield.h"
#include "coverage/room.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <limits>

class Velarix;

// The audience zone of the coverage prediction: the nearest and farthest listener (metres from
// the column) and the ear height at the far end (metres above the floor).
struct DesignAudience
{
    double nearDistance = 0;
    double farDistance = 0;
    double farListeningHeight = 0;
};

struct Design
{
    int modelCode = kDefaultModelCode; // index into kArrayModels; the file names the model
    double focalMin = 0;               // percent of the column
    double focalMax = 100;             // percent of the column
    double balance = 0;                // -1..1 in the window
    double columnHeight = 2.5;         // metres
    // Metres above the audience floor: the column's bottom, and the listeners' ears.
    double mountingHeight = kDefaultMountingHeight;
    double listeningHeight = kDefaultListeningHeight;
    bool hasAudience = false;
    DesignAudience audience;
    // The room of the intelligibility figures, and what a fit maximises within which spill.
    bool hasRoom = false;
    Room room;
    FitObjective objective = FitObjective::spread;
    double maxSpillDb = std::numeric_limits<double>::infinity(); // infinity: no spill limit
    bool hasNotes = false;
    QString notes;
    QString writtenBy; // as read from a file; empty when it did not say

    // The catalogue name of the model, e.g. "KR330M".
    const char *modelName() const;
};

// The value of "format" and the newest version this program writes and reads (it reads 1 too).
constexpr char kDesignFormat[] = "velarix-design";
constexpr int kDesignVersion = 2;
// The extension of design files, without the dot.
constexpr char kDesignSuffix[] = "velarix";
// Reading refuses anything larger: a design is a few hundred bytes.
constexpr qint64 kMaxDesignFileSize = 1024 * 1024;

// The column height the window's (hidden) height box offers, in metres.
constexpr double kMinColumnHeight = 1.2;
constexpr double kMaxColumnHeight = 10;

// The verdict on a design read from a file, one for the window's Open… and the command line's
// --design: empty when the window's controls can take every value (the controller then rounds or
// moves some, as it does a user's), else one line naming the first value they cannot take: a
// focal value outside the range slider's 0..100 %, a balance outside -1..1, a height outside the
// range of its control, an audience zone that cannot be, a room value outside the range of room.h
// or, with an audience zone, a room that cannot hold the zone and the column (roomProblem).
QString designValueProblem(const Design &design);

// How the window and the command line both say that the controller did not take a design's
// value as it was: "focalMin 30 adjusted to 25".
QString designAdjustment(const char *key, double requested, double accepted);

// Whether two designs hold the same steering, column height, heights, audience zone, room, fit
// objective and spill limit (their notes and writers aside): a design on screen is modified once it
// no longer equals the design as it was opened or saved.
bool sameDesignValues(const Design &a, const Design &b);

// The controller's current steering as a design; heights, zone and notes as given by the caller
// (the defaults of Design otherwise).
Design designOf(const Velarix &controller, Design extras = Design());

// The design as a JSON document, keys in the documented order. `writtenBy` names the program
// and its version. A value that is not finite (which no controller holds) is written as null, so
// that reading the text back names it.
QByteArray designToJson(const Design &design, const QString &writtenBy);

// Reads a design from the text of a file. False with a one-line `error` (when given) saying what
// is wrong; `design` is changed only on success.
bool designFromJson(const QByteArray &text, Design *design, QString *error);

// The first value of the design that is not a finite number, named as its key; empty if none.
QString nonFiniteDesignValue(const Design &design);

// Sets the controller to the design through the operations a user's changes call, in the order
// model, focal range start, focal range end, balance, column height, so that a design can only
// hold what the window can reach. Returns one line per value the controller did not take as it
// was (designAdjustment).
QStringList applyDesign(const Design &design, Velarix &controller);

// Writes the design to `path` completely or not at all (an existing file stays as it was on
// failure). False with the reason (when given).
bool writeDesignFile(const QString &path, const Design &design, const QString &writtenBy,
                     QString *reason);

// Reads the design file at `path`. False with a one-line `error` (when given): the file cannot be
// read, is larger than kMaxDesignFileSize, is not a valid design, or holds a value that the
// window cannot take (designValueProblem).
bool readDesignFile(const QString &path, Design *design, QString *error);
