#pragma once

#include <QByteArray>
#include <QString>

// Runs one input through the Zotero note conversion and the field, date,
// name and tag rules. The first line is a field name (and a first name), the
// rest its value (and the note). Returns what went wrong (a conversion that
// differs between runs, a rule that broke its promise), or an empty string.
// Shared by the fuzz target and the test that replays its corpus.
QString checkZoteroFuzzInput(const QByteArray &data);
