#!/usr/bin/env bash
# Builds the Debian package from a build tree, installs it on this machine (over any earlier
# install) and checks the installed files: the layout a Linux desktop expects, the console
# exporter, and the program's start under a virtual display, where everything it loads must come
# from the package's dependencies.
# Usage: package-test.sh [BUILD_DIR]   (default: build-normal; configured and built when missing)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

readonly package=velarix-rividaze-zuzu
readonly app_id=example.orvane.velarix-rividaze-zuzu
readonly window_title=':: Velarix Rividaze Zuzu ::'
readonly program=/usr/bin/velarix-rividaze-zuzu
readonly exporter=/usr/bin/velarix-export
readonly reporter=/usr/bin/velarix-report

fail() {
    echo "package test: FAILED: $*" >&2
    exit 1
}
step() { echo "--- $*"; }
as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

# The installed program with nothing from this shell's environment: no library or QML paths that
# could hide a file the package or its dependencies fail to bring.
# A plain command (no function or subshell around it), so that started with & its process id is
# the program's own.
run_clean() { # working-dir, extra VAR=value..., command...
    env -i -C "$1" PATH=/usr/bin:/bin HOME="$1" "${@:2}"
}

# Runs inside the virtual display (the script calls itself through xvfb-run): starts the installed
# program, waits for its window, notes what the process loaded, then closes it.
# Writes into WORK: window.log (the program's output with the QML import trace), maps.txt (every
# file mapped into the process) and wm-class.txt.
window_check() { # work
    local work=$1
    env -i -C "$work" PATH=/usr/bin:/bin HOME="$work" DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" \
        QML_IMPORT_TRACE=1 "$program" >"$work/window.log" 2>&1 &
    local pid=$! seen=''
    for _ in $(seq 80); do
        if xwininfo -name "$window_title" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            seen=yes
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.25
    done
    if [[ -z $seen ]]; then
        kill "$pid" 2>/dev/null || true
        tail -n 30 "$work/window.log" >&2
        fail "no window titled \"$window_title\" appeared"
    fi
    sleep 2
    kill -0 "$pid" 2>/dev/null || fail "the program ended after showing its window"
    awk '$6 ~ /^\// { print $6 }' "/proc/$pid/maps" | sort -u >"$work/maps.txt"
    xprop -name "$window_title" WM_CLASS >"$work/wm-class.txt"
    kill "$pid"
    wait "$pid" || true
    echo "window \"$window_title\" shown (pid $pid), closed"
}
if [[ ${1:-} == --window-check ]]; then
    window_check "$2"
    exit 0
fi

build=${1:-$root/build-normal}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step "package from $build"
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j 2
rm -f "$build/packages/${package}"_*.deb
(cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack"
}
debs=("$build/packages/${package}"_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}
echo "$deb"

step "package contents"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Versioned entries for the C library and Qt Core exist only when dpkg-shlibdeps scanned the
# programs: without it the package would silently depend on nothing it links.
for library in libc6 libqt5core5a libqt5quick5; do
    [[ $depends == *"$library (>= "* ]] || fail "no versioned dependency on $library"
done
dpkg-deb -x "$deb" "$work/tree"
appstreamcli validate-tree --no-net "$work/tree/usr" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log" >&2
    fail "AppStream metadata of the package tree"
}
release=$(grep -o -m1 '<release version="[^"]*"' "$work/tree/usr/share/metainfo/$app_id.metainfo.xml")
version=$(dpkg-deb -f "$deb" Version)
[[ $release == "<release version=\"$version\"" ]] ||
    fail "the newest release in the metadata ($release) is not the package version $version"

step "install"
# dpkg unpacks even when the same version is installed, so a rebuilt package always replaces the
# previous one; apt brings in whatever dependency is missing.
if ! as_root env DEBIAN_FRONTEND=noninteractive dpkg -i "$deb"; then
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -f install -y -q --no-install-recommends
fi
[[ $(dpkg-query -W -f='${Status} ${Version}' "$package") == "install ok installed $version" ]] ||
    fail "$package $version is not installed"
cmp "$work/tree$program" "$program" || fail "$program is not the file of this package"
installed=$(dpkg -L "$package")

step "installed layout"
expect_installed() {
    grep -qx -- "$1" <<<"$installed" || fail "the package does not install $1"
    [[ -f $1 ]] || fail "$1 is missing"
}
expect_installed "$program"
[[ -x $program ]] || fail "$program is not executable"
expect_installed "/usr/share/applications/$app_id.desktop"
expect_installed "/usr/share/metainfo/$app_id.metainfo.xml"
expect_installed "/usr/share/mime/packages/$app_id.xml"
expect_installed "/usr/share/icons/hicolor/scalable/apps/$app_id.svg"
for size in 64 128 256; do
    icon=/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    expect_installed "$icon"
    # Width and height from the PNG header: big-endian words at bytes 16 and 20.
    read -r -a header < <(od -An -tu1 -j16 -N8 "$icon")
    width=$(((header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3]))
    height=$(((header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7]))
    [[ $width == "$size" && $height == "$size" ]] || fail "$icon is ${width}x$height"
done
desktop_exec=$(sed -n 's/^Exec=//p' "/usr/share/applications/$app_id.desktop")
[[ $(command -v "${desktop_exec%% *}") == "$program" ]] ||
    fail "the desktop entry starts \"$desktop_exec\", not $program"
# A design double-clicked in a file manager is handed to the program.
[[ $desktop_exec == *" %f" ]] || fail "the desktop entry does not take a file: \"$desktop_exec\""
grep -qx 'MimeType=application/x-velarix-design;' "/usr/share/applications/$app_id.desktop" ||
    fail "the desktop entry does not open designs"
grep -q 'glob pattern="\*.velarix"' "/usr/share/mime/packages/$app_id.xml" ||
    fail "the MIME type does not cover .velarix"

step "velarix-export"
if grep -qx -- "$exporter" <<<"$installed"; then
    version_text=$(run_clean "$work" "$exporter" --version) || fail "--version exited with status $?"
    [[ $version_text =~ (^|[[:space:]])1\.0$ ]] || fail "--version printed \"$version_text\""
    echo "--version: $version_text"
    # A default export, without a display, writes the default model under its dated name.
    mkdir "$work/export"
    run_clean "$work/export" "$exporter" || fail "a default export exited with status $?"
    exported=("$work"/export/*)
    [[ ${#exported[@]} -eq 1 && -f ${exported[0]} ]] || fail "default export wrote: ${exported[*]}"
    name=$(basename "${exported[0]}")
    # The default model in its default state, byte for byte as the expected export.
    case $name in
    [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]-Velarix_KR330M_custom.xglc) expected=KR330M-default.xglc ;;
    [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]-Velarix_KR330M_custom.CTA) expected=KR330M-default.CTA ;;
    *) fail "default export wrote $name" ;;
    esac
    cmp "${exported[0]}" "$root/tests/export/fixtures/$expected" ||
        fail "$name differs from tests/export/fixtures/$expected"
    echo "default export: $name, identical to $expected"
    # A console exporter that loads QtCore and nothing of Qt's GUI, QML or widget libraries.
    qt_links=$(ldd "$exporter" | grep -o 'libQt5[A-Za-z0-9]*' | sort -u | tr '\n' ' ')
    [[ $qt_links == "libQt5Core " ]] || fail "$exporter links $qt_links"
    echo "links: $qt_links"
else
    fail "the package does not install $exporter"
fi

step "velarix-report"
# Without a display (and without any environment): a one-page PDF whose "Files" hash is the hash
# of the default export checked above.
grep -qx -- "$reporter" <<<"$installed" || fail "the package does not install $reporter"
# Qt Gui for the PDF and its plots, nothing of Qt Quick, QML or the widgets.
qt_links=$(ldd "$reporter" | grep -o 'libQt5[A-Za-z0-9]*' | sort -u | tr '\n' ' ')
[[ $qt_links == "libQt5Core libQt5Gui " ]] || fail "$reporter links $qt_links"
echo "links: $qt_links"
mkdir "$work/report"
run_clean "$work/report" "$reporter" --output report.pdf || fail "a default report exited with status $?"
[[ $(head -c 5 "$work/report/report.pdf") == "%PDF-" ]] || fail "the report is not a PDF"
if command -v pdftotext >/dev/null; then
    hash=$(sha256sum "${exported[0]}" | cut -d' ' -f1)
    pdftotext "$work/report/report.pdf" - | grep -q "$hash" ||
        fail "the report does not carry the default export's hash $hash"
    echo "default report: carries the hash of $name"
fi

step "program start under Xvfb"
xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --window-check "$work"
# Desktops match a window to its entry by the class of the window.
wm_class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' "$work/wm-class.txt")
startup_class=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$app_id.desktop")
[[ -n $wm_class && $wm_class == "$startup_class" ]] ||
    fail "window class \"$wm_class\" differs from the desktop entry's \"$startup_class\""

step "run-time dependencies"
# Owning package of each path, one per line ("path<TAB>package"); files that dpkg records under
# /lib are mapped by the loader through /usr/lib (merged /usr), so both spellings are asked.
owners_of() {
    local path alias owner
    while read -r path; do
        owner=''
        for alias in "$path" "${path/#\/usr\/lib\///lib/}"; do
            owner=$(dpkg -S "$alias" 2>/dev/null | grep -v '^diversion' | head -n 1) || true
            [[ -n $owner ]] && break
        done
        owner=${owner%%: /*}
        owner=${owner%%,*}
        printf '%s\t%s\n' "$path" "${owner%%:*}"
    done
}
# Every package the installed package depends on, directly or not, alternatives and virtual
# packages resolved to the installed packages that provide them.
dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
    awk -F'\t' -v start="$package" '
        function name_of(item) {
            gsub(/\(.*\)|:[a-z0-9]+|[ \t]/, "", item)
            return item
        }
        $1 ~ /^ii/ {
            installed[$2] = 1
            depends[$2] = $4
            n = split($3, provided, ",")
            for (i = 1; i <= n; i++) providers[name_of(provided[i])] = providers[name_of(provided[i])] " " $2
        }
        END {
            queue[1] = start; seen[start] = 1; tail = 1
            for (head = 1; head <= tail; head++) {
                n = split(depends[queue[head]], clauses, ",")
                for (i = 1; i <= n; i++) {
                    m = split(clauses[i], alternatives, "|")
                    for (j = 1; j <= m; j++) {
                        dep = name_of(alternatives[j])
                        if (dep == "") continue
                        k = split((dep in installed ? dep : "") providers[dep], found, " ")
                        for (l = 1; l <= k; l++)
                            if (!(found[l] in seen)) { seen[found[l]] = 1; queue[++tail] = found[l] }
                    }
                }
            }
            for (p in seen) print p
        }' | sort >"$work/closure.txt"
echo "$(wc -l <"$work/closure.txt") packages in the dependency closure"

# The QML modules: no library scan sees them, so each must be a direct dependency.
grep -o 'loaded "[^"]*/qmldir"' "$work/window.log" | sed 's/^loaded "//; s/"$//' | sort -u |
    owners_of >"$work/qml-owners.txt"
[[ -s $work/qml-owners.txt ]] || fail "the import trace shows no QML module"
direct=$(tr ',|' '\n' <<<"$depends" | sed 's/(.*//; s/ //g')
while IFS=$'\t' read -r path owner; do
    [[ -n $owner ]] || fail "QML module $path belongs to no package"
    grep -qx -- "$owner" <<<"$direct" || fail "QML module $path ($owner) is not a direct dependency"
    echo "QML module $(dirname "$path") from $owner"
done <"$work/qml-owners.txt"

# Every shared object in the running process: from the package's dependency closure, except the
# libraries that Qt opens by name only when they are present: the X11 plugin opens libXcursor for
# themed cursors and uses the core cursors without it.
optional_owners=(libxcursor1)
grep -E '^/(usr|lib|opt)/.*\.so(\.[0-9.]+)?$' "$work/maps.txt" | owners_of >"$work/so-owners.txt"
while IFS=$'\t' read -r path owner; do
    [[ -n $owner ]] || fail "$path, loaded by the program, belongs to no package"
    [[ " ${optional_owners[*]} " == *" $owner "* ]] && continue
    grep -qx -- "$owner" "$work/closure.txt" ||
        fail "$path, loaded by the program, comes from $owner, outside the dependencies"
done <"$work/so-owners.txt"
echo "$(wc -l <"$work/so-owners.txt") shared objects loaded, all from the dependencies"

echo "package test passed: $deb"
