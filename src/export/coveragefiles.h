// The coverage prediction's CSV texts as the files they are saved in: PREFIX_steps.csv,
// PREFIX_directivity.csv, PREFIX_distance.csv, PREFIX_sideview.csv and, with an audience zone,
// PREFIX_zone.csv, written together through writeWholeFiles.
#pragma once

#include "coverage/coveragecsv.h"
#include "export/wholefile.h"

#include <vector>

std::vector<WholeFile> coverageFiles(const CoverageCsvTexts &texts, const QString &prefix);
