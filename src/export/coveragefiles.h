// The coverage prediction's CSV texts as the files they are saved in: PREFIX_steps.csv,
// PREFIX_directivity.csv, PREFIX_distance.csv, PREFIX_sideview.csv and, with an audience zone,
// PREFIX_zone.csv (and with a room as well PREFIX_sti.csv), written together through
// writeWholeFiles.
#pragma once

#include "coverage/coveragecsv.h"
#include "export/wholefile.h"

#include <QStringList>

#include <vector>

std::vector<WholeFile> coverageFiles(const CoverageCsvTexts &texts, const QString &prefix);

// The names of those files, in the same order, the zone's only `withZone`, the STI's only
// `withSti`.
QStringList coverageFilePaths(const QString &prefix, bool withZone, bool withSti = false);
