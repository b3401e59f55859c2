#include "remote/ApiProcessFolders.h"

#include "remote/ApiPagedWalk.h"
#include "remote/OApiRequestFolders.h"
#include "shared/log/ApplicationLog.h"

ApiProcessFolders::ApiProcessFolders(QObject *parent)
    : QObject(parent)
{ }

ApiProcessFolders::~ApiProcessFolders() = default;

void ApiProcessFolders::withEachFolder(std::function<void(const OApiFolder &)> onFolder,
                                       std::function<void(const ApiError &)> onError,
                                       std::function<void(quint64, quint64)> onProgress,
                                       std::function<void()> onFinished, const QString &groupId,
                                       const ProcessType &processType)
{
    m_onFolder = std::move(onFolder);
    m_onError = std::move(onError);
    m_onProgress = std::move(onProgress);
    m_onFinished = std::move(onFinished);
    m_groupId = groupId;
    m_processType = processType;
    m_collected.clear();
    m_seenMarkers.clear();
    m_total = 0;
    m_processed = 0;
    m_canceled = false;
    getFoldersNextPage();
}

void ApiProcessFolders::cancel()
{
    if (m_canceled)
        return;
    m_canceled = true;
    emit canceled();
}

void ApiProcessFolders::getFoldersNextPage(const QString &lastFolderId)
{
    if (m_canceled)
        return;
    m_foldersRequest.reset(new OApiRequestFolders, &QObject::deleteLater);
    connect(m_foldersRequest.data(), &OApiRequestFolders::getFoldersResult, this,
            &ApiProcessFolders::getFoldersPageResult);
    connect(m_foldersRequest.data(), &OApiRequestFolders::getFoldersFailed, this,
            &ApiProcessFolders::getFoldersFailed);
    m_foldersRequest->getFolders(m_groupId, PAGE_SIZE, lastFolderId);
}

void ApiProcessFolders::getFoldersPageResult(const OApiFoldersList &folders,
                                             const ApiRequest::ReplyHeaders &replyHeaders)
{
    if (m_canceled)
        return;
    const Corvanta::CaseInsensitiveString countHeader("Corvanta-Count");
    if (replyHeaders.contains(countHeader))
        m_total = replyHeaders.value(countHeader).toByteArray().trimmed().toULongLong();
    else if (m_total == 0)
        m_total = quint64(folders.size());
    m_processed += quint64(folders.size());
    const auto onProgress = m_onProgress;
    onProgress(m_processed, m_total);

    ApiPagedWalk::processPage<OApiFolder>(
            folders, m_processType, m_collected, m_canceled, m_seenMarkers, m_onFolder,
            [this](const QString &marker) { getFoldersNextPage(marker); }, m_onFinished,
            [this](const ApiError &error) {
                const auto onError = m_onError;
                onError(error);
            });
}

void ApiProcessFolders::getFoldersFailed(const ApiError &error)
{
    if (m_canceled)
        return;
    LOG_VERBOSE << error.toString();
    const auto onError = m_onError;
    onError(error);
}

#include "moc_ApiProcessFolders.cpp"
