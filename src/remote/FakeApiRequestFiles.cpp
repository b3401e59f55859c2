#include "remote/FakeApiRequestFiles.h"

#include <QDateTime>

#include "shared/text/DateUtils.h"

FakeApiRequestFiles::FakeApiRequestFiles()
    : OApiRequestFiles(nullptr)
{ }

void FakeApiRequestFiles::getFilesList(const Option<QString> &, const Option<QString> &,
                                       const Option<QString> &, const Option<QString> &deletedSince,
                                       Option<bool>, const Option<QString> &, Option<qint32>,
                                       const Option<QString> &)
{
    if (deletedSince.hasValue() && !deletedSince.value().isEmpty())
        emitFilesResponse(m_recentlyDeletedFiles);
    else
        emitFilesResponse(m_recentlyAddedFiles);
}

void FakeApiRequestFiles::getFilesList()
{
    emitFilesResponse(m_recentlyAddedFiles);
}

void FakeApiRequestFiles::emitFilesResponse(OApiFilesMetadataResultList &files)
{
    const OApiFilesMetadataResultList answer = files;
    files.clear();
    ApiRequest::ReplyHeaders headers;
    headers.insert(Corvanta::CaseInsensitiveString("date"),
                   DateUtils::toRFC822(QDateTime::currentDateTimeUtc()));
    emit getFilesListResult(answer, headers);
}

void FakeApiRequestFiles::setRecentlyAddedFiles(const OApiFilesMetadataResultList &files)
{
    m_recentlyAddedFiles = files;
}

void FakeApiRequestFiles::clearRecentlyAddedFiles()
{
    m_recentlyAddedFiles.clear();
}

void FakeApiRequestFiles::setRecentlyDeletedFiles(const OApiFilesMetadataResultList &files)
{
    m_recentlyDeletedFiles = files;
}

void FakeApiRequestFiles::clearRecentlyDeletedFiles()
{
    m_recentlyDeletedFiles.clear();
}

#include "moc_FakeApiRequestFiles.cpp"
