// The steering report as a PDF: one A4 portrait page of vector drawing and real text (so that
// copying and searching work), a second page only when the notes do not fit the first.
//
// Top to bottom: the title, the date and program, the design's name and notes, the settings
// beside the steps table, the audience zone's figures, with a room its intelligibility, the side
// view across the page (with a room, the side view and the STI map side by side) and three plots
// below it, with their captions, and "Files". Each block follows the one above it: the notes
// take the lines they have (up to four), the plot across the page the height it asks for.
// reportPlotAreas tells where the plots go, so that a report can be checked by rendering it.
//
// Qt Gui only (QPdfWriter and QPainter): needs a QGuiApplication, of any platform (offscreen
// included), for its fonts.
#pragma once

#include "report/reportcontent.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

// One of the report's plots: its caption, printed above its area, and what draws it into the area.
// A plot draws in its own units, which the page prints at a fixed scale (labels of about 6 pt); the
// painter is clipped to the area. heightFor, when given, is the height the plot needs at a width
// (both in its own units); only the plot across the page is asked.
struct ReportPlot
{
    QString caption;
    std::function<void(QPainter &, const QRectF &)> paint;
    std::function<double(double)> heightFor;
};

// The report's plots: four, or five with a room (its STI map second).
int reportPlotCount(bool hasRoom);

// The size of the page in points (A4 portrait: 210 x 297 mm).
QRectF reportPageRect();

// Where the plots of `plots` are drawn on the first page of `content`'s report (reportPlotCount
// areas), in points from the page's top-left corner, in the order of the plot list: the first
// across the page (with a room the first two side by side across it), the other three side by
// side below. Captions sit above, outside.
std::vector<QRectF> reportPlotAreas(const ReportContent &content,
                                    const std::vector<ReportPlot> &plots);

// The captions of the report's plots, in order, the polar one at `polarFrequency` Hz.
std::vector<QString> reportPlotCaptions(int polarFrequency, bool hasRoom);

// Writes the report to `path`, complete or not at all (an existing file stays as it was on
// failure). `plots` fills the plot areas in order (missing ones stay empty, extra ones are
// ignored). False with the reason (when given).
bool writeReport(const QString &path, const ReportContent &content,
                 const std::vector<ReportPlot> &plots, QString *reason);

// The report's PDF bytes, as writeReport writes them; empty when the PDF could not be made.
QByteArray reportPdf(const ReportContent &content, const std::vector<ReportPlot> &plots);
