#pragma once

#include <QString>

// Writes an A4 text PDF of the given pages for the PDF benchmarks: 45 lines
// of 12 words a page from a small vocabulary, a paragraph every nine lines.
bool writeTextPdfBenchFile(const QString &path, int pages);
