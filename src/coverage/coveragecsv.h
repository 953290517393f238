// The coverage prediction as CSV texts, for anything that saves it (the coverage window's
// "Save data…" and the exporter's command line share them, and write them all or nothing through
// writeWholeFiles(coverageFiles(...)) in export/coveragefiles.h).
//
// PREFIX_steps.csv        step,drivers,gain_db,delay_ms; one row per step (gain %.2f, delay %.3f)
// PREFIX_directivity.csv  elevation_deg then the 30 band frequencies; one row per elevation from
//                         -90 to 90, levels %.3f
// PREFIX_distance.csv     distance_m,level_db; rows 1.0 to 40.0 m (%.1f), levels %.3f
// PREFIX_sideview.csv     the vertical section (see sideViewCsvText)
// PREFIX_zone.csv         only with an audience zone: distance_m,height_m,level_db; one row per
//                         zone point (%.1f, %.3f, %.3f), levels relative to the zone's highest
// PREFIX_sti.csv          only with a zone and a room: distance_m,height_m,sti and the seven
//                         MTIs; one row per zone point (%.1f, %.3f, then %.4f)
//
// Numbers always have a decimal point, whatever the C locale; every line ends in a line feed.
#pragma once

#include "coverage/audience.h"
#include "coverage/coveragepreview.h"
#include "coverage/room.h"
#include "coverage/sideview.h"

#include <string>

struct CoverageCsvTexts
{
    std::string steps;
    std::string directivity;
    std::string distance;
    std::string sideview;
    std::string zone; // empty without an audience zone
    std::string sti;  // empty without an audience zone and a room
};

// The file name endings, appended to the prefix the user gives.
constexpr const char *kStepsCsvSuffix = "_steps.csv";
constexpr const char *kDirectivityCsvSuffix = "_directivity.csv";
constexpr const char *kDistanceCsvSuffix = "_distance.csv";

// The side view as PREFIX_sideview.csv: the header height_m and the 396 section distances
// (0.5..40.0, %.1f), then one row per height from 0.0 to 10.0 m (%.1f) with its levels (%.2f).
// `levels` as SideViewCoefficients::levelsDb gives them (kSectionPointCount values); an empty
// text for any other count.
constexpr const char *kSideViewCsvSuffix = "_sideview.csv";
std::string sideViewCsvText(const std::vector<double> &levels);

// The audience zone as PREFIX_zone.csv; `levels` in the order of `points`, as
// AudienceEvaluator::levelsDb gives them.
constexpr const char *kZoneCsvSuffix = "_zone.csv";
std::string zoneCsvText(const std::vector<PlanePoint> &points, const std::vector<double> &levels);

// The STI of the zone as PREFIX_sti.csv: `figures` of the state (RoomEvaluator::figures), in the
// order of `points`.
constexpr const char *kStiCsvSuffix = "_sti.csv";
std::string stiCsvText(const std::vector<PlanePoint> &points, const RoomFigures &figures);

// The steps, directivity and distance texts (the side view and zone are left empty).
CoverageCsvTexts coverageCsvTexts(const std::vector<CoverageStep> &steps,
                                  const CoverageField &field);
// Every text of the preview's state: the side view is computed for its column and mounting
// height (a fraction of a second for the largest column), the zone's text when `zone` is given
// (its mounting height and near-end ear height are taken from the preview), and the STI's when
// `room` is given as well.
CoverageCsvTexts coverageCsvTexts(const CoveragePreview &preview,
                                  const AudienceZone *zone = nullptr, const Room *room = nullptr);

// The zone of the preview's state: its heights with the given distances and far-end ear height.
AudienceZone previewZone(const CoveragePreview &preview, double nearMetres, double farMetres,
                         double farListeningHeight);
