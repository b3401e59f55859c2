#pragma once

#include <QByteArray>
#include <QString>

// Runs one input through the tagged-line reader and the RIS record
// conversion. Returns what went wrong (a read that stopped moving, an entry
// whose queries disagree), or an empty string. Shared by the fuzz target and
// the test that replays its corpus.
QString checkRisFuzzInput(const QByteArray &data);
