#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with Clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on, leak detection included) and runs each for a bounded time, starting from its committed seed
# corpus. Fails on any finding: a crash, a sanitizer report, a leak or a broken invariant.
# Usage: fuzz.sh [SECONDS]   (seconds per target; default 60, or FUZZ_SECONDS)
# A finding is saved under build-fuzz/fuzz-findings/<target>/; replay it with
#   build-fuzz/bin/<target> build-fuzz/fuzz-findings/<target>/<file>
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-${FUZZ_SECONDS:-60}}"
dir="$root/build-fuzz"
targets=(fuzz_controller_writers fuzz_export_arguments)

cxx="$(command -v clang++-14 || command -v clang++ || true)"
if [[ -z "$cxx" ]]; then
    echo "fuzz.sh: clang++ is missing (scripts/install-deps.sh --test installs it)" >&2
    exit 1
fi

echo "=== fuzz build ($cxx) ==="
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
    -DVELARIX_FUZZ=ON -DVELARIX_BUILD_TESTS=OFF
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}"

summary=()
failed=0
for target in "${targets[@]}"; do
    # The corpus grows in the build tree; the committed seeds are only read.
    corpus="$dir/fuzz-corpus/$target"
    findings="$dir/fuzz-findings/$target"
    log="$dir/fuzz-logs/$target.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    echo "=== fuzzing $target for $seconds s ==="
    status=0
    UBSAN_OPTIONS=print_stacktrace=1 "$dir/bin/$target" -max_total_time="$seconds" -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$root/fuzz/corpus/$target" \
        >"$log" 2>&1 || status=$?
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    if ((status != 0)); then
        failed=1
        tail -n 80 "$log"
        summary+=("$target: FINDING after ${runs:-?} executions (exit $status); see $findings and $log")
    else
        summary+=("$target: ${runs:-?} executions in $seconds s, no finding")
    fi
done

printf '%s\n' "${summary[@]}"
exit "$failed"
