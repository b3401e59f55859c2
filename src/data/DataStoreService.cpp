/*
 * Keeps the state flags of a background service and reports back to the scheduler after each
 * change it handles. The overloads taking a scheduler run the handler of the same name, then
 * acknowledge names the scheduler slot to invoke. That call and the enabledChanged signal both go
 * through HandOverOrder::post.
 */
#include "data/DataStoreService.h"

#include <QMetaObject>

#include "data/ServiceScheduler.h"
#include "shared/jobs/HandOverOrder.h"

DataStoreService::DataStoreService(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<QList<Document::Pointer> *>("QList<Document::Pointer>*");
    qRegisterMetaType<Document::Field>("Document::Field");
}

DataStoreService::~DataStoreService() = default;

void DataStoreService::readSettings() { }

void DataStoreService::writeSettings() { }

void DataStoreService::setEnabled(bool enabled)
{
    // Setting the same value again emits nothing and leaves the idle flag alone.
    if (m_enabled == enabled)
        return;
    // Cleared before m_enabled is set, or another thread could see the service enabled but still
    // idle. Disabling does not touch the flag.
    if (enabled)
        m_idle = false;
    m_enabled = enabled;
    // Settings are read on the GUI thread at start, and the service's own
    // slot takes the change on its thread through a queued hand-over.
    HandOverOrder::post(this, [&] { emit enabledChanged(enabled); });
}

bool DataStoreService::isEnabled() const
{
    return m_enabled;
}

void DataStoreService::setIdle(bool idle)
{
    m_idle = idle;
}

bool DataStoreService::isIdle() const
{
    return m_idle;
}

void DataStoreService::setCanceled(bool canceled)
{
    m_canceled = canceled ? 1 : 0;
}

bool DataStoreService::isCanceled() const
{
    return m_canceled != 0;
}

void DataStoreService::settingsChanged() { }

void DataStoreService::storeDocumentsChanged(ServiceScheduler *scheduler,
                                             const QStringList &documentIds)
{
    // The handler has to return first; an earlier acknowledgement would report work that is still
    // running as done.
    storeDocumentsChanged(documentIds);
    acknowledge(scheduler, "serviceProcessedDocumentsChanged");
}

void DataStoreService::storeDocumentsRemoved(ServiceScheduler *scheduler,
                                             const QStringList &documentIds)
{
    storeDocumentsRemoved(documentIds);
    acknowledge(scheduler, "serviceProcessedDocumentsRemoved");
}

void DataStoreService::storeFolderChanged(ServiceScheduler *scheduler, int folderId)
{
    storeFolderChanged(folderId);
    acknowledge(scheduler, "serviceProcessedFolderChanged");
}

void DataStoreService::settingsChanged(ServiceScheduler *scheduler)
{
    settingsChanged();
    acknowledge(scheduler, "serviceSettingsUpdated");
}

void DataStoreService::acknowledge(ServiceScheduler *scheduler, const char *slot)
{
    HandOverOrder::post(scheduler, [&] {
        // The slot is looked up by name at run time, so renaming it in the scheduler breaks this
        // without a compile error. It runs directly when the scheduler lives on the current thread
        // and is queued otherwise.
        QMetaObject::invokeMethod(scheduler, slot, Qt::AutoConnection,
                                  Q_ARG(DataStoreService *, this));
    });
}

#include "moc_DataStoreService.cpp"
