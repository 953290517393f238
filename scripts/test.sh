#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in a normal build and in an
# AddressSanitizer + UndefinedBehaviorSanitizer build, then runs the fuzz targets for a bounded
# time. Window tests run on a virtual display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --test

jobs=$(nproc 2>/dev/null || echo 2)

run_suite() { # name, cmake options...
    local name=$1
    shift
    local dir="$root/build-$name"
    echo "=== $name build ==="
    cmake -S "$root" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$jobs"
    # One virtual display for the whole run; the tests find it through DISPLAY.
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

run_suite normal -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELARIX_WERROR=ON
# The Debian package of the normal build, installed on this machine and started from there.
bash "$root/scripts/package-test.sh" "$root/build-normal"
# Leak detection on: a leak fails its test unless a system library's suppression
# (tests/leak-suppressions.txt, which the build hands to every test) names it.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite sanitize -DCMAKE_BUILD_TYPE=Debug -DVELARIX_SANITIZE=ON -DVELARIX_WERROR=ON
# The fuzz targets, about a minute each.
bash "$root/scripts/fuzz.sh"
