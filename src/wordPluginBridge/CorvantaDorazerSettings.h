#pragma once

#include <QString>

class QSettings;

// The main program's global settings store, opened by the bridge: it holds
// the port of the main program's local HTTP server and the path of its
// executable.

// The process-wide store, made on first use; private to the user (0600).
QSettings *corvantaDorazerSettings();
// "General/httpServerPort", 50002 when absent, 0 when not a number.
int corvantaDorazerTcpPort();
// "ExecutablePath", empty when absent.
QString corvantaDorazerPath();
