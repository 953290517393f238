#!/usr/bin/env python3
"""Writes the seed corpus of both fuzz targets (one file per seed, named after what it does).

The seeds follow the input formats that the targets decode:
- fuzz_controller_writers: operation bytes, each followed by its raw argument (little endian).
- fuzz_export_arguments: an argument count, then per argument the selector 3 (raw text), its
  length and its bytes, so that the seeds do not depend on the order of the targets' word tables.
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


def arguments(*words):
    data = bytes([len(words)])
    for word in words:
        encoded = word.encode("utf-8")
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


def write(directory, seeds):
    os.makedirs(directory, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(directory, name), "wb") as seed:
            seed.write(data)


write(os.path.join(HERE, "fuzz_controller_writers"), CONTROLLER_SEEDS)
write(os.path.join(HERE, "fuzz_export_arguments"), EXPORT_SEEDS)
