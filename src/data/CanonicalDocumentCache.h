#pragma once

#include <QHash>

#include "data/CanonicalDocument.h"
#include "data/Document.h"
#include "shared/utils/Option.h"

class CanonicalDocumentMapper;

// The links of library documents to their catalog entries, kept in the
// library database, and the catalog lookups that recently found nothing,
// kept in memory so they are not repeated within the hour.
class CanonicalDocumentCache
{
public:
    explicit CanonicalDocumentCache(CanonicalDocumentMapper *mapper);

    void linkDocument(const Document::Pointer &document, const CanonicalDocument &canonical);
    void removeLink(const Document::Pointer &document);
    // True when the cache has an answer: a fresh link, or a recent failure
    // (out then has an empty id).
    bool fetchCanonicalDocument(const Document::Pointer &document, CanonicalDocument *out);
    // The catalog id of the document's link, however old; unset without a
    // link or before the document has a local id.
    Option<QString> fetchLastKnownCanonicalId(const Document::Pointer &document);
    bool hasDocument(const QString &canonicalId);

    void cacheFailedLookup(const Document::Pointer &document);
    void clearCachedFailedLookup(const Document::Pointer &document);

    void setFailedLookupTimeLimit(int seconds) { m_failedLookupTimeLimit = seconds; }
    int failedLookupTimeLimit() const { return m_failedLookupTimeLimit; }
    void setSuccessfulLookupTimeLimit(int seconds) { m_successfulLookupTimeLimit = seconds; }
    int successfulLookupTimeLimit() const { return m_successfulLookupTimeLimit; }

private:
    CanonicalDocumentMapper *m_mapper;
    QHash<ObjectId, quint32> m_failedLookups;
    int m_failedLookupTimeLimit = 3600;
    int m_successfulLookupTimeLimit = 86400;
};
