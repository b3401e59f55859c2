/*
 * Runs a lookup on a pair of request objects that startNewRequest() makes afresh and wires to the
 * private slots. An identifier lookup ends with the metadata request's answer. A catalogue search
 * needs two steps: its first answer gives a catalogue id, which the document request turns into
 * the full record. Results, failures and cancellation lead to a finishLookup() overload of the
 * base class, chosen by the argument's type.
 */
#include "remote/MetadataLookupServiceImpl.h"

#include "remote/OApiRequestDocument.h"
#include "remote/OApiRequestMetadata.h"
#include "remote/OpenApiConversionUtils.h"
#include "shared/log/ApplicationLog.h"

namespace {

// The request is deleted later; a late answer of it must not reach the
// lookup that replaced it.
void retire(QObject *request, QObject *receiver)
{
    // Null until the first lookup has made its requests.
    if (!request)
        return;
    // Deletion waits for the event loop, so a request may be retired from inside a slot that its
    // own signal called, as when a listener starts the next lookup at once.
    request->disconnect(receiver);
    request->deleteLater();
}

} // namespace

MetadataLookupServiceImpl::MetadataLookupServiceImpl(QObject *parent)
    : MetadataLookupService(parent)
{ }

// The requests are created without a parent, so they are released here.
MetadataLookupServiceImpl::~MetadataLookupServiceImpl()
{
    retire(m_metadataRequest, this);
    retire(m_documentRequest, this);
}

// Asks the current pair only; false before the first lookup, when both pointers are null.
bool MetadataLookupServiceImpl::isCanceled() const
{
    return (m_metadataRequest && m_metadataRequest->isCanceled())
            || (m_documentRequest && m_documentRequest->isCanceled());
}

// Goes to both requests, since a search may be in either of its two steps. The lookup is not ended
// here but in canceled(), on the metadata request's signal.
void MetadataLookupServiceImpl::cancel()
{
    if (m_metadataRequest)
        m_metadataRequest->cancel();
    if (m_documentRequest)
        m_documentRequest->cancel();
}

// The three identifiers with a call of their own get it; another field becomes a search with one
// entry. A Title, for instance, is searched with the other seven values empty, and its answer
// arrives in catalogSearchResult().
void MetadataLookupServiceImpl::lookupIdentifier(MetadataLookupService::Field field,
                                                 const QString &value)
{
    switch (field) {
    case ArxivId:
        LOG_VERBOSE << QStringLiteral("LookupIdentifier ArXiv: ") + value;
        startNewRequest()->lookupArxiv(value);
        break;
    case Pmid:
        LOG_VERBOSE << QStringLiteral("LookupIdentifier PMID: ") + value;
        startNewRequest()->lookupPmid(value);
        break;
    case Doi:
        LOG_VERBOSE << QStringLiteral("LookupIdentifier DOI: ") + value;
        startNewRequest()->lookupDoi(value);
        break;
    default:
        searchCatalog(Query {{field, value}});
        break;
    }
}

void MetadataLookupServiceImpl::searchCatalog(const MetadataLookupService::Query &parameters)
{
    // A missing key passes an empty value, which the request leaves out.
    startNewRequest()->search(parameters.value(ArxivId), parameters.value(Doi),
                              parameters.value(Pmid), parameters.value(Title),
                              parameters.value(FileHash), parameters.value(Authors),
                              parameters.value(Year), parameters.value(Source));
}

// Returns the metadata request with its signals already connected, so the caller only has to issue
// one call on it.
OApiRequestMetadata *MetadataLookupServiceImpl::startNewRequest()
{
    startLookup();

    // The member is the only pointer kept to the old request, so it is retired before being
    // overwritten.
    retire(m_metadataRequest, this);
    m_metadataRequest = new OApiRequestMetadata;
    // No match is an ordinary answer, not worth a log line.
    m_metadataRequest->addExpectedStatus(404);
    connect(m_metadataRequest, &OApiRequestMetadata::searchResult, this,
            &MetadataLookupServiceImpl::catalogSearchResult);
    connect(m_metadataRequest, &OApiRequestMetadata::searchFailed, this,
            &MetadataLookupServiceImpl::catalogSearchFailed);
    // The three identifier calls answer with the same record type and share one pair of slots.
    connect(m_metadataRequest, &OApiRequestMetadata::lookupDoiResult, this,
            &MetadataLookupServiceImpl::identifierLookupResult);
    connect(m_metadataRequest, &OApiRequestMetadata::lookupArxivResult, this,
            &MetadataLookupServiceImpl::identifierLookupResult);
    connect(m_metadataRequest, &OApiRequestMetadata::lookupPmidResult, this,
            &MetadataLookupServiceImpl::identifierLookupResult);
    connect(m_metadataRequest, &OApiRequestMetadata::lookupDoiFailed, this,
            &MetadataLookupServiceImpl::identifierLookupFailed);
    connect(m_metadataRequest, &OApiRequestMetadata::lookupArxivFailed, this,
            &MetadataLookupServiceImpl::identifierLookupFailed);
    connect(m_metadataRequest, &OApiRequestMetadata::lookupPmidFailed, this,
            &MetadataLookupServiceImpl::identifierLookupFailed);
    connect(m_metadataRequest, &ApiRequest::canceled, this, &MetadataLookupServiceImpl::canceled);

    // Replaced for identifier lookups too: a record still on its way for an earlier search would
    // otherwise end the new lookup.
    retire(m_documentRequest, this);
    m_documentRequest = new OApiRequestDocument;
    connect(m_documentRequest, &OApiRequestDocument::oneDocumentResult, this,
            &MetadataLookupServiceImpl::canonicalResult);
    connect(m_documentRequest, &OApiRequestDocument::oneDocumentFailed, this,
            &MetadataLookupServiceImpl::canonicalFailed);
    return m_metadataRequest;
}

void MetadataLookupServiceImpl::catalogSearchResult(const OApiMetadataLookupResult &result)
{
    const QString catalogId = result.catalogId();
    // Asked for before the signal goes out: a slot that starts another lookup replaces
    // m_documentRequest, and the old id would then be requested on the new object.
    m_documentRequest->oneDocument(catalogId);
    emit lookupByMetadataFoundCanonicalId(catalogId);
}

void MetadataLookupServiceImpl::catalogSearchFailed(const ApiError &error)
{
    finishLookup(error);
}

void MetadataLookupServiceImpl::identifierLookupResult(const OApiPlainDocument &record)
{
    finishLookup(
            QList<Document::Pointer> {OpenApiConversionUtils::plainDocumentApiToLocal(record)});
}

void MetadataLookupServiceImpl::identifierLookupFailed(const ApiError &error)
{
    finishLookup(error);
}

// A cancelled lookup ends as a failure with a general error code; isCanceled() is what tells it
// apart.
void MetadataLookupServiceImpl::canceled()
{
    finishLookup(ApiError(ApiError::UnknownError, tr("Lookup returned no documents")));
}

void MetadataLookupServiceImpl::canonicalResult(const OApiCanonicalDocument &record)
{
    const CanonicalDocument canonical = OpenApiConversionUtils::canonicalDocumentApiToLocal(record);
    // The canonical form goes out first, because finishLookup() closes the lookup; listeners to
    // the plain form then get the metadata of the same record.
    emit lookupCompleted(QList<CanonicalDocument> {canonical});
    finishLookup(QList<Document::Pointer> {canonical.metadata()});
}

// Fails the whole search, although the catalogue id has already been announced.
void MetadataLookupServiceImpl::canonicalFailed(const ApiError &error)
{
    finishLookup(error);
}

#include "moc_MetadataLookupServiceImpl.cpp"
