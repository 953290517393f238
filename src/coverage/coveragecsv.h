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

CoverageCsvTexts coverageCsvTexts(const std::vector<CoverageStep> &steps,
                                  const CoverageField &field);
CoverageCsvTexts coverageCsvTexts(const CoveragePreview &preview);
