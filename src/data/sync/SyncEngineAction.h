#pragma once

#include "data/sync/SyncAction.h"

class SyncEngine;

// A step that a sync engine performs: starting it runs the engine's step.
class SyncEngineAction : public SyncAction
{
    Q_OBJECT

public:
    SyncEngineAction(QObject *parent, SyncDriver *driver, SyncEngine *engine,
                     const SynchronizeJob::Action &action);

    void start() override;

private:
    SynchronizeJob::Action m_engineAction;
    SyncEngine *m_engine;
};
