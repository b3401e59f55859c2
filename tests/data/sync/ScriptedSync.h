#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/SyncAction.h"
#include "data/sync/SyncActionFactory.h"
#include "data/sync/SyncDriver.h"
#include "data/sync/SyncError.h"
#include "data/sync/SyncErrorHandler.h"
#include "network/NetworkError.h"

// How a step written for the tests ends its work.
struct StepScript
{
    enum End {
        Done,
        Fail, // fail() with an HTTP error of `status`
        Restart, // restartSync() with `reason`
        ErrorThenDone, // actionError() with `status`, then done() later
        Never, // leaves the step running
    };
    End end = Done;
    int status = 0;
    QString reason;
    // -1 ends within start(); otherwise after this many milliseconds.
    int delayMs = -1;
    // Reports done() a second time, 20 ms after ending.
    bool twice = false;
};

inline ApiError httpError(int status)
{
    return ApiError(NetworkError(status, QNetworkReply::UnknownContentError),
                    ApiError::CommandFailed, QStringLiteral("status %1").arg(status));
}

// Writes "<group><step>" into the log when started ("A20", or "20" for the
// whole run), then ends as its script says.
class ScriptedAction : public SyncAction
{
    Q_OBJECT

public:
    ScriptedAction(SyncDriver *driver, SynchronizeJob::Action action, const QString &group,
                   const StepScript &script, QStringList *log)
        : SyncAction(driver, driver, action)
        , m_group(group)
        , m_script(script)
        , m_log(log)
    { }

    void start() override
    {
        m_log->append(m_group + QString::number(int(action())));
        if (m_script.end == StepScript::ErrorThenDone)
            driver()->actionError(this, httpError(m_script.status));
        if (m_script.delayMs < 0)
            finish();
        else
            QTimer::singleShot(m_script.delayMs, this, &ScriptedAction::finish);
    }

    void detach() override
    {
        ++detachCount;
        SyncAction::detach();
    }

    using SyncAction::incrementProgress;
    using SyncAction::initProgress;

    int detachCount = 0;

private:
    void finish()
    {
        switch (m_script.end) {
        case StepScript::Done:
        case StepScript::ErrorThenDone:
            done();
            break;
        case StepScript::Fail:
            fail(httpError(m_script.status));
            break;
        case StepScript::Restart:
            restartSync(m_script.reason);
            break;
        case StepScript::Never:
            return;
        }
        if (m_script.twice)
            QTimer::singleShot(20, this, &SyncAction::done);
    }

    QString m_group;
    StepScript m_script;
    QStringList *m_log;
};

// Builds scripted steps: the script function decides each step's end; steps
// in `missing` get no action, like steps whose action is not built.
class ScriptedFactory : public SyncActionFactory
{
public:
    using Script = std::function<StepScript(SynchronizeJob::Action, const QString &group)>;

    SyncAction *createSyncAction(SynchronizeJob::Action action, SyncDriver *driver,
                                 const QString &groupUuid) const override
    {
        if (missing.contains(action))
            return nullptr;
        const StepScript stepScript = script ? script(action, groupUuid) : StepScript();
        auto *created = new ScriptedAction(driver, action, groupUuid, stepScript, &log);
        actions.append(created);
        return created;
    }

    Script script;
    QSet<SynchronizeJob::Action> missing;
    mutable QStringList log;
    mutable QList<QPointer<ScriptedAction>> actions;
};

// Writes down what the queue hands over and answers with a chosen severity.
class ScriptedErrorHandler : public SyncErrorHandler
{
public:
    SyncNotification::Severity processError(const SyncError &error) override
    {
        errors.append(error);
        return severity;
    }
    SyncNotification::Severity
    processError(const QSharedPointer<SyncNotification> &notification) override
    {
        notifications.append(notification);
        return notification->severity();
    }
    void reportNonFatalError(const SyncError &error) override { nonFatal.append(error); }

    SyncNotification::Severity severity = SyncNotification::UserWarning;
    QList<SyncError> errors;
    QList<QSharedPointer<SyncNotification>> notifications;
    QList<SyncError> nonFatal;
};

// A fixed list of groups as the store would report them.
class ListedGroups : public GroupsSyncProcessor
{
public:
    void processListedRemoteGroups(const QList<RemoteGroup> &) override { }
    QList<RemoteGroup>
    remoteGroups(QFlags<GroupsSyncProcessor::Permission> permissions) const override
    {
        requestedPermissions.append(int(permissions));
        return groups;
    }
    RemoteGroup remoteGroupFromGroup(Group *group) const override
    {
        for (const RemoteGroup &remote : groups) {
            if (remote.group == group)
                return remote;
        }
        return RemoteGroup();
    }
    RemoteGroup remoteGroupFromRemoteUuid(const QString &uuid) const override
    {
        for (const RemoteGroup &remote : groups) {
            if (remote.remoteUuid == uuid)
                return remote;
        }
        return RemoteGroup();
    }
    Group *groupFromRemoteUuid(const QString &uuid) const override
    {
        return remoteGroupFromRemoteUuid(uuid).group;
    }

    QList<RemoteGroup> groups;
    mutable QList<int> requestedPermissions;
};
