#!/usr/bin/env python3
"""Writes the committed seeds of the fuzz targets (one file per seed, named after what it does).

The seeds follow the input formats that the targets decode:
- fuzz_controller_writers: operation bytes, each followed by its raw argument (little endian).
- fuzz_export_arguments: an argument count, then per argument the selector 3 (raw text), its
  length and its bytes, so that the seeds do not depend on the order of the targets' word tables.
- fuzz_command_line: the tool (0 velarix-export, 1 velarix-report), then arguments as above.
- fuzz_design_reader: design documents as they are.
Real designs and real exports of every model in both formats are written at run time by
scripts/fuzz.sh with the program itself (fuzz_design_reader, fuzz_identify).
Run it after changing a format; libFuzzer grows its own corpus from these in the build tree.
"""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

# Operations of fuzz_controller_writers, in the order of its enumeration.
SMALL_MODEL, ANY_MODEL, FOCAL_MIN, FOCAL_MAX, BALANCE, HEIGHT, RECOMPUTE, CHECK, CAPACITY = range(9)


def op(kind, value=None):
    if kind == SMALL_MODEL:
        return bytes([kind]) + struct.pack("<b", value)
    if kind in (ANY_MODEL, CAPACITY):
        return bytes([kind]) + struct.pack("<I" if kind == CAPACITY else "<i", value)
    if kind in (FOCAL_MIN, FOCAL_MAX, BALANCE, HEIGHT):
        return bytes([kind]) + struct.pack("<d", value)
    return bytes([kind])


INF = math.inf
NAN = math.nan
TINY = 5e-324  # the smallest subnormal
HUGE = sys.float_info.max

CONTROLLER_SEEDS = {
    "default-state": b"",
    "every-model": b"".join(op(SMALL_MODEL, code) for code in range(6)),
    "codes-outside": op(SMALL_MODEL, -1) + op(SMALL_MODEL, 6) + op(ANY_MODEL, -2**31)
    + op(ANY_MODEL, 2**31 - 1),
    "focal-range": op(SMALL_MODEL, 3) + op(FOCAL_MIN, 20) + op(FOCAL_MAX, 70) + op(BALANCE, 0.5),
    "focal-odd": op(FOCAL_MIN, 12.5) + op(FOCAL_MIN, NAN) + op(FOCAL_MIN, -0.0)
    + op(FOCAL_MAX, 49.9) + op(FOCAL_MAX, INF) + op(FOCAL_MAX, HUGE),
    "focal-tiny": op(FOCAL_MIN, TINY) + op(FOCAL_MAX, -INF) + op(FOCAL_MIN, -INF),
    "balance-odd": op(SMALL_MODEL, 5) + op(BALANCE, NAN) + op(BALANCE, INF) + op(BALANCE, -INF)
    + op(BALANCE, 1e300) + op(BALANCE, -0.0) + op(BALANCE, TINY) + op(BALANCE, 1000),
    "height-odd": op(HEIGHT, 3.14159) + op(HEIGHT, NAN) + op(HEIGHT, INF) + op(HEIGHT, -HUGE)
    + op(RECOMPUTE) + op(CHECK),
    "small-buffers": op(CAPACITY, 0) + op(RECOMPUTE) + op(CAPACITY, 1) + op(CAPACITY, 10823)
    + op(CAPACITY, 10824) + op(CAPACITY, 36631) + op(CAPACITY, 36632),
    "largest-texts": op(SMALL_MODEL, 5) + op(FOCAL_MAX, HUGE) + op(BALANCE, -HUGE)
    + op(CAPACITY, 80875),
}


# The most arguments an input decodes into (the count byte is taken modulo one more), and the
# longest raw text.
MAX_ARGUMENTS = 15
MAX_TEXT = 39


def arguments(*words):
    assert len(words) <= MAX_ARGUMENTS, words
    data = bytes([len(words)])
    for word in words:
        encoded = word.encode("utf-8")
        assert len(encoded) <= MAX_TEXT, word
        data += bytes([3, len(encoded)]) + encoded
    return data


EXPORT_SEEDS = {
    "no-arguments": arguments(),
    "output-gll": arguments("--output", "out.xglc"),
    "output-catt-standard-output": arguments("--model", "KR560M", "--format", "catt",
                                             "--output", "-"),
    "adjusted-values": arguments("--focal-min", "12.5", "--focal-max=150", "--balance", "-0.5",
                                 "--output", "out.cta"),
    "all-models": arguments("--all", "sub"),
    "all-models-with-log": arguments("--all", ".", "--log", "log.txt"),
    "help": arguments("--help"),
    "version": arguments("--version"),
    "missing-folder": arguments("--output", "missing/out.xglc"),
    "unknown-model": arguments("--model", "KR999"),
    # Found by fuzzing: the log in the export's file replaced the export.
    "log-sharing-export": arguments("--output=out.cta", "--log", "out.cta"),
    # The target puts a valid design at in.velarix before every run.
    "design-with-override": arguments("--design", "in.velarix", "--balance", "0.3",
                                      "--output", "out.xglc"),
    "save-design": arguments("--focal-min", "30", "--notes", "Stage left", "--save-design",
                             "out.velarix", "--coverage", "col"),
    "identify": arguments("--identify", "in.velarix"),
}


EXPORTER, REPORT = 0, 1

COMMAND_LINE_SEEDS = dict(
    [("export-" + name, bytes([EXPORTER]) + data) for name, data in EXPORT_SEEDS.items()]
    + [
        ("export-fit", bytes([EXPORTER]) + arguments("--fit", "--near", "3", "--far", "25")),
        ("export-fit-any-model", bytes([EXPORTER]) + arguments("--fit", "--model", "any",
                                                               "--design", "in.velarix")),
        ("export-zone-with-coverage", bytes([EXPORTER]) + arguments(
            "--coverage", "col", "--near", "1", "--far", "40", "--far-listener-height", "10",
            "--listener-height=0", "--mount-height", "0.5")),
        ("report-design", bytes([REPORT]) + arguments("--design", "in.velarix", "--output",
                                                      "out.pdf")),
        ("report-zone", bytes([REPORT]) + arguments("--model", "KR210M", "--near", "3", "--far",
                                                    "25", "--balance", "-1")),
        ("report-export-only-option", bytes([REPORT]) + arguments("--all", ".")),
    ])

# Also the fit and a zone on the export path, which the target evaluates for one state.
EXPORT_SEEDS.update({
    "fit-and-write": arguments("--fit", "--near", "3", "--far", "25", "--model", "KR560M",
                               "--output", "out.xglc", "--coverage", "col"),
    "fit-every-model": arguments("--fit", "--model", "any", "--design", "in.velarix"),
    "coverage-with-zone": arguments("--design", "in.velarix", "--coverage", "col"),
    # A room: the fit by STI under a spill limit, the assessment of a given state, the STI file.
    "room-fit": arguments("--fit", "--design", "in.velarix", "--room", "30,20,12", "--rt", "2.5",
                          "--objective", "sti", "--max-spill", "-10", "--output", "out.cta"),
    "room-fit-every-model": arguments("--fit", "--model", "any", "--near", "3", "--far", "25",
                                      "--room", "30,20,12", "--rt", "2.5,2,1.8,1.6,1.5,1.3,1.1",
                                      "--noise", "40,35,30,25,20,15,10", "--max-spill", "0"),
    "room-assess": arguments("--assess", "--design", "in.velarix", "--room", "30,20,12",
                             "--rt", "2.5", "--speech-level", "70", "--coverage", "col"),
})
COMMAND_LINE_SEEDS.update({
    "export-room-fit": bytes([EXPORTER]) + EXPORT_SEEDS["room-fit"],
    "export-room-assess": bytes([EXPORTER]) + EXPORT_SEEDS["room-assess"],
})

DOCUMENTED_DESIGN = b"""{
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
"""

DESIGN_SEEDS = {
    "documented": DOCUMENTED_DESIGN,
    "without-zone-and-notes": b'{"format": "velarix-design", "version": 1, "model": "KR210M", '
    b'"focalMin": 0, "focalMax": 100, "balance": 0, "columnHeight": 2.5, '
    b'"mountingHeight": 2.5, "listeningHeight": 1.2}',
    "adjusted-values": DOCUMENTED_DESIGN.replace(b'"focalMin": 10', b'"focalMin": 30.5')
    .replace(b'"balance": -0.25', b'"balance": -0.004').replace(b'2.3', b'2.345'),
    "escaped-notes": DOCUMENTED_DESIGN.replace(b'"Stage left"',
                                               b'"B\\u00fchne \\"links\\"\\n\\ud83d\\ude00"'),
    "later-keys": DOCUMENTED_DESIGN.replace(b'"notes"', b'"colour": {"r": [1, {"g": null}]}, '
                                                        b'"notes"'),
    "newer-version": DOCUMENTED_DESIGN.replace(b'"version": 1', b'"version": 3'),
    "with-room": DOCUMENTED_DESIGN.replace(b'"version": 1', b'"version": 2').replace(
        b'    "notes"', b'    "room": {"length": 30, "width": 20, "height": 12, '
        b'"reverberation": [2.5, 2.4, 2.2, 2, 1.8, 1.6, 1.4], '
        b'"noise": [45, 40, 35, 30, 25, 20, 15], "speechLevel": 72},\n'
        b'    "fitObjective": "sti",\n    "maxSpill": -6,\n    "notes"'),
    "key-twice": DOCUMENTED_DESIGN.replace(b'"model": "KR470T",',
                                           b'"model": "KR470T", "model": "KR210M",'),
    # A fifteen-minute run found this one: the empty key twice at the top was taken for no
    # repeated key, and Qt's parser then lost the object it dropped.
    "empty-key-twice": DOCUMENTED_DESIGN.replace(b'"notes"', b'"": {"length": [1]}, "": "x", '
                                                             b'"notes"'),
}


def write(directory, seeds):
    os.makedirs(directory, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(directory, name), "wb") as seed:
            seed.write(data)


write(os.path.join(HERE, "fuzz_controller_writers"), CONTROLLER_SEEDS)
write(os.path.join(HERE, "fuzz_export_arguments"), EXPORT_SEEDS)
write(os.path.join(HERE, "fuzz_command_line"), COMMAND_LINE_SEEDS)
write(os.path.join(HERE, "fuzz_design_reader"), DESIGN_SEEDS)
