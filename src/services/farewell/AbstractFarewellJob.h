#pragma once

#include <QString>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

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

    Data m_data;
    std::string m_zoteroUserId;
};
