#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVector>

#include "data/CanonicalDocument.h"
#include "localData/EventLog.h"
#include "remote/ApiError.h"
#include "ui/lists/CustomDocumentsViewPresenter.h"
#include "data/Notification.h"

class CatalogLinkBadge;
class CatalogSearchGroup;
class CanonicalDocumentCache;
class DocumentRemoteIdMapper;
class MetadataLookupService;
class OApiCanonicalDocument;
class OApiCanonicalDocumentIds;
class OApiCanonicalDocuments;
class OApiRecommendationsResult;
class OApiRequestDocument;
class OApiRequestRecommendations;

// Documents of the web service's catalogue related to the selected
// documents, or to a whole collection, shown as a read-only list the user
// can add from. Library documents are matched to catalogue ids first (the
// cache, then the id lookup in batches, then searches by metadata), the
// recommendations for those ids are fetched, and their catalogue documents
// become the rows.
class RecommenderViewPresenter : public CustomDocumentsViewPresenter
{
    Q_OBJECT

public:
    enum SelectType { SelectCollection = 0, SelectDocuments = 1 };
    Q_ENUM(SelectType)

    RecommenderViewPresenter(CustomDocumentsViewPresenter::Data data,
                             DocumentRemoteIdMapper *mapper, QObject *parent = nullptr);
    ~RecommenderViewPresenter() override;

    void setEventLog(EventLog *eventLog) { m_eventLog = eventLog; }
    QString statusMessage() const;
    // The group the results are shown in; null before the first query.
    CatalogSearchGroup *recommenderGroup() const { return m_group; }
    // The id a library document is looked up under.
    QString inputId(const Document::Pointer &document) const;

    // Lookups at most this many ids a request, and searches by metadata at
    // most this many documents at once.
    static constexpr int LookupBatchSize = 50;
    static constexpr int MaximumRunningSearches = 5;

public slots:
    void getRecommendedDocuments(RecommenderViewPresenter::SelectType selectType);

protected slots:
    void onDocumentsSelected(const QList<Document::Pointer> &selected) override;
    void onDocumentsAddedToLibrary(const QHash<Document::Pointer, Document::Pointer> &sourceToDest,
                                   Filter *target, AddedMethod method) override;
    void open() override;
    void close(Filter *next) override;

private slots:
    void notificationClosed(Notification::CloseReason reason);
    void recommenderResult(const OApiRecommendationsResult &result);
    void recommenderFailed(const ApiError &error);
    void canIdResult(const OApiCanonicalDocumentIds &ids);
    void canIdFailed(const ApiError &error);
    void canonicalResult(const OApiCanonicalDocuments &documents);
    void canonicalResult(const OApiCanonicalDocument &document);
    void canonicalFailed(const ApiError &error);
    void searchResult(const QString &canonicalId);
    void searchFinished();
    void searchFailed(const ApiError &error);

private:
    void start();
    void stop();
    void getNextInputCanonicalId();
    void searchForCanonicalIdWithMetadata(const Document::Pointer &document);
    CanonicalDocument canonicalDocumentFromResult(const Document::Pointer &document) const;
    void showProgress(int remaining);
    void showStatus(int results);
    void showError(const QString &prefix, const ApiError &error);
    void setProgressMessage(const QString &text, bool busy);
    void recordExaminedEvent();
    QString queryIdString() const { return QString::number(m_queryCount); }
    CanonicalDocumentCache *canonicalCache() const;
    bool searchByMetadata() const;

    QList<Document::Pointer> m_inputDocuments;
    DocumentRemoteIdMapper *m_remoteIdMapper;
    OApiRequestRecommendations *m_recommendationsRequest;
    OApiRequestDocument *m_documentRequest;
    QStringList m_pendingInputIds;
    QHash<QString, Document::Pointer> m_documentsToSearch;
    QList<MetadataLookupService *> m_runningSearches;
    QVector<QString> m_inputCanonicalIds;
    QHash<Document::Pointer, CanonicalDocument> m_resultCanonicalDocuments;
    QString m_basisName;
    int m_inputCount = 0;
    QPointer<EventLog> m_eventLog;
    int m_queryCount = 0;
    QSet<int> m_examinedRows;
    QSet<int> m_addedRows;
    CatalogSearchGroup *m_group = nullptr;
    Notification::Pointer m_notification;
};
