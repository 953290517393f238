#!/usr/bin/env bash
# Installs what building, running and testing need on Debian or Ubuntu, and nothing that is
# already there. Usage: install-deps.sh [--test]   (--test adds the test-only tools)
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev
    qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-layouts
    qml-module-qtquick-controls2 qml-module-qtquick-templates2
)
if [[ "${1:-}" == "--test" ]]; then
    # A virtual display for the window tests, a decimal-comma locale for the export tests, and
    # Google Benchmark for velarix-bench.
    packages+=(qml-module-qttest xvfb xauth locales libbenchmark-dev)
    # Poppler's pdftotext and pdftoppm, which read the steering report's PDF in its tests.
    packages+=(poppler-utils)
    # The package test: dependencies of the Debian package (dpkg-shlibdeps), the desktop's
    # validators, and window lookup on the virtual display.
    packages+=(dpkg-dev appstream desktop-file-utils x11-utils)
    # Clang for the fuzz targets (scripts/fuzz.sh).
    packages+=(clang-14)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

as_root() {
    if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# libFuzzer's runtime: a package of its own on Debian 12, part of clang-14's dependencies elsewhere.
if [[ "${1:-}" == "--test" ]] && apt-cache show libclang-rt-14-dev >/dev/null 2>&1 &&
    ! dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q 'install ok installed'; then
    echo "Installing: libclang-rt-14-dev"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends libclang-rt-14-dev
fi

if [[ "${1:-}" == "--test" ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "Generating the de_DE.UTF-8 locale"
    as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen
fi
