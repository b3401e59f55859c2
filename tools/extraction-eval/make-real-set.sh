#!/bin/bash
# Gathers the real papers that bench/real-papers/*.tsv describe from the
# Debian documentation packages that ship them into $BUILD_DIR/real-papers
# (default build/), with the tables joined into its truth.tsv, for
# CORVANTA_EVALUATION_SET=$BUILD_DIR/real-papers bench_evaluation_set, and
# beside it packages.tsv: each package's exact version, licence and papers.
# The packages are only downloaded and unpacked there, not installed.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
out="$build/real-papers"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

mapfile -t packages < <(grep -hv '^#' "$root"/bench/real-papers/*.tsv | cut -f2 | sort -u)
(cd "$work" && apt-get download "${packages[@]}")
for deb in "$work"/*.deb; do
    dpkg-deb -x "$deb" "$work/unpacked"
done

: > "$out/truth.tsv"
# Rows are copied whole: their empty fields (no year, no journal) count.
grep -hv '^#' "$root"/bench/real-papers/*.tsv | while IFS= read -r row; do
    file="${row%%$'\t'*}"
    found="$(find "$work/unpacked" -name "$file" -print -quit)"
    if [ -z "$found" ]; then
        echo "missing: $file" >&2
        continue
    fi
    cp "$found" "$out/$file"
    printf '%s\n' "$row" >> "$out/truth.tsv"
done

# A family per group unless the table names one; a third of each held out.
python3 "$root/tools/extraction-eval/split.py" "$out/truth.tsv"

# The versions are those of the .debs fetched: none of them is installed.
for deb in "$work"/*.deb; do
    package="$(dpkg-deb -f "$deb" Package)"
    papers="$(cut -f2 "$out/truth.tsv" | grep -cxF "$package" || true)"
    printf '%s\t%s\t%s\n' "$package" "$(dpkg-deb -f "$deb" Version)" "$papers"
done | python3 "$root/tools/extraction-eval/package_table.py" "$out/packages.tsv" "$work/unpacked"
echo "$(wc -l < "$out/truth.tsv") papers in $out"
