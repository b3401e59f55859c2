#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>

#include "data/Document.h"
#include "data/FilterId.h"

class ServiceScheduler;

// The base of a background service that follows the library's changes on
// the scheduler's worker thread (the automatic BibTeX file, say). A service
// never touches the store: it asks for data through the fetch signals, which
// the scheduler answers on the GUI thread while the service waits, and it
// asks for field changes through updateDocument. Document ids here are
// document uuids; a folder id is the store's id of the folder.
class DataStoreService : public QObject
{
    Q_OBJECT

public:
    explicit DataStoreService(QObject *parent = nullptr);
    ~DataStoreService() override;

    virtual void readSettings();
    virtual void writeSettings();

    // Enabling gives the service work, so it stops being idle until it says so.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setIdle(bool idle);
    bool isIdle() const;
    // Set from the GUI thread while the service runs; checked between steps.
    void setCanceled(bool canceled);
    bool isCanceled() const;

public slots:
    virtual void storeDocumentsChanged(const QStringList &documentIds) = 0;
    virtual void storeDocumentsRemoved(const QStringList &documentIds) = 0;
    virtual void storeFolderChanged(int folderId) = 0;
    virtual void settingsChanged();

signals:
    void updateDocument(QString uuid, Document::Field field, QVariant newValue);
    void enabledChanged(bool enabled);
    void fetchFilterList(QList<FilterId> *filterIds, QStringList *names);
    void fetchFilterDocuments(FilterId filterId, QStringList *documentIds);
    void fetchDocumentsById(QStringList ids, QList<Document::Pointer> *documents);
    void fetchDocumentIds(QStringList *documentIds);
    void fetchDocumentFieldValues(QStringList ids, Document::Field field, QVariantList *values);
    void fetchPublicationAbbreviations(QList<Document::Pointer> documents,
                                       QHash<QString, QString> *publicationAbbreviations);

private slots:
    // Called by the scheduler; each handles the change, then tells the
    // scheduler it is done so that it can count the pending work.
    void storeDocumentsChanged(ServiceScheduler *scheduler, const QStringList &documentIds);
    void storeDocumentsRemoved(ServiceScheduler *scheduler, const QStringList &documentIds);
    void storeFolderChanged(ServiceScheduler *scheduler, int folderId);
    void settingsChanged(ServiceScheduler *scheduler);

private:
    void acknowledge(ServiceScheduler *scheduler, const char *slot);

    std::atomic<int> m_canceled {0};
    // The scheduler reads these from the GUI thread while the service's own
    // thread writes them.
    std::atomic<bool> m_idle {true};
    std::atomic<bool> m_enabled {false};
};
