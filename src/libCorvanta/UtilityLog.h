#pragma once

#include <QString>

// The utility layer sits below the application log, so what it has to say
// (timings, fatal errors) goes through a hook that the program points at its
// log at start-up. Until then messages go to standard error.
namespace UtilityLog {

using Sink = void (*)(const QString &message);

void setSink(Sink sink);
void write(const QString &message);

} // namespace UtilityLog
