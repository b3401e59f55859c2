#include "remote/MetadataLookupService.h"

MetadataLookupService::MetadataLookupService(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ApiError>("ApiError");
    qRegisterMetaType<QList<CanonicalDocument>>("QList<CanonicalDocument>");
}

MetadataLookupService::Query
MetadataLookupService::queryFromDocument(const Document::Pointer &document)
{
    Query query;
    if (!document)
        return query;

    const QList<DocumentFile> files = document->files();
    for (const DocumentFile &file : files) {
        if (file.localFilePath().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            query.insert(FileHash, file.hash());
            break;
        }
    }
    const quint64 pmid = document->fieldValue<quint64>(DocumentEnums::PmidField);
    if (pmid != 0)
        query.insert(Pmid, QString::number(pmid));
    const int year = document->fieldValue<int>(DocumentEnums::YearField);
    if (year != 0)
        query.insert(Year, QString::number(year));
    query.insert(ArxivId, document->fieldValue<QString>(DocumentEnums::ArxivIdField));
    query.insert(Doi, document->fieldValue<QString>(DocumentEnums::DoiField));
    query.insert(Title, document->fieldValue<QString>(DocumentEnums::TitleField));
    query.insert(Authors, document->peopleLine());
    // Deliberately the source type, not the publication.
    query.insert(Source, document->fieldValue<QString>(DocumentEnums::SourceTypeField));
    return query;
}

void MetadataLookupService::startLookup()
{
    m_running = true;
}

void MetadataLookupService::finishLookup(QList<Document::Pointer> documents)
{
    m_running = false;
    emit lookupCompleted(documents);
    emit lookupFinished();
}

void MetadataLookupService::finishLookup(ApiError error)
{
    m_running = false;
    emit lookupFailed(error);
    emit lookupFinished();
}

#include "moc_MetadataLookupService.cpp"
