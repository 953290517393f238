// The whole steering report of a state: its content (reportcontent.h), its four plots drawn by
// the plots layer from a prediction of the same state, and the page (reportpage.h). The coverage
// window's "Save report…" and velarix-report both write it through here, so that the same state
// and settings give the same report.
#pragma once

#include "report/reportcontent.h"
#include "report/reportpage.h"

#include <QString>

#include <vector>

// The report's plots for `state` as `content` describes its setting (heights, zone, room, polar
// band): the side view with the zone, with a room the STI map, the level over distance, the
// directivity map and the polar. The prediction, the side view and the STI map are computed here
// (about a tenth of a second for the largest column, and half a second more for its STI map).
std::vector<ReportPlot> reportPlots(const SteeringState &state, const ReportContent &content);

// Writes the report of `state` (whose exports carry `subject`) in `setting`, all or nothing.
// False with the reason (when given).
bool writeSteeringReport(const QString &path, const SteeringState &state,
                         const ExportSubject &subject, const ReportSetting &setting,
                         QString *reason);
