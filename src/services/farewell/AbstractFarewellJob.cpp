/*
 * Carries a job from Ready or Waiting through Running to Done, and tells its scheduler of each
 * change. Jobs wait for one another through a list that checkIfReady() examines again when called.
 * Errors take two ways out: text for the user goes through the scheduler callbacks, and failed
 * calls go to the event log of the open library. A scheduler must therefore be set before a job
 * changes state, yields or reports an error.
 */
#include "services/farewell/AbstractFarewellJob.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

#include "data/LocalDataStore.h"
#include "localData/EventUtils.h"
#include "remote/ApiError.h"
#include "services/database/IDatabaseService.h"
#include "services/farewell/FarewellJobSchedulerCallbacks.h"
#include "shared/log/ApplicationLog.h"

AbstractFarewellJob::AbstractFarewellJob() = default;

AbstractFarewellJob::~AbstractFarewellJob() = default;

// When run() returns false or throws, the job stays in Running, so jobs waiting for it do not
// become Ready. Exceptions from a change of state are logged and passed on.
bool AbstractFarewellJob::execute()
{
    try {
        transitionTo(FarewellJobState::Running);
    } catch (...) {
        LOG << "Failed to transition state";
        throw;
    }
    const bool succeeded = run();
    if (succeeded) {
        try {
            transitionTo(FarewellJobState::Done);
        } catch (...) {
            LOG << "Failed to transition state";
            throw;
        }
    }
    return succeeded;
}

void AbstractFarewellJob::transitionTo(FarewellJobState state)
{
    if (m_data.state == state)
        return;
    const FarewellJobState oldState = m_data.state;
    // Set before the callback, so the scheduler sees the new state on the job and gets the old one
    // as an argument. If the callback throws, the new state remains.
    m_data.state = state;
    // Throws std::bad_weak_ptr for a job not owned by a shared pointer.
    callbacks().changedState(shared_from_this(), oldState);
}

FarewellJobState AbstractFarewellJob::state() const
{
    return m_data.state;
}

// A null job is ignored. A job that is already Done is listed too, but leaves this one Ready.
// Otherwise a Ready job turns Waiting before the list grows, so if that transition throws, the
// other job is not added.
void AbstractFarewellJob::waitForOne(std::shared_ptr<AbstractFarewellJob> other)
{
    if (!other)
        return;
    if (m_data.state == FarewellJobState::Running || m_data.state == FarewellJobState::Done)
        throw std::logic_error("A running or finished export job cannot wait");
    if (m_data.state == FarewellJobState::Ready && other->state() != FarewellJobState::Done)
        transitionTo(FarewellJobState::Waiting);
    m_data.waitList.push_back(std::move(other));
}

void AbstractFarewellJob::waitForMulti(const std::vector<std::shared_ptr<AbstractFarewellJob>> &others)
{
    for (const auto &other : others)
        waitForOne(other);
}

void AbstractFarewellJob::waitForMulti(std::initializer_list<std::shared_ptr<AbstractFarewellJob>> others)
{
    for (const auto &other : others)
        waitForOne(other);
}

void AbstractFarewellJob::checkIfReady()
{
    // True for an empty list as well, so a Waiting job with nothing to wait for becomes Ready.
    // Running and Done jobs are left as they are.
    const bool allDone = std::all_of(m_data.waitList.begin(), m_data.waitList.end(),
                                     [](const std::shared_ptr<AbstractFarewellJob> &job) {
                                         return job->state() == FarewellJobState::Done;
                                     });
    if (!allDone && m_data.state == FarewellJobState::Ready)
        transitionTo(FarewellJobState::Waiting);
    else if (allDone && m_data.state == FarewellJobState::Waiting)
        transitionTo(FarewellJobState::Ready);
}

const std::vector<std::shared_ptr<AbstractFarewellJob>> &AbstractFarewellJob::waitList() const
{
    return m_data.waitList;
}

void AbstractFarewellJob::setScheduler(FarewellJobSchedulerCallbacks *callbacks)
{
    m_data.callbacks = callbacks;
}

FarewellJobSchedulerCallbacks *AbstractFarewellJob::schedulerCallbacks() const
{
    return m_data.callbacks;
}

// The one place that checks for a missing scheduler; schedulerCallbacks() returns the pointer as
// it is, null included.
FarewellJobSchedulerCallbacks &AbstractFarewellJob::callbacks() const
{
    if (!m_data.callbacks)
        throw std::logic_error("An export job must be handed to a scheduler first");
    return *m_data.callbacks;
}

void AbstractFarewellJob::setError(const QString &text) const
{
    callbacks().setError(text);
}

void AbstractFarewellJob::yield()
{
    callbacks().yield();
}

void AbstractFarewellJob::endYield()
{
    callbacks().endYield();
}

EventLog *AbstractFarewellJob::eventLog()
{
    return currentEventLog();
}

EventLog *AbstractFarewellJob::currentEventLog()
{
    const IDatabaseService::Pointer service = IDatabaseService::instance();
    if (!service)
        return nullptr;
    // The cast gives null both for a missing store and for one that is not a LocalDataStore, so
    // either case means no log.
    auto *store = dynamic_cast<LocalDataStore *>(service->dataStore().data());
    return store ? store->eventLog() : nullptr;
}

QString AbstractFarewellJob::describeApiError(const ApiError &apiError)
{
    QStringList parts;
    if (!apiError.errorMessage().isEmpty())
        parts.append(apiError.errorMessage());
    const QString networkText = apiError.networkError().errorString();
    // Skips the network text only when it equals the message exactly. Message "Refused", network
    // text "Timeout" and status 413 give "Refused. Timeout (HTTP status 413)".
    if (!networkText.isEmpty() && !parts.contains(networkText))
        parts.append(networkText);
    QString text = parts.join(QStringLiteral(". "));
    if (apiError.httpStatus().hasValue())
        text += QStringLiteral(" (HTTP status %1)").arg(apiError.httpStatus().value());
    return text;
}

QString AbstractFarewellJob::failedCallMessage(const ApiError &apiError)
{
    QString message = apiError.errorMessage();
    // A limit's text is the message already; it is not said twice.
    const QString networkText = apiError.networkError().errorString();
    // Unlike describeApiError(), this looks for the text anywhere inside the message. An empty
    // network text counts as contained, so no stray separator is added.
    if (!message.contains(networkText))
        message += QStringLiteral(". ") + networkText;
    // The status says what the service refused (a used write token, a quota).
    if (apiError.httpStatus().hasValue())
        message += QStringLiteral(" (HTTP status %1)").arg(apiError.httpStatus().value());
    return message;
}

void AbstractFarewellJob::recordFailedCall(const ApiError &apiError, int expectedStatus,
                                           const QString &address, const QString &message)
{
    // Without an event log nothing is recorded. A call that got no HTTP status is recorded with 0.
    if (EventLog *log = eventLog())
        EventUtils::recordZoteroApiCallFailed(
                log, apiError.httpStatus().hasValue() ? apiError.httpStatus().value() : 0,
                expectedStatus, address, message);
}

bool AbstractFarewellJob::reportRefusedObjects(const ZoteroApiMultiCreateFailedList &failed,
                                               const QString &address, const QString &batchList)
{
    for (auto it = failed.constBegin(); it != failed.constEnd(); ++it) {
        // The event is recorded before setError(), which throws when there is no scheduler. The
        // loop goes on after a refusal, so one batch can report several errors.
        if (EventLog *log = eventLog())
            EventUtils::recordZoteroApiCallFailed(log, it.value().code(), 200, address,
                                                  it.value().message());
        setError(QStringLiteral("Zotero export encountered errors: ") + it.value().message()
                 + QStringLiteral(". Error code: ") + QString::number(it.value().code())
                 + batchList);
    }
    return failed.isEmpty();
}

void AbstractFarewellJob::logStrayPosition(const QString &position)
{
    LOG << "Zotero answered with a position outside the posted objects:" << position;
}

std::string AbstractFarewellJob::zoteroUserId() const
{
    return m_zoteroUserId;
}

void AbstractFarewellJob::setZoteroUserId(const std::string &userId)
{
    m_zoteroUserId = userId;
}
