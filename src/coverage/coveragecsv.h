// The coverage prediction as three CSV texts, for anything that saves it (the coverage window's
// "Save data…" and the exporter's command line share them, and write them all or nothing through
// writeWholeFiles(coverageFiles(...)) in exportfile.h).
//
// PREFIX_steps.csv        step,drivers,gain_db,delay_ms; one row per step (gain %.2f, delay %.3f)
// PREFIX_directivity.csv  elevation_deg then the 30 band frequencies; one row per elevation from
//                         -90 to 90, levels %.3f
// PREFIX_distance.csv     distance_m,level_db; rows 1.0 to 40.0 m (%.1f), levels %.3f
//
// Numbers always have a decimal point, whatever the C locale; every line ends in a line feed.
#pragma once

#include "coverage/coveragepreview.h"
#include "coverage/sideview.h"

#include <string>

struct CoverageCsvTexts
{
    std::string steps;
    std::string directivity;
    std::string distance;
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

CoverageCsvTexts coverageCsvTexts(const std::vector<CoverageStep> &steps,
                                  const CoverageField &field);
CoverageCsvTexts coverageCsvTexts(const CoveragePreview &preview);
