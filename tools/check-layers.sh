#!/usr/bin/env bash
# Lists every include that runs from a lower layer of the program up into the
# user interface, and fails when there is one. The lower layers (foundations,
# stores and sync, the web API, network, services, text extraction, import and
# export, citation formatting, the file organiser) may be used by the windows
# but never include them; the PDF viewer reaches the main window through an
# interface of its own, never the window's controller classes. The foundations
# (the utility layer and src/shared) include none of the layers built on them.
#
# Usage: check-layers.sh [source folder]   (default: this tree's src/)
set -u

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "${1:-$source_dir/src}" || exit 1

# src/shared is checked with the foundations below.
lower_layers=(localData data remote openapi network services textExtraction
              importExport citationFormat organizer)
found=0
report() {
    # $1: what is not allowed; grep's "file:line:text" lines on stdin
    local line
    while IFS= read -r line; do
        echo "src/$line  ($1)"
        found=1
    done
}

present=()
for layer in "${lower_layers[@]}"; do
    [[ -d $layer ]] && present+=("$layer")
done
report "a lower layer includes the user interface" < <(
    grep -rnE '^\s*#\s*include\s+"ui/' "${present[@]}" --include='*.h' --include='*.cpp' --include='*.mm')
foundations=()
for layer in libCorvanta shared; do
    [[ -d $layer ]] && foundations+=("$layer")
done
if [[ ${#foundations[@]} -gt 0 ]]; then
    report "a foundation includes a layer built on it" < <(
        grep -rnE '^\s*#\s*include\s+"(data|importExport|services|remote|ui)/' "${foundations[@]}" \
            --include='*.h' --include='*.cpp' --include='*.mm')
fi
if [[ -d pdfViewer ]]; then
    report "the viewer includes the main window" < <(
        grep -rnE '^\s*#\s*include\s+"ui/mainWindow/' pdfViewer --include='*.h' --include='*.cpp' --include='*.mm')
fi

if [[ $found -ne 0 ]]; then
    echo "Includes run back up the layers (see above)." >&2
    exit 1
fi
echo "Layers: no include runs back up."
