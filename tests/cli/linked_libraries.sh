#!/usr/bin/env bash
# The console programs load only the Qt they need: velarix-export QtCore alone, velarix-report
# QtCore and QtGui (its PDF and plots) and nothing of Qt Quick, QML or the widgets. Checked on the
# programs' links (ldd) and on what a real run loads (the dynamic loader's own account, which also
# sees the platform plugin Qt opens by name). No source of the report or the command-line layers
# includes a header of the application's layer.
# Usage: linked_libraries.sh VELARIX_EXPORT VELARIX_REPORT SOURCE_DIR
set -euo pipefail
exporter=$(realpath "$1")
reporter=$(realpath "$2")
sources=$3
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

qt_of() { grep -o 'libQt5[A-Za-z0-9]*' | sort -u | tr '\n' ' '; }
# Every shared object a run of the program initialises, as the loader reports it.
loaded_by_run() { # program args...
    local work
    work=$(mktemp -d)
    (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LD_DEBUG=files "$@" \
        >/dev/null 2>"$work/loader.log") || fail "$1 exited with status $?"
    grep -o 'calling init: [^ ]*' "$work/loader.log" | sed 's/^calling init: //'
    rm -rf "$work"
}

export_links=$(ldd "$exporter" | qt_of)
[[ $export_links == "libQt5Core " ]] || fail "velarix-export links: $export_links"
export_loads=$(loaded_by_run "$exporter" --output out.xglc | qt_of)
[[ $export_loads == "libQt5Core " ]] || fail "velarix-export loads: $export_loads"

report_links=$(ldd "$reporter" | qt_of)
[[ $report_links == "libQt5Core libQt5Gui " ]] || fail "velarix-report links: $report_links"
report_loads=$(loaded_by_run "$reporter" --near 3 --far 20 --output out.pdf)
grep -q 'libQt5Gui' <<<"$report_loads" || fail "the loader's account of velarix-report is empty"
if grep -E 'libQt5(Quick|Qml|Widgets)' <<<"$report_loads"; then
    fail "velarix-report loads the libraries above"
fi

if grep -rln '#include "app/' "$sources/report" "$sources/cli"; then
    fail "the files above include a header of src/app"
fi

echo "velarix-export: $export_links; velarix-report: $report_links, at run time" \
    "$(qt_of <<<"$report_loads")"
exit $failed
