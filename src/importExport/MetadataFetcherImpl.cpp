/*
 * Runs a queue of lookup tasks as a state machine around one shared service. process() appends
 * tasks and starts next(), which works on the head of the queue until it has sent a request. The
 * answer arrives in lookupCompleted() or lookupFailed(), which only record the outcome in the head
 * task; lookupFinished() then calls next() to carry on. The head must stay in place until its Done
 * step, because the answers do not say which document they belong to.
 */
#include "importExport/MetadataFetcherImpl.h"

#include <QMetaEnum>

#include "data/DocumentCloner.h"
#include "remote/MetadataLookupService.h"
#include "shared/log/ApplicationLog.h"

MetadataFetcherImpl::MetadataFetcherImpl(const QSharedPointer<MetadataLookupService> &service,
                                         QObject *parent)
    : MetadataFetcher(parent)
    , m_service(service)
{
    // Queued connections can carry the result only if its type is registered at run time.
    qRegisterMetaType<MetadataFetcher::LookupResult>("MetadataFetcher::LookupResult");
    connect(m_service.data(),
            QOverload<QList<Document::Pointer>>::of(&MetadataLookupService::lookupCompleted), this,
            &MetadataFetcherImpl::lookupCompleted);
    connect(m_service.data(), &MetadataLookupService::lookupFailed, this,
            &MetadataFetcherImpl::lookupFailed);
    connect(m_service.data(), &MetadataLookupService::lookupFinished, this,
            &MetadataFetcherImpl::next);
}

MetadataFetcherImpl::~MetadataFetcherImpl() = default;

void MetadataFetcherImpl::setOverwriteConfirmedFields(bool overwrite)
{
    m_copyCondition.setOverwriteConfirmedFields(overwrite);
}

void MetadataFetcherImpl::logSummary()
{
    if (m_succeeded + m_withoutResults == 0)
        return;
    // The failed count overlaps the other two: a document whose DOI request failed but whose
    // catalogue search found a record counts as succeeded and as failed.
    LOG << "Automated metadata lookup of" << m_succeeded + m_withoutResults << "documents:"
        << m_succeeded << "succeeded," << m_withoutResults << "returned no results,"
        << m_failedDocuments << "had a lookup request fail";
    m_succeeded = 0;
    m_withoutResults = 0;
    m_failedDocuments = 0;
}

void MetadataFetcherImpl::cancel()
{
    // Emptied before the service is stopped, so that a signal sent during the cancelling finds no
    // task to record into or advance.
    m_queue.clear();
    if (m_service->isRunning())
        m_service->cancel();
    next();
}

void MetadataFetcherImpl::process(const QList<Document::Pointer> &documents)
{
    for (const Document::Pointer &document : documents) {
        LookupTask task;
        task.document = document;
        m_queue.append(task);
    }
    // While a lookup is pending, calling next() here would move the head on before its answer
    // came; the new tasks are reached once those ahead are done.
    if (!m_active)
        next();
}

void MetadataFetcherImpl::next()
{
    // Steps without a lookup to make continue at once; a lookup stops here
    // until the service's lookupFinished() comes back.
    for (;;) {
        if (m_queue.isEmpty()) {
            m_active = false;
            logSummary();
            return;
        }
        m_active = true;
        LookupTask &task = m_queue.first();
        // Kept apart from nextStep, which moves ahead before the request goes out, so that
        // lookupFailed() can still name the step that failed.
        task.currentStep = task.nextStep;
        const Document::Pointer document = task.document;
        switch (task.currentStep) {
        case Start:
            task.nextStep = DoiLookup;
            break;
        case DoiLookup: {
            // Set before the request, so that lookupCompleted() can replace it with Done; without
            // a record it stands and the arXiv step follows.
            task.nextStep = ArxivLookup;
            const QString doi = document->fieldValue<QString>(DocumentEnums::DoiField);
            if (!doi.isEmpty()) {
                m_service->searchCatalog({{MetadataLookupService::Doi, doi}});
                return;
            }
            break;
        }
        case ArxivLookup: {
            task.nextStep = CatalogLookup;
            QString arxivId = document->fieldValue<QString>(DocumentEnums::ArxivIdField);
            // "arXiv:2101.00001" is searched as "2101.00001", and a field holding just the prefix
            // becomes empty and skips the lookup.
            arxivId.remove(QStringLiteral("arxiv:"), Qt::CaseInsensitive);
            if (!arxivId.isEmpty()) {
                m_service->searchCatalog({{MetadataLookupService::ArxivId, arxivId}});
                return;
            }
            break;
        }
        case CatalogLookup:
            task.nextStep = Done;
            m_service->searchCatalog(MetadataLookupService::queryFromDocument(document));
            return;
        case Done: {
            // Taken off first: a receiver of processed() may queue or cancel.
            const LookupTask done = m_queue.takeFirst();
            // A document confirmed before the lookup found nothing here: it
            // counts as found only when a lookup gave it a record.
            const bool confirmed = done.result.success;
            ++(confirmed ? m_succeeded : m_withoutResults);
            if (done.requestFailed)
                ++m_failedDocuments;
            LOG_VERBOSE << "Automated metadata lookup for"
                        << done.document->fieldValue<QString>(DocumentEnums::TitleField)
                        << (confirmed ? "succeeded" : "returned no results");
            emit processed(done.document, done.result);
            break;
        }
        }
    }
}

void MetadataFetcherImpl::lookupCompleted(QList<Document::Pointer> documents)
{
    if (documents.isEmpty() || m_queue.isEmpty())
        return;
    LookupTask &task = m_queue.first();
    DocumentCloner::clone(documents.first(), task.document, &m_copyCondition);
    task.document->setFieldValue(DocumentEnums::ConfirmedField, true);
    task.result.success = true;
    // The remaining lookups of this document are skipped.
    task.nextStep = Done;
}

void MetadataFetcherImpl::lookupFailed(ApiError error)
{
    if (m_queue.isEmpty())
        return;
    LookupTask &task = m_queue.first();
    // nextStep is left alone, so a failed request falls through to the next kind of lookup just as
    // an empty answer does.
    task.requestFailed = true;
    LOG_VERBOSE << "Metadata lookup failed" << task.document->fieldValue<QString>(DocumentEnums::TitleField)
        << QMetaEnum::fromType<LookupStep>().valueToKey(task.currentStep) << error.toString();
}

#include "moc_MetadataFetcherImpl.cpp"
