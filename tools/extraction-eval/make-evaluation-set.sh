#!/bin/bash
# Rebuilds the evaluation set of real layouts in $BUILD_DIR/extraction-eval
# (default build/): papers typeset with the publisher classes, the layout
# families of families.py and the sample papers the classes' documentation
# packages ship. The packages are needed here
# only, not by the tests.
set -euo pipefail

packages=(python3 texlive-latex-base texlive-latex-recommended texlive-latex-extra
          texlive-fonts-recommended texlive-publishers texlive-publishers-doc texlive-science texlive-plain-generic
          poppler-utils)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
python3 "$root/tools/extraction-eval/make-evaluation-set.py" "$build/extraction-eval" "${PAPERS_PER_CLASS:-10}" \
    "${PAPERS_PER_FAMILY:-20}"
