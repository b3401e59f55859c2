#pragma once

#include <QByteArray>
#include <QString>

class HmmReferenceRecognizer;

// Runs the lines of one input as reference strings through the tokenizer,
// the recogniser and the author splitting. Returns the first broken
// invariant, or an empty string. Shared by the fuzz target and the test that
// replays its corpus.
QString checkReferenceFuzzInput(const QByteArray &data, const HmmReferenceRecognizer &recognizer);
