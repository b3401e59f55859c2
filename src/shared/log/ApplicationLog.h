#pragma once

#include "shared/log/CodeLocation.h"
#include "shared/log/DebugLog.h"
#include "shared/log/ThreadSafeTextStreamWriter.h"

class FileDebugLog;

// The process-wide log, created on first use.
DebugLog *applicationDebugLog();
FileDebugLog *applicationFileDebugLog();

// The writer of one statement of the process-wide log.
ThreadSafeTextStreamWriter application_log_writer(DebugLog::LogLevel level);

// One log statement: LOG << "Opened" << path; A statement below the log's
// level builds neither its head nor its items.
#define CORVANTA_LOG_AT(level) \
    for (bool corvantaLogEnabled = applicationDebugLog()->isEnabled(level); corvantaLogEnabled; \
         corvantaLogEnabled = false) \
    application_log_writer(level) \
        << applicationDebugLog()->logHeader(CodeLocation(Q_FUNC_INFO, __FILE__, __LINE__))

#define LOG CORVANTA_LOG_AT(DebugLog::Standard)
#define LOG_VERBOSE CORVANTA_LOG_AT(DebugLog::Verbose)
