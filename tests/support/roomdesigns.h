// A design of version 2 (a room, the STI objective, a spill limit) and the malformed variants of
// it that every reader of designs must refuse with the same line: the design reader's tests and
// the command line's --design both check them.
#pragma once

#include <QByteArray>
#include <QtGlobal>

// The documented example with a room: values the controller takes as they are, a room that holds
// the zone and the column.
constexpr char kStageLeftInARoom[] =
    R"({"format": "velarix-design", "version": 2, "writtenBy": "a test", "model": "KR470T",)"
    R"( "focalMin": 10, "focalMax": 80, "balance": -0.25, "columnHeight": 2.3,)"
    R"( "mountingHeight": 2.5, "listeningHeight": 1.2,)"
    R"( "audience": {"near": 3, "far": 25, "farListeningHeight": 1.2},)"
    R"( "room": {"length": 30, "width": 20, "height": 12,)"
    R"( "reverberation": [2.5, 2.4, 2.2, 2, 1.8, 1.6, 1.4],)"
    R"( "noise": [45, 40, 35, 30, 25, 20, 15], "speechLevel": 72},)"
    R"( "fitObjective": "sti", "maxSpill": -6, "notes": "Stage left"})";

// One malformed variant: up to two replacements in kStageLeftInARoom, and the line that refuses
// it (without the command line's "--design FILE: ").
struct MalformedRoomDesign
{
    // Printed in the qFatal line when a replacement does not match exactly once, so a broken
    // variant names itself.
    const char *name;
    // `replace` must occur exactly once in kStageLeftInARoom, and `with` takes its place; an empty
    // `with` deletes the text, as the variants that remove a key do, each taking a neighbouring
    // comma along so the JSON stays well formed.
    const char *replace, *with;
    // The second pair is searched for in the text the first pair has already changed.
    const char *replace2, *with2; // null: one replacement only
    // The exact whole line the readers must produce.
    const char *message;
};

// Must match the room value inside kStageLeftInARoom character for character, or the "room not an
// object" variant finds no match and the run stops in malformedRoomDesign.
constexpr char kRoomObject[] = R"({"length": 30, "width": 20, "height": 12,)"
                               R"( "reverberation": [2.5, 2.4, 2.2, 2, 1.8, 1.6, 1.4],)"
                               R"( "noise": [45, 40, 35, 30, 25, 20, 15], "speechLevel": 72})";

// Each variant breaks one rule; a second replacement is there only when the first alone would be
// accepted or refused for another reason. For "ears above the ceiling", a 5 m ceiling still clears
// the 1.2 m ears, so farListeningHeight is raised to 6 as well. For "spill limit without a room",
// renaming "room" alone would be refused first by "sti" needing a room, so the objective also
// becomes "spread".
constexpr MalformedRoomDesign kMalformedRoomDesigns[] = {
    {"room not an object", kRoomObject, "[30, 20, 12]", nullptr, nullptr,
     R"("room" must be an object)"},
    {"room without a height", R"("height": 12, )", "", nullptr, nullptr,
     R"("room.height" is missing)"},
    {"room length as a text", R"("length": 30)", R"("length": "30")", nullptr, nullptr,
     R"("room.length" must be a number)"},
    {"six reverberation times", "2.5, 2.4, 2.2, 2, 1.8, 1.6, 1.4", "2.5, 2.4, 2.2, 2, 1.8, 1.6",
     nullptr, nullptr, R"("room.reverberation" must hold seven numbers)"},
    {"one reverberation time, not a list", "[2.5, 2.4, 2.2, 2, 1.8, 1.6, 1.4]", "2.5", nullptr,
     nullptr, R"("room.reverberation" must hold seven numbers)"},
    {"a reverberation time as a text", "2.5, 2.4,", R"("2.5", 2.4,)", nullptr, nullptr,
     R"("room.reverberation" must hold seven numbers)"},
    {"eight noise levels", "45, 40, 35, 30, 25, 20, 15", "45, 40, 35, 30, 25, 20, 15, 10", nullptr,
     nullptr, R"("room.noise" must be null or seven numbers)"},
    {"noise as a word", "[45, 40, 35, 30, 25, 20, 15]", R"("none")", nullptr, nullptr,
     R"("room.noise" must be null or seven numbers)"},
    {"room without noise", R"("noise": [45, 40, 35, 30, 25, 20, 15], )", "", nullptr, nullptr,
     R"("room.noise" is missing)"},
    {"room without a speech level", R"(, "speechLevel": 72)", "", nullptr, nullptr,
     R"("room.speechLevel" is missing)"},
    {"a key twice in the room", R"("width": 20)", R"("width": 20, "width": 20)", nullptr, nullptr,
     R"(key "room.width" appears twice)"},
    {"height above 30", R"("height": 12)", R"("height": 31)", nullptr, nullptr,
     R"("room.height" must lie between 2.5 and 30, not 31)"},
    {"reverberation above 20", "1.6, 1.4]", "1.6, 21]", nullptr, nullptr,
     R"("room.reverberation[6]" must lie between 0.1 and 20, not 21)"},
    {"noise below 0", "[45, 40", "[-1, 40", nullptr, nullptr,
     R"("room.noise[0]" must lie between 0 and 120, not -1)"},
    {"speech level above 110", R"("speechLevel": 72)", R"("speechLevel": 111)", nullptr, nullptr,
     R"("room.speechLevel" must lie between 40 and 110, not 111)"},
    {"zone beyond the rear wall", R"("length": 30)", R"("length": 20)", nullptr, nullptr,
     R"("room": the audience zone (to 25 m) must end inside the room (20 m long))"},
    {"ears above the ceiling", R"("height": 12)", R"("height": 5)", R"("farListeningHeight": 1.2)",
     R"("farListeningHeight": 6)",
     R"("room": the listeners' ears must be below the ceiling (5 m))"},
    {"column above the ceiling", R"("height": 12)", R"("height": 4)", nullptr, nullptr,
     R"("room": the column (up to 4.94 m) does not fit under the ceiling (4 m))"},
    {"reverberation too short for the room", "[2.5, 2.4, 2.2, 2, 1.8, 1.6, 1.4]",
     "[2.5, 2.4, 0.1, 2, 1.8, 1.6, 1.4]", nullptr, nullptr,
     R"("room": reverberation time 0.1 s at 500 Hz is too short for a room of this size)"},
    {"no objective", R"("fitObjective": "sti", )", "", nullptr, nullptr,
     R"("fitObjective" is missing)"},
    {"unknown objective", R"("sti")", R"("level")", nullptr, nullptr,
     R"("fitObjective" must be "spread" or "sti")"},
    {"objective as a number", R"("sti")", "1", nullptr, nullptr,
     R"("fitObjective" must be "spread" or "sti")"},
    {"objective sti without a room", R"("room": )", R"("later": )", nullptr, nullptr,
     R"("fitObjective": "sti" needs a "room")"},
    {"spill limit without a room", R"("room": )", R"("later": )", R"("sti")", R"("spread")",
     R"("maxSpill" needs a "room")"},
    {"spill limit as a text", "-6", R"("-6")", nullptr, nullptr, R"("maxSpill" must be a number)"},
    {"a version after 2", R"("version": 2)", R"("version": 3)", nullptr, nullptr,
     "version 3 is newer than this program reads (2)"},
};

// kStageLeftInARoom with the variant's replacements.
inline QByteArray malformedRoomDesign(const MalformedRoomDesign &variant)
{
    // Built afresh from the valid design on every call, so the changes of one variant never carry
    // into the next.
    QByteArray text(kStageLeftInARoom);
    // A null target marks an unused pair and is skipped below.
    const char *replacements[][2] = {{variant.replace, variant.with},
                                     {variant.replace2, variant.with2}};
    // Applied in order: first pair, then second.
    for (const auto &pair : replacements) {
        if (!pair[0])
            continue;
        // The position of the first occurrence, used both for the uniqueness check and for the
        // replacement.
        const int at = text.indexOf(pair[0]);
        // Searching again from `at + 1` also catches overlapping repeats. Requiring exactly one
        // match keeps a variant from silently editing the wrong spot. For example, a bare "1.2"
        // would match both listening heights.
        if (at < 0 || text.indexOf(pair[0], at + 1) >= 0)
            qFatal("%s: not exactly one '%s' in the design", variant.name, pair[0]);
        // Replaces exactly the target's length at its position; the replacement may be longer,
        // shorter or empty, and the rest of the text shifts accordingly.
        text.replace(at, static_cast<int>(qstrlen(pair[0])), pair[1]);
    }
    // The text is returned as bytes, as the readers under test take it.
    return text;
}
