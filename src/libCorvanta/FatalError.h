#pragma once

#include <QString>

// Stops the program when an invariant is broken: the message is recorded and
// the process ends. Assertions use the text form "ASSERT: (condition)".
namespace FatalError {

using Handler = void (*)(const QString &message);

// Called with the message before the process ends (the program logs it).
void setHandler(Handler handler);

[[noreturn]] void fail(const QString &message);

} // namespace FatalError

#define CORVANTA_ASSERT(condition) \
    do { \
        if (!(condition)) \
            FatalError::fail(QStringLiteral("ASSERT: (" #condition ")")); \
    } while (false)
