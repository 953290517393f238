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
#include <vector>

namespace {

// The states the window can reach: whole percent for the focal range, hundredths for the balance.
constexpr int kFirstFocalMin = 0;
constexpr int kLastFocalMin = 25;
constexpr int kFirstFocalMax = 50;
constexpr int kLastFocalMax = 100;
constexpr int kFirstBalanceHundredths = -100;
constexpr int kLastBalanceHundredths = 100;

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
    const std::size_t common = std::min(length, static_cast<std::size_t>(bytes.size()));
    std::size_t same = 0;
    while (same < common && bytes[static_cast<int>(same)] == text[same])
        ++same;
    return 1 + static_cast<int>(std::count(bytes.constData(), bytes.constData() + same, '\n'));
}

ExportIdentity noMatch(ExportIdentity identity, const QString &why)
{
    identity.outcome = IdentifyOutcome::NoMatchingState;
    identity.reason = why;
    return identity;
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
    std::vector<char> buffer(kFileContentSize);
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
    // (focal range ends above 100 write the same gains as 100).
    char printed[kNumberTextSize];
    int differingLine = 0; // of the first state whose gains match
    for (int min = kFirstFocalMin; min <= kLastFocalMin; ++min) {
        const double focalMin = acceptedFocalMin(min);
        for (int max = kFirstFocalMax; max <= kLastFocalMax; ++max) {
            const double focalMax = acceptedFocalMax(max);
            for (int k = kFirstBalanceHundredths; k <= kLastBalanceHundredths; ++k) {
                const double balance = roundedToHundredths(k / 100.0); // as the controller has it
                computeStepGains(steps, focalMin, focalMax, balance, gains);

                // The two-decimal gains first: nearly every state fails here, before any text
                // is printed.
                bool sameGains = true;
                for (int i = 0; i < steps && sameGains; ++i)
                    sameGains = std::fabs(gains[i] - fileGains[i]) <= 0.006;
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
