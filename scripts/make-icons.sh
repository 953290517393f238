#!/usr/bin/env bash
# Draws the program's icon: a stepped column (nine drivers in three steps) beside one level bar per
# step, in the colours of the maker's word mark. One list of shapes on a 256-unit square gives both
# the scalable icon (packaging/icons/velarix.svg) and the square PNGs (velarix-64/128/256.png).
# The PNGs are drawn at 1024 px and averaged down (box filter, exact integer factors), so every
# size is cleanly antialiased. Needs ImageMagick; the outputs carry no time stamps, so a rerun on
# the same tool versions gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
out=packaging/icons
mkdir -p "$out"

readonly charcoal='#3a3a3a' gold='#b49345' cabinet='#ece7da'
readonly master=1024 # drawing size of the PNGs before they are averaged down
readonly scale=$((master / 256))

svg=''
mvg="scale $scale,$scale"$'\n'

# rect X Y WIDTH HEIGHT CORNER-RADIUS FILL
rect() {
    svg+="  <rect x=\"$1\" y=\"$2\" width=\"$3\" height=\"$4\" rx=\"$5\" fill=\"$6\"/>"$'\n'
    mvg+="fill '$6' roundrectangle $1,$2 $(($1 + $3)),$(($2 + $4)) $5,$5"$'\n'
}
# circle CENTRE-X CENTRE-Y RADIUS FILL
circle() {
    svg+="  <circle cx=\"$1\" cy=\"$2\" r=\"$3\" fill=\"$4\"/>"$'\n'
    mvg+="fill '$4' circle $1,$2 $(($1 + $3)),$2"$'\n'
}

# The tile.
rect 8 8 240 240 44 "$charcoal"
# The column's cabinet.
rect 62 26 52 204 14 "$cabinet"
# Three steps of three drivers, the first step at the bottom as on the real column; a thin gold
# rule marks each boundary between steps.
for step in 0 1 2; do
    top=$((36 + step * 66))
    for driver in 0 1 2; do
        circle 88 $((top + 9 + driver * 20)) 9 "$charcoal"
    done
    if ((step < 2)); then
        rect 68 $((top + 58)) 40 3 1 "$gold"
    fi
done
# One level bar per step, centred on its step: the per-step gains the program computes.
rect 128 54 52 22 6 "$gold"  # top step
rect 128 120 76 22 6 "$gold" # middle step
rect 128 186 100 22 6 "$gold" # bottom step

{
    echo '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">'
    printf '%s' "$svg"
    echo '</svg>'
} >"$out/velarix.svg"

for size in 64 128 256; do
    convert -size ${master}x${master} xc:none -draw "$mvg" \
        -filter Box -resize ${size}x${size} \
        -strip -define png:exclude-chunks=date,time,tIME \
        "PNG32:$out/velarix-$size.png"
done
identify "$out"/velarix-*.png
