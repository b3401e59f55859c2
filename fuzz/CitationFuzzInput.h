#pragma once

#include <QByteArray>
#include <QString>

// Runs one input through the citation routes of the local HTTP server and
// returns what went wrong, or an empty string. Shared by the fuzz targets
// and the test that replays their corpora.

// Raw request bytes, written to a fresh server over a loopback socket; each
// "$HOST" in them becomes the server's own host and port, which the server
// insists on. The answer must be HTTP, and no request may stay open except
// the one interaction the routes keep waiting.
QString checkCitationRequestFuzzInput(const QByteArray &data);

// A citation object (a JSON object) or, when the bytes are no JSON object, a
// field code text, read as the routes read it: what has citations must
// survive being written as a field code and as cluster JSON and read back.
QString checkCitationObjectFuzzInput(const QByteArray &data);
