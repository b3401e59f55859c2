#pragma once

#include <QByteArray>
#include <QString>

// Runs one input through the metadata extractor's tokenizer, feature
// detectors and author line parser: once as tagged text, once as text with
// a format stream made from the same bytes. Returns the first broken
// invariant, or an empty string. Shared by the fuzz target and the test that
// replays its corpus.
QString checkMetadataFuzzInput(const QByteArray &data);
