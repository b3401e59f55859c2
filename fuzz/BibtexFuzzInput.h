#pragma once

#include <QByteArray>
#include <QString>

// Runs one input through the BibTeX reader and the LaTeX decoder and
// encoder. Returns what went wrong (decode of encode not giving the text
// back), or an empty string. Shared by the fuzz target and the test that
// replays its corpus.
QString checkBibtexFuzzInput(const QByteArray &data);
