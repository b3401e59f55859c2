#!/bin/bash
# Regenerates the extraction data under resources/ and its manifest. Fixed
# seeds and a fixed SOURCE_DATE_EPOCH: a second run writes the same bytes.
set -euo pipefail

packages=(python3 wbritish iso-codes citation-style-language-styles
          citation-style-language-locales nodejs)
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update
    apt-get install -y "${missing[@]}"
fi

export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-1700000000}"
export PYTHONHASHSEED=0
exec python3 "$(dirname "$0")/generate.py"
