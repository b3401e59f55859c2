#pragma once

#include <QString>

#include <memory>

#include "network/NetworkAccess.h"
#include "services/farewell/FarewellJobState.h"

class AbstractFarewellJob;
class ZoteroApiRequest;

// How export jobs reach the scheduler that runs them: queueing, changes of
// state, waiting for replies, errors for the user and the network access
// with the Zotero credentials.
class FarewellJobSchedulerCallbacks
{
public:
    virtual ~FarewellJobSchedulerCallbacks();

    virtual void push(std::shared_ptr<AbstractFarewellJob> job) = 0;
    virtual void emplace(std::shared_ptr<AbstractFarewellJob> &&job) = 0;
    virtual void changedState(std::shared_ptr<AbstractFarewellJob> job,
                              FarewellJobState oldState) = 0;
    // Runs a nested event loop until endYield().
    virtual void yield() = 0;
    virtual void endYield() = 0;
    virtual void setError(const QString &text) const = 0;
    virtual NetworkAccess *network() const = 0;
    // Gives the request the Zotero API key and, for a user request, the user id.
    virtual void setupApiRequest(ZoteroApiRequest *request) const = 0;

    // A Zotero API request on the export's network access, with credentials.
    template<typename T>
    std::unique_ptr<T> makeApiRequest() const
    {
        auto request = std::make_unique<T>(network());
        setupApiRequest(request.get());
        return request;
    }
};
