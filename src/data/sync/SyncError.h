#pragma once

#include <QMetaType>
#include <QString>

#include "data/sync/SynchronizeJob.h"
#include "remote/ApiError.h"
#include "shared/utils/Option.h"

class Event;

// What went wrong in a sync run: the step, when known, and either the web
// API's error or a reason of the program's own.
class SyncError
{
public:
    // No step, no API error, no reason.
    SyncError() = default;
    SyncError(const SyncError &other) = default;
    SyncError &operator=(const SyncError &other) = default;
    explicit SyncError(const QString &reason);
    explicit SyncError(const ApiError &apiError);
    SyncError(SynchronizeJob::Action action, const ApiError &apiError);
    SyncError(SynchronizeJob::Action action, const QString &reason);

    // The API error's text, else the reason, else empty.
    QString toString() const;
    Option<SynchronizeJob::Action> action() const { return m_action; }
    Option<ApiError> apiError() const { return m_apiError; }
    Option<QString> reason() const { return m_reason; }

    void saveToEvent(Event &event) const;

private:
    Option<SynchronizeJob::Action> m_action;
    Option<ApiError> m_apiError;
    Option<QString> m_reason;
};

Q_DECLARE_METATYPE(SyncError)
