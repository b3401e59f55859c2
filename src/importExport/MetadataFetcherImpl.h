#pragma once

#include <QList>
#include <QSharedPointer>

#include "data/Document.h"
#include "importExport/LookupCopyCondition.h"
#include "importExport/MetadataFetcher.h"
#include "remote/ApiError.h"

class MetadataLookupService;

// Looks documents up one at a time through the metadata lookup service: by
// DOI, then by arXiv identifier, then by a catalogue search over the
// document's fields, and copies the first record found into the document.
class MetadataFetcherImpl : public MetadataFetcher
{
    Q_OBJECT

public:
    enum LookupStep { Start = 0, DoiLookup = 1, ArxivLookup = 2, CatalogLookup = 3, Done = 4 };
    Q_ENUM(LookupStep)

    struct LookupTask
    {
        LookupStep currentStep = Start;
        LookupStep nextStep = Start;
        Document::Pointer document;
        LookupResult result;
        bool requestFailed = false;
    };

    explicit MetadataFetcherImpl(const QSharedPointer<MetadataLookupService> &service,
                                 QObject *parent = nullptr);
    ~MetadataFetcherImpl() override;

    void setOverwriteConfirmedFields(bool overwrite) override;
    void cancel() override;
    void process(const QList<Document::Pointer> &documents) override;

    bool isActive() const { return m_active; }

private slots:
    void lookupCompleted(QList<Document::Pointer> documents);
    void lookupFailed(ApiError error);
    void next();

private:
    // One log line for the documents looked up since the queue was last
    // empty; the line of each document and each failed step only in the
    // verbose log, since an import of thousands would fill the log.
    void logSummary();

    QList<LookupTask> m_queue;
    int m_succeeded = 0;
    int m_withoutResults = 0;
    // Documents, each counted once, whatever number of requests it took.
    int m_failedDocuments = 0;
    QSharedPointer<MetadataLookupService> m_service;
    bool m_active = false;
    LookupCopyCondition m_copyCondition;
};
