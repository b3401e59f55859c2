#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "data/Document.h"
#include "data/FilterId.h"

class AbbreviationsStore;
class DataStore;
class DataStoreService;
class Filter;
class Folder;
class QThread;
class UpdateTimer;

// Runs the background library services on one worker thread of its own:
// relays the store's changes to them, answers their requests for library
// data on its own (the GUI) thread while they wait, and writes the field
// changes they ask for in timed batches. The store's documents never reach
// a service: it gets copies.
class ServiceScheduler : public QObject
{
    Q_OBJECT

public:
    struct PendingUpdate
    {
        QString uuid;
        DocumentEnums::Field field = DocumentEnums::LastField;
        QVariant newValue;
    };

    explicit ServiceScheduler(QObject *parent = nullptr);
    // Cancels and drains the services, stops the thread, deletes them.
    ~ServiceScheduler() override;

    // Runs the worker thread again after cancelAll.
    void start();
    void setDataStore(DataStore *store);
    DataStore *dataStore() const;
    void setAbbreviationsStore(AbbreviationsStore *store);

    // Takes the service over and moves it to the worker thread.
    void addService(DataStoreService *service);
    // The service stays on the worker thread and is no longer owned.
    void removeService(DataStoreService *service);
    QList<DataStoreService *> services() const;

    int pendingChangeCount() const;
    int activeServiceCount() const;
    void notifySettingsChanged(DataStoreService *service);

    // Both run this thread's events until every change is acknowledged and
    // every service idle; call them on the scheduler's thread only.
    void waitForIdle();
    // Cancels the services, drains them and stops the worker thread.
    void cancelAll();

private slots:
    void storeDocumentsChanged(const QList<Document::Pointer> &documents);
    void storeDocumentsRemoved(const QList<Document::Pointer> &documents);
    void storeFolderChanged(Folder *folder);
    void serviceProcessedDocumentsChanged(DataStoreService *service);
    void serviceProcessedDocumentsRemoved(DataStoreService *service);
    void serviceProcessedFolderChanged(DataStoreService *service);
    void serviceSettingsUpdated(DataStoreService *service);
    void updateDocument(const QString &uuid, Document::Field field, const QVariant &newValue);
    void fetchFilterList(QList<FilterId> *filterIds, QStringList *names);
    void fetchFilterDocuments(FilterId filterId, QStringList *documentIds);
    void fetchDocumentsById(QStringList ids, QList<Document::Pointer> *documents);
    void fetchDocumentIds(QStringList *documentIds);
    void fetchDocumentFieldValues(QStringList ids, Document::Field field, QVariantList *values);
    void fetchPublicationAbbreviations(QList<Document::Pointer> documents,
                                       QHash<QString, QString> *publicationAbbreviations);
    void commitPendingUpdates();

private:
    void connectStore(DataStore *store);
    void disconnectStore(DataStore *store);
    void relayDocuments(const QList<Document::Pointer> &documents, const char *slot);
    void acknowledged(DataStoreService *service);
    bool hasWork() const;
    void runEventsUntilIdle();
    // Runs a service's request on this object's thread while the service's
    // thread waits for it.
    template<typename Call>
    void answerRequest(const Call &call);

    FilterId filterIdFromFilter(Filter *filter) const;
    QString filterName(Filter *filter) const;
    Filter *filterFromId(const FilterId &id) const;
    Filter *filterFromId(Filter *filter, const FilterId &id) const;
    void fetchFilterList(Filter *filter, QList<FilterId> *filterIds, QStringList *names) const;
    QStringList documentIdList(const QList<Document::Pointer> &documents) const;

    QList<DataStoreService *> m_services;
    QPointer<DataStore> m_store;
    QThread *m_thread;
    QHash<DataStoreService *, int> m_pendingChanges;
    QVector<PendingUpdate> m_pendingUpdates;
    AbbreviationsStore *m_abbreviationsStore = nullptr;
    UpdateTimer *m_updateTimer;
};
