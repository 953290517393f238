#!/usr/bin/env bash
# Starts the program on a virtual display and photographs its window at the size it opens with
# (640 x 400) and at its minimum (450 x 320); then opens the coverage window beside it, sets an
# audience zone (4 to 24 m, the ears rising to 1.8 m), pins the start state, drags the balance
# slider to the right, switches the room on (30 x 20 x 12 m, 2.5 s) with the STI map, fits the
# zone for intelligibility, and photographs the coverage window before and after. Prints what the
# program logged meanwhile.
# Usage: screenshot.sh [folder]   (default: docs/, as window.png, window-minimum.png,
#                                  coverage-start.png and coverage.png; BUILD_DIR, default build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

if [[ "${1:-}" != "--on-display" ]]; then
    out="$(mkdir -p "${1:-$root/docs}" && cd "${1:-$root/docs}" && pwd)"
    "$root/scripts/install-deps.sh"
    # The virtual display, a tool to resize the window on it, and one to photograph it.
    tools=(xvfb xauth xdotool imagemagick)
    missing=()
    for p in "${tools[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if ((${#missing[@]})); then
        as_root() { if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi; }
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --target velarix-rividaze-zuzu
    # Wide enough for both windows side by side, high enough for the coverage window with a room.
    exec xvfb-run -a -s "-screen 0 1920x1320x24" "$0" --on-display "$out"
fi

# From here on, on the virtual display.
out=$2
work=$(mktemp -d)
# Qt warns on its log when the session has no runtime folder (a bare display has none).
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$build/bin/velarix-rividaze-zuzu" >"$work/log" 2>&1 &
program=$!
trap 'kill "$program" 2>/dev/null || true; rm -rf "$work"' EXIT

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^:: Velarix Rividaze Zuzu ::$' | head -n 1)

# Without a window manager the window takes the size asked for; Qt then lays it out anew.
photograph() { # width height file
    xdotool windowsize --sync "$window" "$1" "$2"
    sleep 1
    import -window "$window" "$3"
    echo "$3: $(identify -format '%w x %h' "$3")"
}
sleep 1
photograph 640 400 "$out/window.png"
photograph 450 320 "$out/window-minimum.png"
xdotool windowsize --sync "$window" 640 400
sleep 1

# The coverage window, from the tool button in the main window's top right corner, moved beside
# the main window. Positions inside the windows were measured at 640 x 400 and 1240 x 920.
xdotool mousemove --window "$window" 618 22 click 1
coverage=$(timeout 30 xdotool search --sync --onlyvisible --name '^Coverage$' | head -n 1)
xdotool windowmove --sync "$coverage" 660 0
# The side view comes from a worker thread.
sleep 2
# The audience zone: switched on, then its nearest and farthest listeners and far-end ear height
# typed into their fields.
xdotool mousemove --window "$coverage" 937 110 click 1
sleep 0.5
type_field() { # x y text
    xdotool mousemove --window "$coverage" "$1" "$2" click 1
    xdotool key --window "$coverage" ctrl+a
    xdotool type --window "$coverage" "$3"
    xdotool key --window "$coverage" Return
    sleep 0.3
}
type_field 1180 156 4
type_field 1180 203 24
type_field 1180 250 1.8
sleep 1
import -window "$coverage" "$out/coverage-start.png"
echo "$out/coverage-start.png: $(identify -format '%w x %h' "$out/coverage-start.png")"
# Pin the start state, then drag the balance handle from the centre (0) to about +0.6.
xdotool mousemove --window "$coverage" 44 446 click 1
sleep 0.5
xdotool mousemove --window "$window" 319 270 mousedown 1
for x in $(seq 323 4 363); do
    xdotool mousemove --window "$window" "$x" 270
    sleep 0.05
done
xdotool mouseup 1
# The room, in a window tall enough to show it and the side view without scrolling (positions
# measured at 1240 x 1280): switched on, the fit's objective "Intelligibility" (the second entry of
# its list), and the STI map.
xdotool windowsize --sync "$coverage" 1240 1280
sleep 1
xdotool mousemove --window "$coverage" 364 882 click 1
sleep 1
xdotool mousemove --window "$coverage" 463 916 click 1
sleep 0.5
xdotool key --window "$coverage" Down Return
sleep 0.5
xdotool mousemove --window "$coverage" 517 1016 click 1
sleep 2
# Fit the zone: the best steering of this model for intelligibility, beside the STI now.
xdotool mousemove --window "$coverage" 960 375 click 1
sleep 4
import -window "$coverage" "$out/coverage.png"
echo "$out/coverage.png: $(identify -format '%w x %h' "$out/coverage.png")"

kill "$program"
wait "$program" || true
echo "--- the program's log ---"
cat "$work/log"
