#!/usr/bin/env bash
# Makes the README's picture of a steering report: builds velarix-report, writes the report of a
# sample design (KR470T, focal range 10 to 80 %, balance 0.3, notes, an audience zone and a room
# with the intelligibility fit and a spill limit) and
# renders its page with pdftoppm. Rerun it whenever the report's page changes.
# Usage: report-picture.sh [file.png]   (default: docs/report.png; BUILD_DIR, default build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/docs/report.png}"

"$root/scripts/install-deps.sh"
if ! command -v pdftoppm >/dev/null; then
    as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends poppler-utils
fi
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target velarix-report

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/stage-left.velarix" <<'DESIGN'
{
    "format": "velarix-design",
    "version": 2,
    "writtenBy": "report-picture.sh",
    "model": "KR470T",
    "focalMin": 10,
    "focalMax": 80,
    "balance": 0.3,
    "columnHeight": 2.3,
    "mountingHeight": 3,
    "listeningHeight": 1.1,
    "audience": {"near": 3, "far": 25, "farListeningHeight": 1.6},
    "room": {"length": 28, "width": 18, "height": 9,
             "reverberation": [2.4, 2.1, 1.8, 1.6, 1.5, 1.3, 1.1],
             "noise": [48, 44, 40, 36, 32, 28, 24], "speechLevel": 68},
    "fitObjective": "sti",
    "maxSpill": -4,
    "notes": "Stage left, gallery side: aimed below the balcony front. Revision B after the sound check."
}
DESIGN
"$build/bin/velarix-report" --design "$work/stage-left.velarix" --output "$work/report.pdf"
# 70 dots per inch: the whole A4 page, readable, at about 580 x 820 pixels.
pdftoppm -r 70 -png -singlefile "$work/report.pdf" "$work/report"
mkdir -p "$(dirname "$out")"
cp "$work/report.png" "$out"
echo "$out"
