#pragma once

#include <QtGlobal>

class QMessageLogContext;
class QString;

// Shows a fatal Qt message of the early start-up in a dialog before the
// process ends; until the log's handlers are installed nobody else would
// tell the user. Other messages pass on to the handler it replaced.
class ErrorDialogOnFatal
{
public:
    // Installs messageHandler once per process; a second call does nothing.
    static void errorDialogOnFatal();
    static void messageHandler(QtMsgType type, const QMessageLogContext &context,
                               const QString &message);
};

// Hands the text (Latin-1) to whatever Qt message handler is installed now,
// as a debug message without context.
void outputMessage(const char *text);
