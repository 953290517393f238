// Fuzz target: the export path of velarix-export, from its argument vector to the files.
//
// The input is decoded into a short argument vector (arguments.h). The exporter runs in a scratch
// folder as the current folder, exactly as its main() runs it, with a valid design at hand for
// --design. Whatever the arguments, it must end with status 0 having delivered complete exports,
// coverage files, designs or an identified state, or with a one-line error and status 1 (a file
// could not be written, or no state writes the file to identify) or 2 (bad input, nothing
// written); never crash, and never leave a partial, temporary or unexpected file behind. The
// scratch folder is checked and emptied after every run.
//
// The run's long computations are given cheap stand-ins (ExportComputations), so that every input
// takes about a millisecond: --fit evaluates the one state the request starts from over its zone
// (in its room, as --assess does, with the spill limit applied to that state) instead of
// searching every state, --assess is that same evaluation, and --coverage writes a line per file
// in place of the prediction, except the zone's files (levels and STI), which are that state's
// real evaluation. Each column's power and each column, zone and room are prepared once (as the
// coverage window does on a height, zone or room change) and kept for the inputs that name them
// again. The search and the prediction themselves are tested in the normal suite, against brute
// force and closed forms.
#include "arguments.h"
#include "cli/exportcli.h"
#include "core/catalogue.h"
#include "core/steering.h"
#include "coverage/columnpower.h"
#include "coverage/coveragefield.h"
#include "coverage/room.h"
#include "design/design.h"
#include "export/coveragefiles.h"
#include "export/exportformat.h"
#include "exportchecks.h"
#include "scratchfolder.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

namespace {

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

// Evaluators built once per key and kept while the inputs name it again (the fuzzer's values come
// from small tables, so most do); the one named least recently goes first.
template <typename Key, typename Evaluator, std::size_t kKept> class Kept
{
public:
    template <typename Build> const Evaluator &get(const Key &key, Build build)
    {
        const auto found = std::find_if(recent.begin(), recent.end(),
                                        [&key](const Entry &entry) { return entry.key == key; });
        if (found != recent.end()) {
            std::rotate(recent.begin(), found, found + 1);
            return *recent.front().evaluator;
        }
        if (recent.size() == kKept)
            recent.pop_back();
        recent.push_front({key, build()});
        return *recent.front().evaluator;
    }

    // The most recent kept evaluator whose key `related` accepts; null when there is none.
    template <typename Related> const Evaluator *find(Related related) const
    {
        const auto found =
            std::find_if(recent.begin(), recent.end(),
                         [&related](const Entry &entry) { return related(entry.key); });
        return found == recent.end() ? nullptr : found->evaluator.get();
    }

private:
    struct Entry
    {
        Key key;
        std::unique_ptr<Evaluator> evaluator;
    };
    std::deque<Entry> recent;
};

bool operator==(const AudienceZone &a, const AudienceZone &b)
{
    return a.nearMetres == b.nearMetres && a.farMetres == b.farMetres &&
           a.listeningHeight == b.listeningHeight && a.farListeningHeight == b.farListeningHeight &&
           a.mountingHeight == b.mountingHeight;
}

bool operator==(const Room &a, const Room &b)
{
    return a.length == b.length && a.width == b.width && a.height == b.height &&
           a.reverberationSeconds == b.reverberationSeconds && a.hasNoise == b.hasNoise &&
           a.noiseDb == b.noiseDb && a.speechLevelDbA == b.speechLevelDbA;
}

struct ZoneKey
{
    int code;
    AudienceZone zone;
    bool operator==(const ZoneKey &other) const { return code == other.code && zone == other.zone; }
};

struct RoomKey
{
    int code;
    AudienceZone zone;
    Room room;
    bool operator==(const RoomKey &other) const
    {
        return code == other.code && zone == other.zone && room == other.room;
    }
};

// The evaluator of a model over a zone.
const AudienceEvaluator &evaluatorFor(int code, const AudienceZone &zone)
{
    static Kept<ZoneKey, AudienceEvaluator, 256> kept;
    return kept.get({code, zone}, [&] { return std::make_unique<AudienceEvaluator>(code, zone); });
}

// The evaluator of a model over the request's zone in its room, with the column's power computed
// once per model (the costly part). As many are kept as zone evaluators (each holds the spill
// surfaces too, up to about 1.5 MB). A new one is derived, as the coverage window derives it,
// from a kept one of the same zone (only the room's acoustics are new) or of the same spill
// surfaces, so that the fuzzer's many rooms over few zones cost little.
const RoomEvaluator &roomEvaluatorFor(int code, const ExportRequest &request)
{
    static std::vector<double> columnPowers[kModelCount];
    static Kept<RoomKey, RoomEvaluator, 256> kept;
    const AudienceZone zone = request.zone();
    const Room &room = request.room;
    return kept.get({code, zone, room}, [&] {
        const auto sameZone = [&](const RoomKey &key) {
            return key.code == code && key.zone == zone;
        };
        const auto sameSurfaces = [&](const RoomKey &key) {
            return key.code == code && key.room.length == room.length &&
                   key.room.height == room.height && key.zone.mountingHeight == zone.mountingHeight;
        };
        const RoomEvaluator *before = kept.find(sameZone);
        if (!before)
            before = kept.find(sameSurfaces);
        if (before)
            return std::make_unique<RoomEvaluator>(*before, zone, room);
        const CoverageColumn column = coverageColumn(kArrayModels[code]);
        std::vector<double> &power = columnPowers[code];
        if (power.empty())
            power = columnPowerCoefficients(column);
        return std::make_unique<RoomEvaluator>(column, power, zone, room);
    });
}

// The state the run starts from, as the controller accepts it, inside the fit's range (a focal
// range end above 100 % is the fit's 100 %).
SteeringState requestedState(int code, const ExportRequest &request)
{
    SteeringState state;
    state.setModel(code);
    state.focalMin = acceptedFocalMin(request.steering[0].value);
    state.focalMax = std::min(acceptedFocalMax(request.steering[1].value), 100.0);
    state.balance = roundedToHundredths(request.steering[2].value);
    return state;
}

std::vector<double> gainsOf(const SteeringState &state)
{
    std::vector<double> gains(static_cast<std::size_t>(state.model().stepCount));
    computeStepGains(state.model().stepCount, state.focalMin, state.focalMax, state.balance,
                     gains.data());
    return gains;
}

// --assess: the state's evaluation in the room, as the program's, with a kept evaluator.
RoomFit assessKept(const SteeringState &state, const ExportRequest &request)
{
    return roomAssessment(roomEvaluatorFor(state.modelCode, request), state);
}

// --fit: one state's evaluation in place of the search, for each model asked for; with a room as
// --assess evaluates it, and left out (as every state would be) when its spill exceeds the limit.
std::vector<RoomFit> evaluateRequestedState(const ExportRequest &request)
{
    std::vector<RoomFit> fits;
    for (int code : request.modelCodes) {
        const SteeringState state = requestedState(code, request);
        RoomFit fit;
        if (request.hasRoom) {
            fit = assessKept(state, request);
            fit.figures.points.clear(); // as the search reports its state
            if (fit.figures.spillDb > request.maxSpillDb) {
                fit = RoomFit{};
                fit.state.modelCode = code;
                fit.noneWithinSpill = true;
            }
        } else {
            fit.state.modelCode = code;
            fit.state.focalMin = static_cast<int>(state.focalMin);
            fit.state.focalMax = static_cast<int>(state.focalMax);
            fit.state.balance = state.balance;
            fit.state.spreadDb = evaluatorFor(code, request.zone()).spreadDb(gainsOf(state));
            fit.state.complete = true;
        }
        fits.push_back(fit);
    }
    const FitObjective objective = request.hasRoom ? request.objective : FitObjective::spread;
    std::stable_sort(fits.begin(), fits.end(), [objective](const RoomFit &a, const RoomFit &b) {
        return comesFirst(a, b, objective);
    });
    return fits;
}

// What a coverage file holds in place of the prediction.
constexpr char kNotComputed[] = "not computed in this run\n";

// --coverage: a line per file, and the zone's levels and STI of the state.
CoverageCsvTexts describeCoverage(const SteeringState &state, const ExportRequest &request)
{
    CoverageCsvTexts texts;
    texts.steps = texts.directivity = texts.distance = texts.sideview = kNotComputed;
    if (request.hasZone && request.hasRoom) {
        const RoomEvaluator &evaluator = roomEvaluatorFor(state.modelCode, request);
        const std::vector<double> gains = gainsOf(state);
        texts.zone = zoneCsvText(evaluator.points(), evaluator.audience().levelsDb(gains));
        texts.sti = stiCsvText(evaluator.points(), evaluator.figures(gains));
    } else if (request.hasZone) {
        const AudienceEvaluator &evaluator = evaluatorFor(state.modelCode, request.zone());
        texts.zone = zoneCsvText(evaluator.points(), evaluator.levelsDb(gainsOf(state)));
    }
    return texts;
}

const ExportComputations kCheapComputations{&evaluateRequestedState, &assessKept,
                                            &describeCoverage};

QString scratchFolder;
const QString kSubfolder = QStringLiteral("sub");

// Paths relative to the scratch folder, as the file system spells them.
QString asStored(const QString &path)
{
    return QFile::decodeName(QFile::encodeName(QDir::cleanPath(path)));
}

// The names the exporter may legitimately create: anything an argument (or the value after its
// "=") names, the coverage files of such a name as prefix, the design put there, and the dated
// names it proposes.
bool isExpectedName(const QString &relativePath, const QStringList &arguments)
{
    if (relativePath == QLatin1String(kDesignName))
        return true;
    const QString name = relativePath.section(QLatin1Char('/'), -1);
    static const QByteArray today = currentDateTime();
    if (name.startsWith(QString::fromLatin1(today) + QLatin1String("-Velarix_")) &&
        (name.endsWith(QLatin1String("_custom.xglc")) ||
         name.endsWith(QLatin1String("_custom.CTA"))))
        return true;
    // A name as given, with the format's extension that a plain --output name gets, or as the
    // prefix of the coverage files.
    const auto names = [](const QString &given) {
        return QStringList{given, given + QLatin1String(".xglc"), given + QLatin1String(".CTA")} +
               coverageFilePaths(given, true, true);
    };
    for (const QString &argument : arguments) {
        const int equals = argument.indexOf(QLatin1Char('='));
        QStringList named = names(argument);
        if (equals >= 0)
            named << names(argument.mid(equals + 1));
        for (const QString &path : named)
            if (asStored(path) == relativePath)
                return true;
    }
    return false;
}

// The diagnostic log as the exporter writes it: whole lines, from the first model change on.
bool isCompleteLog(const QByteArray &content)
{
    return content.startsWith("Model changed to ") && content.endsWith('\n');
}

// A design that reads back: the one put there, or one that --save-design wrote.
bool isCompleteDesign(const QByteArray &content)
{
    Design design;
    return designFromJson(content, &design, nullptr);
}

// One of the coverage files, whole: the line that stands for the prediction, or the zone's
// levels or STI of the state (a header and a line per zone point, the last one ended).
bool isCompleteCoverageFile(const QString &name, const QByteArray &content)
{
    const auto isZoneTable = [&content](const char *header) {
        return content.startsWith(header) && content.endsWith('\n') && content.count('\n') >= 1 + 2;
    };
    if (name.endsWith(QLatin1String(kZoneCsvSuffix)))
        return isZoneTable("distance_m,height_m,level_db\n");
    if (name.endsWith(QLatin1String(kStiCsvSuffix)))
        return isZoneTable("distance_m,height_m,sti,mti_125,mti_250,mti_500,mti_1000,mti_2000,"
                           "mti_4000,mti_8000\n");
    return content == kNotComputed;
}

struct ScratchContent
{
    QStringList exports; // relative paths of complete exports
    int coverageFiles = 0;
    int files = 0;
};

// Checks every file in the scratch folder, then empties it (the subfolder stays).
ScratchContent inspectAndClear(const QStringList &arguments)
{
    ScratchContent content;
    QDirIterator entries(scratchFolder,
                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    QStringList paths;
    while (entries.hasNext())
        paths << entries.next();
    const QDir root(scratchFolder);
    for (const QString &path : paths) {
        const QString relative = root.relativeFilePath(path);
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink()) {
            FUZZ_REQUIRE(relative == kSubfolder); // the exporter makes no folders
            continue;
        }
        ++content.files;
        FUZZ_REQUIRE(info.isFile() && !info.isSymLink());
        FUZZ_REQUIRE(isExpectedName(relative, arguments)); // no temporary file left behind
        QFile file(path);
        FUZZ_REQUIRE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const bool isExport =
            isCompleteExport(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        const bool isCoverage = isCompleteCoverageFile(relative, bytes);
        // never a partial file
        FUZZ_REQUIRE(isExport || isCoverage || isCompleteLog(bytes) || isCompleteDesign(bytes));
        if (isExport)
            content.exports << relative;
        if (isCoverage)
            ++content.coverageFiles;
        FUZZ_REQUIRE(QFile::remove(path));
    }
    return content;
}

QList<QByteArray> linesOf(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast(); // after the final line end
    return lines;
}

// Status 0: something was delivered, and whatever it is, it is whole.
void checkDelivery(const QByteArray &standardOutput, const ScratchContent &written)
{
    if (standardOutput.startsWith("Usage: velarix-export ") || standardOutput == "1.0\n")
        return;
    if (standardOutput.startsWith("model,focal_min,focal_max,balance,matching_states\n")) {
        FUZZ_REQUIRE(linesOf(standardOutput).size() == 2 && standardOutput.endsWith('\n'));
        return;
    }
    // A fit's table: one model's row, or all six; with one model at most one export besides.
    if (standardOutput.startsWith("model,focal_min,focal_max,balance,spread_db\n")) {
        const QList<QByteArray> rows = linesOf(standardOutput);
        FUZZ_REQUIRE(standardOutput.endsWith('\n'));
        FUZZ_REQUIRE(rows.size() == 2 || rows.size() == 1 + kModelCount);
        for (const QByteArray &row : rows)
            FUZZ_REQUIRE(row.count(',') == 4);
        FUZZ_REQUIRE(written.exports.size() <= 1);
        return;
    }
    // With a room (--fit or --assess): the STI columns too; of all six models those whose states
    // all exceed the spill limit are left out (said on standard error), but one at least is left.
    if (standardOutput.startsWith(
            "model,focal_min,focal_max,balance,spread_db,sti_min,sti_mean,spill_db\n")) {
        const QList<QByteArray> rows = linesOf(standardOutput);
        FUZZ_REQUIRE(standardOutput.endsWith('\n'));
        FUZZ_REQUIRE(rows.size() >= 2 && rows.size() <= 1 + kModelCount);
        for (const QByteArray &row : rows)
            FUZZ_REQUIRE(row.count(',') == 7);
        FUZZ_REQUIRE(written.exports.size() <= 1);
        return;
    }
    if (standardOutput.startsWith("\"GLC\"") || standardOutput.startsWith("CATT-CTA")) {
        FUZZ_REQUIRE(isCompleteExport(
            std::string_view(standardOutput.constData(), std::size_t(standardOutput.size()))));
        return;
    }
    if (standardOutput.isEmpty()) { // one export into a file, or the coverage files
        static const int withoutZone = coverageFilePaths(QString(), false).size();
        static const int withZone = coverageFilePaths(QString(), true).size();
        static const int withRoom = coverageFilePaths(QString(), true, true).size();
        FUZZ_REQUIRE(written.exports.size() == 1 || written.coverageFiles == withoutZone ||
                     written.coverageFiles == withZone || written.coverageFiles == withRoom);
        return;
    }
    // --all lists the files it wrote, each of which must be there, whole.
    FUZZ_REQUIRE(standardOutput.endsWith('\n'));
    const QList<QByteArray> listed = linesOf(standardOutput);
    FUZZ_REQUIRE(listed.size() == 2 * kModelCount);
    for (const QByteArray &path : listed)
        FUZZ_REQUIRE(written.exports.contains(asStored(QString::fromUtf8(path))));
}

void checkMessages(int status, const QByteArray &standardError)
{
    FUZZ_REQUIRE(!standardError.contains('\r'));
    FUZZ_REQUIRE(standardError.isEmpty() || standardError.endsWith('\n'));
    const QList<QByteArray> lines = linesOf(standardError);
    for (const QByteArray &line : lines)
        FUZZ_REQUIRE(line.startsWith("velarix-export: "));

    // Values that the program adjusts are reported before the files are written, and so are the
    // models a spill limit leaves without a state; the error that ends a failed run is one line
    // of its own, the last.
    const auto isSpillNote = [](const QByteArray &line) {
        return line.startsWith("velarix-export: no state of ") &&
               line.contains(" keeps the spill within ");
    };
    const int notes = status == 0 ? lines.size() : lines.size() - 1;
    int adjusted = 0;
    for (int i = 0; i < notes; ++i) {
        FUZZ_REQUIRE(lines[i].contains(" adjusted to ") || isSpillNote(lines[i]));
        adjusted += lines[i].contains(" adjusted to ");
    }
    FUZZ_REQUIRE(adjusted <= 4); // the focal range, the balance, and a design's column height
    if (status == 1)
        FUZZ_REQUIRE(lines.size() >= 1 &&
                     (lines.last().startsWith("velarix-export: cannot write ") ||
                      lines.last().startsWith("velarix-export: --identify ") ||
                      isSpillNote(lines.last())));
    if (status == 2)
        FUZZ_REQUIRE(lines.size() == 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(&discardMessage);
    scratchFolder = createScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const QStringList arguments = decodeArguments(input, CommandLineTool::exporter);
    setFindingContext(quotedArguments(arguments));

    QBuffer standardOutput;
    QBuffer standardError;
    standardOutput.open(QIODevice::WriteOnly);
    standardError.open(QIODevice::WriteOnly);
    {
        QFile design(QDir(scratchFolder).filePath(QLatin1String(kDesignName)));
        FUZZ_REQUIRE(design.open(QIODevice::WriteOnly) &&
                     design.write(kDesignText) == qint64(qstrlen(kDesignText)));
    }
    int status = 0;
    {
        const InFolder inScratch(scratchFolder);
        status = runExportCommand(arguments, standardOutput, standardError, kCheapComputations);
        FUZZ_REQUIRE(QDir::currentPath() == scratchFolder);
    }

    FUZZ_REQUIRE(status == 0 || status == 1 || status == 2);
    checkMessages(status, standardError.data());
    const ScratchContent written = inspectAndClear(arguments);
    if (status == 0)
        checkDelivery(standardOutput.data(), written);
    if (status == 2) {
        FUZZ_REQUIRE(written.files == 1); // refused before anything was written: the design only
        FUZZ_REQUIRE(standardOutput.data().isEmpty());
    }
    return 0;
}
