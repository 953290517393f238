/*
 * Turns a coverage prediction into CSV texts: the step table, directivity per band and elevation,
 * and level over distance, plus, for a preview, a side-view grid, a zone's levels and a room's STI
 * figures. The preview overload builds the first three texts from the preview's steps and field.
 * It then rebuilds the column of the preview's model to evaluate the side view and, when a zone is
 * given, builds an AudienceEvaluator with the preview's heights. STI figures are written only when
 * both a zone and a room are given. Every number is written through appendFormatted or
 * std::to_string, with fixed decimals where it has any.
 */
#include "coverage/coveragecsv.h"

#include "core/cnumericlocale.h"

namespace {

// Appends value with `decimals` fixed decimals (printf's %.Nf) and a decimal point.
void appendFixed(std::string &out, double value, int decimals)
{
    appendFormatted(out, "%.*f", decimals, value);
}

void appendInteger(std::string &out, long long value)
{
    // An integer has no decimal separator, so std::to_string needs no numeric-locale handling.
    out += std::to_string(value);
}

} // namespace

CoverageCsvTexts coverageCsvTexts(const std::vector<CoverageStep> &steps,
                                  const CoverageField &field)
{
    CoverageCsvTexts texts;

    texts.steps = "step,drivers,gain_db,delay_ms\n";
    for (const CoverageStep &step : steps) {
        appendInteger(texts.steps, step.number);
        texts.steps += ',';
        appendInteger(texts.steps, step.drivers);
        texts.steps += ',';
        appendFixed(texts.steps, step.gainDb, 2);
        texts.steps += ',';
        appendFixed(texts.steps, step.delayMs, 3);
        texts.steps += '\n';
    }

    // One column per band, headed by its frequency in hertz; each row then holds one elevation's
    // directivity in every band.
    texts.directivity = "elevation_deg";
    for (int b = 0; b < kResponseBands; ++b) {
        texts.directivity += ',';
        appendInteger(texts.directivity, kBandFrequencies[b]);
    }
    texts.directivity += '\n';
    for (int e = 0; e < kElevationCount; ++e) {
        appendInteger(texts.directivity, elevationDegrees(e));
        for (int b = 0; b < kResponseBands; ++b) {
            texts.directivity += ',';
            appendFixed(texts.directivity, field.directivityDb(b, e), 3);
        }
        texts.directivity += '\n';
    }

    texts.distance = "distance_m,level_db\n";
    for (int i = 0; i < kDistanceCount; ++i) {
        appendFixed(texts.distance, distanceMetres(i), 1);
        texts.distance += ',';
        appendFixed(texts.distance, field.distanceLevels()[static_cast<std::size_t>(i)], 3);
        texts.distance += '\n';
    }
    return texts;
}

CoverageCsvTexts coverageCsvTexts(const CoveragePreview &preview, const AudienceZone *zone,
                                  const Room *room)
{
    CoverageCsvTexts texts = coverageCsvTexts(preview.steps(), preview.field());
    const CoverageColumn column = coverageColumn(preview.model());
    texts.sideview = sideViewCsvText(
        SideViewCoefficients(column, preview.field().mountingHeight()).levelsDb(preview.gains()));
    if (zone) {
        // The zone's mounting height and near-end ear height are replaced by the preview's, so the
        // CSV matches the field shown. Only near, far and the far-end ear height come from the
        // caller's zone: a zone with ear heights 1.2 to 2.0 on a preview at 1.5 becomes 1.5 to
        // 2.0.
        AudienceZone used = *zone;
        used.mountingHeight = preview.field().mountingHeight();
        used.listeningHeight = preview.field().listeningHeight();
        const AudienceEvaluator evaluator(column, used);
        texts.zone = zoneCsvText(evaluator.points(), evaluator.levelsDb(preview.gains()));
        if (room) {
            // Built from the same adjusted zone, so its points match the zone text's rows.
            const RoomEvaluator intelligibility(column, used, *room);
            texts.sti =
                stiCsvText(intelligibility.points(), intelligibility.figures(preview.gains()));
        }
    }
    return texts;
}

// The near-end ear height and mounting height come from the preview, the rest from the arguments;
// the result is not checked against audienceZoneProblem.
AudienceZone previewZone(const CoveragePreview &preview, double nearMetres, double farMetres,
                         double farListeningHeight)
{
    AudienceZone zone;
    zone.nearMetres = nearMetres;
    zone.farMetres = farMetres;
    zone.listeningHeight = preview.field().listeningHeight();
    zone.farListeningHeight = farListeningHeight;
    zone.mountingHeight = preview.field().mountingHeight();
    return zone;
}

std::string zoneCsvText(const std::vector<PlanePoint> &points, const std::vector<double> &levels)
{
    std::string text = "distance_m,height_m,level_db\n";
    // Rows stop at the shorter of the two vectors, so a length mismatch drops the extra rows.
    for (std::size_t i = 0; i < points.size() && i < levels.size(); ++i) {
        appendFixed(text, points[i].distance, 1);
        text += ',';
        appendFixed(text, points[i].height, 3);
        text += ',';
        appendFixed(text, levels[i], 3);
        text += '\n';
    }
    return text;
}

std::string stiCsvText(const std::vector<PlanePoint> &points, const RoomFigures &figures)
{
    // After sti, one mti column per octave frequency, in kOctaveFrequencies order.
    std::string text = "distance_m,height_m,sti";
    for (int frequency : kOctaveFrequencies)
        appendFormatted(text, ",mti_%d", frequency);
    text += '\n';
    for (std::size_t i = 0; i < points.size() && i < figures.points.size(); ++i) {
        appendFixed(text, points[i].distance, 1);
        text += ',';
        appendFixed(text, points[i].height, 3);
        text += ',';
        appendFixed(text, figures.points[i].sti, 4);
        for (double mti : figures.points[i].mti) {
            text += ',';
            appendFixed(text, mti, 4);
        }
        text += '\n';
    }
    return text;
}

std::string sideViewCsvText(const std::vector<double> &levels)
{
    std::string text;
    // Any level count other than the full section grid gives an empty text. An empty levels
    // vector, for example, returns "".
    if (levels.size() != static_cast<std::size_t>(kSectionPointCount))
        return text;
    text.reserve(static_cast<std::size_t>(kSectionPointCount) * 7 + 4000);
    text = "height_m";
    for (int i = 0; i < kSectionDistanceCount; ++i) {
        text += ',';
        appendFixed(text, sectionDistanceMetres(i), 1);
    }
    text += '\n';
    // One row per height, one column per distance; sectionPoint(i, j) maps the pair to the flat
    // index of `levels`.
    for (int j = 0; j < kSectionHeightCount; ++j) {
        appendFixed(text, sectionHeightMetres(j), 1);
        for (int i = 0; i < kSectionDistanceCount; ++i) {
            text += ',';
            appendFixed(text, levels[static_cast<std::size_t>(sectionPoint(i, j))], 2);
        }
        text += '\n';
    }
    return text;
}
