/*
 * Serves drag data on demand: retrieveData asks the model on the first request for a format and
 * answers later ones from the cache.
 */
#include "data/LazyDocumentMimeData.h"

#include "data/DocumentsModel.h"
#include "data/QueuedObserverHandOver.h"

LazyDocumentMimeData::LazyDocumentMimeData(const DocumentsModel *model,
                                           const QList<Document::Pointer> &documents,
                                           const QStringList &formats)
    : m_model(model)
    , m_documents(documents)
    , m_formats(formats)
    , m_handOver(new QueuedObserverHandOver(this, this))
{
    setThreadHandOver(m_handOver.data());
    for (const Document::Pointer &document : documents)
        document->addObserver(this);
}

LazyDocumentMimeData::~LazyDocumentMimeData()
{
    unobserveAll();
}

bool LazyDocumentMimeData::hasFormat(const QString &format) const
{
    return m_formats.contains(format);
}

QStringList LazyDocumentMimeData::formats() const
{
    return m_formats;
}

void LazyDocumentMimeData::onDocumentRemoved(const Document::Pointer &document)
{
    m_documents.removeAll(document);
    // Cached bytes may still contain the removed document, so the next request builds them anew
    // from the shortened list.
    m_cache.clear();
}

QVariant LazyDocumentMimeData::retrieveData(const QString &format, QVariant::Type) const
{
    if (!m_cache.contains(format) && m_model)
        m_cache.insert(format, m_model->createMimeData(format, m_documents));
    // Once the model is gone, formats fetched earlier are still served and others give an invalid
    // QVariant.
    return m_cache.value(format);
}

#include "moc_LazyDocumentMimeData.cpp"
