#include "ApplicationLog.h"

#include "libCorvanta/UtilityLog.h"
#include "shared/log/FileDebugLog.h"

namespace {

void writeUtilityMessage(const QString &message)
{
    application_log_writer(DebugLog::Standard)
        << applicationDebugLog()->logHeader(CodeLocation()) << message;
}

// Deleted with the other static objects at exit; the utility layer falls
// back to standard error from then on.
struct ApplicationLogHolder
{
    ApplicationLogHolder() { UtilityLog::setSink(writeUtilityMessage); }
    ~ApplicationLogHolder() { UtilityLog::setSink(nullptr); }
    FileDebugLog log;
};

FileDebugLog *createApplicationLog()
{
    // What the utility layer has to say (timings, fatal errors) belongs in
    // the same log.
    static ApplicationLogHolder holder;
    return &holder.log;
}

} // namespace

FileDebugLog *applicationFileDebugLog()
{
    // Thread-safe initialisation of a local static: concurrent first calls
    // create one log.
    static FileDebugLog *const log = createApplicationLog();
    return log;
}

DebugLog *applicationDebugLog()
{
    return applicationFileDebugLog();
}

ThreadSafeTextStreamWriter application_log_writer(DebugLog::LogLevel level)
{
    return applicationDebugLog()->log(level);
}
