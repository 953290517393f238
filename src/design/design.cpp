#include "design/design.h"

#include "controller/velarix.h"
#include "coverage/audience.h"
#include "coverage/coveragepreview.h"
#include "export/wholefile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QSet>

#include <cmath>
#include <vector>

namespace {

bool isKnownModel(int code)
{
    return code >= 0 && code < kModelCount;
}

// The shortest text that reads back as the same double: a design keeps exactly what the
// controller held (2.3 stays 2.3, not 2.2999999999999998).
QString shortestNumber(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray jsonNumber(double value)
{
    return std::isfinite(value) ? shortestNumber(value).toLatin1() : QByteArrayLiteral("null");
}

// A text as a JSON string, quotes and escapes included, exactly as Qt's JSON writer does it.
QByteArray jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2); // drop the array's brackets
}

// A text from the file as a message shows it: quoted and escaped as in JSON, so that it stays on
// one line, and cut short when it is long.
QString shownText(const QString &text)
{
    constexpr int kShownLength = 40;
    if (text.size() <= kShownLength)
        return QString::fromUtf8(jsonString(text));
    return QString::fromUtf8(jsonString(text.left(kShownLength) + QStringLiteral("...")));
}

QString quoted(const QString &key)
{
    return QLatin1Char('"') + key + QLatin1Char('"');
}

// Reads one number that must be there. `shownKey` is the key as a message names it.
bool readNumber(const QJsonObject &object, const char *key, const QString &shownKey, double *value,
                QString *problem)
{
    const QJsonValue found = object.value(QLatin1String(key));
    if (found.isUndefined()) {
        *problem = quoted(shownKey) + QStringLiteral(" is missing");
        return false;
    }
    if (!found.isDouble()) {
        *problem = quoted(shownKey) + QStringLiteral(" must be a number");
        return false;
    }
    if (!std::isfinite(found.toDouble())) {
        *problem = quoted(shownKey) + QStringLiteral(" is not a finite number");
        return false;
    }
    *value = found.toDouble();
    return true;
}

// Reads one text that may be left out; false only when it is there and not a text.
bool readOptionalText(const QJsonObject &object, const char *key, bool *present, QString *value,
                      QString *problem)
{
    const QJsonValue found = object.value(QLatin1String(key));
    *present = !found.isUndefined();
    if (!*present)
        return true;
    if (!found.isString()) {
        *problem = quoted(QLatin1String(key)) + QStringLiteral(" must be a text");
        return false;
    }
    *value = found.toString();
    return true;
}

// The checks of the document's identity: its format and version.
bool checkIdentity(const QJsonObject &object, QString *problem)
{
    const QJsonValue format = object.value(QLatin1String("format"));
    if (format.isUndefined()) {
        *problem = QStringLiteral("not a design: \"format\" is missing");
        return false;
    }
    if (!format.isString()) {
        *problem = QStringLiteral("not a design: \"format\" must be a text");
        return false;
    }
    if (format.toString() != QLatin1String(kDesignFormat)) {
        *problem = QStringLiteral("another format: %1, not \"%2\"")
                       .arg(shownText(format.toString()), QLatin1String(kDesignFormat));
        return false;
    }

    const QJsonValue version = object.value(QLatin1String("version"));
    if (version.isUndefined()) {
        *problem = QStringLiteral("\"version\" is missing");
        return false;
    }
    if (!version.isDouble()) {
        *problem = QStringLiteral("\"version\" must be a number");
        return false;
    }
    const double number = version.toDouble();
    if (std::isfinite(number) && number == std::floor(number) && number > kDesignVersion) {
        *problem = QStringLiteral("version %1 is newer than this program reads (%2)")
                       .arg(shortestNumber(number))
                       .arg(kDesignVersion);
        return false;
    }
    if (number != kDesignVersion) {
        *problem =
            QStringLiteral("version %1 is not a valid design version").arg(shortestNumber(number));
        return false;
    }
    return true;
}

bool readModel(const QJsonObject &object, int *code, QString *problem)
{
    const QJsonValue model = object.value(QLatin1String("model"));
    if (model.isUndefined()) {
        *problem = QStringLiteral("\"model\" is missing");
        return false;
    }
    if (!model.isString()) {
        *problem = QStringLiteral("\"model\" must be a text");
        return false;
    }
    // Exactly the catalogue name, as the design was written.
    for (int candidate = 0; candidate < kModelCount; ++candidate) {
        if (model.toString() == QLatin1String(kArrayModels[candidate].name)) {
            *code = candidate;
            return true;
        }
    }
    *problem = QStringLiteral("unknown model %1").arg(shownText(model.toString()));
    return false;
}

bool readAudience(const QJsonObject &object, Design *design, QString *problem)
{
    const QJsonValue audience = object.value(QLatin1String("audience"));
    design->hasAudience = !audience.isUndefined();
    if (!design->hasAudience)
        return true;
    if (!audience.isObject()) {
        *problem = QStringLiteral("\"audience\" must be an object");
        return false;
    }
    const QJsonObject zone = audience.toObject();
    return readNumber(zone, "near", QStringLiteral("audience.near"), &design->audience.nearDistance,
                      problem) &&
           readNumber(zone, "far", QStringLiteral("audience.far"), &design->audience.farDistance,
                      problem) &&
           readNumber(zone, "farListeningHeight", QStringLiteral("audience.farListeningHeight"),
                      &design->audience.farListeningHeight, problem);
}

// The first key that appears twice in one object of a JSON text, as its path from the top
// ("model", "audience.near", "list[2].name"); empty when every key is unique. Qt's parser keeps
// one of the two values without a word, so a design with a key twice could mean either: it is
// refused rather than guessed. The text is scanned before Qt parses it (Qt 5.15 loses the memory
// of the value it drops when that is an object or a list); any text is scanned safely, and a text
// that is not JSON at all is left to the parser to name, unless it repeats a key on the way.
QString repeatedKey(const QByteArray &text)
{
    struct Level
    {
        bool isObject;
        QString path;       // of the object or array itself; empty at the top
        QSet<QString> keys; // an object's keys so far
        int index = 0;      // an array's current element
        QString pendingKey; // an object's key whose value comes next
    };
    const auto childPath = [](const Level &level) {
        if (level.isObject)
            return level.path.isEmpty() ? level.pendingKey
                                        : level.path + QLatin1Char('.') + level.pendingKey;
        return level.path + QStringLiteral("[%1]").arg(level.index);
    };
    std::vector<Level> levels;
    bool expectKey = false;
    for (int at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            const int start = at + 1;
            for (++at; at < text.size() && text[at] != '"'; ++at)
                if (text[at] == '\\')
                    ++at;
            if (!expectKey || levels.empty() || !levels.back().isObject)
                continue;
            const QByteArray raw = text.mid(start, at - start);
            // Escapes are decoded as the parser decodes them: "mo\u0064el" is "model".
            const QString key =
                raw.contains('\\')
                    ? QJsonDocument::fromJson("[\"" + raw + "\"]").array().at(0).toString()
                    : QString::fromUtf8(raw);
            Level &object = levels.back();
            object.pendingKey = key;
            if (object.keys.contains(key))
                return childPath(object);
            object.keys.insert(key);
            expectKey = false;
        } else if (c == '{' || c == '[') {
            const QString path = levels.empty() ? QString() : childPath(levels.back());
            levels.push_back({c == '{', path, {}, 0, {}});
            expectKey = c == '{';
        } else if (c == '}' || c == ']') {
            if (!levels.empty())
                levels.pop_back();
            expectKey = false;
        } else if (c == ',' && !levels.empty()) {
            if (levels.back().isObject)
                expectKey = true;
            else
                ++levels.back().index;
        }
    }
    return QString();
}

} // namespace

const char *Design::modelName() const
{
    return isKnownModel(modelCode) ? kArrayModels[modelCode].name : "";
}

QString designValueProblem(const Design &design)
{
    const struct
    {
        const char *key;
        double value, lowest, highest;
    } ranges[] = {
        {"focalMin", design.focalMin, 0, 100},
        {"focalMax", design.focalMax, 0, 100},
        {"balance", design.balance, -1, 1},
        {"columnHeight", design.columnHeight, kMinColumnHeight, kMaxColumnHeight},
        {"mountingHeight", design.mountingHeight, kMinMountingHeight, kMaxMountingHeight},
        {"listeningHeight", design.listeningHeight, kMinListeningHeight, kMaxListeningHeight},
    };
    for (const auto &range : ranges)
        if (!(range.value >= range.lowest && range.value <= range.highest))
            return QStringLiteral("%1 must lie between %2 and %3, not %4")
                .arg(quoted(QLatin1String(range.key)), shortestNumber(range.lowest),
                     shortestNumber(range.highest), shortestNumber(range.value));
    if (design.hasAudience) {
        AudienceZone zone;
        zone.nearMetres = design.audience.nearDistance;
        zone.farMetres = design.audience.farDistance;
        zone.listeningHeight = design.listeningHeight;
        zone.farListeningHeight = design.audience.farListeningHeight;
        zone.mountingHeight = design.mountingHeight;
        const std::string problem = audienceZoneProblem(zone);
        if (!problem.empty())
            return QStringLiteral("\"audience\": ") + QString::fromStdString(problem);
    }
    return QString();
}

QString designAdjustment(const char *key, double requested, double accepted)
{
    return QStringLiteral("%1 %2 adjusted to %3")
        .arg(QLatin1String(key), shortestNumber(requested), shortestNumber(accepted));
}

namespace {

bool sameRoom(const Room &a, const Room &b)
{
    return a.length == b.length && a.width == b.width && a.height == b.height &&
           a.reverberationSeconds == b.reverberationSeconds && a.hasNoise == b.hasNoise &&
           (!a.hasNoise || a.noiseDb == b.noiseDb) && a.speechLevelDbA == b.speechLevelDbA;
}

} // namespace

bool sameDesignValues(const Design &a, const Design &b)
{
    const bool sameZone =
        a.hasAudience == b.hasAudience &&
        (!a.hasAudience || (a.audience.nearDistance == b.audience.nearDistance &&
                            a.audience.farDistance == b.audience.farDistance &&
                            a.audience.farListeningHeight == b.audience.farListeningHeight));
    const bool sameFit = a.hasRoom == b.hasRoom && (!a.hasRoom || sameRoom(a.room, b.room)) &&
                         a.objective == b.objective && a.maxSpillDb == b.maxSpillDb;
    return sameZone && sameFit && a.modelCode == b.modelCode && a.focalMin == b.focalMin &&
           a.focalMax == b.focalMax && a.balance == b.balance && a.columnHeight == b.columnHeight &&
           a.mountingHeight == b.mountingHeight && a.listeningHeight == b.listeningHeight;
}

Design designOf(const Velarix &controller, Design extras)
{
    Design design = std::move(extras);
    design.modelCode = static_cast<int>(&controller.model() - kArrayModels);
    design.focalMin = controller.focalRangeMin();
    design.focalMax = controller.focalRangeMax();
    design.balance = controller.balance();
    design.columnHeight = controller.height();
    return design;
}

QByteArray designToJson(const Design &design, const QString &writtenBy)
{
    QByteArray text;
    text += "{\n";
    text += "    \"format\": " + jsonString(QLatin1String(kDesignFormat)) + ",\n";
    text += "    \"version\": " + QByteArray::number(kDesignVersion) + ",\n";
    text += "    \"writtenBy\": " + jsonString(writtenBy) + ",\n";
    text += "    \"model\": " + jsonString(QLatin1String(design.modelName())) + ",\n";
    text += "    \"focalMin\": " + jsonNumber(design.focalMin) + ",\n";
    text += "    \"focalMax\": " + jsonNumber(design.focalMax) + ",\n";
    text += "    \"balance\": " + jsonNumber(design.balance) + ",\n";
    text += "    \"columnHeight\": " + jsonNumber(design.columnHeight) + ",\n";
    text += "    \"mountingHeight\": " + jsonNumber(design.mountingHeight) + ",\n";
    text += "    \"listeningHeight\": " + jsonNumber(design.listeningHeight);
    if (design.hasAudience) {
        text += ",\n    \"audience\": {\n";
        text += "        \"near\": " + jsonNumber(design.audience.nearDistance) + ",\n";
        text += "        \"far\": " + jsonNumber(design.audience.farDistance) + ",\n";
        text +=
            "        \"farListeningHeight\": " + jsonNumber(design.audience.farListeningHeight) +
            "\n";
        text += "    }";
    }
    if (design.hasNotes)
        text += ",\n    \"notes\": " + jsonString(design.notes);
    text += "\n}\n";
    return text;
}

bool designFromJson(const QByteArray &text, Design *design, QString *error)
{
    QString problem;
    const QString repeated = repeatedKey(text);
    QJsonParseError parseError{};
    const QJsonDocument document =
        repeated.isEmpty() ? QJsonDocument::fromJson(text, &parseError) : QJsonDocument();
    if (!repeated.isEmpty()) {
        problem = QStringLiteral("key %1 appears twice").arg(shownText(repeated));
    } else if (parseError.error != QJsonParseError::NoError) {
        problem = QStringLiteral("not JSON: %1 at offset %2")
                      .arg(parseError.errorString())
                      .arg(parseError.offset);
    } else if (!document.isObject()) {
        problem = QStringLiteral("not a design: the document is not a JSON object");
    } else {
        const QJsonObject object = document.object();
        Design read;
        bool hasWrittenBy = false; // informative only: a design without it is still complete
        const bool ok =
            checkIdentity(object, &problem) &&
            readOptionalText(object, "writtenBy", &hasWrittenBy, &read.writtenBy, &problem) &&
            readModel(object, &read.modelCode, &problem) &&
            readNumber(object, "focalMin", QStringLiteral("focalMin"), &read.focalMin, &problem) &&
            readNumber(object, "focalMax", QStringLiteral("focalMax"), &read.focalMax, &problem) &&
            readNumber(object, "balance", QStringLiteral("balance"), &read.balance, &problem) &&
            readNumber(object, "columnHeight", QStringLiteral("columnHeight"), &read.columnHeight,
                       &problem) &&
            readNumber(object, "mountingHeight", QStringLiteral("mountingHeight"),
                       &read.mountingHeight, &problem) &&
            readNumber(object, "listeningHeight", QStringLiteral("listeningHeight"),
                       &read.listeningHeight, &problem) &&
            readAudience(object, &read, &problem) &&
            readOptionalText(object, "notes", &read.hasNotes, &read.notes, &problem);
        if (ok) {
            *design = read;
            return true;
        }
    }
    if (error)
        *error = problem;
    return false;
}

QString nonFiniteDesignValue(const Design &design)
{
    const struct
    {
        const char *key;
        double value;
        bool present;
    } values[] = {
        {"focalMin", design.focalMin, true},
        {"focalMax", design.focalMax, true},
        {"balance", design.balance, true},
        {"columnHeight", design.columnHeight, true},
        {"mountingHeight", design.mountingHeight, true},
        {"listeningHeight", design.listeningHeight, true},
        {"audience.near", design.audience.nearDistance, design.hasAudience},
        {"audience.far", design.audience.farDistance, design.hasAudience},
        {"audience.farListeningHeight", design.audience.farListeningHeight, design.hasAudience},
    };
    for (const auto &entry : values)
        if (entry.present && !std::isfinite(entry.value))
            return QLatin1String(entry.key);
    return QString();
}

QStringList applyDesign(const Design &design, Velarix &controller)
{
    controller.updateModel(design.modelCode);

    const struct
    {
        const char *key;
        double requested;
        double (Velarix::*update)(double);
    } steps[] = {
        {"focalMin", design.focalMin, &Velarix::updateFocalMin},
        {"focalMax", design.focalMax, &Velarix::updateFocalMax},
        {"balance", design.balance, &Velarix::updateSpatialBalance},
        {"columnHeight", design.columnHeight, &Velarix::updateColumnHeight},
    };
    QStringList adjustments;
    for (const auto &step : steps) {
        const double accepted = (controller.*step.update)(step.requested);
        if (accepted != step.requested)
            adjustments << designAdjustment(step.key, step.requested, accepted);
    }
    return adjustments;
}

bool writeDesignFile(const QString &path, const Design &design, const QString &writtenBy,
                     QString *reason)
{
    QString problem;
    const QString nonFinite = nonFiniteDesignValue(design);
    if (!isKnownModel(design.modelCode))
        problem = QStringLiteral("no model has the code %1").arg(design.modelCode);
    else if (!nonFinite.isEmpty())
        problem = quoted(nonFinite) + QStringLiteral(" is not a finite number");
    else
        return writeWholeFile(path, designToJson(design, writtenBy), reason);
    if (reason)
        *reason = problem;
    return false;
}

bool readDesignFile(const QString &path, Design *design, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read: %1").arg(file.errorString());
        return false;
    }
    // One byte more than allowed tells a file at the limit from a larger one, whatever size
    // the file system reports (none for a pipe).
    const QByteArray text = file.read(kMaxDesignFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("cannot read: %1").arg(file.errorString());
        return false;
    }
    if (text.size() > kMaxDesignFileSize) {
        if (error)
            *error = QStringLiteral("larger than 1 MiB: not a design");
        return false;
    }
    Design read;
    if (!designFromJson(text, &read, error))
        return false;
    const QString problem = designValueProblem(read);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    *design = read;
    return true;
}
