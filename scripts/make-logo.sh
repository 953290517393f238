#!/usr/bin/env bash
# Draws the maker's word mark "Orvane" into qml/img/logo.png: 308 x 145 pixels with alpha.
# Needs ImageMagick and the DejaVu fonts; the output carries no time stamps, so a rerun on the
# same tool versions gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
font=$(fc-match -f '%{file}' 'DejaVu Sans:bold')
convert -size 308x145 xc:none \
    -fill '#b49345' -draw 'roundrectangle 8,104 300,110 3,3' \
    -font "$font" -pointsize 72 -fill '#3a3a3a' -gravity north -annotate +0+8 'Orvane' \
    -font "$font" -pointsize 15 -fill '#b49345' -gravity south -annotate +0+12 'STEPPED LINE ARRAYS' \
    -strip -define png:exclude-chunks=date,time,tIME \
    PNG32:qml/img/logo.png
identify qml/img/logo.png
