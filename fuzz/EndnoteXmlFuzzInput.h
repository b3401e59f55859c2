#pragma once

#include <QByteArray>
#include <QString>

// Runs one input through the EndNote XML reader, then writes the documents
// read with the exporter and reads that file again. Returns what went wrong
// (the written file not reading back whole), or an empty string. Shared by
// the fuzz target and the test that replays its corpus.
QString checkEndnoteXmlFuzzInput(const QByteArray &data);
