#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with Clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on, leak detection included) and runs each for a bounded time, starting from its committed seeds
# and from seeds that the program itself writes here (real exports of every model in both formats,
# real designs). Fails on any finding: a crash, a sanitizer report, a leak or a broken invariant.
# Prints each target's executions and their rate.
# Usage: fuzz.sh [SECONDS]   (seconds per target; default 60, or FUZZ_SECONDS)
# A finding is saved under build-fuzz/fuzz-findings/<target>/; replay it with
#   build-fuzz/bin/<target> build-fuzz/fuzz-findings/<target>/<file>
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-${FUZZ_SECONDS:-60}}"
dir="$root/build-fuzz"
targets=(fuzz_command_line fuzz_export_arguments fuzz_design_reader fuzz_identify
         fuzz_controller_writers)

cxx="$(command -v clang++-14 || command -v clang++ || true)"
if [[ -z "$cxx" ]]; then
    echo "fuzz.sh: clang++ is missing (scripts/install-deps.sh --test installs it)" >&2
    exit 1
fi

echo "=== fuzz build ($cxx) ==="
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
    -DVELARIX_FUZZ=ON -DVELARIX_BUILD_TESTS=OFF
cmake --build "$dir" -j "$(nproc 2>/dev/null || echo 2)" --target "${targets[@]}" velarix-export

# Seeds written by the program itself: every model's export in both formats, at the default state
# and at one with partial steps at both ends, and every model's design with a zone and notes.
seeds="$dir/fuzz-seeds"
rm -rf "$seeds"
mkdir -p "$seeds/fuzz_identify" "$seeds/fuzz_design_reader" "$seeds/scratch"
exporter="$dir/bin/velarix-export"
(
    cd "$seeds/scratch"
    "$exporter" --all "$seeds/fuzz_identify" >/dev/null
    for model in KR210M KR330M KR330T KR470M KR470T KR560M; do
        for extension in xglc cta; do
            "$exporter" --model "$model" --focal-min 13 --focal-max 77 --balance 0.37 \
                --output "$seeds/fuzz_identify/$model-partial.$extension"
        done
        "$exporter" --model "$model" --focal-min 7 --balance -0.6 --near 3 --far 25 \
            --notes "Stage left" --output "export.xglc" \
            --save-design "$seeds/fuzz_design_reader/$model.velarix" 2>/dev/null
    done
)
rm -rf "$seeds/scratch"

summary=()
failed=0
for target in "${targets[@]}"; do
    # The corpus grows in the build tree; the committed and written seeds are only read.
    corpus="$dir/fuzz-corpus/$target"
    findings="$dir/fuzz-findings/$target"
    log="$dir/fuzz-logs/$target.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    inputs=("$corpus")
    for extra in "$root/fuzz/corpus/$target" "$seeds/$target"; do
        [[ -d "$extra" ]] && inputs+=("$extra")
    done
    options=()
    [[ -f "$root/fuzz/$target.dict" ]] && options+=("-dict=$root/fuzz/$target.dict")
    echo "=== fuzzing $target for $seconds s ==="
    status=0
    # The processor time as well: on a shared machine the rate per second of processor time is
    # what one core of its own would reach.
    TIMEFORMAT='%U %S'
    { time UBSAN_OPTIONS=print_stacktrace=1 "$dir/bin/$target" -max_total_time="$seconds" \
        -timeout=30 -print_final_stats=1 -artifact_prefix="$findings/" "${options[@]}" \
        "${inputs[@]}" >"$log" 2>&1; } 2>"$log.cpu" || status=$?
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
    cpuRate="$(awk -v runs="${runs:-0}" '{ cpu = $1 + $2; if (cpu > 0) printf "%.0f", runs / cpu }' \
        "$log.cpu")"
    if ((status != 0)); then
        failed=1
        tail -n 80 "$log"
        summary+=("$target: FINDING after ${runs:-?} executions (exit $status); see $findings and $log")
    else
        line="$target: ${runs:-?} executions in $seconds s: ${rate:-?} per second,"
        summary+=("$line ${cpuRate:-?} per second of processor time; no finding")
    fi
done

echo "=== fuzzing: executions per target (load average $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo '?')) ==="
printf '%s\n' "${summary[@]}"
exit "$failed"
