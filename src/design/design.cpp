/*
 * Reads and writes a design: the array model, focal range, balance, column, mounting and listening
 * heights, with an optional audience zone, room, fit objective, spill limit and notes, as a JSON
 * file. Writing builds the text by hand in a fixed key order with the shortest exact numbers, and
 * picks version 1 unless a room, an objective other than spread or a spill limit needs version 2.
 * Reading first scans the raw text for repeated keys, then lets Qt parse it and reads each field
 * in a fixed order, stopping at the first problem. readDesignFile adds a size limit and the range
 * checks of designValueProblem; designOf and applyDesign carry values between a design and the
 * controller.
 */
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
#include <optional>
#include <vector>

namespace {

bool isKnownModel(int code)
{
    // Guards every index into kArrayModels: modelName, the room check and writeDesignFile rely on
    // it.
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
    // JSON has no infinity or NaN, so such a value is written as null, which readNumber would
    // refuse on reading back.
    return std::isfinite(value) ? shortestNumber(value).toLatin1() : QByteArrayLiteral("null");
}

// A text as a JSON string, quotes and escapes included, exactly as Qt's JSON writer does it.
QByteArray jsonString(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // For the text a"b Qt writes ["a\"b"], and dropping the first and last byte leaves "a\"b".
    return array.mid(1, array.size() - 2); // drop the array's brackets
}

// A text from the file as a message shows it: quoted and escaped as in JSON, so that it stays on
// one line, and cut short when it is long.
QString shownText(const QString &text)
{
    constexpr int kShownLength = 40;
    // A 50-character text shows its first 40 characters followed by "..." inside the quotes.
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
    // Undefined means the key is absent; a key present with null or a text falls through to the
    // next check instead.
    if (found.isUndefined()) {
        *problem = quoted(shownKey) + QStringLiteral(" is missing");
        return false;
    }
    if (!found.isDouble()) {
        *problem = quoted(shownKey) + QStringLiteral(" must be a number");
        return false;
    }
    // Any number that does not come back finite is refused here, so a read value is always finite.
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
    // When the key is absent, *value keeps whatever it held before.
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
bool checkIdentity(const QJsonObject &object, int *versionRead, QString *problem)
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
    // An exact, case-sensitive match with the format name; anything else names the found text,
    // shortened by shownText.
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
    // Only a whole number above kDesignVersion counts as newer; a value such as 1.5 falls to the
    // next check and is reported as invalid.
    if (std::isfinite(number) && number == std::floor(number) && number > kDesignVersion) {
        *problem = QStringLiteral("version %1 is newer than this program reads (%2)")
                       .arg(shortestNumber(number))
                       .arg(kDesignVersion);
        return false;
    }
    if (number != 1 && number != kDesignVersion) { // both read; 1 knew no room
        *problem =
            QStringLiteral("version %1 is not a valid design version").arg(shortestNumber(number));
        return false;
    }
    *versionRead = static_cast<int>(number);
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
    // Set even when the read fails, which is harmless: designFromJson copies the design out only
    // when every read succeeds.
    design->hasAudience = !audience.isUndefined();
    if (!design->hasAudience)
        return true;
    if (!audience.isObject()) {
        *problem = QStringLiteral("\"audience\" must be an object");
        return false;
    }
    const QJsonObject zone = audience.toObject();
    // The && stops at the first missing or bad key, so the problem always names the earliest one
    // in this order.
    return readNumber(zone, "near", QStringLiteral("audience.near"), &design->audience.nearDistance,
                      problem) &&
           readNumber(zone, "far", QStringLiteral("audience.far"), &design->audience.farDistance,
                      problem) &&
           readNumber(zone, "farListeningHeight", QStringLiteral("audience.farListeningHeight"),
                      &design->audience.farListeningHeight, problem);
}

// Seven octave values, 125 Hz to 8 kHz: a list of exactly seven numbers.
bool readOctaves(const QJsonValue &found, OctaveValues *values)
{
    // The list must hold exactly kOctaveCount entries, each a number; on failure *values may be
    // partly written.
    if (!found.isArray() || found.toArray().size() != kOctaveCount)
        return false;
    const QJsonArray list = found.toArray();
    for (int k = 0; k < kOctaveCount; ++k) {
        if (!list.at(k).isDouble())
            return false;
        (*values)[static_cast<std::size_t>(k)] = list.at(k).toDouble();
    }
    return true;
}

bool readRoom(const QJsonObject &object, Design *design, QString *problem)
{
    const QJsonValue found = object.value(QLatin1String("room"));
    design->hasRoom = !found.isUndefined();
    if (!design->hasRoom)
        return true;
    if (!found.isObject()) {
        *problem = QStringLiteral("\"room\" must be an object");
        return false;
    }
    const QJsonObject room = found.toObject();
    Room &read = design->room;
    // The three dimensions are read first, so a missing length is reported before anything about
    // reverberation.
    if (!readNumber(room, "length", QStringLiteral("room.length"), &read.length, problem) ||
        !readNumber(room, "width", QStringLiteral("room.width"), &read.width, problem) ||
        !readNumber(room, "height", QStringLiteral("room.height"), &read.height, problem))
        return false;
    const QJsonValue reverberation = room.value(QLatin1String("reverberation"));
    // Checked apart from readOctaves so that an absent key and a wrong list get different
    // messages.
    if (reverberation.isUndefined()) {
        *problem = QStringLiteral("\"room.reverberation\" is missing");
        return false;
    }
    if (!readOctaves(reverberation, &read.reverberationSeconds)) {
        *problem = QStringLiteral("\"room.reverberation\" must hold seven numbers");
        return false;
    }
    const QJsonValue noise = room.value(QLatin1String("noise"));
    if (noise.isUndefined()) {
        *problem = QStringLiteral("\"room.noise\" is missing");
        return false;
    }
    // null is the written form of a room without noise; noiseDb is zeroed so such a room holds no
    // leftover octave values.
    read.hasNoise = !noise.isNull();
    read.noiseDb = OctaveValues{};
    if (read.hasNoise && !readOctaves(noise, &read.noiseDb)) {
        *problem = QStringLiteral("\"room.noise\" must be null or seven numbers");
        return false;
    }
    return readNumber(room, "speechLevel", QStringLiteral("room.speechLevel"), &read.speechLevelDbA,
                      problem);
}

// The words of the fit's objective, as the command line's --objective takes them.
const char *objectiveName(FitObjective objective)
{
    return objective == FitObjective::sti ? "sti" : "spread";
}

// The fit's objective and spill limit: both mean something only for a room's STI.
bool readFit(const QJsonObject &object, Design *design, QString *problem)
{
    const QJsonValue objective = object.value(QLatin1String("fitObjective"));
    if (objective.isUndefined()) {
        *problem = QStringLiteral("\"fitObjective\" is missing");
        return false;
    }
    // A value that is not a text becomes empty and matches neither word, so it gets the same
    // message as an unknown word.
    const QString name = objective.toString(); // empty when it is not a text
    if (name != QLatin1String("spread") && name != QLatin1String("sti")) {
        *problem = QStringLiteral("\"fitObjective\" must be \"spread\" or \"sti\"");
        return false;
    }
    design->objective = name == QLatin1String("sti") ? FitObjective::sti : FitObjective::spread;
    // Depends on readRoom having run first: designFromJson calls readFit only after readRoom, so
    // hasRoom is already known.
    if (design->objective == FitObjective::sti && !design->hasRoom) {
        *problem = QStringLiteral("\"fitObjective\": \"sti\" needs a \"room\"");
        return false;
    }
    // Without the key, maxSpillDb keeps the value the Design already held.
    if (object.value(QLatin1String("maxSpill")).isUndefined())
        return true;
    // readNumber refuses non-finite numbers, so the file can express no limit only by leaving
    // maxSpill out.
    if (!readNumber(object, "maxSpill", QStringLiteral("maxSpill"), &design->maxSpillDb, problem))
        return false;
    if (!design->hasRoom) {
        *problem = QStringLiteral("\"maxSpill\" needs a \"room\"");
        return false;
    }
    return true;
}

// Whether the design limits the spill (infinity: no limit).
bool hasSpillLimit(const Design &design)
{
    return design.maxSpillDb != std::numeric_limits<double>::infinity();
}

// Whether a design needs version 2 of the file: a room, an objective or a spill limit. Any other
// design is written as version 1, which programs before rooms read as well.
bool needsVersion2(const Design &design)
{
    // A design with an audience zone but no room, the spread objective and no spill limit is
    // written as version 1.
    return design.hasRoom || design.objective != FitObjective::spread || hasSpillLimit(design);
}

QByteArray jsonOctaves(const OctaveValues &values)
{
    QByteArray text = "[";
    for (std::size_t k = 0; k < values.size(); ++k)
        text += (k ? ", " : "") + jsonNumber(values[k]);
    return text + "]";
}

// The first key that appears twice in one object of a JSON text, as its path from the top
// ("model", "audience.near", "list[2].name", or "" for the empty key at the top); nothing when
// every key is unique. Qt's parser keeps
// one of the two values without a word, so a design with a key twice could mean either: it is
// refused rather than guessed. The text is scanned before Qt parses it (Qt 5.15 loses the memory
// of the value it drops when that is an object or a list); any text is scanned safely, and a text
// that is not JSON at all is left to the parser to name, unless it repeats a key on the way.
std::optional<QString> repeatedKey(const QByteArray &text)
{
    // One open object or array on the way down from the top.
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
    // Characters other than quotes, brackets and commas are ignored, so numbers, literals and
    // whitespace never change the state.
    for (int at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            const int start = at + 1;
            // A backslash skips the character after it, so an escaped quote does not end the
            // string; strings are skipped whole, so brackets or commas inside them are never
            // counted.
            for (++at; at < text.size() && text[at] != '"'; ++at)
                if (text[at] == '\\')
                    ++at;
            // Only a string where an object expects a key is treated as one; strings in value
            // positions, or inside arrays, are skipped.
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
            // For {"audience": {"near": 1, "near": 2}} this returns "audience.near".
            if (object.keys.contains(key))
                return childPath(object);
            object.keys.insert(key);
            expectKey = false;
        } else if (c == '{' || c == '[') {
            // The new level's path is taken from its parent's pending key or current index: the
            // second object of a list under "list" is "list[1]".
            const QString path = levels.empty() ? QString() : childPath(levels.back());
            levels.push_back({c == '{', path, {}, 0, {}});
            expectKey = c == '{';
        } else if (c == '}' || c == ']') {
            // A stray closing bracket at the top is ignored instead of popping an empty stack.
            if (!levels.empty())
                levels.pop_back();
            expectKey = false;
        } else if (c == ',' && !levels.empty()) {
            // In an object a comma means a key comes next; in an array it moves to the next
            // element's index.
            if (levels.back().isObject)
                expectKey = true;
            else
                ++levels.back().index;
        }
    }
    return std::nullopt;
}

QString outsideRange(const QString &key, double lowest, double highest, double value)
{
    return QStringLiteral("%1 must lie between %2 and %3, not %4")
        .arg(quoted(key), shortestNumber(lowest), shortestNumber(highest), shortestNumber(value));
}

AudienceZone designZone(const Design &design)
{
    AudienceZone zone;
    zone.nearMetres = design.audience.nearDistance;
    zone.farMetres = design.audience.farDistance;
    zone.listeningHeight = design.listeningHeight;
    zone.farListeningHeight = design.audience.farListeningHeight;
    zone.mountingHeight = design.mountingHeight;
    return zone;
}

bool sameRoom(const Room &a, const Room &b)
{
    // Doubles are compared exactly, and noise values only when both rooms have noise.
    return a.length == b.length && a.width == b.width && a.height == b.height &&
           a.reverberationSeconds == b.reverberationSeconds && a.hasNoise == b.hasNoise &&
           (!a.hasNoise || a.noiseDb == b.noiseDb) && a.speechLevelDbA == b.speechLevelDbA;
}

// A room's values with the keys of the file, a list's values by their index.
struct RoomValue
{
    QString key;
    double value, lowest, highest;
};

// The order of this list decides which value a range or finiteness check reports first.
std::vector<RoomValue> roomValues(const Room &room)
{
    std::vector<RoomValue> values{
        {QStringLiteral("room.length"), room.length, kMinRoomLength, kMaxRoomLength},
        {QStringLiteral("room.width"), room.width, kMinRoomLength, kMaxRoomLength},
        {QStringLiteral("room.height"), room.height, kMinRoomHeight, kMaxRoomHeight},
    };
    // Each octave gets its own key, from room.reverberation[0] to room.reverberation[6].
    for (std::size_t k = 0; k < kOctaveCount; ++k)
        values.push_back({QStringLiteral("room.reverberation[%1]").arg(k),
                          room.reverberationSeconds[k], kMinReverberationTime,
                          kMaxReverberationTime});
    if (room.hasNoise)
        for (std::size_t k = 0; k < kOctaveCount; ++k)
            values.push_back({QStringLiteral("room.noise[%1]").arg(k), room.noiseDb[k],
                              kMinNoiseLevel, kMaxNoiseLevel});
    values.push_back({QStringLiteral("room.speechLevel"), room.speechLevelDbA, kMinSpeechLevel,
                      kMaxSpeechLevel});
    return values;
}

QString nonFiniteRoomValue(const Room &room)
{
    for (const RoomValue &entry : roomValues(room))
        if (!std::isfinite(entry.value))
            return entry.key;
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
    // Written as a negated test so that NaN, which fails every comparison, is reported as outside
    // the range too.
    for (const auto &range : ranges)
        if (!(range.value >= range.lowest && range.value <= range.highest))
            return outsideRange(QLatin1String(range.key), range.lowest, range.highest, range.value);
    if (design.hasAudience) {
        const std::string problem = audienceZoneProblem(designZone(design));
        if (!problem.empty())
            return QStringLiteral("\"audience\": ") + QString::fromStdString(problem);
    }
    if (design.hasRoom) {
        for (const RoomValue &range : roomValues(design.room))
            if (!(range.value >= range.lowest && range.value <= range.highest))
                return outsideRange(range.key, range.lowest, range.highest, range.value);
        // The zone, the ears and the column inside the room, and reverberation it can have:
        // the verdict the window's Room group gives.
        if (design.hasAudience && isKnownModel(design.modelCode)) {
            const std::string problem = roomProblem(design.room, designZone(design),
                                                    coverageColumn(kArrayModels[design.modelCode]));
            if (!problem.empty())
                return QStringLiteral("\"room\": ") + QString::fromStdString(problem);
        }
    }
    return QString();
}

QString designAdjustment(const char *key, double requested, double accepted)
{
    return QStringLiteral("%1 %2 adjusted to %3")
        .arg(QLatin1String(key), shortestNumber(requested), shortestNumber(accepted));
}

bool sameDesignValues(const Design &a, const Design &b)
{
    // Audience values are compared only when both designs have an audience; writtenBy and the
    // notes are never compared.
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
    // extras supplies everything the controller does not hold; the model and the four controller
    // values below overwrite their fields.
    Design design = std::move(extras);
    // The code is the index of the controller's model within kArrayModels, which holds only when
    // model() refers to an element of that array.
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
    // The version is decided once, and also decides below whether fitObjective is written.
    const bool version2 = needsVersion2(design);
    text += "    \"version\": " + QByteArray::number(version2 ? 2 : 1) + ",\n";
    text += "    \"writtenBy\": " + jsonString(writtenBy) + ",\n";
    text += "    \"model\": " + jsonString(QLatin1String(design.modelName())) + ",\n";
    text += "    \"focalMin\": " + jsonNumber(design.focalMin) + ",\n";
    text += "    \"focalMax\": " + jsonNumber(design.focalMax) + ",\n";
    text += "    \"balance\": " + jsonNumber(design.balance) + ",\n";
    text += "    \"columnHeight\": " + jsonNumber(design.columnHeight) + ",\n";
    text += "    \"mountingHeight\": " + jsonNumber(design.mountingHeight) + ",\n";
    // No comma after this line: each optional block starts with ",\n", so the last member never
    // has a trailing comma.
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
    if (design.hasRoom) {
        const Room &room = design.room;
        text += ",\n    \"room\": {\n";
        text += "        \"length\": " + jsonNumber(room.length) + ",\n";
        text += "        \"width\": " + jsonNumber(room.width) + ",\n";
        text += "        \"height\": " + jsonNumber(room.height) + ",\n";
        text += "        \"reverberation\": " + jsonOctaves(room.reverberationSeconds) + ",\n";
        text += "        \"noise\": " +
                (room.hasNoise ? jsonOctaves(room.noiseDb) : QByteArrayLiteral("null")) + ",\n";
        text += "        \"speechLevel\": " + jsonNumber(room.speechLevelDbA) + "\n";
        text += "    }";
    }
    // fitObjective is present exactly in version 2 files, matching readFit, which requires it
    // there.
    if (version2)
        text += ",\n    \"fitObjective\": \"" + QByteArray(objectiveName(design.objective)) + '"';
    if (hasSpillLimit(design))
        text += ",\n    \"maxSpill\": " + jsonNumber(design.maxSpillDb);
    if (design.hasNotes)
        text += ",\n    \"notes\": " + jsonString(design.notes);
    text += "\n}\n";
    return text;
}

bool designFromJson(const QByteArray &text, Design *design, QString *error)
{
    QString problem;
    // The repeated-key scan runs first; when it finds one, the text is not parsed at all and that
    // key is reported.
    const std::optional<QString> repeated = repeatedKey(text);
    QJsonParseError parseError{};
    const QJsonDocument document =
        repeated ? QJsonDocument() : QJsonDocument::fromJson(text, &parseError);
    if (repeated) {
        problem = QStringLiteral("key %1 appears twice").arg(shownText(*repeated));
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
        int version = 0;
        // Version 1 knew no room: such a key there is one of a later program's, ignored.
        const bool ok =
            checkIdentity(object, &version, &problem) &&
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
            (version < 2 ||
             (readRoom(object, &read, &problem) && readFit(object, &read, &problem))) &&
            readOptionalText(object, "notes", &read.hasNotes, &read.notes, &problem);
        // *design changes only on success; on any failure it keeps its old value.
        if (ok) {
            *design = read;
            return true;
        }
    }
    // error may be null when the caller needs only the verdict.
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
    // Audience values are checked only when the design has an audience.
    for (const auto &entry : values)
        if (entry.present && !std::isfinite(entry.value))
            return QLatin1String(entry.key);
    if (design.hasRoom) {
        const QString problem = nonFiniteRoomValue(design.room);
        if (!problem.isEmpty())
            return problem;
    }
    // Infinity is no limit; any other value that is not finite is none that can be written.
    if (hasSpillLimit(design) && !std::isfinite(design.maxSpillDb))
        return QStringLiteral("maxSpill");
    return QString();
}

QStringList applyDesign(const Design &design, Velarix &controller)
{
    // The model is set first; then the four values are applied in the table's order, and the
    // mounting and listening heights stay with the design.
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
        // Compared exactly: if the controller returns 100 for a requested focalMin of 120, the
        // message is "focalMin 120 adjusted to 100".
        if (accepted != step.requested)
            adjustments << designAdjustment(step.key, step.requested, accepted);
    }
    return adjustments;
}

bool writeDesignFile(const QString &path, const Design &design, const QString &writtenBy,
                     QString *reason)
{
    QString problem;
    // Checked before writing, because a non-finite value would be written as null and the file
    // could not be read back.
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
    // A file that parses can still hold values out of range; those are refused here before *design
    // changes.
    const QString problem = designValueProblem(read);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    *design = read;
    return true;
}
