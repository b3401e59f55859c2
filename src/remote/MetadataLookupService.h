#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "data/CanonicalDocument.h"
#include "data/Document.h"
#include "remote/ApiError.h"

// Finds a document's record in the web service's catalogue, by one
// identifier or by a search over several fields. The interface keeps the
// running state and the signals; every lookup ends with one lookupFinished(),
// after lookupCompleted() or lookupFailed().
class MetadataLookupService : public QObject
{
    Q_OBJECT

public:
    enum Field {
        ArxivId = 0,
        Doi = 1,
        Pmid = 2,
        Title = 3,
        FileHash = 4,
        Authors = 5,
        Year = 6,
        Source = 7
    };
    Q_ENUM(Field)

    using Query = QHash<Field, QString>;

    explicit MetadataLookupService(QObject *parent = nullptr);

    virtual bool isCanceled() const = 0;
    virtual void cancel() = 0;
    bool isRunning() const { return m_running; }

    // The search parameters of a document: the hash of its first PDF, the
    // PubMed id and year when set, and its identifiers, title, people and
    // source type, also when empty. A null document gives an empty query.
    static Query queryFromDocument(const Document::Pointer &document);

public slots:
    virtual void lookupIdentifier(MetadataLookupService::Field field, const QString &value) = 0;
    virtual void searchCatalog(const MetadataLookupService::Query &parameters) = 0;

signals:
    void lookupCompleted(QList<Document::Pointer> documentList);
    void lookupCompleted(QList<CanonicalDocument> documentList);
    void lookupFailed(ApiError apiError);
    void lookupFinished();
    void lookupByMetadataFoundCanonicalId(QString canonicalId);

protected slots:
    void startLookup();
    void finishLookup(QList<Document::Pointer> documents);
    void finishLookup(ApiError error);

private:
    bool m_running = false;
};

Q_DECLARE_METATYPE(MetadataLookupService::Query)
