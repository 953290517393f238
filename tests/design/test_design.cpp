// Design files: the written document, reading it back, refusing what is not a design, and
// applying a design to a controller through the operations the window calls.
#include "controller/velarix.h"
#include "design/design.h"
#include "export/exportfile.h"
#include "export/wholefile.h"
#include "export/writers.h"
#include "logcapture.h"
#include "roomdesigns.h"
#include "testfiles.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The writer's name goes into "writtenBy", and roundTripThroughAFile expects to read back exactly
// this text.
const QString kWrittenBy = QStringLiteral("velarix-rividaze-zuzu 1.0");

// A design with every part, the example of the file format.
Design stageLeft()
{
    // Every optional part is present, so the documents written from it contain each key once.
    Design design;
    design.modelCode = 4; // KR470T
    design.focalMin = 10;
    design.focalMax = 80;
    design.balance = -0.25;
    design.columnHeight = 2.3;
    design.mountingHeight = 2.5;
    design.listeningHeight = 1.2;
    design.hasAudience = true;
    design.audience = {3, 25, 1.2};
    design.hasNotes = true;
    design.notes = QStringLiteral("Stage left");
    return design;
}

// A valid document written by hand, with `replace` swapped for `with` when given.
QByteArray document(const char *replace = nullptr, const char *with = nullptr)
{
    // The hand-written text differs from designToJson's layout and names another writer, so the
    // reader is tested on input it did not write itself.
    QByteArray text = R"({"format": "velarix-design", "version": 1, "writtenBy": "someone 2.0",
        "model": "KR470T", "focalMin": 10, "focalMax": 80, "balance": -0.25,
        "columnHeight": 2.3, "mountingHeight": 2.5, "listeningHeight": 1.2,
        "audience": {"near": 3, "far": 25, "farListeningHeight": 1.2}, "notes": "Stage left"})";
    // Only the first occurrence is replaced: document("2.3", "null") changes columnHeight because
    // no earlier text contains "2.3".
    if (replace) {
        const int at = text.indexOf(replace);
        // qFatal ends the whole run, so a pattern mistyped in a data row cannot quietly test the
        // unchanged document.
        if (at < 0)
            qFatal("no %s in the document", replace);
        text.replace(at, static_cast<int>(qstrlen(replace)), with);
    }
    return text;
}

QByteArray exportOf(const Velarix &controller, ExportFormat format)
{
    // When the export does not fit, a marker text is returned instead, so the comparisons below
    // fail visibly and do not compare empty buffers; otherwise the text is taken up to its first
    // zero byte.
    std::vector<char> buffer(kFileContentSize);
    if (!fillExportText(controller.exportSubject(), format, buffer.data(), buffer.size()))
        return QByteArray("<did not fit>");
    return QByteArray(buffer.data());
}

// QCOMPARE returns only from this helper on failure, but the failure is still recorded against the
// calling test; audience and notes are compared only when the expected design has them.
void compareDesigns(const Design &actual, const Design &expected)
{
    QCOMPARE(actual.modelCode, expected.modelCode);
    QCOMPARE(actual.focalMin, expected.focalMin);
    QCOMPARE(actual.focalMax, expected.focalMax);
    QCOMPARE(actual.balance, expected.balance);
    QCOMPARE(actual.columnHeight, expected.columnHeight);
    QCOMPARE(actual.mountingHeight, expected.mountingHeight);
    QCOMPARE(actual.listeningHeight, expected.listeningHeight);
    QCOMPARE(actual.hasAudience, expected.hasAudience);
    if (expected.hasAudience) {
        QCOMPARE(actual.audience.nearDistance, expected.audience.nearDistance);
        QCOMPARE(actual.audience.farDistance, expected.audience.farDistance);
        QCOMPARE(actual.audience.farListeningHeight, expected.audience.farListeningHeight);
    }
    QCOMPARE(actual.hasNotes, expected.hasNotes);
    if (expected.hasNotes)
        QCOMPARE(actual.notes, expected.notes);
}

} // namespace

class TestDesign : public QObject
{
    Q_OBJECT

private slots:
    void writtenDocument();
    void optionalPartsLeftOut();
    void roundTripThroughAFile();
    void readsWhatItKnowsAndIgnoresTheRest();
    void malformed_data();
    void malformed();
    void writtenDocumentWithARoom();
    void roomRoundTrip();
    void versionOneKnowsNoRoom();
    void malformedRoom_data();
    void malformedRoom();
    void fileSizeLimit();
    void unreadableFile();
    void refusesToWriteWhatCannotBeRead();
    void applyingAdjustsAsTheWindowWould();
};

// The exact bytes are checked: four-space indentation, the fixed key order, version 1 when there
// is no room, objective or spill limit, and a final newline.
void TestDesign::writtenDocument()
{
    QCOMPARE(designToJson(stageLeft(), kWrittenBy), QByteArray(R"({
    "format": "velarix-design",
    "version": 1,
    "writtenBy": "velarix-rividaze-zuzu 1.0",
    "model": "KR470T",
    "focalMin": 10,
    "focalMax": 80,
    "balance": -0.25,
    "columnHeight": 2.3,
    "mountingHeight": 2.5,
    "listeningHeight": 1.2,
    "audience": {
        "near": 3,
        "far": 25,
        "farListeningHeight": 1.2
    },
    "notes": "Stage left"
}
)"));
}

// Leaving out a part removes its key altogether, and reading the text back clears the matching
// flag.
void TestDesign::optionalPartsLeftOut()
{
    Design design = stageLeft();
    design.hasAudience = false;
    design.hasNotes = false;
    const QByteArray text = designToJson(design, kWrittenBy);
    QVERIFY(text.endsWith("    \"listeningHeight\": 1.2\n}\n"));
    QVERIFY(!text.contains("audience"));
    QVERIFY(!text.contains("notes"));

    Design read;
    QString error;
    QVERIFY2(designFromJson(text, &read, &error), qPrintable(error));
    compareDesigns(read, design);
}

// 13, 77, 0.37 and 3.14 have no exact binary form, so the numbers must be written precisely enough
// to read back identical; the notes text covers quotes, a line break, non-ASCII letters, a
// backslash and a tab.
void TestDesign::roundTripThroughAFile()
{
    // A state the controller reached itself, with values that have no short binary form.
    Velarix original;
    original.updateModel(5);
    original.updateFocalMin(13);
    original.updateFocalMax(77);
    original.updateSpatialBalance(0.37);
    original.updateColumnHeight(3.14);
    Design extras = stageLeft();
    extras.mountingHeight = 4.1;
    extras.audience = {1.3, 31.7, 1.65};
    extras.notes = QStringLiteral("Gallery \"B\", rev. 3\n\u00e9t\u00e9 \\ tab\t end");
    const Design saved = designOf(original, extras);
    // The model and balance come from the controller, not from extras (which holds code 4 and
    // balance −0.25); extras supplies the mounting height, the audience and the notes.
    QCOMPARE(saved.modelCode, 5);
    QCOMPARE(saved.balance, 0.37);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gallery.velarix"));
    QString reason;
    QVERIFY2(writeDesignFile(path, saved, kWrittenBy, &reason), qPrintable(reason));
    // The folder holds only the final file, so writing leaves no other file behind.
    QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("gallery.velarix")});

    Design read;
    QString error;
    QVERIFY2(readDesignFile(path, &read, &error), qPrintable(error));
    compareDesigns(read, saved);
    QCOMPARE(read.writtenBy, kWrittenBy);

    Velarix reopened;
    // An empty list means no value had to be adjusted; the model is compared by address because
    // model() refers to a catalogue entry.
    QCOMPARE(applyDesign(read, reopened), QStringList());
    QCOMPARE(&reopened.model(), &original.model());
    QCOMPARE(reopened.focalRangeMin(), original.focalRangeMin());
    QCOMPARE(reopened.focalRangeMax(), original.focalRangeMax());
    QCOMPARE(reopened.balance(), original.balance());
    QCOMPARE(reopened.height(), original.height());
    QCOMPARE(reopened.gains(), original.gains());
    // Equal exports in both formats show the reopened controller produces the same downstream
    // output, not just the same stored values.
    QCOMPARE(exportOf(reopened, ExportFormat::Gll), exportOf(original, ExportFormat::Gll));
    QCOMPARE(exportOf(reopened, ExportFormat::Catt), exportOf(original, ExportFormat::Catt));
}

void TestDesign::readsWhatItKnowsAndIgnoresTheRest()
{
    // Optional parts left out, keys in another order, keys of a later version; a key name used
    // again in other objects (each key appears once in its own) and inside texts.
    const QByteArray text =
        R"({"revision": 7, "model": "KR210M", "focalMax": 100.0, "focalMin": 0, "balance": 1,
            "columnHeight": 2.5, "mountingHeight": 3, "listeningHeight": 1.7,
            "version": 1, "format": "velarix-design",
            "colour": {"r": 1, "model": "{\"model\": [1, \"r\"]}"},
            "layers": [{"r": 1}, {"r": 2, "revision": [{"r": 3}]}, "r", {}, "r"],
            "\"model": "model"})";
    Design read;
    // The stale notes must not survive: the expected design has no notes, so compareDesigns checks
    // that hasNotes is false after reading.
    read.notes = QStringLiteral("left over");
    QString error;
    QVERIFY2(designFromJson(text, &read, &error), qPrintable(error));
    Design expected;
    // focalMax written as 100.0 and balance written as the integer 1 both read as plain numbers.
    expected.modelCode = 0;
    expected.focalMin = 0;
    expected.focalMax = 100;
    expected.balance = 1;
    expected.columnHeight = 2.5;
    expected.mountingHeight = 3;
    expected.listeningHeight = 1.7;
    compareDesigns(read, expected);
    // A document without "writtenBy" reads with an empty writer.
    QCOMPARE(read.writtenBy, QString());
}

void TestDesign::malformed_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");

    // Each message is compared exactly, offsets from the JSON parser included; the 40-character
    // prefix ends in the middle of the object, so the parser reports the cut at offset 40.
    QTest::newRow("empty") << QByteArray() << "not JSON: illegal value at offset 0";
    QTest::newRow("cut short") << document().left(40)
                               << "not JSON: unterminated object at offset 40";
    QTest::newRow("a list") << QByteArray("[1, 2]")
                            << "not a design: the document is not a JSON object";
    QTest::newRow("no format") << document(R"("format": "velarix-design", )", "")
                               << R"(not a design: "format" is missing)";
    QTest::newRow("format not a text")
        << document(R"("velarix-design")", "1") << R"(not a design: "format" must be a text)";
    QTest::newRow("another format") << document(R"("velarix-design")", R"("velarix-preset")")
                                    << R"(another format: "velarix-preset", not "velarix-design")";
    QTest::newRow("no version") << document(R"("version": 1, )", "") << R"("version" is missing)";
    QTest::newRow("version as text")
        << document(R"("version": 1)", R"("version": "1")") << R"("version" must be a number)";
    // The message names 2 as the newest version this reader accepts.
    QTest::newRow("newer version") << document(R"("version": 1)", R"("version": 3)")
                                   << "version 3 is newer than this program reads (2)";
    QTest::newRow("version 0") << document(R"("version": 1)", R"("version": 0)")
                               << "version 0 is not a valid design version";
    QTest::newRow("fractional version") << document(R"("version": 1)", R"("version": 1.5)")
                                        << "version 1.5 is not a valid design version";
    QTest::newRow("writtenBy not a text")
        << document(R"("someone 2.0")", "2") << R"("writtenBy" must be a text)";
    QTest::newRow("no model") << document(R"("model": "KR470T", )", "") << R"("model" is missing)";
    QTest::newRow("model by code") << document(R"("KR470T")", "4") << R"("model" must be a text)";
    QTest::newRow("unknown model") << document("KR470T", "KR999X") << R"(unknown model "KR999X")";
    // The unknown name is shown with its line break written as \n and is cut short, ending in
    // "...".
    QTest::newRow("unknown model over lines")
        << document("KR470T", "KR470T\\nand a second line that goes on and on and on")
        << R"(unknown model "KR470T\nand a second line that goes on an...")";
    // Model names are matched case by case, so lower case is an unknown model.
    QTest::newRow("model in lower case")
        << document("KR470T", "kr470t") << R"(unknown model "kr470t")";
    QTest::newRow("no focalMax") << document(R"("focalMax": 80, )", "")
                                 << R"("focalMax" is missing)";
    QTest::newRow("balance as text")
        << document("-0.25", R"("-0.25")") << R"("balance" must be a number)";
    QTest::newRow("columnHeight null")
        << document("2.3", "null") << R"("columnHeight" must be a number)";
    QTest::newRow("no listeningHeight")
        << document(R"("listeningHeight": 1.2,)", "") << R"("listeningHeight" is missing)";
    // JSON has no infinity; a number beyond any double is refused as it is read.
    const QByteArray huge = document(R"("mountingHeight": 2.5)", R"("mountingHeight": 1e999)");
    // The offset is the index of "1e999" plus its five characters, the position just after the
    // number.
    QTest::newRow("mountingHeight beyond any double")
        << huge
        << QStringLiteral("not JSON: illegal number at offset %1").arg(huge.indexOf("1e999") + 5);
    QTest::newRow("audience not an object") << document(R"({"near": 3, "far": 25, )"
                                                        R"("farListeningHeight": 1.2})",
                                                        "[3, 25, 1.2]")
                                            << R"("audience" must be an object)";
    QTest::newRow("audience without far")
        << document(R"("far": 25, )", "") << R"("audience.far" is missing)";
    QTest::newRow("notes not a text")
        << document(R"("Stage left")", R"(["Stage left"])") << R"("notes" must be a text)";
    // A key twice: which of the two values counts would be a guess. Named as other keys are,
    // escapes decoded as the parser decodes them, also where the reader ignores the key.
    QTest::newRow("model twice") << document(R"("model": "KR470T", )",
                                             R"("model": "KR470T", "model": "KR210M", )")
                                 << R"(key "model" appears twice)";
    QTest::newRow("same value twice")
        << document(R"("balance": -0.25)", R"("balance": -0.25, "balance": -0.25)")
        << R"(key "balance" appears twice)";
    QTest::newRow("twice, once escaped")
        << document(R"("notes": "Stage left")", R"("notes": "Stage left", "no\u0074es": "")")
        << R"(key "notes" appears twice)";
    QTest::newRow("twice in the audience")
        << document(R"("far": 25, )", R"("far": 25, "far": 30, )")
        << R"(key "audience.far" appears twice)";
    // Keys are named by their path, "later[1].b" here, even inside parts the reader otherwise
    // ignores.
    QTest::newRow("twice where the reader does not look")
        << document(R"("notes")", R"("later": [{"a": 1}, {"b": 2, "b": 3}], "notes")")
        << R"(key "later[1].b" appears twice)";
    QTest::newRow("the empty key twice, at the top")
        << document(R"("notes")", R"("": {"a": [1]}, "": "x", "notes")")
        << R"(key "" appears twice)";
    // Version 7 alone would be refused as newer, but the duplicate is what is reported, so
    // duplicate keys are checked first.
    QTest::newRow("twice, with other mistakes")
        << document(R"("version": 1)", R"("version": 7, "version": 1)")
        << R"(key "version" appears twice)";
    // Said before the parser sees the text (which would lose the memory of a dropped object).
    QTest::newRow("an object twice, in a text cut short")
        << document(R"("audience": {)", R"("audience": {}, "audience": {)").left(300)
        << R"(key "audience" appears twice)";
}

// The design starts with focalMin 21, which differs from every document, so any partial write
// before a failure would show.
void TestDesign::malformed()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);

    Design design = stageLeft();
    design.focalMin = 21; // must stay as it was
    QString error;
    QVERIFY(!designFromJson(text, &design, &error));
    QCOMPARE(error, message);
    QCOMPARE(design.focalMin, 21.0);
}

namespace {

// stageLeft() in kStageLeftInARoom's room, with the STI objective and a spill limit.
Design stageLeftInARoom()
{
    // All three parts that make a version 2 document are set: a room, the STI objective and a
    // finite spill limit.
    Design design = stageLeft();
    design.hasRoom = true;
    design.room.length = 30;
    design.room.width = 20;
    design.room.height = 12;
    design.room.reverberationSeconds = {{2.5, 2.4, 2.2, 2, 1.8, 1.6, 1.4}};
    design.room.hasNoise = true;
    design.room.noiseDb = {{45, 40, 35, 30, 25, 20, 15}};
    design.room.speechLevelDbA = 72;
    design.objective = FitObjective::sti;
    design.maxSpillDb = -6;
    return design;
}

} // namespace

// A room without noise writes "noise": null, and the height of 12.3 checks that fractional room
// values are written as they are.
void TestDesign::writtenDocumentWithARoom()
{
    Design design = stageLeftInARoom();
    design.room.hasNoise = false;
    design.room.height = 12.3;
    QCOMPARE(designToJson(design, kWrittenBy), QByteArray(R"({
    "format": "velarix-design",
    "version": 2,
    "writtenBy": "velarix-rividaze-zuzu 1.0",
    "model": "KR470T",
    "focalMin": 10,
    "focalMax": 80,
    "balance": -0.25,
    "columnHeight": 2.3,
    "mountingHeight": 2.5,
    "listeningHeight": 1.2,
    "audience": {
        "near": 3,
        "far": 25,
        "farListeningHeight": 1.2
    },
    "room": {
        "length": 30,
        "width": 20,
        "height": 12.3,
        "reverberation": [2.5, 2.4, 2.2, 2, 1.8, 1.6, 1.4],
        "noise": null,
        "speechLevel": 72
    },
    "fitObjective": "sti",
    "maxSpill": -6,
    "notes": "Stage left"
}
)"));

    // Each of the three alone makes a version 2 file, and only what the design has is written.
    Design spillOnly = stageLeft();
    // A spill limit alone makes version 2, and the default spread objective is then written ahead
    // of it, with no room key.
    spillOnly.maxSpillDb = 1.5;
    QVERIFY(designToJson(spillOnly, kWrittenBy)
                .contains("\"version\": 2,\n"
                          "    \"writtenBy\": \"velarix-rividaze-zuzu 1.0\",\n"));
    QVERIFY(designToJson(spillOnly, kWrittenBy)
                .contains("    },\n    \"fitObjective\": \"spread\",\n    \"maxSpill\": 1.5,\n"
                          "    \"notes\""));
    Design roomOnly = stageLeftInARoom();
    roomOnly.objective = FitObjective::spread;
    // An infinite spill limit means no limit and writes no "maxSpill" key; with the notes off, the
    // text ends after "fitObjective".
    roomOnly.maxSpillDb = std::numeric_limits<double>::infinity();
    roomOnly.hasNotes = false;
    QVERIFY(designToJson(roomOnly, kWrittenBy)
                .endsWith(
                    "        \"speechLevel\": 72\n    },\n    \"fitObjective\": \"spread\"\n}\n"));
}

// A design with a room reads back to the same values, through the text and through a file; and
// the room, the objective and the limit each make a design another.
void TestDesign::roomRoundTrip()
{
    // kStageLeftInARoom is the written form of stageLeftInARoom(); noiseDb is compared separately
    // because compareDesigns does not look at the room.
    Design read;
    QString error;
    QVERIFY2(designFromJson(kStageLeftInARoom, &read, &error), qPrintable(error));
    QVERIFY(sameDesignValues(read, stageLeftInARoom()));
    compareDesigns(read, stageLeftInARoom());
    QCOMPARE(read.room.noiseDb, stageLeftInARoom().room.noiseDb);

    Design quiet = stageLeftInARoom();
    quiet.room.hasNoise = false;
    // 1.1 + 0.2 and −1/3 need every digit to read back identical, and the file's bytes must equal
    // a fresh write of what was read.
    quiet.room.reverberationSeconds[3] = 1.1 + 0.2; // 1.3000000000000003
    quiet.maxSpillDb = -1.0 / 3;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("hall.velarix"));
    QString reason;
    QVERIFY2(writeDesignFile(path, quiet, kWrittenBy, &reason), qPrintable(reason));
    QVERIFY2(readDesignFile(path, &read, &error), qPrintable(error));
    QVERIFY(sameDesignValues(read, quiet));
    QCOMPARE(designToJson(read, kWrittenBy), contentOf(path));

    // Each change on its own must make sameDesignValues differ, so every room field, the objective
    // and the limit take part in the comparison.
    const auto changed = [](void (*change)(Design &)) {
        Design design = stageLeftInARoom();
        change(design);
        return !sameDesignValues(design, stageLeftInARoom());
    };
    QVERIFY(changed([](Design &d) { d.hasRoom = false; }));
    QVERIFY(changed([](Design &d) { d.room.width = 21; }));
    QVERIFY(changed([](Design &d) { d.room.reverberationSeconds[6] = 1.5; }));
    QVERIFY(changed([](Design &d) { d.room.hasNoise = false; }));
    QVERIFY(changed([](Design &d) { d.room.noiseDb[0] = 46; }));
    QVERIFY(changed([](Design &d) { d.room.speechLevelDbA = 70; }));
    QVERIFY(changed([](Design &d) { d.objective = FitObjective::spread; }));
    QVERIFY(changed([](Design &d) { d.maxSpillDb = std::numeric_limits<double>::infinity(); }));
}

// Version 1 had no room: a "room" there is a later program's key, ignored like any other, and the
// design reads as before rooms.
void TestDesign::versionOneKnowsNoRoom()
{
    // Values of the wrong type under the version 2 keys would be errors in a version 2 file, but
    // here they are ignored like any unknown key.
    const QByteArray text = document(R"("notes")", R"("room": [1], "fitObjective": 7, )"
                                                   R"("maxSpill": "x", "notes")");
    Design read;
    // hasRoom and the STI objective are set before reading to show the reader resets them to
    // spread and no room.
    read.hasRoom = true;
    read.objective = FitObjective::sti;
    QString error;
    QVERIFY2(designFromJson(text, &read, &error), qPrintable(error));
    QVERIFY(sameDesignValues(read, stageLeft()));
    QVERIFY(!read.hasRoom);
    QCOMPARE(read.objective, FitObjective::spread);
    QCOMPARE(read.maxSpillDb, std::numeric_limits<double>::infinity());
    QCOMPARE(designToJson(read, kWrittenBy), designToJson(stageLeft(), kWrittenBy));
}

void TestDesign::malformedRoom_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    // The rows come from the shared table of malformed room documents, each with its exact
    // message.
    for (const MalformedRoomDesign &variant : kMalformedRoomDesigns)
        QTest::newRow(variant.name)
            << malformedRoomDesign(variant) << QString::fromUtf8(variant.message);
}

// Read as the window and the command line read a file: the document, then the values.
void TestDesign::malformedRoom()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("in.velarix"));
    QVERIFY(writeWholeFile(path, text, nullptr));
    Design design = stageLeft();
    QString error;
    QVERIFY(!readDesignFile(path, &design, &error));
    QCOMPARE(error, message);
    // A failed read leaves the design exactly as it was.
    QVERIFY(sameDesignValues(design, stageLeft())); // left as it was
}

void TestDesign::fileSizeLimit()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("padded.velarix"));
    const QByteArray text = document();
    // The design is padded with spaces to exactly kMaxDesignFileSize; whitespace after the JSON
    // object is still valid, so only the size is under test.
    QByteArray padded = text + QByteArray(int(kMaxDesignFileSize) - text.size(), ' ');

    QString reason;
    QVERIFY(writeWholeFile(path, padded, &reason));
    Design read;
    QString error;
    QVERIFY2(readDesignFile(path, &read, &error), qPrintable(error)); // exactly at the limit

    // One byte over the limit is refused before the text is parsed.
    QVERIFY(writeWholeFile(path, padded + ' ', &reason));
    QVERIFY(!readDesignFile(path, &read, &error));
    QCOMPARE(error, QStringLiteral("larger than 1 MiB: not a design"));
}

void TestDesign::unreadableFile()
{
    QTemporaryDir folder;
    Design read;
    QString error;
    QVERIFY(!readDesignFile(folder.filePath(QStringLiteral("missing.velarix")), &read, &error));
    // The message ends with the system's own reason for the failed open.
    QCOMPARE(error, QStringLiteral("cannot read: No such file or directory"));
}

void TestDesign::refusesToWriteWhatCannotBeRead()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.velarix"));
    QString reason;
    QVERIFY(writeDesignFile(path, stageLeft(), kWrittenBy, &reason));
    const QByteArray before = contentOf(path);

    Design infinite = stageLeft();
    infinite.audience.farDistance = std::numeric_limits<double>::infinity();
    // The infinite far distance is refused before anything is written, with its key named.
    QVERIFY(!writeDesignFile(path, infinite, kWrittenBy, &reason));
    QCOMPARE(reason, QStringLiteral("\"audience.far\" is not a finite number"));

    Design noModel = stageLeft();
    noModel.modelCode = 6;
    QVERIFY(!writeDesignFile(path, noModel, kWrittenBy, &reason));
    QCOMPARE(reason, QStringLiteral("no model has the code 6"));

    // Neither refusal touched the existing file or left another file in the folder.
    QCOMPARE(contentOf(path), before);
    QCOMPARE(entriesOf(folder.path()), QStringList{QStringLiteral("kept.velarix")});

    // Even so, the text of such a design stays JSON and reading it names the value.
    Design read;
    QString error;
    // The text written for the infinite value still parses as JSON but not as a number there, so
    // the reader names "audience.far".
    QVERIFY(!designFromJson(designToJson(infinite, kWrittenBy), &read, &error));
    QCOMPARE(error, QStringLiteral("\"audience.far\" must be a number"));
}

void TestDesign::applyingAdjustsAsTheWindowWould()
{
    Design design = stageLeft();
    design.modelCode = 2;
    // The design is applied through the same setters the window uses, so out-of-range values are
    // adjusted rather than refused; each adjustment is listed with its old and new value.
    design.focalMin = 30;        // beyond the range start's 25
    design.focalMax = 40;        // below the range end's 50
    // 0.125 is exact in binary, so this is a true tie, and rounding half away from zero gives
    // 0.13.
    design.balance = 0.125;      // hundredths only, halves away from zero
    design.columnHeight = 2.347; // hundredths only

    Velarix controller;
    // LogCapture collects the controller's log lines while the design is applied, and take()
    // returns them.
    LogCapture log;
    const QStringList adjustments = applyDesign(design, controller);
    QCOMPARE(adjustments, (QStringList{QStringLiteral("focalMin 30 adjusted to 25"),
                                       QStringLiteral("focalMax 40 adjusted to 50"),
                                       QStringLiteral("balance 0.125 adjusted to 0.13"),
                                       QStringLiteral("columnHeight 2.347 adjusted to 2.35")}));

    // The operations ran in the window's order, each logging as it does for a user's change.
    QStringList changes;
    for (const QString &line : log.take())
        if (line.contains(QLatin1String("changed to")))
            changes << line;
    // The model changes first, then focalMin, focalMax, the balance and the column height; the
    // spacing in the model line is the controller's own.
    QCOMPARE(changes, (QStringList{QStringLiteral("Model changed to  KR330T  (code 2 )"),
                                   QStringLiteral("focalMin changed to : 25"),
                                   QStringLiteral("focalMax changed to : 50"),
                                   QStringLiteral("spatialBalance changed to : 0.13"),
                                   QStringLiteral("columnHeight changed to : 2.35")}));
    // The model is compared by address with catalogue entry 2.
    QCOMPARE(&controller.model(), &kArrayModels[2]);
    QCOMPARE(controller.balance(), 0.13);
}

QTEST_APPLESS_MAIN(TestDesign)
#include "test_design.moc"
