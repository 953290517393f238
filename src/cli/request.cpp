#include "cli/request.h"

#include "controller/velarix.h"

#include <QCommandLineParser>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// The command line as the parser read it: for every option of the table whether it was given
// and its (last) value.
class ParsedOptions
{
public:
    bool isSet(ExportOptionId id) const { return given[index(id)]; }
    QString value(ExportOptionId id) const { return values[index(id)]; }
    // "--name" for messages.
    static QString flag(ExportOptionId id) { return QString::fromStdString(optionFlag(id)); }

    // False with the parser's reason on an unknown option, a missing value or a stray argument.
    bool read(CommandLineTool tool, const QStringList &arguments, QString *problem)
    {
        QCommandLineParser parser;
        std::vector<QCommandLineOption> options; // the tool's, in table order
        std::vector<ExportOptionId> ids;
        for (int i = 0; i < kExportOptionCount; ++i) {
            const ExportOption &option = kExportOptions[i];
            if (!optionServes(option, tool))
                continue; // unknown to this tool's parser
            options.emplace_back(QString::fromLatin1(option.name), QString(),
                                 option.valueName ? QString::fromLatin1(option.valueName)
                                                  : QString());
            ids.push_back(option.id);
            parser.addOption(options.back());
        }
        // The parser skips its first argument as the program name.
        if (!parser.parse(QStringList(QLatin1String(programName(tool))) + arguments)) {
            *problem = parser.errorText();
            return false;
        }
        if (!parser.positionalArguments().isEmpty()) {
            *problem =
                QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments()[0]);
            return false;
        }
        for (std::size_t i = 0; i < options.size(); ++i) {
            const std::size_t at = index(ids[i]);
            given[at] = parser.isSet(options[i]);
            values[at] = parser.value(options[i]);
        }
        return true;
    }

private:
    static std::size_t index(ExportOptionId id) { return static_cast<std::size_t>(id); }
    static constexpr std::size_t kSlots = static_cast<std::size_t>(ExportOptionId::version) + 1;
    std::array<bool, kSlots> given{};
    std::array<QString, kSlots> values;
};

// Numbers are read in the C notation (decimal point, no digit grouping) whatever the locale.
bool parseFiniteNumber(const QString &text, double *value)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double parsed = c.toDouble(text, &ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    *value = parsed;
    return true;
}

// A model by name (any letter case) or by its single-digit code; -1 when there is no such model.
int modelCodeFor(const QString &text)
{
    for (int code = 0; code < kModelCount; ++code)
        if (text.compare(QLatin1String(kArrayModels[code].name), Qt::CaseInsensitive) == 0)
            return code;
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0].unicode() < '0' + kModelCount)
        return text[0].digitValue();
    return -1;
}

using Id = ExportOptionId;

// No file name can hold a NUL; Qt would cut the name there and write some other file.
bool readFileNames(const ParsedOptions &options, QString *problem)
{
    for (int i = 0; i < kExportOptionCount; ++i) {
        const ExportOption &option = kExportOptions[i];
        if (option.value == OptionValue::path && options.value(option.id).contains(QChar(0))) {
            *problem = QStringLiteral("%1 names a file with a NUL character")
                           .arg(ParsedOptions::flag(option.id));
            return false;
        }
    }
    return true;
}

// The model, or with --all every model (which leaves no room for the options of one export).
bool readModels(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    request->all = options.isSet(Id::all);
    request->fit = options.isSet(Id::fit);
    request->assess = options.isSet(Id::assess);
    if (request->all) {
        for (Id single :
             {Id::model, Id::format, Id::output, Id::coverage, Id::saveDesign, Id::fit, Id::assess})
            if (options.isSet(single)) {
                *problem = QStringLiteral("--all writes every model in both formats; it cannot "
                                          "be combined with %1")
                               .arg(ParsedOptions::flag(single));
                return false;
            }
        request->allDirectory = options.value(Id::all);
        if (request->allDirectory.isEmpty()) {
            *problem = QStringLiteral("--all needs a folder");
            return false;
        }
        for (int code = 0; code < kModelCount; ++code)
            request->modelCodes.push_back(code);
        return true;
    }
    int code = request->hasDesign ? request->design.modelCode : kDefaultModelCode;
    if (options.value(Id::model).compare(QLatin1String("any"), Qt::CaseInsensitive) == 0) {
        if (!request->fit) {
            *problem = QStringLiteral("--model any applies only to --fit");
            return false;
        }
        request->fitAllModels = true;
        for (int each = 0; each < kModelCount; ++each)
            request->modelCodes.push_back(each);
        return true;
    }
    if (options.isSet(Id::model)) {
        code = modelCodeFor(options.value(Id::model));
        if (code < 0) {
            *problem = QStringLiteral("unknown model '%1' (KR210M, KR330M, KR330T, KR470M, "
                                      "KR470T, KR560M or a code 0 to 5)")
                           .arg(options.value(Id::model));
            return false;
        }
    }
    request->modelCodes.push_back(code);
    return true;
}

// A number option that was given: finite, in the C notation.
bool readNumber(const ParsedOptions &options, Id id, double *value, QString *problem)
{
    if (!options.isSet(id))
        return true;
    if (!parseFiniteNumber(options.value(id), value)) {
        *problem = QStringLiteral("%1 needs a finite number, not '%2'")
                       .arg(ParsedOptions::flag(id), options.value(id));
        return false;
    }
    return true;
}

bool readRange(const ParsedOptions &options, Id id, double value, double lowest, double highest,
               QString *problem)
{
    if (value >= lowest && value <= highest)
        return true;
    *problem = QStringLiteral("%1 must lie between %2 and %3, not '%4'")
                   .arg(ParsedOptions::flag(id), QString::number(lowest), QString::number(highest),
                        options.value(id));
    return false;
}

// A number from a design as messages show it: the shortest text that reads back as the same value.
QString designNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The design named by --design, read whole before anything is written.
bool readDesign(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    if (!options.isSet(Id::design))
        return true;
    request->designPath = options.value(Id::design);
    if (request->designPath.isEmpty()) {
        *problem = QStringLiteral("--design needs a file name");
        return false;
    }
    QString error;
    if (!readDesignFile(request->designPath, &request->design, &error)) {
        *problem = QStringLiteral("--design %1: %2").arg(request->designPath, error);
        return false;
    }
    request->hasDesign = true;
    return true;
}

double designValue(const Design &design, SteeringValue which)
{
    switch (which) {
    case SteeringValue::focalMin:
        return design.focalMin;
    case SteeringValue::focalMax:
        return design.focalMax;
    case SteeringValue::balance:
        return design.balance;
    case SteeringValue::columnHeight:
        break;
    }
    return design.columnHeight;
}

// The focal range and the balance, as requested (an option over the design's value); the
// controller accepts them later.
bool readSteering(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    for (RequestedValue &requested : request->steering) {
        if (request->hasDesign) {
            requested.value = designValue(request->design, requested.which);
            requested.typed = designNumber(requested.value);
            requested.fromDesign = true;
        }
        if (!readNumber(options, requested.option, &requested.value, problem))
            return false;
        if (options.isSet(requested.option)) {
            requested.typed = options.value(requested.option);
            requested.fromDesign = false;
        }
    }
    // A design's values were held to what the window can reach when it was read.
    const RequestedValue &balance = request->steering[2];
    if (!balance.fromDesign && !(balance.value >= -1 && balance.value <= 1)) {
        *problem =
            QStringLiteral("--balance must lie between -1 and 1, not '%1'").arg(balance.typed);
        return false;
    }
    if (request->hasDesign) {
        request->setsColumnHeight = true;
        request->columnHeight = request->design.columnHeight;
    }
    return true;
}

// The coverage files: a prefix for three names (standard output cannot take three files),
// heights within what the coverage window offers, and no option that would be ignored.
bool readCoverage(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    if (request->hasDesign) {
        request->mountingHeight = request->design.mountingHeight;
        request->listeningHeight = request->design.listeningHeight;
    }
    if (!readNumber(options, Id::mountHeight, &request->mountingHeight, problem) ||
        !readNumber(options, Id::listenerHeight, &request->listeningHeight, problem))
        return false;
    if (options.isSet(Id::coverage)) {
        request->coveragePrefix = options.value(Id::coverage);
        if (request->coveragePrefix.isEmpty()) {
            *problem = QStringLiteral("--coverage needs a file name prefix");
            return false;
        }
        if (request->coveragePrefix == QLatin1String(kStandardOutputName)) {
            *problem = QStringLiteral("--coverage writes three files and needs a file name "
                                      "prefix, not -");
            return false;
        }
        if (options.isSet(Id::format) && !options.isSet(Id::output)) {
            *problem = QStringLiteral("with --coverage the export is written only to --output; "
                                      "--format needs --output too");
            return false;
        }
    } else if (request->tool == CommandLineTool::exporter && !options.isSet(Id::saveDesign) &&
               !request->fit && !request->assess) {
        // A height from a design is simply kept; one typed for nothing is a mistake.
        for (Id height : {Id::mountHeight, Id::listenerHeight})
            if (options.isSet(height)) {
                *problem = QStringLiteral("%1 applies only to --coverage, --fit, --assess and "
                                          "--save-design")
                               .arg(ParsedOptions::flag(height));
                return false;
            }
    }
    // The heights a design gives were checked when it was read.
    const struct
    {
        Id option;
        double value, lowest, highest;
    } heights[] = {
        {Id::mountHeight, request->mountingHeight, kMinMountingHeight, kMaxMountingHeight},
        {Id::listenerHeight, request->listeningHeight, kMinListeningHeight, kMaxListeningHeight},
    };
    for (const auto &height : heights)
        if (options.isSet(height.option) && !readRange(options, height.option, height.value,
                                                       height.lowest, height.highest, problem))
            return false;
    return true;
}

// The target and its format: --format, else the output's extension, else ease.
bool readOutput(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    request->output = options.value(Id::output);
    if (options.isSet(Id::output) && request->output.isEmpty()) {
        *problem = QStringLiteral("--output needs a file name or -");
        return false;
    }
    if (options.isSet(Id::format)) {
        const QString name = options.value(Id::format);
        if (name != QLatin1String("ease") && name != QLatin1String("catt")) {
            *problem = QStringLiteral("unknown format '%1' (ease or catt)").arg(name);
            return false;
        }
        request->format = name == QLatin1String("ease") ? ExportFormat::Gll : ExportFormat::Catt;
        // As in the window: a plain name gets the format's extension, the other format's
        // extension is refused.
        if (!request->output.isEmpty() && request->output != QLatin1String(kStandardOutputName) &&
            !exportFileName(request->output, request->format, &request->output, problem)) {
            *problem = QStringLiteral("--output %1").arg(*problem);
            return false;
        }
    } else if (!request->output.isEmpty() &&
               request->output != QLatin1String(kStandardOutputName)) {
        if (!exportFormatForFileName(request->output, &request->format)) {
            *problem = QStringLiteral("cannot tell the format of '%1' from its extension (.xglc "
                                      "or .cta); use --format ease|catt")
                           .arg(request->output);
            return false;
        }
    }
    if (options.isSet(Id::log)) {
        request->logPath = options.value(Id::log);
        if (request->logPath.isEmpty()) {
            *problem = QStringLiteral("--log needs a file name");
            return false;
        }
    }
    return true;
}

// The design to write and its notes.
bool readSaveDesign(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    if (options.isSet(Id::saveDesign)) {
        request->saveDesignPath = options.value(Id::saveDesign);
        if (request->saveDesignPath.isEmpty()) {
            *problem = QStringLiteral("--save-design needs a file name");
            return false;
        }
        if (request->saveDesignPath == QLatin1String(kStandardOutputName)) {
            *problem = QStringLiteral("--save-design writes a file and needs its name, not -");
            return false;
        }
        // A design holds only what the window's range slider can show, so that it opens there.
        const RequestedValue &focalMax = request->steering[1];
        if (acceptedValue(focalMax.which, focalMax.value) > 100) {
            *problem = QStringLiteral("--save-design keeps a focal range end of at most 100, "
                                      "which the window can show; not '%1'")
                           .arg(focalMax.typed);
            return false;
        }
    }
    if (options.isSet(Id::notes)) {
        if (!options.isSet(Id::saveDesign)) {
            *problem = QStringLiteral("--notes applies only to --save-design");
            return false;
        }
        request->notesGiven = true;
        request->notes = options.value(Id::notes);
    }
    return true;
}

// --identify only reads: an option that sets a state or writes a file would be ignored.
bool readIdentify(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    for (int i = 0; i < kExportOptionCount; ++i) {
        const Id other = kExportOptions[i].id;
        if (other != Id::identify && options.isSet(other)) {
            *problem = QStringLiteral("--identify reads an export and writes nothing; it cannot "
                                      "be combined with %1")
                           .arg(ParsedOptions::flag(other));
            return false;
        }
    }
    request->identifyPath = options.value(Id::identify);
    if (request->identifyPath.isEmpty()) {
        *problem = QStringLiteral("--identify needs a file name");
        return false;
    }
    return true;
}

// The audience zone: the design's, with each of --near, --far and --far-listener-height over it.
// Without a design's zone both distances are needed; the far-end ear height defaults to the
// near-end one. Checked whole (with the run's heights) before any work.
bool readZone(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    const bool given = options.isSet(Id::nearDistance) || options.isSet(Id::farDistance) ||
                       options.isSet(Id::farListenerHeight);
    if (given && request->tool == CommandLineTool::exporter && !request->fit && !request->assess &&
        !options.isSet(Id::coverage) && !options.isSet(Id::saveDesign)) {
        *problem = QStringLiteral("the audience zone (--near, --far, --far-listener-height) "
                                  "applies only to --fit, --assess, --coverage and --save-design");
        return false;
    }
    request->farListeningHeight = request->listeningHeight;
    if (request->hasDesign && request->design.hasAudience) {
        request->hasZone = true;
        request->nearMetres = request->design.audience.nearDistance;
        request->farMetres = request->design.audience.farDistance;
        request->farListeningHeight = request->design.audience.farListeningHeight;
    }
    if (!readNumber(options, Id::nearDistance, &request->nearMetres, problem) ||
        !readNumber(options, Id::farDistance, &request->farMetres, problem) ||
        !readNumber(options, Id::farListenerHeight, &request->farListeningHeight, problem))
        return false;
    if (!request->hasZone && given) {
        if (!options.isSet(Id::nearDistance) || !options.isSet(Id::farDistance)) {
            *problem = QStringLiteral("an audience zone needs both --near and --far");
            return false;
        }
        request->hasZone = true;
    }
    if (request->fit && !request->hasZone) {
        *problem = QStringLiteral("--fit needs an audience zone: --near and --far (or a design "
                                  "with one)");
        return false;
    }
    if (request->hasZone) {
        const std::string zoneProblem = audienceZoneProblem(request->zone());
        if (!zoneProblem.empty()) {
            *problem = QString::fromStdString(zoneProblem);
            return false;
        }
    }
    return true;
}

// A comma-separated list of finite numbers in the C notation.
bool parseNumberList(const QString &text, std::vector<double> *values)
{
    values->clear();
    for (const QString &part : text.split(QLatin1Char(','))) {
        double value = 0;
        if (!parseFiniteNumber(part, &value))
            return false;
        values->push_back(value);
    }
    return true;
}

// A list option that was given, with one of the accepted lengths.
bool readList(const ParsedOptions &options, Id id, std::initializer_list<std::size_t> lengths,
              const QString &what, std::vector<double> *values, QString *problem)
{
    if (parseNumberList(options.value(id), values) &&
        std::find(lengths.begin(), lengths.end(), values->size()) != lengths.end())
        return true;
    *problem = QStringLiteral("%1 needs %2, not '%3'")
                   .arg(ParsedOptions::flag(id), what, options.value(id));
    return false;
}

// Whether the run writes the design it read again (with what the options changed).
bool savesDesignRead(const ExportRequest &request)
{
    return request.hasDesign && !request.saveDesignPath.isEmpty();
}

// What the fit optimises and the spill it may not exceed: the design's, replaced by the options.
// The export takes them for --fit (and for the design saved again), the report for its fitted
// best.
bool readObjective(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    if (request->tool == CommandLineTool::exporter && !request->fit && !savesDesignRead(*request))
        for (Id fitOnly : {Id::objective, Id::maxSpill})
            if (options.isSet(fitOnly)) {
                *problem =
                    QStringLiteral("%1 applies only to --fit").arg(ParsedOptions::flag(fitOnly));
                return false;
            }
    if (request->hasDesign) {
        request->objective = request->design.objective;
        request->maxSpillDb = request->design.maxSpillDb;
    }
    if (options.isSet(Id::objective)) {
        const QString name = options.value(Id::objective);
        if (name != QLatin1String("spread") && name != QLatin1String("sti")) {
            *problem = QStringLiteral("unknown objective '%1' (spread or sti)").arg(name);
            return false;
        }
        request->objective =
            name == QLatin1String("sti") ? FitObjective::sti : FitObjective::spread;
    }
    if (request->fit && request->assess) {
        *problem = QStringLiteral("--assess evaluates the state given; it cannot be combined "
                                  "with --fit");
        return false;
    }
    if (request->assess && request->output == QLatin1String(kStandardOutputName)) {
        *problem = QStringLiteral("--assess prints its table on standard output; --output needs "
                                  "a file name");
        return false;
    }
    return readNumber(options, Id::maxSpill, &request->maxSpillDb, problem);
}

// The room: its size, reverberation, noise and speech level, for a zone's STI: the design's, each
// part replaced by its option, or the options alone. Checked whole with the zone and every column
// asked for before any work, whenever the run uses the room or saves it.
bool readRoom(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    const bool fromDesign = request->hasDesign && request->design.hasRoom;
    if (fromDesign)
        request->room = request->design.room;
    request->hasRoom = fromDesign || options.isSet(Id::room);
    if (!request->hasRoom) {
        for (Id roomOnly : {Id::reverberation, Id::noise, Id::speechLevel, Id::maxSpill})
            if (options.isSet(roomOnly)) {
                *problem = QStringLiteral("%1 describes the room; it needs --room and --rt")
                               .arg(ParsedOptions::flag(roomOnly));
                return false;
            }
        if (request->objective == FitObjective::sti || request->assess) {
            *problem = QStringLiteral("%1 needs a room and an audience zone: --room, --rt, --near "
                                      "and --far")
                           .arg(request->assess ? QStringLiteral("--assess")
                                                : QStringLiteral("--objective sti"));
            return false;
        }
        return true;
    }
    // A design's room that the run neither uses nor saves simply rides along; options typed for
    // nothing are a mistake. The report always shows the room.
    const bool used = request->tool == CommandLineTool::report || request->fit || request->assess ||
                      options.isSet(Id::coverage);
    if (!used && !savesDesignRead(*request))
        for (Id part : {Id::room, Id::reverberation, Id::noise, Id::speechLevel})
            if (options.isSet(part)) {
                *problem = (request->hasDesign
                                ? QStringLiteral("%1 applies only to --fit, --assess, --coverage "
                                                 "and --save-design")
                                : QStringLiteral("%1 applies only to --fit, --assess and "
                                                 "--coverage"))
                               .arg(ParsedOptions::flag(part));
                return false;
            }
    if (!fromDesign && !options.isSet(Id::reverberation)) {
        *problem = QStringLiteral("--room needs --rt, the reverberation time");
        return false;
    }
    // A design's room without a zone is kept as it was read (a design may have no zone); a room
    // typed here, or changed here, is checked with a zone, and an assessment needs one.
    const bool typed = options.isSet(Id::room) || options.isSet(Id::reverberation) ||
                       options.isSet(Id::noise) || options.isSet(Id::speechLevel);
    if (!request->hasZone && (typed || request->assess)) {
        *problem = QStringLiteral("the room's STI needs an audience zone: --near and --far (or "
                                  "a design with one)");
        return false;
    }
    std::vector<double> values;
    if (options.isSet(Id::room)) {
        if (!readList(options, Id::room, {3}, QStringLiteral("three numbers LENGTH,WIDTH,HEIGHT"),
                      &values, problem))
            return false;
        request->room.length = values[0];
        request->room.width = values[1];
        request->room.height = values[2];
    }
    if (options.isSet(Id::reverberation)) {
        if (!readList(options, Id::reverberation, {1, kOctaveCount},
                      QStringLiteral("one reverberation time or seven (125 Hz to 8 kHz)"), &values,
                      problem))
            return false;
        for (std::size_t k = 0; k < kOctaveCount; ++k)
            request->room.reverberationSeconds[k] = values[values.size() == 1 ? 0 : k];
    }
    if (options.isSet(Id::noise)) {
        if (!readList(options, Id::noise, {kOctaveCount},
                      QStringLiteral("seven levels (125 Hz to 8 kHz)"), &values, problem))
            return false;
        request->room.hasNoise = true;
        std::copy(values.begin(), values.end(), request->room.noiseDb.begin());
    }
    if (!readNumber(options, Id::speechLevel, &request->room.speechLevelDbA, problem))
        return false;
    if (!request->hasZone || (!used && !savesDesignRead(*request)))
        return true;
    for (int code : request->modelCodes) {
        const std::string roomIssue =
            roomProblem(request->room, request->zone(), coverageColumn(kArrayModels[code]));
        if (!roomIssue.empty()) {
            *problem = QString::fromStdString(roomIssue);
            if (request->modelCodes.size() > 1)
                *problem += QStringLiteral(" (%1)").arg(QLatin1String(kArrayModels[code].name));
            return false;
        }
    }
    return true;
}

// --fit chooses the focal range and balance itself, and prints its table on standard output.
bool readFit(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    if (!request->fit)
        return true;
    for (Id chosen : {Id::focalMin, Id::focalMax, Id::balance, Id::all, Id::format})
        if (options.isSet(chosen)) {
            *problem = QStringLiteral("--fit chooses the focal range and balance itself; it "
                                      "cannot be combined with %1")
                           .arg(ParsedOptions::flag(chosen));
            return false;
        }
    if (request->output == QLatin1String(kStandardOutputName)) {
        *problem = QStringLiteral("--fit prints its table on standard output; --output needs a "
                                  "file name");
        return false;
    }
    if (request->fitAllModels)
        for (Id single : {Id::output, Id::coverage, Id::saveDesign})
            if (options.isSet(single)) {
                *problem = QStringLiteral("--model any fits every model; %1 needs one model")
                               .arg(ParsedOptions::flag(single));
                return false;
            }
    return true;
}

// Reads and checks the whole command line. On bad input returns false with the reason.
// The report's file: a PDF, named or the dated name in the current folder.
bool readReportOutput(const ParsedOptions &options, ExportRequest *request, QString *problem)
{
    request->reportPath = options.value(Id::reportOutput);
    if (options.isSet(Id::reportOutput) &&
        (request->reportPath.isEmpty() ||
         request->reportPath == QLatin1String(kStandardOutputName))) {
        *problem = QStringLiteral("--output needs the name of the PDF file to write");
        return false;
    }
    return true;
}

} // namespace

bool parseRequest(CommandLineTool tool, const QStringList &arguments, ExportRequest *request,
                  QString *problem)
{
    request->tool = tool;
    ParsedOptions options;
    if (!options.read(tool, arguments, problem) || !readFileNames(options, problem))
        return false;
    request->help = options.isSet(Id::help);
    request->version = options.isSet(Id::version);
    if (request->help || request->version)
        return true;
    if (options.isSet(Id::identify))
        return readIdentify(options, request, problem);
    // The design first: its values are the defaults that the options override.
    if (!readDesign(options, request, problem) || !readModels(options, request, problem) ||
        !readSteering(options, request, problem) || !readCoverage(options, request, problem) ||
        !readZone(options, request, problem))
        return false;
    if (tool == CommandLineTool::report)
        return readReportOutput(options, request, problem) &&
               readObjective(options, request, problem) && readRoom(options, request, problem);
    return readOutput(options, request, problem) && readSaveDesign(options, request, problem) &&
           readFit(options, request, problem) && readObjective(options, request, problem) &&
           readRoom(options, request, problem);
}

namespace {

struct RecorderState
{
    QByteArray *lines = nullptr;
    QtMessageHandler previous = nullptr;
};

RecorderState &recorder()
{
    static RecorderState state;
    return state;
}

void recordDiagnostic(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const RecorderState &state = recorder();
    if (type == QtDebugMsg) {
        if (state.lines) {
            state.lines->append(text.toUtf8());
            state.lines->append('\n');
        }
    } else if (state.previous) {
        state.previous(type, context, text);
    }
}

} // namespace

DiagnosticRecorder::DiagnosticRecorder(QByteArray *lines)
{
    recorder().lines = lines;
    recorder().previous = qInstallMessageHandler(&recordDiagnostic);
}

DiagnosticRecorder::~DiagnosticRecorder()
{
    qInstallMessageHandler(recorder().previous);
    recorder() = RecorderState();
}

void writeLine(QIODevice &device, const QString &line)
{
    device.write((line + QLatin1Char('\n')).toUtf8());
}

// A message on standard error, always on one line.
void complain(QIODevice &standardError, CommandLineTool tool, QString message)
{
    message.replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
    writeLine(standardError,
              QStringLiteral("%1: %2").arg(QLatin1String(programName(tool)), message));
}

void setUp(Velarix &controller, int modelCode, const ExportRequest &request, QIODevice *adjustments)
{
    // A design's value is reported as the window reports it on opening the design.
    const auto report = [adjustments, &request](const QString &line) {
        complain(*adjustments, request.tool, line);
    };
    controller.updateModel(modelCode);
    for (const RequestedValue &requested : request.steering) {
        const double accepted = controller.update(requested.which, requested.value);
        if (!adjustments || accepted == requested.value)
            continue;
        if (requested.fromDesign)
            report(designAdjustment(requested.designKey, requested.value, accepted));
        else
            report(QStringLiteral("%1 %2 adjusted to %3")
                       .arg(ParsedOptions::flag(requested.option),
                            requested.typed.isEmpty() ? QString::number(requested.value)
                                                      : requested.typed,
                            QString::number(accepted)));
    }
    if (request.setsColumnHeight) {
        const double accepted =
            controller.update(SteeringValue::columnHeight, request.columnHeight);
        if (adjustments && accepted != request.columnHeight)
            report(designAdjustment("columnHeight", request.columnHeight, accepted));
    }
}
