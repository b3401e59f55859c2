#pragma once

#include <QString>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "openapi/ZoteroApiMultiCreateFailedList.h"
#include "openapi/ZoteroApiMultiCreateSuccessList.h"
#include "services/farewell/FarewellJobState.h"

class ApiError;
class EventLog;
class FarewellJobSchedulerCallbacks;

// One unit of work of a Zotero export: it has a priority, may wait for other
// jobs, and reports every change of state to its scheduler. Always owned
// through a shared pointer and handed to a scheduler before it waits.
class AbstractFarewellJob : public std::enable_shared_from_this<AbstractFarewellJob>
{
public:
    AbstractFarewellJob();
    virtual ~AbstractFarewellJob();

    virtual std::string name() const = 0;
    // Lower numbers run first.
    virtual int priority() const = 0;
    // The job's work; true when it succeeded.
    virtual bool run() = 0;

    // Running, run(), then Done when run() returned true. Called by the
    // scheduler only; an illegal change of state throws.
    bool execute();

    void transitionTo(FarewellJobState state);
    FarewellJobState state() const;

    void waitForOne(std::shared_ptr<AbstractFarewellJob> other);
    void waitForMulti(const std::vector<std::shared_ptr<AbstractFarewellJob>> &others);
    void waitForMulti(std::initializer_list<std::shared_ptr<AbstractFarewellJob>> others);
    // Ready when everything waited for is Done, else Waiting.
    void checkIfReady();
    const std::vector<std::shared_ptr<AbstractFarewellJob>> &waitList() const;

    void setScheduler(FarewellJobSchedulerCallbacks *callbacks);
    FarewellJobSchedulerCallbacks *schedulerCallbacks() const;

    // Shows the text to the user.
    void setError(const QString &text) const;
    void yield();
    void endYield();
    // The usage-event log of the current library; null when none is open.
    EventLog *eventLog();
    static EventLog *currentEventLog();

    // What a failed request tells the user: the message, the network
    // error's text and the HTTP status when there is one.
    static QString describeApiError(const ApiError &apiError);

    // The technical message of a failed call, its network error's text and
    // the HTTP status when there is one.
    static QString failedCallMessage(const ApiError &apiError);
    // Records the failed call of the address as a usage event.
    void recordFailedCall(const ApiError &apiError, int expectedStatus, const QString &address,
                          const QString &message);
    // Reports every object a multi-object write refused, each followed by
    // the list of the batch's objects; false when there was one.
    bool reportRefusedObjects(const ZoteroApiMultiCreateFailedList &failed, const QString &address,
                              const QString &batchList);

    // Gives each object that a multi-object write stored its new key; the
    // answer names objects by their position in what was posted.
    template<typename ObjectT>
    static void writeCreatedKeys(const ZoteroApiMultiCreateSuccessList &success,
                                 const std::vector<std::shared_ptr<ObjectT>> &posted)
    {
        for (auto it = success.constBegin(); it != success.constEnd(); ++it) {
            bool ok = false;
            const int position = it.key().toInt(&ok);
            // A position outside what was posted cannot come from a correct answer.
            if (!ok || position < 0 || position >= int(posted.size())) {
                logStrayPosition(it.key());
                continue;
            }
            posted[std::size_t(position)]->setKey(it.value());
        }
    }

    std::string zoteroUserId() const;
    void setZoteroUserId(const std::string &userId);

private:
    struct Data
    {
        FarewellJobSchedulerCallbacks *callbacks = nullptr;
        FarewellJobState state = FarewellJobState::Ready;
        std::vector<std::shared_ptr<AbstractFarewellJob>> waitList;
    };

    FarewellJobSchedulerCallbacks &callbacks() const;
    static void logStrayPosition(const QString &position);

    Data m_data;
    std::string m_zoteroUserId;
};
