#pragma once

#include <QByteArray>
#include <QString>

// Reads one JSON text as every Zotero web API answer the program receives a
// list or a write answer of. Each reading must end with a verdict and an
// error text that agree; a success must survive being written, sent as JSON
// and read again. Returns what went wrong, or an empty string. Shared by the
// fuzz target and the test that replays its corpus.
QString zoteroAnswerProblems(const QByteArray &json);
