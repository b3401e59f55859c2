/*
 * Forwards start() to the engine with the step's action. start() itself reports no outcome, so
 * that is left to the engine's side.
 */
#include "data/sync/SyncEngineAction.h"

#include "data/sync/SyncEngine.h"

SyncEngineAction::SyncEngineAction(QObject *parent, SyncDriver *driver, SyncEngine *engine,
                                   const SynchronizeJob::Action &action)
    : SyncAction(parent, driver, action)
    , m_engineAction(action)
    , m_engine(engine)
{ }

void SyncEngineAction::start()
{
    m_engine->performAction(m_engineAction);
}

#include "moc_SyncEngineAction.cpp"
