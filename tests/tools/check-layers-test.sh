#!/usr/bin/env bash
# The layer check over a small tree with three includes that run back up
# (into the window, into the viewer's window, from a foundation into the
# stores) and two that run down: it names exactly the three and fails.
set -u
source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
output="$(bash "$source_dir/tools/check-layers.sh" "$source_dir/tests/fixtures/layers/src" 2>&1)"
status=$?
expected='src/data/IncludesAWidget.h:4:#include "ui/widgets/PopoverWidget.h"  (a lower layer includes the user interface)
src/shared/IncludesTheStore.h:5:#include "data/DatabaseLoader.h"  (a foundation includes a layer built on it)
src/pdfViewer/IncludesTheWindow.cpp:3:#include "ui/mainWindow/MainWindow.h"  (the viewer includes the main window)
Includes run back up the layers (see above).'
if [[ $status -ne 1 || "$output" != "$expected" ]]; then
    echo "check-layers.sh gave status $status and:"
    echo "$output"
    echo "expected status 1 and:"
    echo "$expected"
    exit 1
fi
echo "The layer check names the three includes that run back up, and only them."
