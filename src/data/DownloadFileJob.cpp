#include "data/DownloadFileJob.h"

DownloadFileJob::DownloadFileJob(Document::Pointer document, const DocumentFile &file)
    : m_file(file)
    , m_document(document)
{ }

void DownloadFileJob::run()
{
    // Nothing to do here: the remote files proxy transfers the file and the
    // fetcher ends the job when the proxy reports it.
}

#include "moc_DownloadFileJob.cpp"
