#!/bin/bash
# Regenerates the extraction data under resources/ and its manifest. Fixed
# seeds and a fixed SOURCE_DATE_EPOCH: a second run writes the same bytes.
set -euo pipefail

packages=(python3 wbritish iso-codes citation-style-language-styles
          citation-style-language-locales nodejs texlive-latex-base
          texlive-latex-recommended texlive-fonts-recommended lmodern tex-gyre
          texlive-publishers libsvm-tools texlive-latex-extra texlive-publishers-doc texlive-science
          texlive-plain-generic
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

# The training data comes from the program's own extraction code.
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
cmake --build "$build" --target extraction_training_tool
export EXTRACTION_TRAINING_TOOL="$build/bin/extraction_training_tool"
# The classifiers also learn the real layouts: the evaluation set's publisher
# classes and shipped samples, and the real papers. A set without the table
# of the packages its pages come from is made again.
if [ ! -f "$build/extraction-eval/packages.tsv" ]; then
    BUILD_DIR="$build" bash "$root/tools/extraction-eval/make-evaluation-set.sh"
fi
if [ ! -f "$build/real-papers/packages.tsv" ]; then
    BUILD_DIR="$build" bash "$root/tools/extraction-eval/make-real-set.sh"
fi
export EXTRACTION_REAL_LAYOUTS="${EXTRACTION_REAL_LAYOUTS-$build/extraction-eval:$build/real-papers}"
# The tool finds the word lists under a home of its own.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DOCUMENTS_DIR="$home/Documents"

export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-1700000000}"
export PYTHONHASHSEED=0
python3 "$root/tools/extraction-data/generate.py"
