#pragma once

#include <QHash>

#include "data/sync/SynchronizeJob.h"

class SyncAction;

// A part of the sync that brings its own step objects (the annotations):
// the factory hands them to the queue, and they call back into the engine.
class SyncEngine
{
public:
    virtual ~SyncEngine() = default;

    // The engine's own action object for each step it serves.
    virtual QHash<SynchronizeJob::Action, SyncAction *> syncActionQueue() const = 0;
    virtual void performAction(const SynchronizeJob::Action &action) = 0;
};
