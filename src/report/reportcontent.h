// The steering report's content: everything the one-page PDF says about a column's steering, as a
// value, so that the page is drawn from data that a test can check and the window and the command
// line fill alike.
//
// The "Files" entries tie the report to the exports: for each simulator format the dated name the
// program proposes and the SHA-256 of the exact text the program writes for this state, so that
// `sha256sum` of a file in a simulator project tells whether it belongs to this report.
#pragma once

#include "core/steeringstate.h"
#include "coverage/audience.h"
#include "coverage/coveragepreview.h"
#include "coverage/room.h"
#include "export/exportfile.h"

#include <QByteArray>
#include <QString>

#include <limits>
#include <memory>
#include <vector>

// One row of the steps table, the numbers as the exports write them.
struct ReportStep
{
    int number;    // 1 at the bottom of the column
    int drivers;   // drivers the step feeds
    QString gain;  // dB, two decimals
    QString delay; // ms, three decimals
};

// One simulator format's file for this state.
struct ReportFile
{
    QString format; // e.g. "EASE GLL configuration"
    QString name;   // the dated name the program proposes
    QString sha256; // lower-case hex of the exact text; empty when the text did not fit
};

// What the report shows besides the steering itself.
struct ReportSetting
{
    QByteArray date; // "%Y-%m-%d", as the proposed file names carry it
    QString programName;
    QString programVersion;
    QString designName; // empty: the state is not a saved design
    // The state, heights or zone differ from the design as it was opened or saved.
    bool designModified = false;
    QString notes;
    double mountingHeight = kDefaultMountingHeight;
    double listeningHeight = kDefaultListeningHeight;
    // The audience zone; its mounting and near-end ear heights are taken from the two above.
    bool hasZone = false;
    AudienceZone zone;
    // The band of the vertical polar plot (Hz).
    int polarFrequency = kDefaultPolarFrequency;
    // The room; with a zone the report gives the zone's speech intelligibility, and the fitted
    // best for `objective` leaving out the states whose spill exceeds maxSpillDb.
    bool hasRoom = false;
    Room room;
    FitObjective objective = FitObjective::spread;
    double maxSpillDb = std::numeric_limits<double>::infinity();
};

struct ReportContent
{
    QString title; // "Velarix <model> steering"
    QString date;
    QString programName;
    QString programVersion;
    QString designName;
    bool designModified = false;
    QString notes;

    // The column height is left out: no export and no prediction depends on it.
    QString modelName;
    double focalMin = 0;
    double focalMax = 100;
    double balance = 0;
    double mountingHeight = kDefaultMountingHeight;
    double listeningHeight = kDefaultListeningHeight;
    bool hasZone = false;
    AudienceZone zone;
    int polarFrequency = kDefaultPolarFrequency;

    std::vector<ReportStep> steps;

    // With a zone: this state's spread over it, and the fitted best of its model for the zone
    // (hasFit is false only when the fit could not finish).
    double spreadDb = 0;
    bool hasFit = false;
    AudienceFit fit;

    // With a room: the room, and with a zone (and a room that can be: stiProblem empty) this
    // state's STI figures and the fitted best for the objective within the spill limit, each
    // computed as velarix-export --assess and --fit compute them for the same state and room.
    bool hasRoom = false;
    Room room;
    FitObjective objective = FitObjective::spread;
    double maxSpillDb = std::numeric_limits<double>::infinity();
    QString stiProblem; // why the report has no STI (no zone, or what is wrong with the room)
    RoomFigures sti;    // this state's figures (its points left out)
    RoomFit roomFit;    // roomFit.state.complete: the fit found a state
    // The room evaluation the figures come from, for the STI map; null without STI.
    std::shared_ptr<const RoomEvaluator> roomEvaluator;

    std::vector<ReportFile> files; // one per format, EASE first
};

// The report of a steering state as the controller accepted it. `subject` is what the exports of
// that state carry (the controller's exportSubject()); its texts are hashed exactly as the
// program writes them, without logging anything. With a zone the model is fitted to it (a
// fraction of a second), so that every report of a zone shows how far it is from the most even
// steering, whether it is written from the window or from the command line. With a zone and a
// room the room is evaluated and fitted too (about a second for the largest column).
ReportContent reportContent(const SteeringState &state, const ExportSubject &subject,
                            const ReportSetting &setting);

// The SHA-256 (lower-case hex) of the export text of `subject` in `format`; empty when the text
// does not fit the program's export buffer (which no catalogue column reaches).
QString exportTextSha256(const ExportSubject &subject, ExportFormat format);

// The name the program proposes for a report: "<date>-Velarix_<model>_report.pdf".
QString proposedReportName(const QByteArray &date, const ArrayModel &model);

// Numbers as the report prints them, with a decimal point in any locale: `decimals` fixed
// decimals, or metres with one to three decimals, no trailing zeros after the first ("2.5", "3.0",
// "1.25").
QString fixedNumber(double value, int decimals);
QString metresNumber(double value);
