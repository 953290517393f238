// Fuzz target: any bytes read as a design, by the one reader that the window's Open… and the
// command line's --design share.
//
// The outcome is one of two. A refusal: one line that says what is wrong, and the design given to
// the reader left as it was. Or a design that holds together: a catalogue model and finite
// values, each known value exactly as the document has it, written back to a document that reads
// back to the same design and writes again to the same bytes, and applied through the
// controller's operations as the window applies it, with one line for each value the controller
// did not take as it was.
#include "controller/velarix.h"
#include "core/steering.h"
#include "design/design.h"
#include "exportchecks.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstring>

namespace {

void discardMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

bool sameNumber(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0; // -0 and 0 apart
}

bool sameOctaves(const OctaveValues &a, const OctaveValues &b)
{
    for (std::size_t k = 0; k < a.size(); ++k)
        if (!sameNumber(a[k], b[k]))
            return false;
    return true;
}

bool sameRoom(const Room &a, const Room &b)
{
    return sameNumber(a.length, b.length) && sameNumber(a.width, b.width) &&
           sameNumber(a.height, b.height) &&
           sameOctaves(a.reverberationSeconds, b.reverberationSeconds) &&
           a.hasNoise == b.hasNoise && sameOctaves(a.noiseDb, b.noiseDb) &&
           sameNumber(a.speechLevelDbA, b.speechLevelDbA);
}

bool sameDesign(const Design &a, const Design &b)
{
    return a.modelCode == b.modelCode && sameNumber(a.focalMin, b.focalMin) &&
           sameNumber(a.focalMax, b.focalMax) && sameNumber(a.balance, b.balance) &&
           sameNumber(a.columnHeight, b.columnHeight) &&
           sameNumber(a.mountingHeight, b.mountingHeight) &&
           sameNumber(a.listeningHeight, b.listeningHeight) && a.hasAudience == b.hasAudience &&
           sameNumber(a.audience.nearDistance, b.audience.nearDistance) &&
           sameNumber(a.audience.farDistance, b.audience.farDistance) &&
           sameNumber(a.audience.farListeningHeight, b.audience.farListeningHeight) &&
           a.hasNotes == b.hasNotes && a.notes == b.notes && a.writtenBy == b.writtenBy &&
           a.hasRoom == b.hasRoom && sameRoom(a.room, b.room) && a.objective == b.objective &&
           sameNumber(a.maxSpillDb, b.maxSpillDb);
}

// The known keys of the document hold exactly the values the design read.
void checkValuesAsWritten(const QByteArray &text, const Design &design)
{
    const QJsonObject object = QJsonDocument::fromJson(text).object();
    const struct
    {
        const char *key;
        double value;
    } numbers[] = {
        {"focalMin", design.focalMin},
        {"focalMax", design.focalMax},
        {"balance", design.balance},
        {"columnHeight", design.columnHeight},
        {"mountingHeight", design.mountingHeight},
        {"listeningHeight", design.listeningHeight},
    };
    for (const auto &number : numbers)
        FUZZ_REQUIRE(object.value(QLatin1String(number.key)).toDouble() == number.value);
    FUZZ_REQUIRE(object.value(QLatin1String("model")).toString() ==
                 QLatin1String(design.modelName()));
    FUZZ_REQUIRE(object.contains(QLatin1String("audience")) == design.hasAudience);
    if (design.hasAudience) {
        const QJsonObject zone = object.value(QLatin1String("audience")).toObject();
        FUZZ_REQUIRE(zone.value(QLatin1String("near")).toDouble() == design.audience.nearDistance &&
                     zone.value(QLatin1String("far")).toDouble() == design.audience.farDistance &&
                     zone.value(QLatin1String("farListeningHeight")).toDouble() ==
                         design.audience.farListeningHeight);
    }
    FUZZ_REQUIRE(object.contains(QLatin1String("notes")) == design.hasNotes);
    FUZZ_REQUIRE(object.value(QLatin1String("notes")).toString() == design.notes);
    FUZZ_REQUIRE(object.value(QLatin1String("writtenBy")).toString() == design.writtenBy);
}

// Applied as the window applies it: the controller holds what it accepts of each value, and says
// so, one line each, for each value it did not take as it was.
void checkApplied(const Design &design)
{
    Velarix controller;
    const QStringList adjustments = applyDesign(design, controller);
    FUZZ_REQUIRE(&controller.model() == &kArrayModels[design.modelCode]);
    const double accepted[] = {acceptedFocalMin(design.focalMin), acceptedFocalMax(design.focalMax),
                               roundedToHundredths(design.balance),
                               roundedToHundredths(design.columnHeight)};
    const double held[] = {controller.focalRangeMin(), controller.focalRangeMax(),
                           controller.balance(), controller.height()};
    const double requested[] = {design.focalMin, design.focalMax, design.balance,
                                design.columnHeight};
    // In the order the values are set, in the words the command line uses too.
    const char *const keys[] = {"focalMin", "focalMax", "balance", "columnHeight"};
    QStringList expected;
    for (int i = 0; i < 4; ++i) {
        FUZZ_REQUIRE(held[i] == accepted[i]);
        if (held[i] != requested[i])
            expected << designAdjustment(keys[i], requested[i], held[i]);
    }
    FUZZ_REQUIRE(adjustments == expected);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(&discardMessage);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > std::size_t(kMaxDesignFileSize))
        return 0; // the file reader refuses it before the text is read
    const QByteArray text(reinterpret_cast<const char *>(data), static_cast<int>(size));

    Design design;
    design.notes = QStringLiteral("as it was");
    const Design before = design;
    QString error;
    if (!designFromJson(text, &design, &error)) {
        FUZZ_REQUIRE(!error.isEmpty() && !error.contains(QLatin1Char('\n')) &&
                     !error.contains(QLatin1Char('\r')));
        FUZZ_REQUIRE(sameDesign(design, before));
        return 0;
    }
    FUZZ_REQUIRE(error.isEmpty());
    FUZZ_REQUIRE(design.modelCode >= 0 && design.modelCode < kModelCount);
    FUZZ_REQUIRE(nonFiniteDesignValue(design).isEmpty());
    checkValuesAsWritten(text, design);

    // Written back: the same design, and the same bytes once more.
    const QByteArray written = designToJson(design, design.writtenBy);
    Design reread;
    FUZZ_REQUIRE(designFromJson(written, &reread, &error));
    FUZZ_REQUIRE(sameDesign(reread, design));
    FUZZ_REQUIRE(designToJson(reread, reread.writtenBy) == written);

    checkApplied(design);
    return 0;
}
