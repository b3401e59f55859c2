#pragma once

#include "localData/AnnotationCollection.h"
#include "localData/EntityAnnotation.h"
#include "openapi/OApiEnrichmentAnnotation.h"
#include "openapi/OApiEnrichmentContentsFetchResult.h"
#include "openapi/OApiEnrichmentEntitiesFetchResult.h"
#include "remote/ApiError.h"
#include "shared/utils/Factory.h"
#include "shared/utils/Option.h"

#include <QFlags>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QTimer>
#include <QVector>

class EntityAnnotationCache;
class OApiRequestEnrichments;

// Fetches the web service's enrichments of one PDF file (its extracted table
// of contents and the entities found in it), turns them into entity
// annotations and offers them, filtered by entity type, as a collection.
class EntityAnnotationProvider : public QObject
{
    Q_OBJECT

public:
    enum FetchType { FetchContents = 1, FetchEntities = 2, FetchAll = 3 };
    Q_ENUM(FetchType)
    Q_DECLARE_FLAGS(FetchTypes, FetchType)

    using EntityTypes = QList<EntityAnnotation::EntityType>;

    explicit EntityAnnotationProvider(QObject *parent = nullptr);
    ~EntityAnnotationProvider() override;

    // Drops what the previous fetch brought or still waits for.
    void fetch(const QString &fileHash, EntityAnnotationProvider::FetchTypes types);

    QSharedPointer<AnnotationCollection> annotations() const { return m_collection; }
    // The top-level annotations only; their children are not looked at.
    QVector<EntityAnnotation::Pointer> allEntities(const Option<EntityTypes> &filter) const;
    void setFilter(const Option<EntityTypes> &filter);

    bool isFetching() const { return m_fetching; }
    QString fileHash() const { return m_fileHash; }
    QList<ApiError> fetchErrors() const { return m_fetchErrors; }

    void setPollingInterval(int ms) { m_pollTimer.setInterval(ms); }
    void setRequestFactory(const QSharedPointer<Factory<OApiRequestEnrichments>> &factory);
    // A null cache switches caching off.
    void setCache(const QSharedPointer<EntityAnnotationCache> &cache) { m_cache = cache; }

    // Null for a record without positions or without any label.
    static EntityAnnotation::Pointer
    convertEnrichmentAnnotation(const QString &fileHash, const OApiEnrichmentAnnotation &record);

signals:
    void fetchStarted();
    // The whole fetch is over.
    void fetchFinished();
    // One request of that kind is over.
    void fetchFinished(EntityAnnotationProvider::FetchType type);

private slots:
    void contentsFetchSuccess(const OApiEnrichmentContentsFetchResult &result);
    void entityFetchSuccess(const OApiEnrichmentEntitiesFetchResult &result);
    void requestFailed(const ApiError &error);
    void requestFinished();
    void tryFetch();

private:
    void startRequest(FetchType type);
    void setFetching(bool fetching);
    void rebuildCollection();
    void addToCollection(const EntityAnnotation::Pointer &annotation);
    // Whether what the failed requests said holds until the file changes.
    bool errorsAreLasting() const;
    static const QHash<QString, EntityAnnotation::EntityType> &entityTypeTable();

    QSharedPointer<Factory<OApiRequestEnrichments>> m_requestFactory;
    QVector<EntityAnnotation::Pointer> m_annotations;
    QSharedPointer<AnnotationCollection> m_collection;
    QString m_fileHash;
    QList<QSharedPointer<OApiRequestEnrichments>> m_activeRequests;
    Option<EntityTypes> m_filter;
    int m_attemptCount = 0;
    QTimer m_pollTimer;
    bool m_fetching = false;
    QSharedPointer<EntityAnnotationCache> m_cache;
    QList<ApiError> m_fetchErrors;
    FetchTypes m_fetchTypes;
    QHash<OApiRequestEnrichments *, FetchType> m_requestKinds;
    // The kinds the next round asks for: all of them at first, then only
    // those the service is still working on.
    FetchTypes m_pendingTypes;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(EntityAnnotationProvider::FetchTypes)

// A request on the web service's enrichments, to which a 404 (no enrichment
// for that file) is an expected answer that is not logged.
QSharedPointer<OApiRequestEnrichments> createDefaultRequest();

// "3 Tables, 12 Outlines": the count of each entity type present.
QString annotListSummary(const QVector<EntityAnnotation::Pointer> &annotations);
