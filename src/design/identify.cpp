#include "design/identify.h"

#include "core/catalogue.h"
#include "core/steering.h"
#include "export/exportfile.h"
#include "export/textbuilder.h"
#include "export/writers.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// The states the window can reach: whole percent for the focal range, hundredths for the balance.
constexpr int kFirstFocalMin = 0;
constexpr int kLastFocalMin = 25;
constexpr int kFirstFocalMax = 50;
constexpr int kLastFocalMax = 100;
constexpr int kFirstBalanceHundredths = -100;
constexpr int kLastBalanceHundredths = 100;
constexpr int kBalanceCount = kLastBalanceHundredths - kFirstBalanceHundredths + 1;

// No export comes near this size (the largest is about 81000 bytes).
constexpr qint64 kMaxExportFileSize = 1024 * 1024;

// The first line of each format, without its line end.
constexpr char kGllFirstLine[] = "\"GLC\"";
constexpr char kCattFirstLine[] = "CATT-CTA";

// A printed gain is at most a few characters; anything longer in a file matches nothing anyway.
constexpr int kNumberTextSize = 32;

constexpr char kChangedOrForeign[] =
    "the file was changed after export or written by another program";

// What the text of an export says about the state that wrote it, each value as it is printed.
struct ExportFacts
{
    ExportFormat format = ExportFormat::Gll;
    QByteArray modelName;
    bool namesModel = false;
    // GLL: the gain of each override block by 1-based driver number; CATT: by channel (step).
    QHash<int, QByteArray> gains;
    // CATT only: the description's focal range and balance.
    bool hasDescription = false;
    QByteArray focalMinText, focalMaxText, balanceText;
};

// The text after `prefix` up to the first `end` (exclusive); false when either is missing.
bool textBetween(const QByteArray &line, const char *prefix, const char *end, QByteArray *found,
                 int *after = nullptr)
{
    if (!line.startsWith(prefix))
        return false;
    const int from = static_cast<int>(std::strlen(prefix));
    const int to = line.indexOf(end, from);
    if (to < 0)
        return false;
    *found = line.mid(from, to - from);
    if (after)
        *after = to + static_cast<int>(std::strlen(end));
    return true;
}

// A number that must be a whole positive decimal (a block or channel number).
int positiveNumber(const QByteArray &text)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok && number > 0 ? number : -1;
}

// Reads the facts line by line. Blanks around a line are ignored here (only the byte comparison
// judges the layout), so a reindented or re-ended file still names its model and gains.
void readGllFacts(const QList<QByteArray> &lines, ExportFacts *facts)
{
    int block = -1; // the override block being read, until its first gain
    for (const QByteArray &rawLine : lines) {
        const QByteArray line = rawLine.trimmed();
        QByteArray found;
        if (!facts->namesModel &&
            textBetween(line, "\"Used System\", \"Velarix ", "\"", &facts->modelName)) {
            facts->namesModel = true;
        } else if (textBetween(line, "\"Override Internal Filter\", \"S", "\"", &found)) {
            block = positiveNumber(found);
        } else if (block > 0 && line.startsWith("\"Gain\", ")) {
            // The block's own gain comes first; the gain of the filter inside it follows later.
            if (!facts->gains.contains(block))
                facts->gains.insert(block, line.mid(static_cast<int>(std::strlen("\"Gain\", "))));
            block = -1;
        }
    }
}

void readCattFacts(const QList<QByteArray> &lines, ExportFacts *facts)
{
    for (const QByteArray &rawLine : lines) {
        const QByteArray line = rawLine.trimmed();
        QByteArray found;
        int after = 0;
        if (!facts->namesModel && textBetween(line, "DESCRIPTION = \"Velarix model: ", ", Focal ",
                                              &facts->modelName, &after)) {
            facts->namesModel = true;
            // "<min>-<max>, Bal: <balance>\"": the range's start is never negative, so the first
            // minus sign after its first character separates the two ends.
            const QByteArray rest = line.mid(after);
            const int dash = rest.indexOf('-', 1);
            const int balance = rest.indexOf(", Bal: ");
            const int close = rest.lastIndexOf('"');
            if (dash > 0 && balance > dash && close > balance) {
                facts->hasDescription = true;
                facts->focalMinText = rest.left(dash);
                facts->focalMaxText = rest.mid(dash + 1, balance - dash - 1);
                const int balanceStart = balance + static_cast<int>(std::strlen(", Bal: "));
                facts->balanceText = rest.mid(balanceStart, close - balanceStart);
            }
        } else if (textBetween(line, "GaindB_Ch", " = ", &found, &after)) {
            const int channel = positiveNumber(found);
            if (channel > 0 && !facts->gains.contains(channel))
                facts->gains.insert(channel, line.mid(after));
        }
    }
}

// The format named by the first line, the only part of the text that decides it.
bool formatOf(const QByteArray &bytes, ExportFormat *format)
{
    const int end = bytes.indexOf('\n');
    QByteArray firstLine = end < 0 ? bytes : bytes.left(end);
    if (firstLine.endsWith('\r'))
        firstLine.chop(1);
    if (firstLine == kGllFirstLine)
        *format = ExportFormat::Gll;
    else if (firstLine == kCattFirstLine)
        *format = ExportFormat::Catt;
    else
        return false;
    return true;
}

int modelCodeNamed(const QByteArray &name)
{
    for (int code = 0; code < kModelCount; ++code)
        if (name == kArrayModels[code].name)
            return code;
    return -1;
}

// The 1-based line of the first byte where two texts differ (or where the shorter one ends).
int firstDifferentLine(const QByteArray &bytes, const char *text, std::size_t length)
{
    const char *file = bytes.constData();
    const std::size_t common = std::min(length, static_cast<std::size_t>(bytes.size()));
    // Block by block first: an export is tens of kilobytes.
    constexpr std::size_t kBlock = 256;
    std::size_t same = 0;
    while (same + kBlock <= common && std::memcmp(file + same, text + same, kBlock) == 0)
        same += kBlock;
    while (same < common && file[same] == text[same])
        ++same;
    int line = 1;
    for (const char *at = file;
         (at = static_cast<const char *>(std::memchr(at, '\n', std::size_t(file + same - at))));
         ++at)
        ++line;
    return line;
}

ExportIdentity noMatch(ExportIdentity identity, const QString &why)
{
    identity.outcome = IdentifyOutcome::NoMatchingState;
    identity.reason = why;
    return identity;
}

constexpr int kFocalMinCount = kLastFocalMin - kFirstFocalMin + 1;
constexpr int kFocalMaxCount = kLastFocalMax - kFirstFocalMax + 1;

// A state's gain matches a file's when it is this close; the printed texts decide after that.
constexpr double kGainTolerance = 0.006;

// The gains of every reachable state of one model, in two parts. The focal range start moves only
// the steps below the middle of the column and its end only the steps above it: for starts 0..25
// and ends 50..100 the steps up to `split` (those at full level for the range 0..50) depend on the
// start and the balance alone, the steps above on the end and the balance alone. So 26 x 201 and
// 51 x 201 partial gain sets stand for all 266,526 states, and a file's gains rule out nearly
// every state without computing it. (This holds for columns of three steps or more, as every
// catalogue model is; the tests compare the search with one over every state.)
struct GainPart
{
    int settings = 0;          // focal range starts (or ends)
    int width = 0;             // steps
    std::vector<double> gains; // [setting][balance][step]
    // Per setting and step the lowest and highest gain over the balances, so that a setting
    // whose gains can never be the file's is ruled out at once.
    std::vector<double> lowest, highest; // [setting][step]
};

struct StateGainParts
{
    int steps = 0;
    int split = 0;
    GainPart lower; // the steps up to the split, by focal range start
    GainPart upper; // the steps above it, by focal range end
};

double balanceOf(int index)
{
    return roundedToHundredths((kFirstBalanceHundredths + index) / 100.0); // as the controller
}

// The envelope over the balances of each setting's gains.
void computeEnvelope(GainPart *part)
{
    const std::size_t width = std::size_t(part->width);
    part->lowest.assign(std::size_t(part->settings) * width, 0);
    part->highest.assign(std::size_t(part->settings) * width, 0);
    for (std::size_t setting = 0; setting < std::size_t(part->settings); ++setting)
        for (std::size_t step = 0; step < width; ++step) {
            const double *gain = &part->gains[setting * kBalanceCount * width + step];
            double low = *gain, high = *gain;
            for (int index = 1; index < kBalanceCount; ++index) {
                gain += width;
                low = std::min(low, *gain);
                high = std::max(high, *gain);
            }
            part->lowest[setting * width + step] = low;
            part->highest[setting * width + step] = high;
        }
}

StateGainParts computeStateGainParts(const ArrayModel &model)
{
    StateGainParts parts;
    parts.steps = model.stepCount;
    double gains[kMaxStepCount];
    computeStepGains(parts.steps, acceptedFocalMin(kFirstFocalMin),
                     acceptedFocalMax(kFirstFocalMax), 0, gains);
    while (parts.split < parts.steps && gains[parts.split] == 0)
        ++parts.split;
    parts.lower = {kFocalMinCount, parts.split, {}, {}, {}};
    parts.upper = {kFocalMaxCount, parts.steps - parts.split, {}, {}, {}};
    for (int min = kFirstFocalMin; min <= kLastFocalMin; ++min)
        for (int index = 0; index < kBalanceCount; ++index) {
            computeStepGains(parts.steps, acceptedFocalMin(min), acceptedFocalMax(kLastFocalMax),
                             balanceOf(index), gains);
            parts.lower.gains.insert(parts.lower.gains.end(), gains, gains + parts.split);
        }
    for (int max = kFirstFocalMax; max <= kLastFocalMax; ++max)
        for (int index = 0; index < kBalanceCount; ++index) {
            computeStepGains(parts.steps, acceptedFocalMin(kFirstFocalMin), acceptedFocalMax(max),
                             balanceOf(index), gains);
            parts.upper.gains.insert(parts.upper.gains.end(), gains + parts.split,
                                     gains + parts.steps);
        }
    computeEnvelope(&parts.lower);
    computeEnvelope(&parts.upper);
    return parts;
}

// Computed once per model, on first use (from any thread).
const StateGainParts &stateGainParts(int modelCode)
{
    static std::once_flag computed[kModelCount];
    static StateGainParts parts[kModelCount];
    std::call_once(computed[modelCode], [modelCode] {
        parts[modelCode] = computeStateGainParts(kArrayModels[modelCode]);
    });
    return parts[modelCode];
}

// For each setting of `part` and each balance: whether its gains are within the tolerance of the
// file's gains `fileGains` (the same steps); and per setting whether any is.
void markCloseGains(const GainPart &part, const double *fileGains, std::vector<char> *close,
                    bool *anyClose)
{
    const std::size_t width = std::size_t(part.width);
    close->assign(std::size_t(part.settings) * kBalanceCount, 0);
    for (std::size_t setting = 0; setting < std::size_t(part.settings); ++setting) {
        anyClose[setting] = false;
        bool possible = true;
        for (std::size_t step = 0; step < width && possible; ++step)
            possible = fileGains[step] >= part.lowest[setting * width + step] - kGainTolerance &&
                       fileGains[step] <= part.highest[setting * width + step] + kGainTolerance;
        if (!possible)
            continue;
        const double *gains = &part.gains[setting * kBalanceCount * width];
        for (std::size_t index = 0; index < kBalanceCount; ++index, gains += width) {
            bool same = true;
            for (std::size_t i = 0; i < width && same; ++i)
                same = std::fabs(gains[i] - fileGains[i]) <= kGainTolerance;
            (*close)[setting * kBalanceCount + index] = same;
            anyClose[setting] = anyClose[setting] || same;
        }
    }
}

// The file is close to the export of a state (its model, gains and description) but not it.
ExportIdentity differsFrom(const ExportIdentity &identity, const QString &noStateOfModel, int line)
{
    return noMatch(identity, QStringLiteral("%1: it differs from the export of its settings from "
                                            "line %2 on; %3")
                                 .arg(noStateOfModel)
                                 .arg(line)
                                 .arg(QLatin1String(kChangedOrForeign)));
}

// `value` printed as the writers print it (C notation, whatever the user's locale: the caller
// holds a ScopedCNumericLocale).
void print(char (&text)[kNumberTextSize], const char *format, double value)
{
    std::snprintf(text, sizeof text, format, value);
}

} // namespace

namespace {

// The state a CATT-CTA description names, if the controller accepts it as printed: whole focal
// values (any end the controller accepts, above 100 too) and a balance in hundredths from -1 to 1.
bool describedState(const ExportFacts &facts, double *focalMin, double *focalMax, double *balance)
{
    char printed[kNumberTextSize];
    bool minOk = false, maxOk = false, balanceOk = false;
    const int min = facts.focalMinText.toInt(&minOk);
    const int max = facts.focalMaxText.toInt(&maxOk);
    const double typedBalance = facts.balanceText.toDouble(&balanceOk);
    if (!minOk || !maxOk || !balanceOk || !(std::fabs(typedBalance) <= 1))
        return false;
    *focalMin = acceptedFocalMin(min);
    *focalMax = acceptedFocalMax(max);
    *balance = roundedToHundredths(std::round(typedBalance * 100) / 100);
    // Each value as the writer prints it: a value the controller would move, or text the writer
    // does not print (a sign, blanks, other decimals), names no state.
    print(printed, "%1.0f", *focalMin);
    if (facts.focalMinText != printed)
        return false;
    print(printed, "%1.0f", *focalMax);
    if (facts.focalMaxText != printed)
        return false;
    print(printed, "%1.2f", *balance);
    return facts.balanceText == printed;
}

// Every byte of `bytes` against the export `model` writes with these gains (and, for CATT-CTA,
// this description). 0 when they are the same, else the line where they first differ.
int differingLineFrom(const QByteArray &bytes, ExportFormat format, const ArrayModel &model,
                      const double *gains, double focalMin, double focalMax, double balance,
                      std::vector<char> &buffer)
{
    const bool written = format == ExportFormat::Catt
                             ? writeCattArray(model, gains, focalMin, focalMax, balance,
                                              buffer.data(), buffer.size())
                             : writeGllConfiguration(model, gains, buffer.data(), buffer.size());
    const std::size_t length = written ? std::strlen(buffer.data()) : 0;
    if (written && length == static_cast<std::size_t>(bytes.size()) &&
        std::memcmp(buffer.data(), bytes.constData(), length) == 0)
        return 0;
    return firstDifferentLine(bytes, buffer.data(), length);
}

// Identifies `bytes` as they are, every byte counting.
ExportIdentity identifyExactly(const QByteArray &bytes)
{
    ExportIdentity identity;
    if (bytes.isEmpty()) {
        identity.reason = QStringLiteral("the file is empty");
        return identity;
    }
    if (!formatOf(bytes, &identity.format)) {
        identity.reason = QStringLiteral("neither a GLL configuration nor a CATT-CTA file");
        return identity;
    }

    ExportFacts facts;
    const QList<QByteArray> lines = bytes.split('\n');
    if (identity.format == ExportFormat::Gll)
        readGllFacts(lines, &facts);
    else
        readCattFacts(lines, &facts);

    if (!facts.namesModel)
        return noMatch(identity, QStringLiteral("no state writes this file: it names no Velarix "
                                                "model; %1")
                                     .arg(QLatin1String(kChangedOrForeign)));
    identity.modelCode = modelCodeNamed(facts.modelName);
    if (identity.modelCode < 0)
        return noMatch(identity,
                       QStringLiteral("no state writes this file: it names a model this program "
                                      "does not know; %1")
                           .arg(QLatin1String(kChangedOrForeign)));
    const ArrayModel &model = kArrayModels[identity.modelCode];
    const QString noStateOfModel =
        QStringLiteral("no state of %1 writes this file").arg(QLatin1String(model.name));

    // The gain of every step as printed, and its value for a quick first comparison.
    const int steps = model.stepCount;
    QByteArray gainTexts[kMaxStepCount];
    double fileGains[kMaxStepCount];
    for (int step = 1; step <= steps; ++step) {
        // GLL: the block of the step's first driver; CATT: the step's channel.
        const int key =
            identity.format == ExportFormat::Gll ? model.stepTable[step - 1].firstDriver + 1 : step;
        if (!facts.gains.contains(key))
            return noMatch(identity, QStringLiteral("%1: it has no gain for step %2; %3")
                                         .arg(noStateOfModel)
                                         .arg(step)
                                         .arg(QLatin1String(kChangedOrForeign)));
        gainTexts[step - 1] = facts.gains.value(key);
        bool ok = false;
        fileGains[step - 1] = gainTexts[step - 1].toDouble(&ok);
        if (!ok || gainTexts[step - 1].size() >= kNumberTextSize)
            fileGains[step - 1] = std::nan(""); // compares unequal to every gain
    }

    // Everything below prints numbers exactly as the writers do.
    ScopedCNumericLocale cNotation;
    // The candidates' texts, in a buffer of the thread's own, kept from one call to the next.
    thread_local std::vector<char> buffer(kFileContentSize);
    double gains[kMaxStepCount];

    // A CATT-CTA text names its state in its description: only that state can write it.
    if (identity.format == ExportFormat::Catt) {
        double focalMin = 0, focalMax = 0, balance = 0;
        if (!facts.hasDescription || !describedState(facts, &focalMin, &focalMax, &balance))
            return noMatch(identity, QStringLiteral("%1: its description names no focal range "
                                                    "and balance that the program accepts; %2")
                                         .arg(noStateOfModel, QLatin1String(kChangedOrForeign)));
        computeStepGains(steps, focalMin, focalMax, balance, gains);
        const int differingLine = differingLineFrom(bytes, identity.format, model, gains, focalMin,
                                                    focalMax, balance, buffer);
        if (differingLine > 0)
            return differsFrom(identity, noStateOfModel, differingLine);
        identity.outcome = IdentifyOutcome::Identified;
        identity.focalMin = focalMin;
        identity.focalMax = focalMax;
        identity.balance = balance;
        identity.matchingStates = 1;
        return identity;
    }

    // A GLL configuration carries only the gains: every state the window can reach is tried
    // (focal range ends above 100 write the same gains as 100), but only the starts and ends
    // (each with the balances) whose part of the gains is close to the file's, since only their
    // combinations can match.
    const StateGainParts &parts = stateGainParts(identity.modelCode);
    std::vector<char> lowerClose, upperClose;
    bool minClose[kFocalMinCount], maxClose[kFocalMaxCount];
    markCloseGains(parts.lower, fileGains, &lowerClose, minClose);
    markCloseGains(parts.upper, fileGains + parts.split, &upperClose, maxClose);

    char printed[kNumberTextSize];
    int differingLine = 0; // of the first state whose gains match
    for (int min = kFirstFocalMin; min <= kLastFocalMin; ++min) {
        if (!minClose[min - kFirstFocalMin])
            continue;
        const double focalMin = acceptedFocalMin(min);
        const char *lowerFits = &lowerClose[std::size_t(min - kFirstFocalMin) * kBalanceCount];
        for (int max = kFirstFocalMax; max <= kLastFocalMax; ++max) {
            if (!maxClose[max - kFirstFocalMax])
                continue;
            const double focalMax = acceptedFocalMax(max);
            const char *upperFits = &upperClose[std::size_t(max - kFirstFocalMax) * kBalanceCount];
            for (int index = 0; index < kBalanceCount; ++index) {
                if (!lowerFits[index] || !upperFits[index])
                    continue;
                const double balance = balanceOf(index);
                computeStepGains(steps, focalMin, focalMax, balance, gains);

                // The state's own gains, to the tolerance and then as printed.
                bool sameGains = true;
                for (int i = 0; i < steps && sameGains; ++i)
                    sameGains = std::fabs(gains[i] - fileGains[i]) <= kGainTolerance;
                for (int i = 0; i < steps && sameGains; ++i) {
                    print(printed, "%2.2f", gains[i]);
                    sameGains = gainTexts[i] == printed;
                }
                if (!sameGains)
                    continue;

                // Then every byte of the export this state writes.
                const int line = differingLineFrom(bytes, identity.format, model, gains, focalMin,
                                                   focalMax, balance, buffer);
                if (line == 0) {
                    if (identity.matchingStates++ == 0) {
                        identity.focalMin = focalMin;
                        identity.focalMax = focalMax;
                        identity.balance = balance;
                    }
                } else if (differingLine == 0) {
                    differingLine = line;
                }
            }
        }
    }

    if (identity.matchingStates > 0) {
        identity.outcome = IdentifyOutcome::Identified;
        return identity;
    }
    if (differingLine > 0)
        return differsFrom(identity, noStateOfModel, differingLine);
    return noMatch(identity, QStringLiteral("%1: no state gives its step gains; %2")
                                 .arg(noStateOfModel, QLatin1String(kChangedOrForeign)));
}

} // namespace

ExportIdentity identifyExport(const QByteArray &bytes)
{
    ExportIdentity identity = identifyExactly(bytes);
    // A file whose only change is its line ends (LF where every export has CR LF, as an editor or
    // a version control checkout may leave it) is still not the export, but the message says so.
    if (identity.outcome != IdentifyOutcome::NoMatchingState || bytes.contains('\r') ||
        !bytes.contains('\n'))
        return identity;
    QByteArray withCrLf = bytes;
    withCrLf.replace("\n", "\r\n");
    const ExportIdentity restored = identifyExactly(withCrLf);
    if (restored.outcome != IdentifyOutcome::Identified)
        return identity;
    char balance[kNumberTextSize];
    {
        ScopedCNumericLocale cNotation;
        print(balance, "%1.2f", restored.balance);
    }
    identity.reason =
        QStringLiteral("no state writes this file: its line ends were changed from CR LF to LF "
                       "after export; with CR LF it would be the export of %1, focal %2-%3 %, "
                       "balance %4")
            .arg(QLatin1String(kArrayModels[restored.modelCode].name))
            .arg(restored.focalMin)
            .arg(restored.focalMax)
            .arg(QLatin1String(balance));
    return identity;
}

ExportIdentity identifyExportFile(const QString &path)
{
    ExportIdentity identity;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        identity.reason = QStringLiteral("cannot read: %1").arg(file.errorString());
        return identity;
    }
    const QByteArray bytes = file.read(kMaxExportFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        identity.reason = QStringLiteral("cannot read: %1").arg(file.errorString());
        return identity;
    }
    if (bytes.size() > kMaxExportFileSize) {
        identity.reason = QStringLiteral("larger than 1 MiB: not an export");
        return identity;
    }
    return identifyExport(bytes);
}
