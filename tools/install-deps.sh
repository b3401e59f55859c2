#!/usr/bin/env bash
# Installs what the build and the tests need: Debian packages that are missing
# (one apt-get call) and the pinned citeproc-js package from npm.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

PACKAGES=(
    # toolchain
    cmake ninja-build g++ ccache pkg-config
    # Qt 5
    qtbase5-dev qtbase5-dev-tools qtwebengine5-dev libqt5svg5-dev qtdeclarative5-dev
    libqt5webchannel5-dev qtpositioning5-dev libqt5networkauth5-dev
    # native libraries
    libsqlcipher-dev zlib1g-dev libpoppler-private-dev libpoppler-qt5-dev libsvm-dev
    libhttp-parser-dev libminizip-dev
    # CSL styles and locales
    citation-style-language-styles citation-style-language-locales
    # benchmarks
    libbenchmark-dev
    # tests: archive tools the zip tests compare against, fonts for the offscreen platform
    zip unzip fonts-dejavu-core
    # tests: a second HTTP client for the local server
    curl
    # tests: encrypted PDF copies, and poppler's own tools to compare with
    qpdf poppler-utils
    # tests: other BibTeX readers that read the exported files back (classic
    # bibtex comes with texlive-bibtex-extra; biber, far larger, is not
    # installed here, and its test skips without it)
    python3-bibtexparser python3-pybtex
    # tests: another RIS reader that reads the exported files back
    bibutils
    # tests: more real .bib files for the export round trips (read from /usr/share)
    texlive-bibtex-extra
    # tests: an independent XML checker for the exported EndNote files
    libxml2-utils
    # tests: the program end to end on a virtual display, driven by keys
    xvfb xdotool
    # make test-under-load: each area's processor time
    time
)

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    PACKAGES+=(nodejs npm)
fi

missing=()
for pkg in "${PACKAGES[@]}"; do
    status="$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)"
    if [[ "$status" != "install ok installed" ]]; then
        missing+=("$pkg")
    fi
done

if ((${#missing[@]})); then
    echo "install-deps: installing ${missing[*]}"
    SUDO=""
    if [[ "$(id -u)" != 0 ]]; then
        SUDO="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# citeproc-js, pinned by the committed lock file.
CITEPROC_DIR="$ROOT/resources/citeproc-js"
if [[ ! -f "$CITEPROC_DIR/node_modules/citeproc/citeproc_commonjs.js" ]] \
    || [[ "$CITEPROC_DIR/package-lock.json" -nt "$CITEPROC_DIR/node_modules/.package-lock.json" ]]; then
    echo "install-deps: installing citeproc-js"
    (cd "$CITEPROC_DIR" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
fi
