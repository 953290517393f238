#!/usr/bin/env python3
"""The cost of one velarix-export run against a bare Qt console program writing the same bytes.

Runs the exporter (the largest export: the KR560M's GLL configuration) and velarix-bare-writer
alternately, so that both see the same machine, and prints the median wall time and peak
memory of each and the exporter/bare ratio of the times. The exporter links QtCore alone; the
ratio shows what the program's own work and libraries add to a Qt program's start and write.

Usage: bench/export_ratio.py [BUILD_DIR] [RUNS]   (default build-normal, 200 runs each)
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time


def timed(command):
    """Wall time of one run, in seconds."""
    start = time.perf_counter()
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def peak_memory(command):
    """Peak resident memory (KiB) of one run, measured in a child of its own."""
    code = ("import resource,subprocess,sys;"
            "subprocess.run(sys.argv[1:],check=True,stdout=subprocess.DEVNULL);"
            "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    out = subprocess.run([sys.executable, "-c", code] + command, check=True,
                         capture_output=True, text=True)
    return int(out.stdout.strip())


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-normal"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    exporter = os.path.join(build, "bin", "velarix-export")
    bare = os.path.join(build, "bin", "velarix-bare-writer")
    with tempfile.TemporaryDirectory() as folder:
        reference = os.path.join(folder, "reference.xglc")
        subprocess.run([exporter, "--model", "KR560M", "--output", reference], check=True)
        export_command = [exporter, "--model", "KR560M", "--output",
                          os.path.join(folder, "export.xglc")]
        bare_command = [bare, reference, os.path.join(folder, "bare.xglc")]
        # Warm the page cache for both before measuring.
        for command in (export_command, bare_command):
            for _ in range(5):
                subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
        export_times, bare_times = [], []
        for _ in range(runs):
            export_times.append(timed(export_command))
            bare_times.append(timed(bare_command))
        with open(reference, "rb") as a, open(os.path.join(folder, "export.xglc"), "rb") as b:
            assert a.read() == b.read(), "the exporter wrote other bytes than its first run"
        export_memory = peak_memory(export_command)
        bare_memory = peak_memory(bare_command)

    export_median = statistics.median(export_times) * 1000
    bare_median = statistics.median(bare_times) * 1000
    print(f"velarix-export        {export_median:6.2f} ms  {export_memory / 1024:5.1f} MiB")
    print(f"velarix-bare-writer   {bare_median:6.2f} ms  {bare_memory / 1024:5.1f} MiB")
    print(f"ratio (time)          {export_median / bare_median:6.2f}")
    print(f"ratio (memory)        {export_memory / bare_memory:6.2f}")


if __name__ == "__main__":
    main()
