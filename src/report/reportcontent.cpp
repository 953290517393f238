/*
 * Builds the report's content as a plain value from a steering state, the export subject and the
 * report setting. It copies the setting's texts and heights, turns the coverage steps into rows
 * formatted as the exports write them, and with a zone computes the state's spread and an audience
 * fit. With a zone and a room it also computes the STI figures and a room fit, and keeps the
 * evaluator they came from. Each listed export format gets its proposed file name and a SHA-256 of
 * its export text. fixedNumber and metresNumber are the number formats the page drawing code uses
 * as well.
 */
#include "report/reportcontent.h"

#include "core/cnumericlocale.h"
#include "coverage/coveragepreview.h"

#include <QCryptographicHash>

#include <cstring>
#include <string>

namespace {

// The formats in the order the report lists them, each with the name a reader knows it by.
const struct
{
    ExportFormat format;
    const char *label;
} kReportFormats[] = {
    {ExportFormat::Gll, "EASE GLL configuration"},
    {ExportFormat::Catt, "CATT-Acoustic CTA array"},
};

} // namespace

// The precision is passed as the `*` argument of the format, so `decimals` alone sets the digit
// count, e.g. fixedNumber(3.14159, 2) gives "3.14" and fixedNumber(100, 0) gives "100".
QString fixedNumber(double value, int decimals)
{
    std::string text;
    appendFormatted(text, "%.*f", decimals, value);
    return QString::fromStdString(text);
}

// The value is printed with three decimals and then trimmed, e.g. 2.5 becomes "2.500" and then
// "2.5", 3 becomes "3.000" and then "3.0", and 1.25 becomes "1.250" and then "1.25"; the loop
// stops before the digit that follows the point.
QString metresNumber(double value)
{
    std::string text;
    appendFormatted(text, "%.3f", value);
    // Trailing zeros say nothing about a height typed as 2.5; one decimal always stays.
    while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.')
        text.pop_back();
    // A tiny negative value such as -0.0004 prints as "-0.000" and trims to "-0.0"; it is shown as
    // plain zero instead.
    if (text == "-0.0")
        text = "0.0";
    return QString::fromStdString(text);
}

// An empty result marks a text that fillExportText could not fill, and the page then prints a note
// in place of the hash.
QString exportTextSha256(const ExportSubject &subject, ExportFormat format)
{
    // A buffer of the program's own export buffer size, so that a text fits here exactly when it
    // fits there; no length observer, so nothing is logged.
    std::vector<char> buffer(kFileContentSize);
    if (!fillExportText(subject, format, buffer.data(), buffer.size()))
        return QString();
    // Only the bytes before the first NUL are hashed, not the whole buffer, so the digest covers
    // just the text that fillExportText put in.
    const QByteArray text(buffer.data(), static_cast<int>(std::strlen(buffer.data())));
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

// Both the date and the model's name are read as Latin-1 bytes, as ReportSetting::date is stored.
QString proposedReportName(const QByteArray &date, const ArrayModel &model)
{
    return QStringLiteral("%1-Velarix_%2_report.pdf")
        .arg(QString::fromLatin1(date), QString::fromLatin1(model.name));
}

// The zone block runs only with setting.hasZone. The room block needs that zone as well, because
// its problem check and its evaluator are both built on content.zone.
ReportContent reportContent(const SteeringState &state, const ExportSubject &subject,
                            const ReportSetting &setting)
{
    ReportContent content;
    const ArrayModel &model = state.model();
    content.title = QStringLiteral("Velarix %1 steering").arg(QLatin1String(model.name));
    content.date = QString::fromLatin1(setting.date);
    content.programName = setting.programName;
    content.programVersion = setting.programVersion;
    content.designName = setting.designName;
    content.designModified = setting.designModified;
    content.notes = setting.notes;

    content.modelName = QString::fromLatin1(model.name);
    content.focalMin = state.focalMin;
    content.focalMax = state.focalMax;
    content.balance = state.balance;
    content.mountingHeight = setting.mountingHeight;
    content.listeningHeight = setting.listeningHeight;
    content.polarFrequency = setting.polarFrequency;

    // The steps as the coverage window's table shows them.
    for (const CoverageStep &step : coverageSteps(state))
        content.steps.push_back(
            {step.number, step.drivers, fixedNumber(step.gainDb, 2), fixedNumber(step.delayMs, 3)});

    if (setting.hasZone) {
        content.hasZone = true;
        content.zone = setting.zone;
        // The zone's heights are replaced by the setting's, so the zone used for the spread, the
        // fit and the STI agrees with the heights printed in the Settings table.
        content.zone.listeningHeight = setting.listeningHeight;
        content.zone.mountingHeight = setting.mountingHeight;
        // The spread with the gains the exports carry, at full precision.
        const std::vector<double> gains(subject.stepGains,
                                        subject.stepGains + subject.model->stepCount);
        // The gains come from subject.stepGains, the gains the exports carry, so the spread
        // describes the files that are listed under Files.
        content.spreadDb = AudienceEvaluator(state.modelCode, content.zone).spreadDb(gains);
        content.fit = fitAudience(state.modelCode, content.zone);
        // hasFit simply mirrors fit.complete; drawZone also checks that the fit's model code is in
        // range before it names the model.
        content.hasFit = content.fit.complete;
    }

    if (setting.hasRoom) {
        content.hasRoom = true;
        content.room = setting.room;
        content.objective = setting.objective;
        content.maxSpillDb = setting.maxSpillDb;
        // roomProblem is asked only when there is a zone; without a zone the string stays empty
        // and the first branch below gives the reason instead.
        const std::string problem =
            content.hasZone ? roomProblem(setting.room, content.zone, coverageColumn(model))
                            : std::string();
        if (!content.hasZone) {
            content.stiProblem = QStringLiteral("The STI needs an audience zone.");
        } else if (!problem.empty()) {
            content.stiProblem = QString::fromStdString(problem);
        } else {
            // As velarix-export --assess and --fit evaluate the state and fit the model.
            auto evaluator =
                std::make_shared<const RoomEvaluator>(state.modelCode, content.zone, setting.room);
            // The state's step gains are cut to the model's step count before the evaluator is
            // asked for figures.
            const StepGains stepGains = state.stepGains();
            content.sti = evaluator->figures(
                std::vector<double>(stepGains.begin(), stepGains.begin() + model.stepCount));
            // The per-point figures are dropped, because the page prints only the summary; the STI
            // map is drawn from roomEvaluator instead.
            content.sti.points.clear();
            RoomFitOptions options;
            options.objective = setting.objective;
            options.maxSpillDb = setting.maxSpillDb;
            content.roomFit = fitRoom(*evaluator, state.modelCode, options);
            // The evaluator is moved in only after fitRoom has used it, so roomEvaluator is
            // non-null exactly when the STI figures were computed.
            content.roomEvaluator = std::move(evaluator);
        }
    }

    // Each kReportFormats row gives one Files entry, in the array's order; its hash stays empty
    // when the text did not fit.
    for (const auto &format : kReportFormats)
        content.files.push_back({QString::fromLatin1(format.label),
                                 proposedFileName(setting.date, model, format.format),
                                 exportTextSha256(subject, format.format)});
    return content;
}
