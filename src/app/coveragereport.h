// The steering report drawn from the coverage window's model: the same four drawings as the
// window (side view with the zone, level over distance, directivity map, polar at the chosen
// band), the model's heights, zone and fitted best, and the state's exports' hashes. The coverage
// window's "Save report…", the main window's menu and velarix-report all write it through here.
#pragma once

#include "report/reportpage.h"

#include <QString>

#include <vector>

class CoverageModel;
class Velarix;

// The report's plots, drawn by the coverage window's own drawing functions from `coverage`.
std::vector<ReportPlot> coverageReportPlots(const CoverageModel &coverage);

// Makes `coverage` ready to be drawn: computes its prediction and runs the event loop (user input
// held back) until the side view of its current state has arrived from its worker thread. False
// when it did not arrive within `timeoutMs`.
bool finishCoverage(CoverageModel &coverage, int timeoutMs = 20000);

// The design a report names: empty when the state is not a design.
struct ReportDesign
{
    QString name;
    QString notes;
    bool modified = false; // the state on screen differs from the design as opened or saved
};

// Writes the report of `controller`'s state as `coverage` shows it (its heights, zone and, when
// it was fitted for the current model, the fitted best), all or nothing. The design's name and
// notes are printed when given. False with the reason.
bool writeCoverageReport(const QString &path, CoverageModel &coverage, const Velarix &controller,
                         const ReportDesign &design, QString *reason);
