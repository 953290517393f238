/*
 * Draws the steering report as an A4 PDF into memory with QPdfWriter and QPainter, at 72 dots per
 * inch so that painter units are points. pageLayout places the first page's blocks from two
 * inputs: the number of note lines and whether there is a room. reportPdf computes that layout and
 * then draws, in order, the header, the notes, the settings and steps tables, the zone, the
 * intelligibility block, the caller's plots and the files list; notes that overflow the first page
 * go last, on new pages. reportPlotAreas runs the same layout on a writer that is never painted
 * on, so callers can size their plots to match the PDF. writeReport wraps reportPdf and writes the
 * bytes to a file.
 */
#include "report/reportpage.h"

#include "export/wholefile.h"
#include "plots/plotparts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace {

// The page is laid out in points (1/72 inch): the writer's resolution is 72 dots per inch and the
// page has no margins of its own, so painter and page coordinates are the same.
constexpr int kPointsPerInch = 72;
constexpr double kPageWidth = 210 / 25.4 * kPointsPerInch;
constexpr double kPageHeight = 297 / 25.4 * kPointsPerInch;
constexpr double kMargin = 15 / 25.4 * kPointsPerInch;
constexpr double kContentWidth = kPageWidth - 2 * kMargin;
constexpr double kLine = 12.5;    // a line of body text
constexpr double kHeading = 17;   // a section heading and the space under it
constexpr double kColumnGap = 20; // between the settings and the steps

// The head of the first page (tops, in points from the page's top edge); the blocks under it follow
// each other at kBlockGap, the notes taking as many lines as they have (up to four).
constexpr double kTitleTop = kMargin;
// The title sits at kTitleTop and the date line at kTitleTop + 27, and drawHeader draws its rule 5
// points above kDesignTop.
constexpr double kDesignTop = kTitleTop + 44;
constexpr double kNotesTop = kDesignTop + 15;
// When there are more note lines than this, drawNotes shows three of them and puts the
// continuation notice on the fourth line.
constexpr int kNotesLinesOnFirstPage = 4;
constexpr double kBlockGap = 8;
// pageLayout reserves this many rows under the tables' heading whatever the step count;
// drawSettings uses six of them.
constexpr int kTableRows = 7; // the taller table: the steps' header and up to six steps
constexpr double kCaptionHeight = 14;
// This is used as the height of the second row and of any wide plot whose heightFor is empty.
constexpr double kPlotHeight = 178; // the small plots, and the wide one when it asks for nothing
constexpr double kPlotRowGap = 10;
// About (510.2 - 20) / 2 ≈ 245.1 points; drawSteps starts its table one gap to the right of this
// half.
constexpr double kHalfWidth = (kContentWidth - kColumnGap) / 2;
constexpr double kSmallPlotGap = 12;
// About (510.2 - 24) / 3 ≈ 162.1 points for each of the three small plots.
constexpr double kThirdWidth = (kContentWidth - 2 * kSmallPlotGap) / 3;
// The coverage window's drawings are sized for screen pixels: on the page they are drawn at this
// scale, so that their labels print at about 6 pt and their lines stay fine.
constexpr double kPlotScale = 0.55;

// The intelligibility block: the room beside its octave table, then this steering's STI and the
// fitted best (two lines), or one line saying why there is no STI.
constexpr double kOctaveTableLeft = kMargin + 215;
constexpr double kOctaveLabelWidth = 78;
// Octave k's right edge is at kOctaveTableLeft + kOctaveLabelWidth + (k + 1) times this width, so
// the last edge lands at kMargin + kContentWidth - 2, just inside the content's right edge.
constexpr double kOctaveColumnWidth = (kContentWidth - 217 - kOctaveLabelWidth) / kOctaveCount;
// The room's key-value list and the octave table (octave, reverberation, noise) each take these
// three rows, side by side.
constexpr int kRoomRows = 3;

// The three room rows, then three lines when there is STI (this steering, fitted best, and its
// second line) or one line for the problem. The second fitted line is reserved even when the fit
// found no state and it is not drawn.
int intelligibilityRows(const ReportContent &content)
{
    return kRoomRows + (content.stiProblem.isEmpty() ? 3 : 1);
}

// Where the blocks of the first page stand.
struct PageLayout
{
    double tablesTop;
    double zoneTop;
    double intelligibilityTop;
    double plotsTop;
    // The wide plots come first and the three small ones after, in the order that
    // reportPlotCaptions gives the captions.
    std::vector<QRectF> plotAreas;
    double filesTop;
};

// noteLines: the lines the notes take on the first page (one for "No notes.").
PageLayout pageLayout(int noteLines, const ReportContent &content,
                      const std::vector<ReportPlot> &plots)
{
    PageLayout layout;
    // The notes take at least one line, for "No notes.". For example, two note lines put the
    // tables at kNotesTop + 25 + 8, about 134.5 points from the top.
    layout.tablesTop = kNotesTop + std::max(1, noteLines) * kLine + kBlockGap;
    // The tables block is a heading plus seven rows; the zone block is a heading plus two lines,
    // the spread and the fitted best.
    layout.zoneTop = layout.tablesTop + kHeading + kTableRows * kLine + kBlockGap;
    layout.intelligibilityTop = layout.zoneTop + kHeading + 2 * kLine + kBlockGap;
    // Without a room the intelligibility block takes no height, and the plots start where it would
    // have begun.
    layout.plotsTop =
        layout.intelligibilityTop +
        (content.hasRoom ? kHeading + intelligibilityRows(content) * kLine + kBlockGap : 0);
    // The wide plots side by side across the page (one, or two with a room), as high as the
    // highest asks for at its width; the other three side by side below them.
    const int wideCount = reportPlotCount(content.hasRoom) - 3;
    // One wide plot spans the whole content width; with two, each is about (510.2 - 20) / 2 ≈
    // 245.1 points wide.
    const double wideWidth = (kContentWidth - (wideCount - 1) * kColumnGap) / wideCount;
    double wideHeight = 0;
    // heightFor is asked at the plot's unscaled width (width / kPlotScale) and its answer is
    // scaled back to points. A plot that is absent from `plots`, or has no heightFor, counts as
    // kPlotHeight. All the wide plots take the largest height, so their row lines up.
    for (std::size_t i = 0; i < static_cast<std::size_t>(wideCount); ++i)
        wideHeight =
            std::max(wideHeight, i < plots.size() && plots[i].heightFor
                                     ? plots[i].heightFor(wideWidth / kPlotScale) * kPlotScale
                                     : kPlotHeight);
    for (int i = 0; i < wideCount; ++i)
        layout.plotAreas.emplace_back(kMargin + i * (wideWidth + kColumnGap),
                                      layout.plotsTop + kCaptionHeight, wideWidth, wideHeight);
    // The second row starts below the shared bottom of the wide row, after a gap and room for the
    // captions drawn above each area.
    const double secondRow = layout.plotAreas[0].bottom() + kPlotRowGap + kCaptionHeight;
    for (int i = 0; i < 3; ++i)
        layout.plotAreas.emplace_back(kMargin + i * (kThirdWidth + kSmallPlotGap), secondRow,
                                      kThirdWidth, kPlotHeight);
    layout.filesTop = secondRow + kPlotHeight + kPlotRowGap;
    return layout;
}

const QColor kInk(0x20, 0x20, 0x20);
const QColor kMuted(0x60, 0x60, 0x60);
const QColor kRule(0xb0, 0xb0, 0xb0);

// The family is a generic name with a style hint, so Qt's font matching falls back to a sans-serif
// face when no font has that exact name.
QFont bodyFont(double points, bool bold = false)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont monospaceFont(double points)
{
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(points);
    return font;
}

// One line of text with its top-left corner at `topLeft`.
void drawLine(QPainter &painter, const QPointF &topLeft, const QString &text)
{
    // The metrics are taken on the painter's device, so they are in the PDF's points. Adding the
    // ascent turns drawText's baseline position into a top-left one.
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + metrics.ascent()), text);
}

// A line right-aligned at `right`.
void drawRightAligned(QPainter &painter, double right, double top, const QString &text)
{
    // Subtracting the text's advance makes it end exactly at `right`, which lines up the digits of
    // a column.
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.drawText(QPointF(right - metrics.horizontalAdvance(text), top + metrics.ascent()),
                     text);
}

void drawHeading(QPainter &painter, double left, double top, const QString &text)
{
    painter.setFont(bodyFont(11, true));
    painter.setPen(kInk);
    drawLine(painter, QPointF(left, top), text);
}

void drawKeyValue(QPainter &painter, double left, double top, const QString &key,
                  const QString &value)
{
    painter.setFont(bodyFont(9));
    painter.setPen(kMuted);
    drawLine(painter, QPointF(left, top), key);
    painter.setPen(kInk);
    // Values stand in a column 92 points to the right of the key's left edge.
    drawLine(painter, QPointF(left + 92, top), value);
}

// For example, 2.5 gives "2.5 m" and 3 gives "3.0 m".
QString metres(double value)
{
    return metresNumber(value) + QStringLiteral(" m");
}

// The notes broken into lines of the content's width; line ends in the text are kept.
std::vector<QString> noteLines(const QString &notes, const QFont &font, QPaintDevice *device)
{
    return wrappedLines(notes, font, kContentWidth, device);
}

void drawHeader(QPainter &painter, const ReportContent &content)
{
    painter.setPen(kInk);
    painter.setFont(bodyFont(18, true));
    drawLine(painter, QPointF(kMargin, kTitleTop), content.title);
    painter.setFont(bodyFont(9));
    painter.setPen(kMuted);
    // The date and the program's name and version are joined by a middle dot.
    drawLine(painter, QPointF(kMargin, kTitleTop + 27),
             QStringLiteral("%1 \u00b7 %2 %3")
                 .arg(content.date, content.programName, content.programVersion));
    painter.setPen(kRule);
    painter.drawLine(QPointF(kMargin, kDesignTop - 5),
                     QPointF(kMargin + kContentWidth, kDesignTop - 5));

    painter.setPen(kInk);
    painter.setFont(bodyFont(10, true));
    // The modified remark can appear only after a design name; an unsaved state shows the fixed
    // text alone.
    drawLine(painter, QPointF(kMargin, kDesignTop),
             content.designName.isEmpty()
                 ? QStringLiteral("Design: not saved as a design")
                 : QStringLiteral("Design: %1%2")
                       .arg(content.designName, content.designModified
                                                    ? QStringLiteral(" (modified since saved)")
                                                    : QString()));
}

// The notes on the first page; the lines that do not fit are returned for the pages after.
std::vector<QString> drawNotes(QPainter &painter, const ReportContent &content)
{
    const QFont font = bodyFont(9);
    // The notes are wrapped with the same font and device that firstPageNoteLines uses, so the two
    // functions agree on the line count.
    std::vector<QString> lines = noteLines(content.notes, font, painter.device());
    painter.setFont(font);
    painter.setPen(kInk);
    // Notes made only of whitespace count as none, as in firstPageNoteLines, and take the one "No
    // notes." line.
    if (content.notes.trimmed().isEmpty()) {
        painter.setPen(kMuted);
        drawLine(painter, QPointF(kMargin, kNotesTop), QStringLiteral("No notes."));
        return {};
    }
    const bool overflows = static_cast<int>(lines.size()) > kNotesLinesOnFirstPage;
    // For example, six lines give overflows true, so three are shown and the notice takes the
    // fourth line, which keeps the block within the four lines the layout reserved.
    const int shown = overflows ? kNotesLinesOnFirstPage - 1 : static_cast<int>(lines.size());
    for (int i = 0; i < shown; ++i)
        drawLine(painter, QPointF(kMargin, kNotesTop + i * kLine),
                 lines[static_cast<std::size_t>(i)]);
    if (!overflows)
        return {};
    painter.setPen(kMuted);
    QFont italic = font;
    italic.setItalic(true);
    painter.setFont(italic);
    drawLine(painter, QPointF(kMargin, kNotesTop + shown * kLine),
             QStringLiteral("The notes continue on page 2."));
    // Erasing the shown lines leaves exactly the ones not yet drawn, in order; reportPdf passes
    // them to drawNoteContinuation.
    lines.erase(lines.begin(), lines.begin() + shown);
    return lines;
}

// The lines the notes take on the first page: one for "No notes.", at most four.
int firstPageNoteLines(const ReportContent &content, QPaintDevice *device)
{
    if (content.notes.trimmed().isEmpty())
        return 1;
    // When the notes overflow this still gives four (three lines and the notice), which is what
    // drawNotes draws.
    return std::min(kNotesLinesOnFirstPage,
                    static_cast<int>(noteLines(content.notes, bodyFont(9), device).size()));
}

void drawSettings(QPainter &painter, const ReportContent &content, double tablesTop)
{
    drawHeading(painter, kMargin, tablesTop, QStringLiteral("Settings"));
    // The zone's row gives its two distances; the ear heights are those at its near and far end.
    const QString earHeights = content.hasZone ? QStringLiteral("%1 near, %2 far")
                                                     .arg(metres(content.zone.listeningHeight),
                                                          metres(content.zone.farListeningHeight))
                                               : metres(content.listeningHeight);
    // The near distance is printed without a unit and the far one with it, e.g. "2.5 to 20.0 m
    // from the column".
    const QString zone = content.hasZone ? QStringLiteral("%1 to %2 from the column")
                                               .arg(metresNumber(content.zone.nearMetres),
                                                    metres(content.zone.farMetres))
                                         : QStringLiteral("none");
    const QString rows[][2] = {
        {QStringLiteral("Model"), content.modelName},
        {QStringLiteral("Focal range"),
         QStringLiteral("%1 to %2 %")
             .arg(fixedNumber(content.focalMin, 0), fixedNumber(content.focalMax, 0))},
        {QStringLiteral("Balance"), fixedNumber(content.balance, 2)},
        {QStringLiteral("Mounting height"), metres(content.mountingHeight)},
        {QStringLiteral("Ear heights"), earHeights},
        {QStringLiteral("Audience zone"), zone},
    };
    int row = 0;
    for (const auto &keyValue : rows)
        drawKeyValue(painter, kMargin, tablesTop + kHeading + row++ * kLine, keyValue[0],
                     keyValue[1]);
}

void drawSteps(QPainter &painter, const ReportContent &content, double tablesTop)
{
    const double left = kMargin + kHalfWidth + kColumnGap;
    drawHeading(painter, left, tablesTop, QStringLiteral("Steps"));
    // Right edges of the four columns: step, drivers, gain, delay.
    const double right[] = {left + 24, left + 80, left + 150, left + 220};
    const QString header[] = {QStringLiteral("Step"), QStringLiteral("Drivers"),
                              QStringLiteral("Gain (dB)"), QStringLiteral("Delay (ms)")};
    double top = tablesTop + kHeading;
    painter.setFont(bodyFont(9, true));
    painter.setPen(kMuted);
    for (int c = 0; c < 4; ++c)
        drawRightAligned(painter, right[c], top, header[c]);
    painter.setFont(bodyFont(9));
    painter.setPen(kInk);
    for (const ReportStep &step : content.steps) {
        top += kLine;
        const QString cells[] = {QString::number(step.number), QString::number(step.drivers),
                                 step.gain, step.delay};
        for (int c = 0; c < 4; ++c)
            drawRightAligned(painter, right[c], top, cells[c]);
    }
}

void drawZone(QPainter &painter, const ReportContent &content, double zoneTop)
{
    drawHeading(painter, kMargin, zoneTop, QStringLiteral("Coverage of the audience zone"));
    painter.setFont(bodyFont(9));
    painter.setPen(kInk);
    const double top = zoneTop + kHeading;
    if (!content.hasZone) {
        painter.setPen(kMuted);
        drawLine(painter, QPointF(kMargin, top), QStringLiteral("No audience zone is set."));
        return;
    }
    drawLine(painter, QPointF(kMargin, top),
             QStringLiteral("Spread with this steering: %1 dB (highest minus lowest level over "
                            "the zone)")
                 .arg(fixedNumber(content.spreadDb, 2)));
    const AudienceFit &fit = content.fit;
    // The model is named only when the fit finished and its code indexes kArrayModels; otherwise
    // the line reads "not computed".
    drawLine(painter, QPointF(kMargin, top + kLine),
             content.hasFit && fit.modelCode >= 0 && fit.modelCode < kModelCount
                 ? QStringLiteral("Fitted best: %1, focal range %2 to %3 %, balance %4, spread "
                                  "%5 dB")
                       .arg(QLatin1String(kArrayModels[fit.modelCode].name),
                            QString::number(fit.focalMin), QString::number(fit.focalMax),
                            fixedNumber(fit.balance, 2), fixedNumber(fit.spreadDb, 2))
                 : QStringLiteral("Fitted best: not computed"));
}

// The STI as --assess prints it, with its qualification band.
QString stiText(double sti)
{
    // For example, 0.6123 prints as "0.612", followed by the band from stiQualification in
    // parentheses.
    return QStringLiteral("%1 (%2)").arg(fixedNumber(sti, 3), QLatin1String(stiQualification(sti)));
}

void drawIntelligibility(QPainter &painter, const ReportContent &content, double blockTop)
{
    drawHeading(painter, kMargin, blockTop, QStringLiteral("Intelligibility"));
    const Room &room = content.room;
    const double top = blockTop + kHeading;
    // The dimensions print as length × width × height with the unit once at the end, and the
    // volume is their product rounded to whole cubic metres.
    const QString roomRows[][2] = {
        {QStringLiteral("Room"),
         QStringLiteral("%1 \u00d7 %2 \u00d7 %3")
             .arg(metresNumber(room.length), metresNumber(room.width), metres(room.height))},
        {QStringLiteral("Volume"),
         fixedNumber(room.length * room.width * room.height, 0) + QStringLiteral(" m\u00b3")},
        {QStringLiteral("Speech level"),
         fixedNumber(room.speechLevelDbA, 1) + QStringLiteral(" dB(A)")},
    };
    for (int row = 0; row < kRoomRows; ++row)
        drawKeyValue(painter, kMargin, top + row * kLine, roomRows[row][0], roomRows[row][1]);

    // The octave table: the reverberation and the noise per octave.
    const auto columnRight = [](int octave) {
        // Octave 0's right edge is one column width past the label column, and each further octave
        // adds one more width.
        return kOctaveTableLeft + kOctaveLabelWidth + (octave + 1) * kOctaveColumnWidth;
    };
    painter.setFont(bodyFont(9));
    painter.setPen(kMuted);
    const QString labels[] = {QStringLiteral("Octave (Hz)"), QStringLiteral("Reverberation (s)"),
                              QStringLiteral("Noise (dB SPL)")};
    for (int row = 0; row < kRoomRows; ++row)
        drawLine(painter, QPointF(kOctaveTableLeft, top + row * kLine), labels[row]);
    for (int k = 0; k < kOctaveCount; ++k) {
        const int hertz = kOctaveFrequencies[k];
        painter.setPen(kMuted);
        drawRightAligned(painter, columnRight(k), top,
                         hertz >= 1000 ? QStringLiteral("%1k").arg(hertz / 1000)
                                       : QString::number(hertz));
        painter.setPen(kInk);
        drawRightAligned(painter, columnRight(k), top + kLine,
                         fixedNumber(room.reverberationSeconds[static_cast<std::size_t>(k)], 2));
        if (room.hasNoise)
            drawRightAligned(painter, columnRight(k), top + 2 * kLine,
                             fixedNumber(room.noiseDb[static_cast<std::size_t>(k)], 1));
    }
    // Without noise data the noise row holds a single "none" just to the right of its label
    // column.
    if (!room.hasNoise)
        drawLine(painter, QPointF(kOctaveTableLeft + kOctaveLabelWidth + 6, top + 2 * kLine),
                 QStringLiteral("none"));

    const double figuresTop = top + kRoomRows * kLine;
    // With a problem only its one line follows, which matches the one row that intelligibilityRows
    // reserves for it.
    if (!content.stiProblem.isEmpty()) {
        painter.setPen(kMuted);
        drawLine(painter, QPointF(kMargin, figuresTop), content.stiProblem);
        return;
    }
    const RoomFigures &sti = content.sti;
    drawKeyValue(painter, kMargin, figuresTop, QStringLiteral("This steering"),
                 QStringLiteral("STI lowest %1, mean %2, %3 % of the zone at 0.50 or above, "
                                "spill %4 dB")
                     .arg(stiText(sti.stiMin), stiText(sti.stiMean),
                          fixedNumber(sti.intelligibleShare * 100, 0),
                          fixedNumber(sti.spillDb, 2)));
    // An infinite maxSpillDb stands for no limit, so nothing is added to the objective's line.
    const QString limit =
        std::isfinite(content.maxSpillDb)
            ? QStringLiteral(", spill at most %1 dB").arg(fixedNumber(content.maxSpillDb, 2))
            : QString();
    const RoomFit &fit = content.roomFit;
    QString first;
    QString second;
    if (fit.state.complete) {
        first =
            QStringLiteral("%1%2: focal range %3 to %4 %, balance %5")
                .arg(content.objective == FitObjective::sti ? QStringLiteral("For intelligibility")
                                                            : QStringLiteral("For an even level"),
                     limit, QString::number(fit.state.focalMin),
                     QString::number(fit.state.focalMax), fixedNumber(fit.state.balance, 2));
        second = QStringLiteral("STI lowest %1, mean %2, spread %3 dB, spill %4 dB")
                     .arg(stiText(fit.figures.stiMin), stiText(fit.figures.stiMean),
                          fixedNumber(fit.state.spreadDb, 2), fixedNumber(fit.figures.spillDb, 2));
    } else {
        // noneWithinSpill separates a limit that excluded every state from a fit that did not
        // finish; in both cases `second` stays empty and is not drawn.
        first = fit.noneWithinSpill ? QStringLiteral("No state keeps the spill within %1 dB")
                                          .arg(fixedNumber(content.maxSpillDb, 2))
                                    : QStringLiteral("Not computed");
    }
    drawKeyValue(painter, kMargin, figuresTop + kLine, QStringLiteral("Fitted best"), first);
    if (!second.isEmpty())
        drawKeyValue(painter, kMargin, figuresTop + 2 * kLine, QString(), second);
}

void drawPlots(QPainter &painter, const std::vector<ReportPlot> &plots,
               const std::vector<QRectF> &areas)
{
    // Plots and areas are paired by index, and whichever list is longer has its extra entries
    // ignored.
    const std::size_t count = std::min(plots.size(), areas.size());
    for (std::size_t i = 0; i < count; ++i) {
        const QRectF &area = areas[i];
        painter.setFont(bodyFont(9, true));
        painter.setPen(kInk);
        // The caption goes in the kCaptionHeight band that pageLayout left above each area.
        drawLine(painter, QPointF(area.left(), area.top() - kCaptionHeight), plots[i].caption);
        // A plot without a paint function still gets its caption above an empty area.
        if (!plots[i].paint)
            continue;
        painter.save();
        painter.setClipRect(area);
        painter.translate(area.topLeft());
        // After clipping and translating, scaling by kPlotScale makes the plot paint into its area
        // divided by the scale; e.g. a 162.1 point area becomes about 294.7 units wide. save and
        // restore keep the clip and transform from reaching later drawing.
        painter.scale(kPlotScale, kPlotScale);
        plots[i].paint(painter,
                       QRectF(0, 0, area.width() / kPlotScale, area.height() / kPlotScale));
        painter.restore();
    }
}

void drawFiles(QPainter &painter, const ReportContent &content, double filesTop)
{
    drawHeading(painter, kMargin, filesTop, QStringLiteral("Files"));
    painter.setFont(bodyFont(8));
    painter.setPen(kMuted);
    // This explanatory line stands 40 points to the right of the heading and 2 points lower, in
    // the same band.
    drawLine(painter, QPointF(kMargin + 40, filesTop + 2),
             QStringLiteral("Each export of this state: the name the program proposes, and the "
                            "SHA-256 of its exact text, as sha256sum prints it."));
    double top = filesTop + kHeading;
    for (const ReportFile &file : content.files) {
        painter.setFont(bodyFont(9));
        painter.setPen(kMuted);
        drawLine(painter, QPointF(kMargin, top), file.format);
        painter.setPen(kInk);
        drawLine(painter, QPointF(kMargin + 130, top), file.name);
        painter.setFont(monospaceFont(8.5));
        // An empty hash is what exportTextSha256 returns when the text did not fit.
        drawLine(painter, QPointF(kMargin + 130, top + kLine),
                 file.sha256.isEmpty() ? QStringLiteral("(the text does not fit the export buffer)")
                                       : file.sha256);
        // Each file takes its name line, its hash line and 3 points of space.
        top += 2 * kLine + 3;
    }
}

// The notes that did not fit the first page, on as many pages as they need.
bool drawNoteContinuation(QPdfWriter &writer, QPainter &painter, const std::vector<QString> &lines)
{
    std::size_t next = 0;
    while (next < lines.size()) {
        // Each pass starts a new page; if newPage fails the function returns false, and reportPdf
        // discards the whole PDF. With no leftover lines no page is added.
        if (!writer.newPage())
            return false;
        drawHeading(painter, kMargin, kMargin, QStringLiteral("Notes (continued)"));
        painter.setFont(bodyFont(9));
        painter.setPen(kInk);
        // The condition keeps each line's full height above the bottom margin, and the rest goes
        // on the next page.
        for (double top = kMargin + kHeading;
             next < lines.size() && top + kLine <= kPageHeight - kMargin; top += kLine)
            drawLine(painter, QPointF(kMargin, top), lines[next++]);
    }
    return true;
}

} // namespace

QRectF reportPageRect()
{
    return QRectF(0, 0, kPageWidth, kPageHeight);
}

// With a room the STI map is added, and pageLayout treats every plot beyond the last three as
// wide.
int reportPlotCount(bool hasRoom)
{
    return hasRoom ? 5 : 4;
}

std::vector<QRectF> reportPlotAreas(const ReportContent &content,
                                    const std::vector<ReportPlot> &plots)
{
    // Measured as on the page: in points, on a PDF writer of the page's resolution.
    QBuffer nowhere;
    // The writer's buffer is never opened and nothing is painted on it; it serves only as a 72-dpi
    // device for font metrics, so the note count and the areas match reportPdf's.
    QPdfWriter writer(&nowhere);
    writer.setResolution(kPointsPerInch);
    return pageLayout(firstPageNoteLines(content, &writer), content, plots).plotAreas;
}

std::vector<QString> reportPlotCaptions(int polarFrequency, bool hasRoom)
{
    // The order matches the plot areas: the side view, then the STI map with a room, then the
    // three small plots.
    std::vector<QString> captions{QStringLiteral("Side view with the audience zone")};
    if (hasRoom)
        captions.push_back(QStringLiteral("STI in the room's section"));
    for (const QString &caption :
         {QStringLiteral("Level over distance"), QStringLiteral("Directivity map"),
          QStringLiteral("Vertical polar at %1 Hz").arg(polarFrequency)})
        captions.push_back(caption);
    return captions;
}

QByteArray reportPdf(const ReportContent &content, const std::vector<ReportPlot> &plots)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Every failure in this function returns an empty array, which writeReport treats as a failed
    // drawing.
    if (!buffer.open(QIODevice::WriteOnly))
        return QByteArray();
    {
        // The writer and painter live in an inner scope, so they are gone before the buffer is
        // closed.
        QPdfWriter writer(&buffer);
        // The page layout is set before painting begins, so the first page already has it.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        writer.setResolution(kPointsPerInch);
        writer.setTitle(content.title);
        writer.setCreator(QStringLiteral("%1 %2").arg(content.programName, content.programVersion));
        QPainter painter;
        if (!painter.begin(&writer))
            return QByteArray();
        painter.setRenderHint(QPainter::Antialiasing);
        // The layout counts note lines on the painter's own device, the same one drawNotes wraps
        // with, so the reserved and drawn lines agree.
        const PageLayout layout =
            pageLayout(firstPageNoteLines(content, painter.device()), content, plots);
        drawHeader(painter, content);
        // The notes are drawn before the blocks below them, but their overflow waits until the
        // first page is complete.
        const std::vector<QString> moreNotes = drawNotes(painter, content);
        drawSettings(painter, content, layout.tablesTop);
        drawSteps(painter, content, layout.tablesTop);
        drawZone(painter, content, layout.zoneTop);
        if (content.hasRoom)
            drawIntelligibility(painter, content, layout.intelligibilityTop);
        drawPlots(painter, plots, layout.plotAreas);
        drawFiles(painter, content, layout.filesTop);
        const bool complete = drawNoteContinuation(writer, painter, moreNotes);
        // Both end() and the continuation pages must succeed, otherwise the partial PDF is
        // discarded.
        if (!painter.end() || !complete)
            return QByteArray();
    }
    buffer.close();
    return bytes;
}

bool writeReport(const QString &path, const ReportContent &content,
                 const std::vector<ReportPlot> &plots, QString *reason)
{
    // An empty result covers every failure inside reportPdf, hence the single generic reason; the
    // result and reason of the write itself come from writeWholeFile.
    const QByteArray bytes = reportPdf(content, plots);
    if (bytes.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("the PDF could not be drawn");
        return false;
    }
    return writeWholeFile(path, bytes, reason);
}
