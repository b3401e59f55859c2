#include "remote/ApiFilesTasklet.h"

#include "remote/OApiRequestFiles.h"

namespace {
OApiRequestFiles *createDefaultFilesApi()
{
    return new OApiRequestFiles(nullptr);
}
} // namespace

ApiFilesTasklet::ApiFilesTasklet(QObject *parent)
    : ApiTasklet(parent)
    , m_factory(createDefaultFilesApi)
{
    createFilesApiEngine();
}

ApiFilesTasklet::~ApiFilesTasklet()
{
    delete m_filesApi.data();
}

OApiRequestFiles *ApiFilesTasklet::createFilesApiEngine()
{
    Q_ASSERT(m_factory);
    OApiRequestFiles *request = m_factory();
    // A factory may hand out the same request again: one relay is enough.
    connect(request, &ApiRequest::canceled, this, &ApiTasklet::taskCanceled,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    // A replaced request may still be delivering its last signal: it goes
    // once the event loop is back.
    if (m_filesApi && m_filesApi != request)
        m_filesApi->deleteLater();
    m_filesApi = request;
    return m_filesApi.data();
}

OApiRequestFiles *ApiFilesTasklet::filesApi() const
{
    return m_filesApi.data();
}

void ApiFilesTasklet::setRemoteFile(const RemoteFile &remoteFile)
{
    m_remoteFile = remoteFile;
}

RemoteFile ApiFilesTasklet::remoteFile() const
{
    return m_remoteFile;
}

void ApiFilesTasklet::cancel()
{
    if (m_filesApi)
        m_filesApi->cancel();
}

void ApiFilesTasklet::setFilesApiFactory(FilesApiFactory factory)
{
    m_factory = std::move(factory);
}

#include "moc_ApiFilesTasklet.cpp"
